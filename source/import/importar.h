// Copying one of the association's tables over its local table: farms, retired farms
// and technicians. The dialog (frm_her_importar.h) runs the three steps in turn and
// tells the user of a failure; this module does the work and says what went wrong.
//
// Files of each step (the source in the folder PathVelmo, the others in the data
// directory; every name is found without regard to case):
//
//   step           source          local           temporary      previous copy
//   farms          ganaderi.dbf    ganaderi.dat    Ganaderi.tmp   ganaderi.seg
//   retired farms  GanBaja.dat     GanBaja.dat     GanBaja.tmp    GanBaja.seg
//   technicians    Controla.dbf    Controla.dat    Controla.tmp   Controla.seg
//
// A step copies the source into the temporary table, which takes the source's record
// layout, then puts it in place. The local table is never missing for longer than one
// rename, and never half written:
//
//   1. the temporary table is written whole and flushed to disk;
//   2. the local index file goes (it is rebuilt from whichever table stands);
//   3. the local table is renamed over the previous copy (".seg"), which a rename
//      replaces in one operation, so that a copy is there at every moment;
//   4. the temporary table is renamed to the local name; if that fails, the ".seg" is
//      renamed back first.
//
// A process killed at any point leaves the local table as it was, or a finished
// temporary table and the ".seg" without a local table (between 3 and 4): the repair
// at the next start (RECUPERAIMPORTACION) finishes or undoes the step.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "port/status.h"

namespace xb {
class DataSource;
class DbfTable;
}  // namespace xb

struct TPasoImportar {
  const char* cFuente;  // in the source folder
  const char* cLocal;
  const char* cTmp;
  const char* cSeg;
  const char* cIndice;
  const char* cAlias;   // of the local table while it is held
  const char* cArea;    // logical name in the table catalogue (ABREAREA)
  const char* cCodigo;  // a record whose code is blank is not copied
  bool lTecnicos;
  bool lBaja;
};

// Farms, retired farms, technicians, in that order.
const std::vector<TPasoImportar>& PASOSIMPORTAR();

// How a step ended.
enum class TFalloImportar {
  kNinguno,
  kNoFuente,          // the source file does not exist
  kNoLocal,           // the local table does not exist, its previous copy does
  kLocalNoCrea,       // the local table did not exist and cannot be created
  kLocalEnUso,        // another seat (or window) has the local table open
  kLocalNoAbre,       // the local table exists but cannot be opened
  kFuenteNoAbre,      // the source is not a readable table or lacks a listed field
  kTmpNoCrea,         // the temporary table cannot be created
  kTmpNoEscribe,      // writing the temporary table failed
  kIndiceNoBorra,     // the local index file cannot be deleted
  kLocalNoRenombra,   // the local table cannot become the previous copy
  kTmpNoRenombra,     // the new table cannot take its place; the old one is back
  kNoRestituye,       // ... and the old one could not be put back: it is the ".seg"
};

struct TResultadoPaso {
  TFalloImportar nFallo = TFalloImportar::kNinguno;
  std::string cDetalle;  // the system's reason, for the developers
  uint32_t nCopiados = 0;
};

// Copies a step's source from the folder cOrigen (a prefix used as it is: it ends
// with a path separator, or is empty for the data directory) and puts it in place.
// The tables are opened in oDatos's work areas: the local table exclusively under the
// step's alias, the source shared and read-only under "Old", the temporary table
// exclusively under "Nuevo"; all are closed on return. Nothing local is touched
// unless the copy is complete, but for a local table that was never there (a new
// office): it is made, empty, with the fields the program reads (ESTRUCTURAVELMO).
TResultadoPaso COPIAPASO(const TPasoImportar& oPaso, const std::string& cOrigen,
                         xb::DataSource& oDatos);

// --- Field mapping ---

struct TCampoCopia {
  const char* cNombre;
  bool lOem;  // text in DOS code page 850, converted to Windows-1252
};

// The farm mapping, with BAJA for retired farms; the technician mapping.
const std::vector<TCampoCopia>& CAMPOSGAN(bool lBaja);
const std::vector<TCampoCopia>& CAMPOSCONTROLA();

// A copy under way: the current record of the source ("Old") and the temporary table
// ("Nuevo"), which has the source's layout. New records are gathered and written
// together (Termina writes the last of them).
class TCopia {
 public:
  explicit TCopia(xb::DbfTable* oNuevo) : oNuevo_(oNuevo) {}

  // Finds the mapping's fields in the layout; false names the first one missing.
  bool Prepara(const std::vector<TCampoCopia>& aCampos, std::string* cFalta);
  // The current record of the source, as stored (deletion flag first).
  std::string cOld;
  // Appends a record made of the mapping's fields of cOld; every other field blank.
  xb::Status Anade(const std::vector<TCampoCopia>& aCampos);
  xb::Status Termina();

 private:
  struct TPos {
    uint32_t nOffset;
    uint16_t nAncho;
    bool lOem;
  };
  xb::DbfTable* oNuevo_;
  const std::vector<TCampoCopia>* aPreparados_ = nullptr;
  std::vector<TPos> aPos_;
  std::string cLote_;  // records waiting to be written
};

// Appends to Nuevo one record from the current record of Old by the farm mapping,
// BAJA included when lBaja; the same for a technician.
xb::Status PS_COPYGAN(TCopia& oCopia, bool lBaja);
xb::Status PS_COPYCONTROLA(TCopia& oCopia);

// Tests stand between the import and the file system here: the hook runs before each
// delete and rename of a step, with a description such as "rename ganaderi.dat
// ganaderi.seg", and a failed Status stands for the system's refusal. Production
// code never sets it; {} removes it.
void SETIMPORTARFSHOOK(std::function<xb::Status(const std::string& cOperacion)> bHook);
