// The history's lines in the day view's words: the grid's column for a field, and a
// stored value as the day view shows it (names for codes, dates as dd/mm/yy, the
// texts the CSV export writes for the picture columns). Shared by the entry's history
// window and `jornel-report historial`.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>

#include "data/historial.h"

namespace xb {
class Dataset;
}

// The catalogues that name the codes; each may be null (the code is then shown alone).
// Pass datasets no view shows, in their code order (see code_text.h).
struct THistCatalogos {
  xb::Dataset* oGanaderia = nullptr;
  xb::Dataset* oGanBaja = nullptr;
  xb::Dataset* oEvento = nullptr;
  xb::Dataset* oTrabajo = nullptr;
  xb::Dataset* oControlador = nullptr;
};

// The grid's column title for a diary field, the picture columns written out as the
// CSV export writes them ("ESTADO" -> "Estado", "PROTOCOLO" -> "Protocolo enviado").
QString HISTCOLUMNA(const std::string& cCampo);

// A field's stored bytes as the day view shows them. nDia: the entry's day, which the
// farm that held a code depends on. Marks: "S" when set; the state: its name; TIPOINSEM:
// "L" or "C"; NOTAS: "S" when the entry has a note.
QString HISTVALOR(const std::string& cCampo, const std::string& cBytes, int32_t nDia,
                  const THistCatalogos& oCat);

// The kind of line in words: "Alta", "Cambio", "Baja", "Recuperada".
QString HISTCLASETXT(THistClase nClase);

// A whole entry (a record of the diary's layout) in the grid's order, "Columna: valor"
// for each field that is not blank, joined by "; ".
QString HISTENTRADATXT(const std::string& cRegistro, const THistCatalogos& oCat);

// The day of the entry a line belongs to (from its record for additions, deletions
// and recoveries; 0 for a change line, whose caller knows the entry).
int32_t HISTDIA(const THistLinea& oLinea);
