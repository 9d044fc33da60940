/*
 * Keeps the process-wide settings in one function-local static and fills it, together with the
 * application data record, when SETGLOBALSETTINGS runs.
 */
#include "shell/global_settings.h"

#include <QLocale>

#include "lib/app_data.h"
#include "lib/config.h"
#include "lib/enter_key.h"

TGlobalSettings& GlobalSettings() {
  static TGlobalSettings oSettings;
  return oSettings;
}

void SETGLOBALSETTINGS() {
  TGlobalSettings& s = GlobalSettings();
  // lCentury is read, not set, here: the format follows whatever the struct already holds.
  s.cDateFormat = s.lCentury ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("dd/mm/yy");
  s.nEpoch = 1990;
  s.cLanguage = QStringLiteral("ES");
  QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
  s.cDriver = QStringLiteral("DBFCDX");
  s.lShared = true;
  s.lHideDeleted = true;

  TAppData& oApp = AppData();
  oApp.lSupervisor = false;
  oApp.lInsemina = false;
  oApp.cVersion = UPDATEVERPRG();

  INSTALLENTERKEYRULE();

  oApp.lInsemina = CNFSWITCH(QStringLiteral("Inseminacion"));
}

// Boundary example with epoch 1990: century 1900, so 89 gives 1989, which is below 1990 and
// becomes 2089, while 90 gives 1990 and stays.
int CENTURYYEAR(int nYear2) {
  const int nEpoch = GlobalSettings().nEpoch;
  const int nCentury = nEpoch / 100 * 100;
  const int nYear = nCentury + nYear2;
  return nYear < nEpoch ? nYear + 100 : nYear;
}
