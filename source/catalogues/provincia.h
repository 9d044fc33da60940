// The Spanish provinces by the two digits that begin every postal code.
#pragma once

#include <QString>

// The province of a postal code: its first two characters (one character is taken as
// "0" and that digit; none as "00") looked up in the table of the 50 provinces; ""
// for a code that names none (Ceuta 51 and Melilla 52 are not in it).
QString PROVINCIA(const QString& cPostal);
