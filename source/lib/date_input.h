// Dates and times as the user types and reads them.
//
// Dates show as "dd/mm/yy"; a two-digit year falls in 1990..2089. The empty date shows
// as 8 blanks. Times are typed as HH:MM (the diary stores them as "HHMM").
//
// Accepted short forms, with the current year Y (FECHAHOY):
//   5/3  503  0503  5/03  05/3        -> 05/03 of Y
//   5-3-24  5/03/24  50324  050324  05032024  05/03/2024  -> 05/03/24
//   05/03/1985                        -> 05/03/85, which the century window reads as 2085
// Separators are "/", "-" and "\" for dates, ":", "," and "." for times.
#pragma once

#include <QDate>
#include <QString>

class QLineEdit;

// Today as the date fields see it: the system clock, or the day set below.
QDate FECHAHOY();
// Tests fix "today" with this; a null date gives the system clock back.
void SetFechaHoyParaPruebas(const QDate& dHoy);

// A typed text as a date: numbers in the order day, month, year; any run of other
// characters between them separates them, blanks are skipped. A year below 100 falls
// in 1990..2089. A text that is no calendar date gives the null date.
QDate TEXTTODATE(const QString& cTexto);

// "dd/mm/yy"; 8 blanks for the null date.
QString DTOC2(const QDate& dFecha);

// Rewrites the edit's text as "dd/mm/yy" and returns true when it denotes a date in one
// of the short forms above. An empty text passes unchanged, and so does one of blanks,
// as the empty date shows (the caller decides whether the field is required). On false
// the typed text stays for the user to mend.
bool EDITFECHA(QLineEdit* oEdit);
// The same on a text, for input that comes from elsewhere than an edit (a command line).
bool EDITFECHATEXTO(QString* cTexto);

// Rewrites the edit's text as "HH:MM" and returns true when it is a time of the day:
// 9 -> 09:00, 930 and 9.30 -> 09:30, 9:5 -> 09:05, 10,30 -> 10:30. An empty (or
// blank) text passes. A text that cannot be read as HH:MM (12345) stays as typed; one
// that can but holds no time of the day (25 -> 25:00, 12:60, 9a) is left as HH:MM.
bool EDITHORA(QLineEdit* oEdit);

// Names of the weekday (1 Sunday .. 7 Saturday) and of the month (1..12) in Spanish;
// "" for a number out of range or a null date.
QString DIA(const QDate& dFecha);
QString DIA(int nDia);
QString MES(const QDate& dFecha);
QString MES(int nMes);
