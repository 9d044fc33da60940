// Python 3 as an independent reader of the files the program writes (calendars, CSV).
// Tests skip with the reason PythonFalta gives when python3 or a module is missing.
#pragma once

#include <QString>
#include <QStringList>

namespace jtest {

// "" when python3 runs and imports every module; otherwise why not.
QString PythonFalta(const QStringList& modules = {});

struct PythonSalida {
  int status = -1;  // -1: did not run or end
  QString out, err;
};
// python3 -c script args..., its standard output read as UTF-8.
PythonSalida Python(const QString& script, const QStringList& args = {});

}  // namespace jtest
