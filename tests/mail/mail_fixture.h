// A working directory of its own for a mail test, with the message dialogs recorded
// and answered.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QStringList>

#include "lib/qk_msg.h"
#include "temp_dir.h"

class MailDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TQkMsg::SetShowHook([this](TQkMsg* m) {
      shown_ << m->oTexto->text();
      m->done(1);
    });
    previous_ = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(dir_.path()));
  }
  void TearDown() override {
    TQkMsg::SetShowHook({});
    QDir::setCurrent(previous_);
  }
  jtest::TempDir dir_;
  QString previous_;
  QStringList shown_;
};
