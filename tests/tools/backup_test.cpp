// The backup into the day's ZIP archive and the removal of debug objects, on real
// files in a working directory of the test's own, with the archive folder named by
// the configuration entry "PathSeg". Archives are checked with Info-ZIP's unzip.
#include "tools/backup.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>

#include "../shell/shell_test_util.h"
#include "lib/config.h"
#include "lib/date_input.h"
#include "temp_dir.h"

namespace {

using stest::Answer;
using stest::InTempDir;

const char kFallo[] = "Se han producido errores en el proceso de copia de seguridad";

void Escribe(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(bytes);
}

QByteArray Lee(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Unzip {
  int code = -1;
  QString out;
};

Unzip RunUnzip(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral("unzip"), args);
  p.waitForFinished(60000);
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          QString::fromLocal8Bit(p.readAllStandardOutput())};
}

// A data directory with tables, configuration files, a development tree, and files
// that the backup must leave out.
class Backup : public testing::Test {
 protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) {
      GTEST_SKIP() << "unzip is not installed (Debian package unzip)";
    }
    seg_ = QString::fromStdString(seg_dir_.path()) + QStringLiteral("/Seg");
    QDir().mkpath(seg_);
    dir_.WriteIni({QStringLiteral("PathSeg=") + seg_});
    SetFechaHoyParaPruebas(QDate(2026, 3, 5));
    const QByteArray tabla(70000, 'J');
    for (const auto& [name, bytes] : std::initializer_list<std::pair<const char*, QByteArray>>{
             {"jornel.dat", tabla},
             {"NOTAS.DAT", "notas"},
             {"Jornel.ind", "index: rebuilt, not saved"},
             {"velmo.cnf", "cnf"},
             // The development tree, laid out as this project's.
             {"CMakeLists.txt", "project"},
             {"README.md", "# Jornel"},
             {"run.sh", "#!/bin/sh"},
             {"test.sh", "#!/bin/sh"},
             {"source/main.cpp", "int main() {}"},
             {"source/main.h", "#pragma once"},
             {"source/LIB/util.CPP", "// util"},
             {"source/platform/engine/cdx.cpp", "// three folders down"},
             {"source/LIB/images/JORNEL.png", "a resource"},
             {"tests/CMakeLists.txt", "tests"},
             {"tests/mail/servers/smtp_server.py", "# server"},
             {"cmake/pch.cmake", "# pch"},
             {"packaging/jornel.desktop", "[Desktop Entry]"},
             {"bench/engine_bench.cpp", "// bench"},
             {"stress/stress_main.cpp", "// stress"},
             {"fuzz/seeds/fuzz_ini/uno", "[General]"},
             {"scripts/setup-deps.sh", "#!/bin/sh"},
             // Not saved: what a build makes, and folders of other trees.
             {"build/test/jornel", "a program"},
             {"Resource/icono", "no extension"},
             {"include/defs.ch", "#define X"},
             {"OBJ/main.obj", "object"},
             {"notas.txt", "not a source"},
         }) {
      Escribe(QString::fromUtf8(name), bytes);
    }
  }
  void TearDown() override { SetFechaHoyParaPruebas(QDate()); }

  // Where the working directory's files go inside the archive: their path below the
  // root of the file system, without a leading separator.
  static QString Prefijo() {
    const QString root = QStorageInfo(QDir::currentPath()).rootPath();
    QString c = QDir::currentPath().mid(root.size());
    while (c.startsWith('/')) c.remove(0, 1);
    return c + '/';
  }

  QString Archivo() const { return seg_ + QStringLiteral("/Jornel-05.zip"); }

  QStringList Lista(const QString& zip) const {
    QStringList names = RunUnzip({QStringLiteral("-Z1"), zip}).out.split('\n', Qt::SkipEmptyParts);
    names.sort();
    return names;
  }

  InTempDir dir_;
  jtest::TempDir seg_dir_;
  QString seg_;
  Answer answer_{Qt::Key_Return};  // every message of a test, answered with Enter
};

TEST_F(Backup, TheArchiveFolderComesFromTheConfigurationOrTheRootOfTheDrive) {
  EXPECT_EQ(CARPETASEG(), seg_ + '/');
  EXPECT_EQ(SEGARCHIVO(QStringLiteral("Jornel")), Archivo());
  EXPECT_EQ(SEGARCHIVO(QStringLiteral("Jornel"), QDate(2026, 1, 31)), seg_ + "/Jornel-31.zip");
  dir_.WriteIni({QStringLiteral("PathSeg=copias\\")});
  EXPECT_EQ(CARPETASEG(), QDir::currentPath() + "/copias/");
  dir_.WriteIni({});
  const QString root = RAIZUNIDAD();
  EXPECT_TRUE(root.endsWith('/'));
  EXPECT_TRUE((QDir::currentPath() + '/').startsWith(root)) << root.toStdString();
  EXPECT_EQ(CARPETASEG(), root + "Seg/");
}

TEST_F(Backup, TheArchiveHoldsTheDataAndTheDevelopmentTreeWithTheirPaths) {
  ASSERT_TRUE(COPIASEGURIDAD(QStringLiteral("Jornel")));
  EXPECT_EQ(answer_.count(), 0) << answer_.text().toStdString();
  const QString p = Prefijo();
  QStringList expected;
  for (const char* name : {"jornel.dat", "NOTAS.DAT", "velmo.cnf", "jornel.ini", "CMakeLists.txt", "README.md",
                           "run.sh", "test.sh", "source/main.cpp", "source/main.h", "source/LIB/util.CPP",
                           "source/platform/engine/cdx.cpp", "source/LIB/images/JORNEL.png",
                           "tests/CMakeLists.txt", "tests/mail/servers/smtp_server.py", "cmake/pch.cmake",
                           "packaging/jornel.desktop", "bench/engine_bench.cpp", "stress/stress_main.cpp",
                           "fuzz/seeds/fuzz_ini/uno", "scripts/setup-deps.sh"}) {
    expected << p + name;
  }
  expected.sort();
  EXPECT_EQ(Lista(Archivo()), expected);

  const Unzip test = RunUnzip({QStringLiteral("-t"), Archivo()});
  EXPECT_EQ(test.code, 0) << test.out.toStdString();
  EXPECT_TRUE(test.out.contains("No errors detected")) << test.out.toStdString();
  const Unzip verbose = RunUnzip({QStringLiteral("-v"), Archivo()});
  // Every file deflated (at libzip's default level, which unzip reports as X).
  EXPECT_EQ(verbose.out.count(QStringLiteral(" Defl:")), expected.size()) << verbose.out.toStdString();
  EXPECT_EQ(RunUnzip({QStringLiteral("-p"), Archivo(), p + "jornel.dat"}).out.toLatin1(),
            Lee("jornel.dat"));
  EXPECT_EQ(QDir(seg_).entryList(QDir::Files), QStringList{"Jornel-05.zip"});
}

// The notice shows how far the writing has gone.
TEST_F(Backup, TheWriterTellsItsProgress) {
  QList<double> seen;
  ASSERT_TRUE(ZIPCREA(Archivo(), SEGPATRONES(), [&](double f) { seen << f; }));
  ASSERT_GE(seen.size(), 2);
  EXPECT_EQ(seen.front(), 0.0);
  EXPECT_EQ(seen.back(), 1.0);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

TEST_F(Backup, ASecondBackupTheSameDayReplacesTheFirst) {
  ASSERT_TRUE(COPIASEGURIDAD(QStringLiteral("Jornel")));
  Escribe(QStringLiteral("nuevo.dat"), "added after the first backup");
  QFile::remove(QStringLiteral("NOTAS.DAT"));
  ASSERT_TRUE(COPIASEGURIDAD(QStringLiteral("Jornel")));
  const QStringList names = Lista(Archivo());
  EXPECT_TRUE(names.contains(Prefijo() + "nuevo.dat"));
  EXPECT_FALSE(names.contains(Prefijo() + "NOTAS.DAT"));
  EXPECT_EQ(RunUnzip({QStringLiteral("-t"), Archivo()}).code, 0);
  EXPECT_EQ(QDir(seg_).entryList(QDir::Files), QStringList{"Jornel-05.zip"});
  // Another day of the month gets an archive of its own.
  SetFechaHoyParaPruebas(QDate(2026, 3, 31));
  ASSERT_TRUE(COPIASEGURIDAD(QStringLiteral("Jornel")));
  EXPECT_EQ(QDir(seg_).entryList(QDir::Files),
            (QStringList{"Jornel-05.zip", "Jornel-31.zip"}));
  EXPECT_EQ(answer_.count(), 0);
}

TEST_F(Backup, AMissingFolderGivesTheMessageAndCreatesNothing) {
  ASSERT_TRUE(COPIASEGURIDAD(QStringLiteral("Jornel")));
  const QByteArray before = Lee(Archivo());
  // The folder is gone (a drive not mounted, say): the message, and nothing made.
  ASSERT_TRUE(QDir().rename(seg_, seg_ + "-fuera"));
  EXPECT_FALSE(COPIASEGURIDAD(QStringLiteral("Jornel")));
  EXPECT_EQ(answer_.count(), 1);
  EXPECT_EQ(answer_.text(), QString::fromUtf8(kFallo));
  EXPECT_FALSE(QDir(seg_).exists());
  // Back in place, the earlier archive is still the one it was.
  ASSERT_TRUE(QDir().rename(seg_ + "-fuera", seg_));
  EXPECT_EQ(Lee(Archivo()), before);
}

// A backup that fails half way leaves the day's earlier archive as it was: the new
// one is written under another name and only then takes the archive's name.
TEST_F(Backup, AFailureKeepsTheEarlierArchive) {
  ASSERT_TRUE(COPIASEGURIDAD(QStringLiteral("Jornel")));
  const QByteArray before = Lee(Archivo());
  ASSERT_FALSE(before.isEmpty());

  // A table that goes away while the archive is being written cannot be read.
  QString error;
  bool removed = false;
  EXPECT_FALSE(ZIPCREA(Archivo(), SEGPATRONES(), [&](double) {
    if (!removed) removed = QFile::remove(QStringLiteral("jornel.dat"));
  }, &error));
  EXPECT_TRUE(removed);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(Lee(Archivo()), before);
  EXPECT_EQ(QDir(seg_).entryList(QDir::Files), QStringList{"Jornel-05.zip"});

  // The archive cannot be written at all: the user hears of it.
  QDir(seg_).mkdir(QStringLiteral("Jornel-05.zip.tmp"));
  EXPECT_FALSE(COPIASEGURIDAD(QStringLiteral("Jornel")));
  EXPECT_EQ(answer_.count(), 1);
  EXPECT_EQ(answer_.text(), QString::fromUtf8(kFallo));
  EXPECT_EQ(Lee(Archivo()), before);
  EXPECT_EQ(RunUnzip({QStringLiteral("-t"), Archivo()}).code, 0);
}

TEST_F(Backup, NothingToSaveIsAFailure) {
  QString error;
  EXPECT_FALSE(ZIPCREA(Archivo(), {QStringLiteral("*.xyz"), QStringLiteral("nada\\*.*")}, {}, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(QFile::exists(Archivo()));
}

TEST_F(Backup, PatternsFindFilesWithoutRegardToCase) {
  const QString cwd = QDir::currentPath();
  EXPECT_EQ(EXPANDEPATRON(QStringLiteral("*.DAT")), (QStringList{cwd + "/NOTAS.DAT", cwd + "/jornel.dat"}));
  EXPECT_EQ(EXPANDEPATRON(QStringLiteral("SOURCE\\lib\\*.cpp")), QStringList{cwd + "/source/LIB/util.CPP"});
  EXPECT_EQ(EXPANDEPATRON(QStringLiteral("resource\\*.*")), QStringList{cwd + "/Resource/icono"});
  EXPECT_EQ(EXPANDEPATRON(QStringLiteral("source\\ma?n.*")),
            (QStringList{cwd + "/source/main.cpp", cwd + "/source/main.h"}));
  EXPECT_TRUE(EXPANDEPATRON(QStringLiteral("nada\\*.*")).isEmpty());
  // "**": every file at any depth.
  EXPECT_EQ(EXPANDEPATRON(QStringLiteral("Source\\**")),
            (QStringList{cwd + "/source/LIB/images/JORNEL.png", cwd + "/source/LIB/util.CPP", cwd + "/source/main.cpp",
                         cwd + "/source/main.h", cwd + "/source/platform/engine/cdx.cpp"}));
  EXPECT_TRUE(EXPANDEPATRON(QStringLiteral("nada\\**")).isEmpty());
}

// Debug objects: object files whose content carries the debugger's entry mark.
class DebugObjects : public testing::Test {
 protected:
  InTempDir dir_;
  Answer answer_{Qt::Key_Return};
};

TEST_F(DebugObjects, WithoutAnyTheUserIsToldSo) {
  for (bool with_folder : {false, true}) {
    SCOPED_TRACE(with_folder ? "OBJ without debug objects" : "no OBJ folder");
    if (with_folder) Escribe(QStringLiteral("OBJ/limpio.obj"), "code without the mark");
    const int before = answer_.count();
    EXPECT_EQ(BORRADEBUGER(), 0);
    EXPECT_EQ(answer_.count(), before + 1);
    EXPECT_EQ(answer_.text(), QString::fromUtf8("No existen objectos con información del debuger"));
  }
  EXPECT_TRUE(QFile::exists(QStringLiteral("OBJ/limpio.obj")));
}

TEST_F(DebugObjects, TheMarkedOnesAreErased) {
  const QByteArray mark = QByteArray("DBG") + "ENTRY";
  Escribe(QStringLiteral("obj/uno.OBJ"), "head" + mark + "tail");
  Escribe(QStringLiteral("obj/dos.obj"), QByteArray(5000, '\0') + mark);
  Escribe(QStringLiteral("obj/tres.obj"), "DBG ENTRY apart is no mark");
  Escribe(QStringLiteral("obj/cuatro.lib"), mark);  // not an object file
  EXPECT_EQ(BORRADEBUGER(), 2);
  EXPECT_EQ(answer_.count(), 1);
  EXPECT_EQ(answer_.text(), QStringLiteral("Borrados 2 objectos"));
  EXPECT_EQ(QDir(QStringLiteral("obj")).entryList(QDir::Files, QDir::Name),
            (QStringList{"cuatro.lib", "tres.obj"}));
}

}  // namespace
