// The program's start-up: names the application, reads the command line, lets the data
// store create, upgrade and index the tables, opens the main window and runs the
// event loop until it closes.
//
// The working directory is the data directory: tables, ".\jornel.ini" and the crash
// log are looked up there by bare file name.
#pragma once

#include <QString>
#include <QStringList>

class QApplication;

// The switches of the command line, compared in upper case ("/a" is "/A"):
//   /A  create missing tables and bring the owned ones up to their layout first;
//   /I  rebuild every index file with the progress window shown (otherwise only the
//       missing ones, silently).
// Other arguments are ignored.
struct TArgumentos {
  bool lA = false;
  bool lI = false;
};

// aArgs without the program's name.
TArgumentos LEEARGUMENTOS(const QStringList& aArgs);

// The start-up sequence; returns the program's exit code. A crash log left by an
// earlier run ("Error.log" in the working directory, then in the user's own folder for
// the program, ERRORLOGCARPETA) is moved into the error history once the main window
// is up, and the user is told of each one (not in the start check, nor on the
// offscreen or minimal platforms, where nobody sees a dialog).
int INICIO(QApplication& oApp);
