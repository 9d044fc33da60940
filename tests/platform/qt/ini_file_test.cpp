/*
 * Checks IniFile reads and writes against files made as raw bytes in a temporary directory and
 * read back byte for byte. The reads cover a hand-edited file that differs in case and blanks,
 * with quotes, a repeated section and single-byte letters. A write must change only the entry's
 * line, or add it within its section, keeping the file's line endings and encoding. It must also
 * refuse text that would add lines, entries or sections. An IniFile is built on a path, and it
 * sees edits made to the file after that, so tests can rewrite the file between calls.
 */
#include "qt/ini_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <string>

#include "temp_dir.h"

namespace {

using xb::qt::IniFile;

// An ASSERT in a void helper only returns from the helper; the calling test goes on.
void WriteBytes(const std::string& path, const QByteArray& bytes) {
  QFile f(QString::fromStdString(path));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// Gives empty bytes when the file cannot be opened, so a file that was never made compares equal
// to an empty array.
QByteArray ReadBytes(const std::string& path) {
  QFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

// A file as someone edits it by hand in Notepad: odd case, blanks, quotes, comments,
// a second section of the same name, Windows-1252 letters.
const QByteArray kHandEdited =
    "; configuraci\xF3n del puesto\r\n"
    "[ general ]\r\n"
    "  inseminacion =  1  \r\n"
    "DEBUG=\r\n"
    "PathVelmo = \"C:\\Velmo\\Datos\\\" \r\n"
    "Unidad='A:\\'\r\n"
    "Comillas=\"a\r\n"
    "Usuario=Pe\xF1" "a\r\n"
    "sin igual\r\n"
    "Inseminacion=0\r\n"
    "\r\n"
    "[Otra]\r\n"
    "Debug=9\r\n"
    "[GENERAL]\r\n"
    "Extra=no se ve\r\n";

// One lookup made with the default "(def)"; an expected "(def)" means the entry must not be found.
struct ReadCase {
  const char* section;
  const char* entry;
  QString expected;
};

// Case and surrounding blanks in section and entry names do not matter. Quotes around a value are
// removed only as a matching pair, after trailing blanks are trimmed, as in PathVelmo.
const ReadCase kReads[] = {
    {"General", "Inseminacion", "1"},           // first entry of the name wins
    {"GENERAL", "INSEMINACION", "1"},
    {"general", "Debug", ""},                   // present but empty: no default
    {"General", "PathVelmo", "C:\\Velmo\\Datos\\"},
    {"General", "Unidad", "A:\\"},
    {"General", "Comillas", "\"a"},             // unmatched quote stays
    {"General", "Usuario", QStringLiteral("Peña")},
    {"General", "sin igual", "(def)"},          // a line without '=' is no entry
    {"General", "Extra", "(def)"},              // only the first [General] counts
    {"Otra", "debug", "9"},
    {" Otra ", " Debug ", "9"},
    {"General", "NoExiste", "(def)"},
    {"NoExiste", "Debug", "(def)"},
};

TEST(IniFile, ReadsAHandEditedFile) {
  jtest::TempDir dir;
  WriteBytes(dir.File("jornel.ini"), kHandEdited);
  IniFile ini(QString::fromStdString(dir.File("jornel.ini")));
  for (const ReadCase& c : kReads) {
    EXPECT_EQ(ini.Read(c.section, c.entry, "(def)"), c.expected) << c.section << "/" << c.entry;
  }
}

// With no file, each Read returns its default; the two-argument Read defaults to an empty string.
TEST(IniFile, MissingFileGivesTheDefault) {
  jtest::TempDir dir;
  IniFile ini(QString::fromStdString(dir.File("jornel.ini")));
  EXPECT_EQ(ini.Read("General", "Debug", "x"), "x");
  EXPECT_EQ(ini.Read("General", "Debug"), "");
}

// The path uses a backslash and a case different from the file on disk, which is upper case. Both
// the read and the write must find JORNEL.INI. The working directory is restored before the
// checks.
TEST(IniFile, FindsTheFileWithoutRegardToCaseFromTheSystemPath) {
  jtest::TempDir dir;
  WriteBytes(dir.File("JORNEL.INI"), "[General]\r\nDebug=1\r\n");
  char old_cwd[4096];
  ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  const QString debug = IniFile(".\\jornel.ini").Read("General", "Debug");
  const bool wrote = IniFile(".\\Jornel.Ini").Write("General", "Unidad", "C:\\");
  ASSERT_EQ(chdir(old_cwd), 0);
  EXPECT_EQ(debug, "1");
  EXPECT_TRUE(wrote);
  // The write went into the existing file, not a new one in another case.
  EXPECT_EQ(ReadBytes(dir.File("JORNEL.INI")), "[General]\r\nDebug=1\r\nUnidad=C:\\\r\n");
  EXPECT_TRUE(ReadBytes(dir.File("jornel.ini")).isEmpty());
}

// The same IniFile must see a rewrite made after its first Read, so it cannot answer from the
// first contents.
TEST(IniFile, SeesEveryEditByHand) {
  jtest::TempDir dir;
  const std::string path = dir.File("jornel.ini");
  IniFile ini(QString::fromStdString(path));
  WriteBytes(path, "[General]\nInseminacion=1\n");
  EXPECT_EQ(ini.Read("General", "Inseminacion"), "1");
  WriteBytes(path, "[General]\nInseminacion=0\n");
  EXPECT_EQ(ini.Read("General", "Inseminacion"), "0");
}

struct WriteCase {
  const char* name;
  QByteArray before;  // empty: no file
  const char* section;
  const char* entry;
  QString value;
  QByteArray after;
};

// New lines take the file's line ending: CRLF files get \r\n, LF files get \n, and a new file gets
// \r\n. A replaced entry keeps the file's spelling of the name but loses blanks around '='. A file
// that starts with the UTF-8 byte-order mark is written in UTF-8.
const WriteCase kWrites[] = {
    {"new file", "", "General", "Debug", "1", "[General]\r\nDebug=1\r\n"},
    {"replace keeps spelling and other lines",
     "; nota\r\n[general]\r\n DEBUG = 0 \r\nUnidad=A:\\\r\n\r\n[Otra]\r\nDebug=5\r\n", "General",
     "Debug", "1", "; nota\r\n[general]\r\nDEBUG=1\r\nUnidad=A:\\\r\n\r\n[Otra]\r\nDebug=5\r\n"},
    {"new entry after the section's last entry",
     "[General]\r\nDebug=0\r\n\r\n[Otra]\r\nX=1\r\n", "general", "Unidad", "C:\\",
     "[General]\r\nDebug=0\r\nUnidad=C:\\\r\n\r\n[Otra]\r\nX=1\r\n"},
    {"new section at the end of a file without a final line break", "[Otra]\nX=1", "General",
     "Debug", "1", "[Otra]\nX=1\n[General]\nDebug=1\n"},
    {"new entry in the last section, no final line break", "[General]\r\nX=1", "General", "Y",
     "2", "[General]\r\nX=1\r\nY=2\r\n"},
    {"value in Windows-1252", "[General]\n", "General", "Unidad", QStringLiteral("C:\\Año\\"),
     "[General]\nUnidad=C:\\A\xF1o\\\n"},
    {"UTF-8 file stays UTF-8", "\xEF\xBB\xBF[General]\nX=a\xC3\xB1o\n", "General", "Y",
     QStringLiteral("ñ"), "\xEF\xBB\xBF[General]\nX=a\xC3\xB1o\nY=\xC3\xB1\n"},
};

// Each case gets its own directory, and empty before bytes mean no file. Reading the entry back
// must give the value, so writing and reading agree on the encoding.
TEST(IniFile, WritesBackKeepingEveryOtherLine) {
  for (const WriteCase& c : kWrites) {
    jtest::TempDir dir;
    const std::string path = dir.File("jornel.ini");
    if (!c.before.isEmpty()) WriteBytes(path, c.before);
    IniFile ini(QString::fromStdString(path));
    EXPECT_TRUE(ini.Write(c.section, c.entry, c.value)) << c.name;
    EXPECT_EQ(ReadBytes(path), c.after) << c.name;
    EXPECT_EQ(ini.Read(c.section, c.entry), c.value) << c.name;
  }
}

// Each refused write returns false, and the file stays as it was. The refused inputs are a line
// break in the value, '=' or a leading '[' in the entry, ']' in the section, and an empty entry or
// section.
TEST(IniFile, RefusesTextThatWouldBreakTheFile) {
  jtest::TempDir dir;
  const std::string path = dir.File("jornel.ini");
  const QByteArray before = "[General]\r\nDebug=0\r\n";
  WriteBytes(path, before);
  IniFile ini(QString::fromStdString(path));
  EXPECT_FALSE(ini.Write("General", "Debug", "0\r\nInseminacion=1"));
  EXPECT_FALSE(ini.Write("General", "a=b", "1"));
  EXPECT_FALSE(ini.Write("General", "[Otra", "1"));  // would read as a section
  EXPECT_FALSE(ini.Write("Gen]eral", "Debug", "1"));
  EXPECT_FALSE(ini.Write("General", "", "1"));
  EXPECT_FALSE(ini.Write("", "Debug", "1"));
  EXPECT_EQ(ReadBytes(path), before);
}

}  // namespace
