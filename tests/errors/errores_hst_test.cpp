// The error history's format, byte for byte, and the hand-over of the logs.
#include "errors/errores_hst.h"

#include <unistd.h>

#include <QLabel>
#include <cstdio>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <filesystem>

#include "errors_fixture.h"
#include "lib/qk_msg.h"
#include "seat.h"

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

TEST_F(ErroresHst, StartUpTakesTheWorkingDirectoryFirstThenTheUsersFolder) {
  Write("Error.log", "del directorio de trabajo");
  Write(UserLog(), "de la carpeta del usuario");
  {
    QFile f(UserLog());
    ASSERT_TRUE(f.open(QIODevice::Append));
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2026, 12, 14), QTime(10, 31, 7)), QFileDevice::FileModificationTime));
  }
  const QDateTime cwd_time = QFileInfo("Error.log").lastModified();
  EXPECT_EQ(RECOGEERRORLOG(ERRORLOGCARPETA()),
            (QList<QDateTime>{cwd_time, QDateTime(QDate(2026, 12, 14), QTime(10, 31, 7))}));
  EXPECT_EQ(Read("Errores.Hst"),
            "del directorio de trabajo" + Trailer() + "\r\nde la carpeta del usuario" + Trailer());
  EXPECT_FALSE(QFile::exists("Error.log"));
  EXPECT_FALSE(QFile::exists(UserLog()));
  // Nothing to take: nothing changes, nothing is said.
  EXPECT_TRUE(RECOGEERRORLOG(ERRORLOGCARPETA()).isEmpty());
  EXPECT_EQ(Read("Errores.Hst").count("Jornel ="), 2);
  EXPECT_TRUE(shown_.isEmpty());
}

// The shared temporary folder holds other users' and other programs' logs: start-up
// leaves them alone.
TEST_F(ErroresHst, TheSharedTemporaryFolderIsNotLookedAt) {
  jtest::TempDir shared;
  const QByteArray previous = qgetenv("TMPDIR");
  const auto restore = qScopeGuard([&] {
    if (previous.isEmpty()) {
      qunsetenv("TMPDIR");
    } else {
      qputenv("TMPDIR", previous);
    }
  });
  qputenv("TMPDIR", QByteArray::fromStdString(shared.path()));
  Write(QDir::tempPath() + "/Error.log", "de otro programa");
  EXPECT_TRUE(RECOGEERRORLOG(ERRORLOGCARPETA()).isEmpty());
  EXPECT_FALSE(QFile::exists("Errores.Hst"));
  EXPECT_EQ(Read(QDir::tempPath() + "/Error.log"), "de otro programa");
  EXPECT_FALSE(ERRORLOGCARPETA().startsWith(QDir::tempPath())) << ERRORLOGCARPETA().toStdString();
}

// The user's folder for the program is made for its owner alone; one that is a link
// or belongs to someone else is not used, and the log goes to the working directory.
TEST_F(ErroresHst, TheUsersFolderIsItsOwnersAlone) {
  const QString folder = QString::fromStdString(cache_.path()) + "/jornel";
  EXPECT_EQ(ERRORLOGCARPETA(), folder + "/");
  const QFileDevice::Permissions owner_group_other(0x7077);
  EXPECT_EQ(QFileInfo(folder).permissions() & owner_group_other,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_EQ(ERRORLOGFICHERO(), folder + "/Error.log");
  // Opened to others by someone: closed again.
  QFile::setPermissions(folder, QFileDevice::Permissions(0x7777));
  EXPECT_EQ(ERRORLOGCARPETA(), folder + "/");
  EXPECT_EQ(QFileInfo(folder).permissions() & QFileDevice::Permissions(0x0077), QFileDevice::Permissions());

  jtest::TempDir elsewhere;
  ASSERT_TRUE(QDir(folder).removeRecursively());
  ASSERT_TRUE(QFile::link(QString::fromStdString(elsewhere.path()), folder));
  EXPECT_EQ(ERRORLOGCARPETA(), "");
  EXPECT_EQ(ERRORLOGFICHERO(), QDir::current().absoluteFilePath("Error.log"));
  if (::geteuid() == 0) {
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::chown(folder.toLocal8Bit().constData(), 65534, 65534), 0);
    EXPECT_EQ(ERRORLOGCARPETA(), "");
  }
}

// A seat as a user who may write the history but not erase the log (the folder is
// not the user's): the log goes into the history once, however often it starts.
int RunRecogeSinBorrar(const std::vector<std::string>& args) {
  ErrorsSeatApp app;
  TQkMsg::SetShowHook([](TQkMsg* m) {
    std::fprintf(stderr, "mensaje: %s\n", m->oTexto->text().toUtf8().constData());
    m->done(1);
  });
  if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 10;
  QDir::setCurrent(QString::fromStdString(args[0]));
  if (QFile::remove("Error.log")) return 11;  // the case needs a log that stays
  return RECOGEERRORLOG(ERRORLOGCARPETA()).size();
}

JTEST_SEAT(recoge_sin_borrar) { return RunRecogeSinBorrar(args); }

TEST_F(ErroresHst, ALogThatCannotBeErasedIsTakenInOnce) {
  // The seat's user must reach the folders; the data folder lets it write the history
  // but not erase the log.
  std::filesystem::permissions(dir_.path(), std::filesystem::perms(0755));
  Write("Error.log", "informe que se queda");
  Write("Errores.Hst", "anterior");
  QFile::setPermissions("Errores.Hst", QFileDevice::Permissions(0x6666));
  std::filesystem::permissions(cache_.path(), std::filesystem::perms(0777));
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(cache_.path().c_str(), 65534, 65534), 0);
  }
  std::filesystem::permissions(dir_.path(), std::filesystem::perms(0555));
  EXPECT_EQ(jtest::WaitSeat(jtest::StartSeat("recoge_sin_borrar", {dir_.path()})), 1);
  EXPECT_EQ(jtest::WaitSeat(jtest::StartSeat("recoge_sin_borrar", {dir_.path()})), 0);
  EXPECT_EQ(jtest::WaitSeat(jtest::StartSeat("recoge_sin_borrar", {dir_.path()})), 0);
  std::filesystem::permissions(dir_.path(), std::filesystem::perms(0755));
  EXPECT_EQ(Read("Errores.Hst"), "anterior\r\ninforme que se queda" + Trailer());
  // Another log of the same name, written later, is a new one.
  Write("Error.log", "otro informe");
  std::filesystem::permissions(dir_.path(), std::filesystem::perms(0555));
  EXPECT_EQ(jtest::WaitSeat(jtest::StartSeat("recoge_sin_borrar", {dir_.path()})), 1);
  std::filesystem::permissions(dir_.path(), std::filesystem::perms(0755));
  EXPECT_EQ(Read("Errores.Hst").count("Jornel ="), 2);
}

TEST_F(ErroresHst, TheNextStartTellsOfEachLog) {
  const QDateTime when(QDate(2026, 12, 14), QTime(10, 31, 7));
  EXPECT_EQ(ERRORLOGAVISO(when),
            (QStringList{"El programa terminó con un error el 14/12/26 a las 10:31.",
                         "El informe del error está en el historial de errores (menú Varios, \"Estado sistema\")."}));
  AVISAERRORLOG({when, when.addDays(1)});
  EXPECT_EQ(shown_, (QStringList{ERRORLOGAVISO(when).join('\n'), ERRORLOGAVISO(when.addDays(1)).join('\n')}));
  shown_.clear();
  AVISAERRORLOG({});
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
