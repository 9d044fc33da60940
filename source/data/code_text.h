// The texts that stand for a code of a diary entry: the farm or event it names, the
// job, the technician. Every dataset passed is moved by the seeks (pass datasets that
// no view shows) and must have its code tag as controlling order ("Sigla" for farms
// and retired farms, "Codigo" for events, jobs and technicians). A dataset that is
// null or closed is passed over.
#pragma once

#include <QString>
#include <cstdint>
#include <string>

namespace xb {
class Dataset;
}

// The text for the entry's EVENTO on the entry's FECHA: the code, two blanks and the
// name of the farm that held the code on that day (a farm whose ALTA is blank or not
// later; else the first retired farm with that code whose ALTA is blank or not later
// and whose BAJA is not earlier), else of the event with that code; else the code
// alone. A blank code gives "".
QString EVENTOTXT(xb::Dataset* oEntry, xb::Dataset* oFarms, xb::Dataset* oRetired,
                  xb::Dataset* oEvents);
// The same for a code and a day (an entry's values kept elsewhere, as the history).
QString EVENTOTXT(const std::string& cCodigo, int32_t nDia, xb::Dataset* oFarms,
                  xb::Dataset* oRetired, xb::Dataset* oEvents);
// The record behind that text: the farm, retired-farm or event dataset, standing on the
// record that named the code, or null (a blank code, or one that nothing names).
xb::Dataset* EVENTOFICHA(xb::Dataset* oEntry, xb::Dataset* oFarms, xb::Dataset* oRetired,
                         xb::Dataset* oEvents);
xb::Dataset* EVENTOFICHA(const std::string& cCodigo, int32_t nDia, xb::Dataset* oFarms,
                         xb::Dataset* oRetired, xb::Dataset* oEvents);

// Whether the entry's EVENTO, on the entry's FECHA, is a retired farm's code and no
// active farm's: the retired farm that held it that day (as EVENTOTXT finds it) or,
// when none did and no event has the code, the last of its retired farms to leave
// (a visit booked after the farm left). *cTexto gets its code, two blanks and name,
// *nBaja the day it left (0 when blank).
bool GANADERIABAJA(xb::Dataset* oEntry, xb::Dataset* oFarms, xb::Dataset* oRetired,
                   xb::Dataset* oEvents, QString* cTexto, int32_t* nBaja);
// The same for a code and a day of an entry not written yet.
bool GANADERIABAJA(const std::string& cCodigo, int32_t nDia, xb::Dataset* oFarms, xb::Dataset* oRetired,
                   xb::Dataset* oEvents, QString* cTexto, int32_t* nBaja);

// The job's NOMBRE for that code; "" for a blank code or a code not found.
QString TRABAJOTXT(const QString& cCodigo, xb::Dataset* oJobs);
// The technician's NOMBRE for that code; "" for a blank code or a code not found.
QString TECNICOTXT(const QString& cCodigo, xb::Dataset* oTechnicians);
