// The configuration file ".\jornel.ini" and the small routines that many windows share:
// state names, Spanish upper-casing for searches, times, lines of a text, the
// temporary folder and the user's name.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class TQkPrn;

// The entry's text from ".\jornel.ini" in the working directory; empty when the file,
// the section or the entry is missing. The file is read anew on every call, so an
// edit made by hand is seen at once.
QString LOADCNFPRG(const QString& cEntry, const QString& cSection = QStringLiteral("General"));
// Writes the value as text without surrounding blanks. A logical value is written as
// "1" or "0", so that a switch saved as true reads back as on (CNFSWITCH).
void SAVECNFPRG(const QString& cEntry, const QVariant& xValue,
                const QString& cSection = QStringLiteral("General"));
// True when the entry of section "General" begins with "1" ("1", "10"); "0", any other
// text and a missing entry are off.
bool CNFSWITCH(const QString& cEntry);

// The print defaults of every report: company "Velmo", the date printed, the time not.
void SETPRNDEF(TQkPrn& oPrn);

// For searches by name: á é í ó ú ü become A E I O U U, ñ becomes Ñ, then the letters
// a to z become capitals; every other character stays as it is.
QString ESPUPPER(const QString& cText);

// The entry states: 1 "Pendiente" (code " "), 2 "Realizado" ("R"), 3 "Cancelado"
// ("C"), 4 "Traspasado" ("T"). A number outside 1..4 or any other code gives "".
QStringList ESTADO();
QString ESTADO(int nEstado);
QString ESTADO(const QString& cCodigo);
QString ESTADO(char cCodigo);  // so that ESTADO(' ') is a code, not the number 32

// The item of aList at the position (from 1) where cKey first occurs in cKeys; cKeys
// defaults to the first letters of the items. An empty key, a key not found or a
// position past the list give "".
QString ASELECT(const QStringList& aList, const QString& cKey, const QString& cKeys = QString());

// A stored time "HHMM" as "HH:MM"; a blank time gives "".
QString SHOWHORA(const QString& cHora);

// The lines of a text. A line ends at a carriage return followed by a line feed, and
// also at a lone carriage return or a lone line feed (texts typed in this host's edit
// controls end their lines with line feeds alone). A text that ends with a line break
// gives no empty last line; an empty text gives no lines.
QStringList STRTOARRAY(const QString& cText);

// The user's temporary folder, ending with the path separator.
QString GETTMP();

// The name of the logged-on user, at most 255 characters; "" when it cannot be had.
QString WNETGETUSER();
