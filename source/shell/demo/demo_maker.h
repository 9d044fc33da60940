// Makes a demo data directory: every table of the catalogue with its index file, the
// notes store with a few notes, and a ".\jornel.ini" with the two modes switched off.
// Tables are written through the engine, text in Windows-1252.
#pragma once

#include <QDate>
#include <QString>

// The marker file left in a finished demo directory.
inline const char* const kDemoMarker = ".jornel-demo";

// Creates cDir when missing. Refuses (false, cError) a folder that already holds any
// of the tables, so that real data is never overwritten. dHoy is the day the diary is
// built around.
bool MAKEDEMO(const QString& cDir, const QDate& dHoy, QString* cError);
