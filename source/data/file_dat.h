// The table catalogue: the one place that knows every table of the system, its
// files, its label in messages, its field layout (for the tables the system owns)
// and its index tags.
#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

#include "engine/field_codec.h"

struct TIndiceDef {
  std::string cNombre;      // tag name
  std::string cExpresion;   // key expression, stored in the index file as written
  QString cDescripcion;     // names the order in progress windows
};

class TFileDat {
 public:
  std::string cAlias;                  // logical name, upper case
  std::string cFileDat;                // table file as written in the catalogue
  std::string cFileInd;                // index file as written in the catalogue
  std::vector<xb::FieldDef> aEstruct;  // empty for tables whose layout is not ours
  std::vector<TIndiceDef> aIndices;
  QString cMsg;                        // label in messages and progress windows

  // The file names upper-cased, with ".DAT"/".IND" added when they have no dot;
  // empty when unset.
  std::string GetFileDat() const;
  std::string GetFileInd() const;
};

// The descriptor of a logical name (any case). An unknown name gives a descriptor
// with that name as alias and everything else empty.
TFileDat FILEDAT(const std::string& cName);

// "ARRAYESTRUCTURAS" / "ARRAYINDICES" (any case): the lists of logical names.
QStringList ESTRUCTURALIST(const std::string& cName);
// "JORNEL", "EVENTO", "FIESTA", "TRABAJO", "REPETICION", "HISTORIA": the field layout in file order; anything
// else: an empty list.
std::vector<xb::FieldDef> ESTRUCTURA(const std::string& cName);
// "GANADERIA", "GANBAJA", "VET": the fields the program reads of the tables that come
// from the association's files, in file order; anything else: an empty list. Only a
// data directory that has never held such a table gets one made with it (empty, for
// the import to replace): ESTRUCTURA gives none for them, so that nothing ever reshapes
// a table that carries the association's own layout.
std::vector<xb::FieldDef> ESTRUCTURAVELMO(const std::string& cName);
