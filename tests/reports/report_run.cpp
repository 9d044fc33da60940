/*
 * Runs the report program as a child process in a given folder on Qt's offscreen platform, then
 * returns its exit code together with both output streams.
 */
#include "report_run.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace rtest {

Salida EJECUTAINFORME(const std::string& dir, const QStringList& args) {
  QProcess p;
  p.setWorkingDirectory(QString::fromStdString(dir));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("ASAN_OPTIONS", "detect_leaks=0");
  // Qt's own warning about a missing runtime folder would come first on standard error.
  static QTemporaryDir runtime;
  // The runtime folder is created once and shared by all calls; its owner-only permissions keep Qt
  // from warning about it.
  QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  env.insert("XDG_RUNTIME_DIR", runtime.path());
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(JORNEL_REPORT_EXE), args);
  Salida s;
  // After a minute without ending, the default Salida is returned, with status -1 and empty texts.
  if (!p.waitForFinished(60000)) return s;
  s.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  s.out = QString::fromLocal8Bit(p.readAllStandardOutput());
  s.err = QString::fromLocal8Bit(p.readAllStandardError());
  return s;
}

}  // namespace rtest
