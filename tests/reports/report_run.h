// jornel-report started as a process in a data folder, as a user starts it.
#pragma once

#include <QString>
#include <QStringList>
#include <string>

namespace rtest {

struct Salida {
  int status = -1;  // -1: it did not end by itself within a minute, or crashed
  QString out, err;
};

// Runs jornel-report with `args` in `dir` on the offscreen platform.
Salida EJECUTAINFORME(const std::string& dir, const QStringList& args);

}  // namespace rtest
