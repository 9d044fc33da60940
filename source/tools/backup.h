// The backup of the data directory into a ZIP archive, one per day of the month, and
// the removal of the development tree's object files built with debugging information.
//
// The archive is CARPETASEG() + application name + "-" + day + ".zip"
// ("/Seg/Jornel-05.zip" on the 5th), so the archive of a day replaces the one made on
// the same day of an earlier month. It holds, from the working directory (the data
// directory; a development tree is found there when the program runs in it):
//
//   pattern                             what it takes
//   *.dat                               every table, the notes store included
//                                       (index files can be rebuilt: not saved)
//   *.cnf  jornel.ini                   configuration files
//   CMakeLists.txt  *.sh  README.md     the development tree's project, commands
//                                       and manual
//   source\**  tests\**  cmake\**       every file, at any depth, of the
//   packaging\**  bench\**  stress\**   development tree's folders: the program's
//   fuzz\**  scripts\**                 sources and resources, its tests, build
//                                       and packaging files
//
// Each file is stored deflated under its full path below the root of its file system
// (the working directory's path without the drive), "home/ana/jornel/jornel.dat".
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

// The archive of that day for the application.
QString SEGARCHIVO(const QString& cAplicacion, const QDate& dHoy);
QString SEGARCHIVO(const QString& cAplicacion);  // today (FECHAHOY)
QStringList SEGPATRONES();

// The regular files that a pattern of the working directory names ("*.dat",
// "source\lib\*.cpp", "OBJ\*.OBJ"): folders and names compare without regard to
// case; "*" and "?" are wildcards in the name, "*.*" takes every file of the folder
// and "**" every file at any depth below it ("source\**"). Absolute host paths,
// sorted; none when the folder is missing.
QStringList EXPANDEPATRON(const QString& cPatron);

// The ZIP writer: packs the files of the patterns into the archive. The archive is
// written under a temporary name beside it and takes the archive's name only once it
// is complete, so that a failure leaves an earlier archive of that name as it was.
// Fails (false, with the reason in cError when given) when the archive's folder is
// missing, a file cannot be read, the disk is full, or no pattern names a file.
// bProgreso hears the fraction written, from 0 to 1, while the archive is written.
bool ZIPCREA(const QString& cArchivo, const QStringList& aPatrones,
             const std::function<void(double)>& bProgreso = {}, QString* cError = nullptr);

// "&Copia de Seguridad": writes the day's archive with a notice on screen and
// reports a failure. True when the archive was written.
bool COPIASEGURIDAD(const QString& cAplicacion);

// "&Borrar debuger": erases every "OBJ\*.OBJ" whose content holds the debugger's
// entry mark and tells how many went. Returns that number.
int BORRADEBUGER();
