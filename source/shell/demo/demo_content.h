// What the demo data directory holds: a small association in Castilla y León with
// twelve farms, three retired farms, five technicians, eight jobs, four events, the
// national holidays and about sixty diary entries around a given day.
//
// Values are in field order: QString for C fields (converted to Windows-1252 when
// written), QDate for D fields (a null QDate is the blank date), int for N fields.
#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <string>
#include <vector>

#include "engine/field_codec.h"

struct TDemoTabla {
  std::string cAlias;                         // the table's name in the catalogue
  std::vector<xb::FieldDef> aCampos;          // layout, in file order
  std::vector<std::vector<QVariant>> aFilas;  // one per record
  std::vector<QString> aNotas;                // diary only: each entry's note ("" none)
};

// The farm tables and the technicians' table take the fields the program reads of the
// association's files (ESTRUCTURAVELMO).
TDemoTabla DEMOGANADERIAS();
TDemoTabla DEMOGANBAJA();
TDemoTabla DEMOTECNICOS();
TDemoTabla DEMOTRABAJOS();
TDemoTabla DEMOEVENTOS();
// Holidays of every year the diary covers around dHoy (the current year at least).
TDemoTabla DEMOFIESTAS(const QDate& dHoy);
// Entries on working days from four weeks before dHoy to three weeks after it: the
// past ones mostly done, some cancelled or moved, the future ones pending. The same
// day always gives the same entries.
TDemoTabla DEMOJORNEL(const QDate& dHoy);

// Easter Sunday of a year (Gregorian calendar).
QDate DEMOPASCUA(int nYear);
