// A technician's pending entries as an iCalendar file (RFC 5545) that a phone or
// desktop calendar imports: one VEVENT per entry, the farm as SUMMARY and LOCATION,
// the note as DESCRIPTION.
//
// Each event's UID is the entry's record number ("entrada-<n>@jornel"): the only thing
// of an entry that no edit changes, so importing a later export of the same period
// updates the events instead of doubling them, even after the entry was moved to
// another day or time. A deleted entry's record is reused by the next new one, whose
// event then replaces the old one's: the right outcome, since that one is gone.
//
// Times are local times with a TZID and the VTIMEZONE that defines it (its changes of
// offset over the years exported). A floating time (no zone) is left by the standard
// to each reader, and readers differ; a named zone with its rules is read the same by
// all: calendars that know the zone's name use their own rules, the rest use the
// ones in the file. An entry without a time is a whole-day event; one with a time
// lasts an hour, as the diary keeps no end.
//
// Texts are converted from the tables' Windows-1252 to UTF-8 here, at the writer;
// lines end in CR LF and are folded at 75 octets without splitting a character.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <cstdint>
#include <vector>

#include "reports/inf_comun.h"

struct TICalCita {
  uint32_t nRecno = 0;
  QDate dFecha;
  QString cHora;  // HHMM as stored; blank or unreadable: a whole-day event
  QString cResumen, cLugar, cContacto, cNota;
};

// A TEXT value escaped: backslash, ";", "," and line breaks (any kind) as "\n".
QString ICALESCAPA(const QString& cTexto);
// One content line in UTF-8, folded at 75 octets, ending in CR LF.
QByteArray ICALLINEA(const QString& cLinea);
// The whole file. dSello is DTSTAMP (written in UTC).
QByteArray ICALENDARIO(const std::vector<TICalCita>& aCitas, const QTimeZone& oZona,
                       const QDateTime& dSello, const QString& cNombre);

// The citation of the diary's current entry, with its farm from the catalogue.
TICalCita ICALCITA(TInfTablas& oTablas);

// Writes the technician's pending entries from dDesde to dHasta into cFichero, in the
// zone given (the system's, normally). kSinDatos writes nothing; kError says why.
// nPaginas of the result holds the number of events written.
TInfSalida EXPORTAICAL(TInfTablas& oTablas, const QString& cTecnico, const QDate& dDesde,
                       const QDate& dHasta, const QString& cFichero,
                       const QTimeZone& oZona = QTimeZone::systemTimeZone());
