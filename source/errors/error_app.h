// The application object of the program: a QApplication whose event delivery hands
// an exception that escapes an event handler to the run-time error handler instead
// of letting it cross Qt's event loop (which Qt does not survive).
#pragma once

#include <QApplication>

class TJornelApp : public QApplication {
  Q_OBJECT

 public:
  TJornelApp(int& argc, char** argv) : QApplication(argc, argv) {}

  bool notify(QObject* oReceiver, QEvent* oEvent) override;
};
