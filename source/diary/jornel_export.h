// What the day view hands to other programs: the list it shows (its period and its
// filter) as a CSV file for a spreadsheet, and, through a command the shell lends it,
// the calendar of the technician of the entry under the cursor.
//
// The CSV file has the grid's columns, in order, with the header row of their titles
// (those of the picture columns written out: "Notas", "Estado", "Tipo", "Protocolo
// enviado", "Esponjas mandadas", "Datos enviados", "Confirmado") and each cell as the
// grid shows it; the columns that show a picture carry a text: "S" for a note or a
// mark, the state's name for the state, "L"/"C" for the flock type.
// It is UTF-8 with a byte-order mark, ";" between fields and CR LF after each row, with
// quotes where RFC 4180 needs them (a field holding ";", a quote or a line break), as
// Spanish spreadsheets read it.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class TFrmJornel;

// One field, quoted when it must be.
QString CSVCAMPO(const QString& cCampo);
// One row, fields joined by ";", ending in CR LF.
QString CSVFILA(const QStringList& aCampos);

// The rows of the page's list, from its first to its last (the cursor stays where it
// is), written to cFichero. The number of entries written; 0 writes no file; -1 when
// the file could not be written (*cError says why).
int JORNELCSV(TFrmJornel* oPagina, const QString& cFichero, QString* cError);
// The day view's command: asks for the file and writes it, telling the user the result.
void MNUEXPORTACSV(TFrmJornel* oPagina);

// The calendar export lent by the shell (the reports live above the diary): the owner
// window, the technician's code and a day of the week to propose.
void SETEXPORTACALENDARIO(std::function<void(QWidget*, const QString&, const QDate&)> bExporta);
bool HAYEXPORTACALENDARIO();
// Runs it for the entry under the cursor (nothing proposed on an empty list).
void MNUEXPORTACALENDARIO(TFrmJornel* oPagina);
