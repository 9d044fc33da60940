#include "shell_test_util.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "lib/qk_msg.h"

namespace stest {

// previous_ is captured before the directory change so the destructor can go back there; the
// destructor body runs before dir_ is destroyed, so the folder is no longer current when it goes
// away.
InTempDir::InTempDir() : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(dir_.path());
}

InTempDir::~InTempDir() { std::filesystem::current_path(previous_); }

// Opening for writing truncates, so each call replaces the previous ini; lines end in CRLF and are
// written as Latin-1.
void InTempDir::WriteIni(const QStringList& lines) const {
  QFile ini(QString::fromStdString(File("jornel.ini")));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[General]\r\n");
  for (const QString& line : lines) ini.write((line + "\r\n").toLatin1());
}

Answer::Answer(int qt_key) : key_(qt_key) {
  // The hook captures this, which is why Answer cannot be copied.
  TQkMsg::SetShowHook([this](TQkMsg* msg) {
    ++count_;
    title_ = msg->windowTitle();
    text_ = msg->oTexto->text();
    auto* button = qobject_cast<QPushButton*>(msg->focusWidget());
    focused_ = button != nullptr ? button->text() : QString();
    // The key goes to the focused button so that Enter or Space presses it; done(-1) closes any
    // dialog still open afterwards.
    QWidget* target = msg->focusWidget() != nullptr ? msg->focusWidget() : msg;
    QTest::keyClick(target, static_cast<Qt::Key>(key_));
    if (msg->isVisible()) msg->done(-1);
  });
}

Answer::~Answer() { TQkMsg::SetShowHook({}); }

}  // namespace stest
