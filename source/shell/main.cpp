// Jornel: the appointment diary of a field service for sheep farms. Run it with the
// data directory as the working directory; "/A" upgrades the tables, "/I" rebuilds
// every index file.
#include "errors/error_app.h"

#include "shell/inicio.h"

int main(int argc, char** argv) {
  TJornelApp oApp(argc, argv);
  return INICIO(oApp);
}
