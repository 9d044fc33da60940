// A working directory of its own for the error tests, the program's title set to
// "Jornel", a user's cache folder of its own (XDG_CACHE_HOME, where the handler's log
// goes, for the test and the seats it starts), and an answerer that records the
// message dialogs and closes them.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "errors/error_app.h"
#include "temp_dir.h"

// The program's application object in a seat (another process of the test), on the
// offscreen platform, with the program's title.
class ErrorsSeatApp {
 public:
  ErrorsSeatApp();

 private:
  static bool Offscreen();
  int argc_ = 1;
  char name_[5] = "seat";
  char* argv_[2] = {name_, nullptr};
  bool offscreen_ = Offscreen();
  TJornelApp app_{argc_, argv_};
};

class ErrorsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  static QByteArray Read(const QString& file);
  static void Write(const QString& file, const QByteArray& bytes);
  // The trailer line written today for this program's file.
  static QByteArray Trailer(const QString& label = {});
  // The handler's log in the user's folder for the program.
  static QString UserLog();

  jtest::TempDir dir_;
  jtest::TempDir cache_;
  QByteArray previous_cache_;
  QString previous_dir_, previous_name_;
  QStringList shown_;  // texts of the message dialogs
  int answer_ = 1;     // the button every message dialog is answered with
};
