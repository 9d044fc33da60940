// The error history's format, byte for byte, and the hand-over of the logs.
#include "errors/errores_hst.h"

#include <QDir>
#include <QFile>

#include "errors_fixture.h"

namespace {

using ErroresHst = ErrorsTest;

TEST_F(ErroresHst, BlocksAreAppendedByteForByte) {
  struct Step {
    const char* name;
    QByteArray log;
    QByteArray adds;  // what the history gains, before the trailer
  } steps[] = {
      {"first block: no separator", "Error uno\r\nPila\r\n", "Error uno\r\nPila\r\n"},
      {"second block: CR LF first", "Error dos", "\r\nError dos"},
      {"0x1A inside becomes CR LF", "a\x1A" "b\x1A\x1A" "c", "\r\na\r\nb\r\n\r\nc"},
      {"0x1A at the end is dropped", "fin\x1A", "\r\nfin"},
      {"both", "x\x1A" "y\x1A", "\r\nx\r\ny"},
      {"empty log", "", "\r\n"},
  };
  QByteArray expected;
  for (const Step& s : steps) {
    Write("Error.log", s.log);
    ASSERT_TRUE(TOERRORESHST("Error.log")) << s.name;
    expected += s.adds + Trailer();
    EXPECT_EQ(Read("Errores.Hst"), expected) << s.name;
    EXPECT_FALSE(QFile::exists("Error.log")) << s.name;
  }
  EXPECT_TRUE(shown_.isEmpty());
}

TEST_F(ErroresHst, TrailerLine) {
  const QDateTime when(QDate(2007, 3, 5), QTime(9, 7, 44));
  const QString pad53(53, '=');
  EXPECT_EQ(ERRORESHSTBLOQUE("", {}, when), "Jornel " + pad53.toLatin1() + " 05/03/07  09:07\r\n");
  EXPECT_EQ(ERRORESHSTBLOQUE("", "Nota", when),
            "Jornel Nota " + QByteArray(48, '=') + " 05/03/07  09:07\r\n");
  const QString longLabel(70, 'L');
  EXPECT_EQ(ERRORESHSTBLOQUE("", longLabel, when),
            "Jornel " + QByteArray(53, 'L') + " 05/03/07  09:07\r\n");
  // With a label through TOERRORESHST as well.
  Write("Error.log", "z");
  ASSERT_TRUE(TOERRORESHST("Error.log", "Nota"));
  EXPECT_EQ(Read("Errores.Hst"), "z" + Trailer("Nota"));
}

TEST_F(ErroresHst, NamesAreFoundInAnyCase) {
  Write("errores.hst", "viejo");
  Write("ERROR.LOG", "nuevo");
  ASSERT_TRUE(TOERRORESHST("Error.log"));
  EXPECT_EQ(Read("errores.hst"), "viejo\r\nnuevo" + Trailer());
  EXPECT_FALSE(QFile::exists("ERROR.LOG"));
  EXPECT_FALSE(QFile::exists("Errores.Hst"));  // no second history beside the first
}

TEST_F(ErroresHst, StartUpTakesTheWorkingDirectoryFirstThenTheTemporaryFolder) {
  jtest::TempDir tmp;
  Write("Error.log", "del directorio de trabajo");
  Write(QString::fromStdString(tmp.File("Error.log")), "del temporal");
  RECOGEERRORLOG(QString::fromStdString(tmp.path()) + "/");
  EXPECT_EQ(Read("Errores.Hst"),
            "del directorio de trabajo" + Trailer() + "\r\ndel temporal" + Trailer());
  EXPECT_FALSE(QFile::exists("Error.log"));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(tmp.File("Error.log"))));
  // Nothing to take: nothing changes, nothing is said.
  RECOGEERRORLOG(QString::fromStdString(tmp.path()) + "/");
  EXPECT_EQ(Read("Errores.Hst").count("Jornel ="), 2);
  EXPECT_TRUE(shown_.isEmpty());
}

TEST_F(ErroresHst, AHistoryThatCannotBeWrittenKeepsTheLog) {
  Write("Error.log", "informe");
  ASSERT_TRUE(QDir().mkdir("Errores.Hst"));  // there, but no file to open
  EXPECT_FALSE(TOERRORESHST("Error.log"));
  EXPECT_EQ(shown_, QStringList{"Error abriendo el histórico de errores"});
  EXPECT_EQ(Read("Error.log"), "informe");

  // A working directory that went away: the history cannot be created.
  const QString log = QDir::current().absoluteFilePath("Error.log");
  ASSERT_TRUE(QDir().mkdir("ido"));
  ASSERT_TRUE(QDir::setCurrent("ido"));
  ASSERT_TRUE(QDir("..").rmdir("ido"));
  shown_.clear();
  EXPECT_FALSE(TOERRORESHST(log));
  EXPECT_EQ(shown_, QStringList{"Error creando el histórico de errores"});
  EXPECT_EQ(Read(log), "informe");
}

TEST_F(ErroresHst, FileToStr) {
  EXPECT_EQ(FILETOSTR("no-existe.txt"), "");
  Write("texto.txt", "a\xF1o\r\n");  // Windows-1252
  EXPECT_EQ(FILETOSTR("TEXTO.TXT"), "año\r\n");
}

TEST_F(ErroresHst, LinesOfThePrintout) {
  const std::pair<QString, QStringList> cases[] = {
      {"", {""}},
      {"uno", {"uno"}},
      {"uno\r\ndos", {"uno", "dos"}},
      {"uno\r\ndos\r\n", {"uno", "dos", ""}},
      {"\r\n\r\n", {"", "", ""}},
      {"a\rb", {"a", ""}},  // the character after a CR is skipped
  };
  for (const auto& [text, lines] : cases) EXPECT_EQ(ERRORESLINEAS(text), lines) << text.toStdString();
}

}  // namespace
