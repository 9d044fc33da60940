// Small conversions of the day view between what the diary stores and what it shows.
#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <string>

// The table layer counts days as Julian Day Numbers, 0 for the blank date.
QDate JDNTODATE(int32_t nJdn);
int32_t DATETOJDN(const QDate& dFecha);
// "YYYYMMDD", the form dates take in index keys; eight blanks for the null date.
std::string DATETODTOS(const QDate& dFecha);

// A quantity as the diary shows it: nothing for zero, "." between thousands
// (1234 shows as 1.234).
QString NUMEROJORNEL(double nNumero);
