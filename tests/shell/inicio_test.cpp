// The command line, the version shown to the user and the global settings.
#include "shell/inicio.h"

#include <gtest/gtest.h>

#include <QLocale>

#include "lib/app_data.h"
#include "shell/frm_main.h"
#include "shell/global_settings.h"
#include "shell_test_util.h"

namespace {

// One command line and the two switch values LEEARGUMENTOS must report for it.
struct ArgCase {
  QStringList args;
  bool a;
  bool i;
};

// Only a whole argument equal to /A or /I, in either case, sets its switch, wherever it stands
// among other words; "/AI", a missing slash, a dash or an inner space set nothing.
TEST(Inicio, SwitchesAreReadInAnyCase) {
  const ArgCase cases[] = {
      {{}, false, false},
      {{"/A"}, true, false},
      {{"/a"}, true, false},
      {{"/I"}, false, true},
      {{"/i"}, false, true},
      {{"/a", "/I"}, true, true},
      {{"/i", "otro", "/A"}, true, true},
      {{"/AI"}, false, false},
      {{"A", "-i", "/ A"}, false, false},
  };
  for (const ArgCase& c : cases) {
    const TArgumentos got = LEEARGUMENTOS(c.args);
    // The streamed arguments name the failing case.
    EXPECT_EQ(got.lA, c.a) << c.args.join(' ').toStdString();
    EXPECT_EQ(got.lI, c.i) << c.args.join(' ').toStdString();
  }
}

// In a fresh folder with no jornel.ini, the main window clears lSupervisor and lInsemina and
// stores the version that UPDATEVERPRG returns.
TEST(Inicio, MainWindowFillsTheApplicationDataRecord) {
  stest::InTempDir dir;
  AppData().lSupervisor = true;
  AppData().cVersion.clear();
  TFrmMain w;
  EXPECT_EQ(UPDATEVERPRG(), "8.06.18");
  EXPECT_EQ(AppData().cVersion, "8.06.18");
  EXPECT_FALSE(AppData().lSupervisor);
  EXPECT_FALSE(AppData().lInsemina);
}

// With no jornel.ini, the main window leaves these defaults and switches the locale to Spanish.
TEST(Inicio, GlobalSettings) {
  stest::InTempDir dir;
  TFrmMain w;
  const TGlobalSettings& s = GlobalSettings();
  EXPECT_EQ(s.cDateFormat, "dd/mm/yy");
  EXPECT_EQ(s.nEpoch, 1990);
  EXPECT_EQ(s.cLanguage, "ES");
  EXPECT_EQ(s.cDriver, "DBFCDX");
  EXPECT_TRUE(s.lShared);
  EXPECT_TRUE(s.lHideDeleted);
  EXPECT_EQ(QLocale().language(), QLocale::Spanish);
}

// The window starts at nEpoch 1990: 90-99 map into the 1900s and 0-89 into the 2000s, so 89 gives
// 2089 and 90 gives 1990.
TEST(Inicio, CenturyWindowStartsIn1990) {
  const std::pair<int, int> cases[] = {{7, 2007}, {95, 1995}, {0, 2000}, {89, 2089}, {90, 1990}, {99, 1999}};
  for (const auto& [two, full] : cases) EXPECT_EQ(CENTURYYEAR(two), full) << two;
}

}  // namespace
