#include "errors/error_app.h"

#include "errors/error_handler.h"

bool TJornelApp::notify(QObject* oReceiver, QEvent* oEvent) {
  try {
    return QApplication::notify(oReceiver, oEvent);
  } catch (...) {
    // The event is dropped; when the user goes on, the loop takes the next one.
    ERRORHANDLER(DESCRIBEEXCEPCION(), true);
    return false;
  }
}
