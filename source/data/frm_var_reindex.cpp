#include "data/frm_var_reindex.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <utility>

#include "data/busy_mark.h"
#include "data/file_dat.h"
#include "data/form_look.h"
#include "data/notes_store.h"
#include "dataset/dataset.h"
#include "lib/qk_messages.h"
#include "port/path.h"
#include "qt/layout_font.h"

namespace {

std::function<void(TFrmVarReindex*)>& RepaintHook() {
  static std::function<void(TFrmVarReindex*)> hook;
  return hook;
}

constexpr int kSteps = 1000;  // the bar's range: record counts may exceed an int

}  // namespace

TFrmVarReindex::TFrmVarReindex(QWidget* oParent) : TFrmTrabajo(oParent) {
  CreateForm();
  FormInitialize();
}

TFrmVarReindex::~TFrmVarReindex() = default;

void TFrmVarReindex::CreateForm() {
  setWindowTitle(QString::fromUtf8("Generando índices"));
  setFont(xb::qt::LayoutFont(QStringLiteral("MS Sans Serif"), 10));
  setFixedSize(450, 110);

  oBevel1 = new QFrame(this);
  oBevel1->setGeometry(15, 15, 420, 80);
  oBevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);

  oLabel1 = NewCaption(oBevel1, QStringLiteral("Fichero:"), QRect(15, 15, 100, 18));
  oFile = NewDataLabel(oBevel1, QRect(120, 15, 285, 18));

  oProgreso = new QProgressBar(oBevel1);
  oProgreso->setGeometry(15, 40, 390, 25);
  oProgreso->setRange(0, kSteps);
  oProgreso->setValue(0);
  oProgreso->setTextVisible(false);
}

void TFrmVarReindex::FormInitialize() { CentraVentana(this); }

void TFrmVarReindex::SetRepaintHook(std::function<void(TFrmVarReindex*)> bHook) {
  RepaintHook() = std::move(bHook);
}

void TFrmVarReindex::Repintado() {
  if (RepaintHook()) RepaintHook()(this);
}

void TFrmVarReindex::MuestraFichero(const QString& cLabel) {
  oFile->setText(cLabel);
  Repinta();
}

xb::ProgressFn TFrmVarReindex::Progreso() {
  return [this](uint64_t nDone, uint64_t nTotal) {
    const int nValue = nTotal == 0 ? 0 : static_cast<int>(nDone * kSteps / nTotal);
    if (nValue == oProgreso->value()) return;
    oProgreso->setValue(nValue);
    Repinta();
  };
}

void REINDEXAR(QWidget* oMain, const std::vector<TReindexArea>& aAreas) {
  TFrmVarReindex oForm(oMain);
  oForm.show();
  TBusyMark oBusy;
  for (const TReindexArea& oArea : aAreas) {
    const TFileDat oDat = FILEDAT(oArea.cAlias);
    oForm.MuestraFichero(oDat.cMsg);
    const bool lAbierta = oArea.oDataset != nullptr && oArea.oDataset->active();
    if (!lAbierta && !xb::port::Exists(oDat.GetFileDat())) continue;
    if (oArea.oDataset == nullptr || !oArea.oDataset->Reindex(oForm.Progreso())) {
      oBusy.Clear();
      ERROR(QString::fromUtf8("Error generando los índices del fichero ") + oDat.cMsg);
      break;
    }
  }
  oForm.MuestraFichero(QStringLiteral("Notas"));
  DBTREINDEXA("Notas.dat", "Notas.ind", oForm.Progreso());
  oBusy.Clear();
  oForm.Cierra();
}
