// The process-wide record of the program's switches and its displayed version.
#pragma once

#include <QString>

struct TAppData {
  bool lSupervisor = false;  // jobs and events may be edited; switched at run time
  bool lInsemina = false;    // insemination mode, fixed at start-up
  QString cVersion;          // as the user sees it, e.g. "8.06.18"
};

// The one record of the process, created on first use with the defaults above.
TAppData& AppData();

// The version recorded at build time in the form the user sees (FORMATVERSION).
QString UPDATEVERPRG();

// "major.minor.release.build" as shown to the user: the major number as written, the
// minor with at least two digits, the release with at least two digits; the build
// number is not shown. Missing parts count as 0: "8.6.18.0" gives "8.06.18",
// "8.10.5.0" gives "8.10.05".
QString FORMATVERSION(const QString& cFourNumbers);
