// The process-wide settings fixed when the main window initialises, in this order:
//
//   1. date format "dd/mm/yy" ("dd/mm/yyyy" only with four-digit years, which nothing
//      switches on);
//   2. century window: two-digit years read from 1990 (90..99 -> 1990s, 00..89 -> 2000s);
//   3. Spanish for the texts of the run-time library (QLocale default);
//   4. tables are DBF with CDX compound indexes (the only driver the engine has);
//   5. tables opened without a mode are shared (xb::DataSource::default_mode); until
//      then the start-up maintenance opens every table for exclusive use;
//   6. deleted records are hidden (the datasets always hide them);
//   7. the application data record: no supervisor, no insemination, the version;
//   8. the Enter key moves to the next control unless a default button takes it;
//   9. insemination mode from the configuration entry "Inseminacion".
#pragma once

#include <QString>

struct TGlobalSettings {
  bool lCentury = false;                    // four-digit years
  QString cDateFormat = QStringLiteral("dd/mm/yy");
  int nEpoch = 1990;                        // first year of the century window
  QString cLanguage;                        // "ES" once set
  QString cDriver;                          // "DBFCDX" once set
  bool lShared = false;                     // true from step 5 on
  bool lHideDeleted = false;                // true from step 6 on
};

TGlobalSettings& GlobalSettings();

// Applies the steps above. Safe to call again (tests build several main windows).
void SETGLOBALSETTINGS();

// A two-digit year read through the century window: 7 is 2007, 95 is 1995.
int CENTURYYEAR(int nYear2);
