/*
 * Sets up and restores each error test's surroundings. SetUp saves the cache variable, the current
 * folder and the application name, then points them at the fixture's temporary folders and the
 * program's title. It also installs a message hook that records each dialog's text and closes it.
 * TearDown puts every one of those back. The static helpers read and write files and build the
 * trailer line the handler writes.
 */
#include "errors_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include "errors/errores_hst.h"
#include "lib/qk_msg.h"

// Called from a member initializer declared ahead of app_, so the platform variable is set before
// the application object is built.
bool ErrorsSeatApp::Offscreen() {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  return true;
}

ErrorsSeatApp::ErrorsSeatApp() { QCoreApplication::setApplicationName(QStringLiteral("Jornel")); }

void ErrorsTest::SetUp() {
  previous_cache_ = qgetenv("XDG_CACHE_HOME");
  qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(cache_.path()));
  previous_dir_ = QDir::currentPath();
  previous_name_ = QCoreApplication::applicationName();
  QDir::setCurrent(QString::fromStdString(dir_.path()));
  QCoreApplication::setApplicationName(QStringLiteral("Jornel"));
  // The dialog is closed with whatever answer_ holds at that moment, so a test can change answer_
  // between calls.
  TQkMsg::SetShowHook([this](TQkMsg* m) {
    shown_ << m->oTexto->text();
    m->done(answer_);
  });
}

void ErrorsTest::TearDown() {
  TQkMsg::SetShowHook({});
  QCoreApplication::setApplicationName(previous_name_);
  QDir::setCurrent(previous_dir_);
  // An empty saved value is treated as unset, so a variable that was set but empty comes back
  // unset.
  if (previous_cache_.isEmpty()) {
    qunsetenv("XDG_CACHE_HOME");
  } else {
    qputenv("XDG_CACHE_HOME", previous_cache_);
  }
}

QString ErrorsTest::UserLog() { return ERRORLOGCARPETA() + QStringLiteral("Error.log"); }

QByteArray ErrorsTest::Read(const QString& file) {
  QFile f(file);
  // A file that cannot be opened reads as "<missing>", so a test can tell a missing file from an
  // empty one.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void ErrorsTest::Write(const QString& file, const QByteArray& bytes) {
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
  f.write(bytes);
}

QByteArray ErrorsTest::Trailer(const QString& label) {
  // The time comes from the test executable's modification time, not from the clock.
  const QDateTime t = QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
  QByteArray head = "Jornel ";
  if (!label.isEmpty()) head += label.toLatin1() + " ";
  // Pads with '=' to exactly 60 bytes, cutting anything longer; with no label, "Jornel " (7 bytes)
  // gets 53 '=' added.
  head = head.leftJustified(60, '=', true);
  return head + " " + t.toString("dd/MM/yy").toLatin1() + "  " + t.toString("HH:mm").toLatin1() + "\r\n";
}
