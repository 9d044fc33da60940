// What the planning board shows of one week: a row per technician of the catalogue
// (then the codes the diary names that the catalogue lacks, then "Sin técnico"), a
// column per day from Monday to Saturday (Sunday too when an entry falls on it), and
// in each cell that technician's entries of the day in time order. The window, its
// printout and jornel-report read it through the same tables.
//
// Only the week's entries are read, through the diary's day order: the cost follows
// the week, not the diary. Done and cancelled entries are left out while the filter
// of the day view ("Filtrar realizado") is on.
#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "dataset/data_source.h"
#include "dataset/dataset.h"

struct TPlanCita {
  uint32_t nRecno = 0;
  int32_t nJdn = 0;
  QString cHora;     // "08:30"; "" without a time
  QString cEvento;   // the codes, trimmed
  QString cTrabajo;
  QString cTecnico;
  char cEstado = ' ';
  // "08:30 AB Hermanos Alonso, Control lechero": time, code and name of the farm or
  // event, the job's name.
  QString cTexto;
  // Why the entry needs a second look (the day view's rules), one reason a line.
  QString cConflicto;
  bool Pendiente() const { return cEstado == ' '; }
};

struct TPlanFila {
  QString cTecnico;  // "" for the row of entries without a technician
  QString cNombre;   // the catalogue's name; "Sin técnico"; "" for a code it lacks
};

struct TPlanDia {
  QDate dFecha;
  bool lFestivo = false;  // a non-working holiday
  QString cFiesta;        // the holiday's name, working or not
};

class TPlanSemana {
 public:
  QDate dLunes;
  bool lFiltro = true;
  std::vector<TPlanDia> aDias;    // Monday to Saturday, and Sunday when it has entries
  std::vector<TPlanFila> aFilas;  // "Sin técnico" last
  // [row][day]: the entries of the cell in time order.
  std::vector<std::vector<std::vector<TPlanCita>>> aCeldas;
  // Every record the week read, with its bytes, to tell another seat's change.
  std::vector<std::pair<uint32_t, std::string>> aLeidos;
  int nCitas = 0;  // entries shown

  const std::vector<TPlanCita>& Celda(int nFila, int nDia) const;
  // The row of a technician's code (trimmed; "" the row without one); -1 when none.
  int Fila(const QString& cTecnico) const;
  // The column of a day; -1 when the board does not show it.
  int Dia(const QDate& dFecha) const;
  // Where an entry stands: row and day, or false.
  bool Busca(uint32_t nRecno, int* nFila, int* nDia, int* nIndice = nullptr) const;
};

// The tables of the board, opened shared in a data source of their own: the diary in
// day order (twice: the walk and the look-ups of the conflict rules), the technicians,
// farms, retired farms, events, jobs and holidays in their code orders. A catalogue
// that cannot be opened stays closed (its codes show bare); only the diary is needed.
class TPlanTablas {
 public:
  TPlanTablas();
  ~TPlanTablas();
  TPlanTablas(const TPlanTablas&) = delete;
  TPlanTablas& operator=(const TPlanTablas&) = delete;

  // False when the diary could not be opened; cError says why.
  bool Abre();
  QString cError;

  // The week of the day given (any day of it).
  TPlanSemana Lee(const QDate& dDia, bool lFiltro);
  // Whether what the week showed is no longer what the files hold: an index counter
  // moved (an entry added, deleted or moved; a technician or a holiday changed), or a
  // record read has other bytes now (a state changed).
  bool Caducado(const TPlanSemana& oSemana);

  xb::DataSource oDataSource;
  xb::Dataset oDbfJornel{&oDataSource};
  xb::Dataset oDbfCruce{&oDataSource};
  xb::Dataset oDbfControlador{&oDataSource};
  xb::Dataset oDbfGanaderia{&oDataSource};
  xb::Dataset oDbfGanBaja{&oDataSource};
  xb::Dataset oDbfEvento{&oDataSource};
  xb::Dataset oDbfTrabajo{&oDataSource};
  xb::Dataset oDbfFiesta{&oDataSource};

 private:
  uint64_t Sello();
  uint64_t nSello_ = 0;
};

// "Semana del lunes 04/03/24 al sábado 09/03/24" (al domingo when Sunday shows).
QString PLANTITULO(const TPlanSemana& oSemana);
// "Lun 04/03".
QString PLANDIA(const QDate& dFecha);
