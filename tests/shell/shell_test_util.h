// Shared pieces of the shell's tests: a data directory of their own to run in, and an
// answerer for the message dialogs.
#pragma once

#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <string>

#include "temp_dir.h"

class QWidget;

namespace stest {

// Moves into a fresh temporary folder for the object's life; the main window reads
// ".\jornel.ini" from there.
class InTempDir {
 public:
  InTempDir();
  ~InTempDir();
  const std::string& path() const { return dir_.path(); }
  std::string File(const std::string& name) const { return dir_.File(name); }
  // Writes ".\jornel.ini" with these lines under [General].
  void WriteIni(const QStringList& lines) const;

 private:
  jtest::TempDir dir_;
  std::filesystem::path previous_;
};

// Answers every message dialog shown during its life by sending one key to the
// dialog's focused button, and keeps what it saw. A key that leaves the dialog open
// closes it anyway, so no test can hang.
class Answer {
 public:
  explicit Answer(int qt_key);
  ~Answer();
  Answer(const Answer&) = delete;
  Answer& operator=(const Answer&) = delete;

  int count() const { return count_; }
  const QString& title() const { return title_; }
  const QString& text() const { return text_; }
  const QString& focused() const { return focused_; }  // caption of the focused button

 private:
  int key_;
  int count_ = 0;
  QString title_, text_, focused_;
};

}  // namespace stest
