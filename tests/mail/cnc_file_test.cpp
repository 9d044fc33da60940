// The mail settings file: reading it (signature, filler, entries, damage), the
// password's second scrambling, and the maintainers' tool that writes it.
#include "mail/cnc_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <random>

#include "lib/qk_msg.h"
#include "mail/cnclee.h"
#include "mail_fixture.h"
#include "temp_dir.h"

namespace {

// An encoder written from the file's description, independent of CNCESCRIBE.
class Encoder {
 public:
  // Each clear byte becomes two bytes: a random r from 0 to kCncK, then (c + kCncK - r) mod 256,
  // so a reader gets c back as (r + second byte - kCncK) mod 256. With c = 65 and r = 3 the pair
  // is 3 and (62 + kCncK) mod 256, and the same text encodes differently on each call.
  QByteArray Chars(const QByteArray& clear) {
    QByteArray out;
    for (char c : clear) {
      const int r = std::uniform_int_distribution<int>(0, kCncK)(rng_);
      out.append(char(r));
      out.append(char((uchar(c) + kCncK - r) % 256));
    }
    return out;
  }
  // Right-justifies the number in spaces to a fixed width and then encodes it, so Number(7, 4)
  // encodes "   7" and yields eight bytes.
  QByteArray Number(int n, int width) { return Chars(QByteArray::number(n).rightJustified(width, ' ')); }
  // Lays out a whole file: the raw signature, the filler count as a 4-wide number, that many
  // random bytes left unencoded, the entry count as a 4-wide number, then each entry's length as a
  // 5-wide number followed by its encoded bytes.
  QByteArray File(const QByteArray& signature, int filler, const QList<QByteArray>& entries) {
    QByteArray out = signature;
    out += Number(filler, 4);
    for (int i = 0; i < filler; ++i) out.append(char(std::uniform_int_distribution<int>(0, 255)(rng_)));
    out += Number(int(entries.size()), 4);
    for (const QByteArray& e : entries) out += Number(int(e.size()), 5) + Chars(e);
    return out;
  }

 private:
  // A fixed seed gives each test the same bytes on every run, while pairs and filler still vary
  // within a file.
  std::mt19937 rng_{12345};
};

// Nine entries, with empty ones at several places, so zero-length entries must be read in
// position; the tests check the values at 0, 5 and 8.
const QList<QByteArray> kEntries = {"", "uno", "", "", "cinco", "smtp.example.org", "tecnico",
                                    "\x0c\x1b\x3a", "averias@example.org"};

// The first three signature bytes must be exactly upper-case "CNC". The two after them may be
// anything, a zero byte included, which is why that case gives its QByteArray an explicit length
// of 5.
TEST(CncFile, ReadsWhatTheFileHolds) {
  Encoder enc;
  struct Case {
    const char* name;
    QByteArray signature;
    int filler;
    bool ok;
  } cases[] = {
      {"signature with two arbitrary bytes", QByteArray("CNC\xff\x00", 5), 3, true},
      {"no filler", "CNC01", 0, true},
      {"long filler", "CNCab", 700, true},
      {"signature in lower case", "cnc01", 3, false},
      {"other signature", "XNC01", 3, false},
  };
  for (const Case& c : cases) {
    const TCncLectura r = CNCPARSE(enc.File(c.signature, c.filler, kEntries));
    // A refused file must come back with no entries at all, not with the part read before the
    // failure.
    if (!c.ok) {
      EXPECT_EQ(r.nFallo, TCncLectura::Fallo::kFormato) << c.name;
      EXPECT_TRUE(r.aEntradas.isEmpty()) << c.name;
      continue;
    }
    ASSERT_EQ(r.nFallo, TCncLectura::Fallo::kNinguno) << c.name;
    ASSERT_EQ(r.aEntradas.size(), kEntries.size()) << c.name;
    EXPECT_EQ(r.aEntradas[0], "") << c.name;  // an entry of length 0
    EXPECT_EQ(r.aEntradas[5], "smtp.example.org") << c.name;
    EXPECT_EQ(r.aEntradas[8], "averias@example.org") << c.name;
  }
}

// Cutting the file at every length from empty to one byte short lands on every field boundary and
// inside every field. Each cut must fail as a format error, and only the full length parses.
TEST(CncFile, EveryShortenedFileIsAFormatFailure) {
  Encoder enc;
  const QByteArray full = enc.File("CNC01", 5, kEntries);
  for (qsizetype n = 0; n < full.size(); ++n) {
    const TCncLectura r = CNCPARSE(full.left(n));
    EXPECT_EQ(r.nFallo, TCncLectura::Fallo::kFormato) << n << " of " << full.size() << " bytes";
  }
  EXPECT_EQ(CNCPARSE(full).nFallo, TCncLectura::Fallo::kNinguno);
}

// " 1x2" is a 4-wide count that is not a whole number. "  -1" is a negative entry count after a
// zero filler. Both must be refused rather than read.
TEST(CncFile, ANumberThatIsNotOneIsAFormatFailure) {
  Encoder enc;
  QByteArray c = "CNC01" + enc.Chars(" 1x2");
  EXPECT_EQ(CNCPARSE(c).nFallo, TCncLectura::Fallo::kFormato);
  c = "CNC01" + enc.Number(0, 4) + enc.Chars("  -1");
  EXPECT_EQ(CNCPARSE(c).nFallo, TCncLectura::Fallo::kFormato);
}

// Two writes of the same entries must differ in their bytes, yet both read back to the same list.
// Index 7 holds the password already scrambled by CODIFICA.
TEST(CncFile, WriterAndReaderAgreeAndNeverRepeatTheBytes) {
  const QStringList entries{"", "", "", "", "", "mail.example.org:587", "técnico", CODIFICA("clave ñ"), "a@b.c"};
  const QByteArray one = CNCESCRIBE(entries);
  const QByteArray two = CNCESCRIBE(entries);
  EXPECT_NE(one, two);
  for (const QByteArray& c : {one, two}) {
    const TCncLectura r = CNCPARSE(c);
    ASSERT_EQ(r.nFallo, TCncLectura::Fallo::kNinguno);
    EXPECT_EQ(r.aEntradas, entries);
    EXPECT_EQ(DECODIFICA(r.aEntradas[7]), "clave ñ");
  }
}

// For every sample, the empty one included, the stored text keeps the length, differs from the
// clear text when not empty, holds no NUL character, and DECODIFICA restores it.
TEST(CncFile, PasswordScramblingKeepsTheLengthAndUndoesItself) {
  for (const QString& clear : {QString(), QStringLiteral("a"), QStringLiteral("S3cr3t!x"),
                               QStringLiteral("contraseña larga con espacios 0123456789")}) {
    const QString stored = CODIFICA(clear);
    EXPECT_EQ(stored.size(), clear.size());
    if (!clear.isEmpty()) {
      EXPECT_NE(stored, clear);
    }
    EXPECT_FALSE(stored.contains(QChar(0)));
    EXPECT_EQ(DECODIFICA(stored), clear);
  }
}

// What CNCLEE tells the user.
using CncLee = MailDirTest;

// CNCLEE returns an empty list both for a missing file and for a damaged one, and only the shown
// message tells them apart. The file is created as "Jornel.CNI" but asked for in lower case, and
// "CND01" fails the signature check.
TEST_F(CncLee, MissingAndDamagedFilesAreReported) {
  EXPECT_TRUE(CNCLEE("jornel.cni").isEmpty());
  EXPECT_EQ(shown_, QStringList{"Error de lectura de jornel.cni"});
  shown_.clear();
  QFile f("Jornel.CNI");  // any case
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("CND01xxxxxxxx");
  f.close();
  EXPECT_TRUE(CNCLEE("jornel.cni").isEmpty());
  EXPECT_EQ(shown_, QStringList{"Error de formato de jornel.cni"});
}

// The tool takes server, user and address as arguments and reads the password from standard input,
// so the password is not among the arguments.
TEST_F(CncLee, FilesOfTheToolReadBack) {
  const QString tool = QStringLiteral(JORNEL_CNI_EXE);
  QProcess p;
  p.start(tool, {"write", "jornel.cni", "mail.example.org:2525", "tecnico", "averias@example.org"});
  ASSERT_TRUE(p.waitForStarted());
  p.write("S3cr3t-ñ\n");
  p.closeWriteChannel();
  ASSERT_TRUE(p.waitForFinished());
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

  // The kCnc constants count entries from one, so each index subtracts one. The tool's show output
  // numbers entries the same way, e.g. "6\tserver" for index 5.
  const QStringList e = CNCLEE("jornel.cni");
  EXPECT_TRUE(shown_.isEmpty());
  ASSERT_EQ(e.size(), 9);
  EXPECT_EQ(e[kCncServidor - 1], "mail.example.org:2525");
  EXPECT_EQ(e[kCncUsuario - 1], "tecnico");
  EXPECT_EQ(DECODIFICA(e[kCncClave - 1]), "S3cr3t-ñ");
  EXPECT_EQ(e[kCncDireccion - 1], "averias@example.org");

  // show prints the password entry as asterisks, and the clear password must appear nowhere in its
  // output.
  p.start(tool, {"show", "jornel.cni"});
  ASSERT_TRUE(p.waitForFinished());
  const QString shown = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_EQ(p.exitCode(), 0);
  EXPECT_TRUE(shown.contains("6\tserver\tmail.example.org:2525")) << shown.toStdString();
  EXPECT_TRUE(shown.contains("8\tpassword\t********")) << shown.toStdString();
  EXPECT_FALSE(shown.contains("S3cr3t")) << shown.toStdString();

  // A missing file makes the tool exit with a nonzero code.
  p.start(tool, {"show", "missing.cni"});
  ASSERT_TRUE(p.waitForFinished());
  EXPECT_NE(p.exitCode(), 0);
}

}  // namespace
