/*
 * Reads and stores the recoverable period in the program's settings, and runs the history purge at
 * most once per day in each process.
 */
#include "data/historial_dias.h"

#include <algorithm>
#include <ctime>

#include "data/historial.h"
#include "lib/config.h"

int HISTDIAS() {
  bool lOk = false;
  const int n = LOADCNFPRG(QStringLiteral("DiasRecuperables")).trimmed().toInt(&lOk);
  return lOk && n > 0 ? n : kHistDiasDefecto;
}

void HISTPONDIAS(int nDias) { SAVECNFPRG(QStringLiteral("DiasRecuperables"), std::max(1, nDias)); }

void HISTPURGADIARIA() {
  static long nUltimoDia = -1;
  const long nHoy = static_cast<long>(std::time(nullptr) / 86400);
  // The day counts only once the history is installed, so a later HISTINSTALA still purges that
  // day.
  if (nHoy == nUltimoDia || !HISTINSTALADA()) return;
  nUltimoDia = nHoy;
  HISTPURGA(HISTDIAS());
}
