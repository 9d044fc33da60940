/*
 * Checks the program's helper functions against tables of inputs and the outputs they must give:
 * state names by number and by one-letter code, upper case for searches, stored times, the lines
 * of a text, an item picked by a key's position, the version shown to the user, the shared
 * application record and the host's temporary folder and user. The ConfigFile fixture moves each
 * test into a temporary folder of its own, because jornel.ini is looked up in the working
 * directory. It rewrites the file between reads to show that each call reads it as it stands, and
 * it checks saves by reading them back.
 */
#include "lib/config.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "lib/app_data.h"
#include "temp_dir.h"

namespace {

// Gives gtest's << messages plain text, so a failing case names its input.
std::string S(const QString& c) { return c.toStdString(); }

TEST(Estado, NamesByNumberAndByCode) {
  EXPECT_EQ(ESTADO(), (QStringList{"Pendiente", "Realizado", "Cancelado", "Traspasado"}));
  const struct {
    int number;
    QString name;
  } kNumbers[] = {{1, "Pendiente"}, {2, "Realizado"}, {3, "Cancelado"},
                  {4, "Traspasado"}, {0, ""},        {5, ""},   {-1, ""}};
  // Only 1 to 4 name a state; 0, 5 and -1 give empty text rather than failing.
  for (const auto& c : kNumbers) EXPECT_EQ(ESTADO(c.number), c.name) << c.number;
  const struct {
    QString code;
    QString name;
  } kCodes[] = {{" ", "Pendiente"}, {"R", "Realizado"}, {"C", "Cancelado"}, {"T", "Traspasado"},
                {"X", ""},          {"r", ""},          {"", ""},           {"RC", ""}};
  // Codes compare exactly and by whole text: a lower-case "r", empty text and the two letters "RC"
  // all give empty.
  for (const auto& c : kCodes) EXPECT_EQ(ESTADO(c.code), c.name) << S(c.code);
  // A character is a code, not a number.
  EXPECT_EQ(ESTADO(' '), "Pendiente");
  EXPECT_EQ(ESTADO('T'), "Traspasado");
}

TEST(EspUpper, SpanishLettersForSearches) {
  const struct {
    QString in, out;
  } kCases[] = {
      {QString::fromUtf8("niño"), QString::fromUtf8("NIÑO")},
      {QString::fromUtf8("camión"), "CAMION"},
      {QString::fromUtf8("áéíóúü"), "AEIOUU"},
      {QString::fromUtf8("Pingüino Ñu"), QString::fromUtf8("PINGUINO ÑU")},
      // Capitals with accents and other letters stay as they are.
      {QString::fromUtf8("ÁÉ àç 12-x"), QString::fromUtf8("ÁÉ àç 12-X")},
      {"", ""},
  };
  // Only lower-case letters change: "camión" loses the accent and becomes "CAMION", while "ñ"
  // keeps its tilde as "Ñ".
  for (const auto& c : kCases) EXPECT_EQ(ESPUPPER(c.in), c.out) << S(c.in);
}

TEST(ShowHora, StoredTimeAsHoursAndMinutes) {
  const struct {
    QString in, out;
  } kCases[] = {{"0830", "08:30"}, {"1745", "17:45"}, {"    ", ""}, {"", ""}};
  // Four digits are read as HHMM and split by a colon; four blanks or empty text give empty text.
  for (const auto& c : kCases) EXPECT_EQ(SHOWHORA(c.in), c.out) << S(c.in);
}

TEST(StrToArray, LinesOfAText) {
  const struct {
    QString in;
    QStringList lines;
  } kCases[] = {
      {"ab\r\nc", {"ab", "c"}},
      {"ab\r\nc\r\n", {"ab", "c"}},  // a final break adds no empty line
      {"ab\r\n\r\nc", {"ab", "", "c"}},
      {"\r\n", {""}},
      {"", {}},
      {"solo", {"solo"}},
      // Line feeds alone, as this host's edit controls write them, and a lone carriage
      // return: no character is lost.
      {"ab\ncd\n", {"ab", "cd"}},
      {"ab\rcd", {"ab", "cd"}},
      {"a\r\rb", {"a", "", "b"}},
  };
  // A lone "\r\n" gives one empty line while "" gives none, so a break ends a line rather than
  // starting a new one.
  for (const auto& c : kCases) EXPECT_EQ(STRTOARRAY(c.in), c.lines) << S(c.in);
}

TEST(ASelect, ItemAtTheKeysPosition) {
  const QStringList aList{"Pendiente", "Realizado", "Cancelado", "Traspasado"};
  const struct {
    QString key, keys, out;
  } kCases[] = {
      {"R", {}, "Realizado"},     // keys default to the first letters: "PRCT"
      {"T", {}, "Traspasado"},
      {"X", {}, ""},
      {"", {}, ""},               // an empty key finds nothing
      {"r", {}, ""},              // letters compare exactly
      {" ", " RCT", "Pendiente"},
      {"C", " RCT", "Cancelado"},
      {"Z", "ABCDZ", ""},         // a position past the list
  };
  // The key's position in the keys indexes the list: "C" stands at position 2 of " RCT", which
  // gives "Cancelado".
  for (const auto& c : kCases) EXPECT_EQ(ASELECT(aList, c.key, c.keys), c.out) << S(c.key);
}

TEST(Version, FormatShownToTheUser) {
  const struct {
    QString in, out;
  } kCases[] = {{"8.6.18.0", "8.06.18"}, {"8.10.5.0", "8.10.05"}, {"10.0.0.7", "10.00.00"},
                {"8.6.123.0", "8.06.123"}, {"8.6", "8.06.00"}, {"", "0.00.00"}};
  // The second and third parts are padded to two digits and the fourth is dropped. Missing parts
  // count as zero, so "" gives "0.00.00", and a longer part such as 123 stays whole.
  for (const auto& c : kCases) EXPECT_EQ(FORMATVERSION(c.in), c.out) << S(c.in);
  EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d{2}\\.\\d{2}$").match(UPDATEVERPRG()).hasMatch())
      << S(UPDATEVERPRG());
}

TEST(AppData, DefaultsOfTheRecord) {
  const TAppData o;
  EXPECT_FALSE(o.lSupervisor);
  EXPECT_FALSE(o.lInsemina);
  // AppData() returns one shared record, so two calls give the same address.
  EXPECT_EQ(&AppData(), &AppData());
}

TEST(Host, TemporaryFolderAndUser) {
  const QString cTmp = GETTMP();
  EXPECT_TRUE(cTmp.endsWith(QDir::separator())) << S(cTmp);
  EXPECT_TRUE(QDir(cTmp).exists()) << S(cTmp);
  const QString cUser = WNETGETUSER();
  EXPECT_FALSE(cUser.isEmpty());
  // The user name must be present and at most 255 characters long.
  EXPECT_LE(cUser.size(), 255);
}

// The configuration file is looked up in the working directory; each test moves into
// a folder of its own and back.
class ConfigFile : public testing::Test {
 protected:
  // The previous folder is kept so that TearDown can return to it; if the move fails, the ASSERT
  // ends the test before any file is written.
  void SetUp() override {
    previous_ = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir_.path())));
  }
  void TearDown() override { QDir::setCurrent(previous_); }
  // Truncate makes each call replace the whole file, so earlier entries never linger.
  void Write(const QByteArray& bytes) {
    QFile f(QString::fromStdString(dir_.File("jornel.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }

  jtest::TempDir dir_;
  QString previous_;
};

TEST_F(ConfigFile, HandEditedFileIsReadAsItStandsOnEveryCall) {
  // The file has spaces around one "=", a blank line and a second section with the same entry
  // name, so each case shows how that layout is read.
  Write("[General]\r\nInseminacion=10\r\nDebug = 0\r\nPathVelmo=C:\\Velmo\\\r\n"
        "\r\n[Otra]\r\nDebug=1\r\n");
  const struct {
    QString entry, section, value;
  } kCases[] = {
      {"Inseminacion", "General", "10"},
      {"inseminacion", "general", "10"},  // names compare without regard to case
      {"Debug", "General", "0"},
      {"PathVelmo", "General", "C:\\Velmo\\"},
      {"Unidad", "General", ""},  // missing entry
      {"Debug", "Otra", "1"},
      {"Debug", "NoHay", ""},     // missing section
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(LOADCNFPRG(c.entry, c.section), c.value) << S(c.section) << "/" << S(c.entry);
  }
  EXPECT_EQ(LOADCNFPRG("Inseminacion"), "10");  // section "General" by default
  EXPECT_TRUE(CNFSWITCH("Inseminacion"));
  EXPECT_FALSE(CNFSWITCH("Debug"));

  // Edited again by hand: the next read sees it.
  Write("[General]\r\nInseminacion=0\r\nDebug=1\r\n");
  // The values come from the file just rewritten, not from the earlier read.
  EXPECT_FALSE(CNFSWITCH("Inseminacion"));
  EXPECT_TRUE(CNFSWITCH("Debug"));
}

TEST_F(ConfigFile, SwitchIsOnWhenTheValueBeginsWithOne) {
  const struct {
    QByteArray value;
    bool on;
  } kCases[] = {{"1", true}, {"10", true}, {"1 si", true}, {"0", false}, {"", false},
                {"01", false}, {"si", false}};
  // A switch is on only when its value's first character is '1': "10" and "1 si" are on, but "01"
  // and "si" are off.
  for (const auto& c : kCases) {
    Write("[General]\r\nInseminacion=" + c.value + "\r\n");
    EXPECT_EQ(CNFSWITCH("Inseminacion"), c.on) << c.value.toStdString();
  }
  QFile::remove(QString::fromStdString(dir_.File("jornel.ini")));
  EXPECT_FALSE(CNFSWITCH("Inseminacion"));  // no file at all
  EXPECT_EQ(LOADCNFPRG("Inseminacion"), "");
}

TEST_F(ConfigFile, SavedValuesAreTrimmedTextAndKeepTheRestOfTheFile) {
  Write("; notas de la instalacion\r\n[General]\r\nPathVelmo=C:\\Velmo\\\r\n");
  // Surrounding spaces are trimmed, true is saved as "1" and 3 as "3"; a third argument names a
  // section other than "General".
  SAVECNFPRG("Unidad", QStringLiteral("  D:\\Copias\\  "));
  SAVECNFPRG("Debug", true);
  SAVECNFPRG("Copias", 3);
  SAVECNFPRG("Clave", "x", "Otra");
  EXPECT_EQ(LOADCNFPRG("Unidad"), "D:\\Copias\\");
  EXPECT_EQ(LOADCNFPRG("Debug"), "1");
  EXPECT_TRUE(CNFSWITCH("Debug"));
  EXPECT_EQ(LOADCNFPRG("Copias"), "3");
  EXPECT_EQ(LOADCNFPRG("Clave", "Otra"), "x");
  EXPECT_EQ(LOADCNFPRG("PathVelmo"), "C:\\Velmo\\");
  QFile f(QString::fromStdString(dir_.File("jornel.ini")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The comment line before the first section survives every save.
  EXPECT_TRUE(f.readAll().startsWith("; notas de la instalacion\r\n"));
}

}  // namespace
