#include "shell/start_check.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

#include "diary/frm_jornel.h"
#include "qt/browse.h"
#include "shell/frm_main.h"

namespace {

constexpr int kExitSinEntradas = 3;

// Rows of the grid that show a record: the day view opens on today, so the demo's
// entries around today must be on its first screen.
int ENTRADASVISIBLES(TFrmMain& oMain) {
  auto* oJornel = oMain.findChild<TFrmJornel*>();
  if (oJornel == nullptr || oJornel->oBrowse == nullptr) return -1;
  int nEntradas = 0;
  for (const TBrowseRow& oRow : oJornel->oBrowse->Rows()) {
    if (oRow.recno != 0) ++nEntradas;
  }
  return nEntradas;
}

}  // namespace

bool ARMASTARTCHECK(TFrmMain& oMain) {
  if (qEnvironmentVariableIsEmpty("JORNEL_START_CHECK")) return false;
  QTimer::singleShot(0, &oMain, [&oMain] {
    const int nEntradas = ENTRADASVISIBLES(oMain);
    if (nEntradas < 0) {
      std::printf("Comprobación: la ventana principal no tiene la vista del día\n");
    } else {
      std::printf("Comprobación: la vista del día muestra %d entradas\n", nEntradas);
    }
    std::fflush(stdout);
    QCoreApplication::exit(nEntradas > 0 ? 0 : kExitSinEntradas);
  });
  return true;
}
