// Reading what a report drew: the recording canvas's lines cut into pages and the
// texts of each page grouped into rows (by their top), each text with its left edge
// and alignment.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "reports/inf_comun.h"

class TPrnCanvasLog;

namespace rtest {

struct Texto {
  double x = 0, y = 0, w = 0;
  QString alin;  // izq, centro, dch
  QString texto;
  bool bold = false;
};

struct Fila {
  double y = 0;
  std::vector<Texto> textos;
  // The texts in order, as "x:text" (dch cells as "x>text").
  QStringList Celdas() const;
  QStringList Textos() const;
};

struct Pagina {
  std::vector<Fila> filas;
  QStringList lineas;  // the log lines of the page
};

std::vector<Pagina> Paginas(const QStringList& log);

// The small diary's farms again, with the address, town and telephone of the
// association's file (commas and a semicolon in them, accents in the town).
void GanaderiasConDireccion();

// Sends the reports' documents to a recording canvas (A4, landscape when the printer
// is so at that moment) without windows, keeping the log and the orientation the
// engine was made in; gives the default back on the way out.
class Registro {
 public:
  Registro();
  ~Registro();
  QStringList log;
  int orientacion = 0;   // when the engine was made
  int creados = 0;
  std::vector<Pagina> paginas() const { return Paginas(log); }
};

}  // namespace rtest
