/*
 * Runs python3 as a child process on a script given with -c and collects its exit code and output.
 * PythonFalta builds an import script from the module names and turns a failed run into the reason
 * a test gives for skipping. Every call picks the interpreter the same way.
 */
#include "python.h"

#include <QFile>
#include <QProcess>

namespace jtest {

namespace {

// Debian's own python3 first: the modules its packages install (python3-icalendar)
// are there, whatever other interpreter comes first on PATH.
QString Interprete() {
  // JORNEL_PYTHON, when set and not empty, overrides both choices below.
  const QString cElegido = qEnvironmentVariable("JORNEL_PYTHON");
  if (!cElegido.isEmpty()) return cElegido;
  return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                           : QStringLiteral("python3");
}

}  // namespace

PythonSalida Python(const QString& script, const QStringList& args) {
  QProcess p;
  p.start(Interprete(), QStringList{QStringLiteral("-c"), script} + args);
  PythonSalida s;
  // A process that does not start, or does not end within sixty seconds, leaves status at -1 and
  // out and err empty.
  if (!p.waitForFinished(60000)) return s;
  // A crash also counts as -1, so a status of 0 only comes from a normal exit with code zero.
  s.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  s.out = QString::fromUtf8(p.readAllStandardOutput());
  s.err = QString::fromUtf8(p.readAllStandardError());
  return s;
}

QString PythonFalta(const QStringList& modules) {
  QString script = QStringLiteral("import sys\n");
  for (const QString& m : modules) script += QStringLiteral("import %1\n").arg(m);
  const PythonSalida s = Python(script);
  if (s.status == 0) return {};
  // Any negative status is reported as python3 not being there; a positive one is an import
  // failure, and its trimmed standard error closes the message.
  if (s.status < 0) return QStringLiteral("python3 is not installed");
  return QStringLiteral("%1 lacks a module (%2; Debian: python3-icalendar): %3")
      .arg(Interprete(), modules.join(QStringLiteral(", ")), s.err.trimmed());
}

}  // namespace jtest
