// Why a diary entry needs a second look, for every window that shows entries (the day
// view, the planning board): the same rules and the same words everywhere.
#pragma once

#include <QString>
#include <cstdint>
#include <string>

namespace xb {
class Dataset;
}

// The tables the rules read. Each is moved by its seeks: pass datasets no view shows.
// oDbfCruce is the diary in day order ("Fecha"); the catalogues stand in their code
// order; a null or closed dataset leaves its rule out.
struct TTablasConflicto {
  xb::Dataset* oDbfCruce = nullptr;
  xb::Dataset* oDbfGanaderia = nullptr;
  xb::Dataset* oDbfGanBaja = nullptr;
  xb::Dataset* oDbfEvento = nullptr;
  xb::Dataset* oDbfTrabajo = nullptr;
  xb::Dataset* oDbfFiesta = nullptr;
  // The technicians, to name the one double-booked; without it he is named by code.
  xb::Dataset* oDbfControlador = nullptr;
};

// The reasons, one a line, why the entry the dataset stands on needs a second look;
// "" when it does not. Only pending entries are looked at.
QString CONFLICTOS(xb::Dataset& oDbf, const TTablasConflicto& t);

// The same for a pending entry given by its values (one about to be written): its
// day, time and technician and farm codes as stored, and its record (0: none yet),
// which is not its own double booking.
struct TCitaConflicto {
  int32_t nJdn = 0;
  std::string cHora, cTecnico, cEvento;
  uint32_t nPropia = 0;
};
QString CONFLICTOS(const TCitaConflicto& oCita, const TTablasConflicto& t);

// True when the holiday table marks the day as non-working (FESTIVO "S").
bool ESFESTIVO(xb::Dataset* oDbfFiesta, int32_t nJdn);
// The holiday's name for the day, trimmed; "" when the day is not in the table.
QString NOMBREFIESTA(xb::Dataset* oDbfFiesta, int32_t nJdn);
