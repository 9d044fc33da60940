/*
 * Repairs the files an interrupted import left in the data directory, step by step in the order
 * PASOSIMPORTAR gives, and gathers a Spanish line for each delete or rename that fails. A failure
 * in one step does not stop the next.
 */
#include "import/recupera.h"

#include <memory>

#include "engine/dbf_table.h"
#include "import/importar.h"
#include "port/path.h"

namespace {

// A temporary table that another seat's import is writing is held for exclusive use.
bool EnUso(const std::string& cTmp) {
  std::unique_ptr<xb::DbfTable> oTabla;
  return xb::DbfTable::Open(cTmp, xb::OpenMode::kExclusive, false, &oTabla).IsInUse();
}

std::string Texto(const char* cPrefijo, const std::string& cFichero) {
  return std::string(cPrefijo) + cFichero;
}

void Recupera(const TPasoImportar& oPaso, std::vector<std::string>* aFallos) {
  const bool lLocal = xb::port::Exists(oPaso.cLocal);
  const bool lTmp = xb::port::Exists(oPaso.cTmp);
  // An exclusive open that reports the table in use means another seat is still writing it, so its
  // files stay as they are.
  if (lTmp && EnUso(oPaso.cTmp)) return;
  if (lLocal) {
    if (lTmp && !xb::port::RemoveFile(oPaso.cTmp).ok()) {
      aFallos->push_back(Texto("No se puede borrar el fichero ", oPaso.cTmp));
    }
    return;
  }
  // With the local table gone, a temporary table is the whole new copy; the ".seg" goes back only
  // when no temporary table is left either.
  const char* cNuevo = lTmp ? oPaso.cTmp : (xb::port::Exists(oPaso.cSeg) ? oPaso.cSeg : nullptr);
  if (cNuevo == nullptr) return;  // never imported: nothing to repair
  // The rename is not tried while the old index remains, so no index stands beside a table it was
  // not built from.
  if (xb::port::Exists(oPaso.cIndice) && !xb::port::RemoveFile(oPaso.cIndice).ok()) {
    aFallos->push_back(Texto("No se puede borrar el fichero ", oPaso.cIndice));
    return;
  }
  if (!xb::port::RenameFile(cNuevo, oPaso.cLocal).ok()) {
    aFallos->push_back(std::string("No se puede renombrar el fichero ") + cNuevo + " como " +
                       oPaso.cLocal);
  }
}

}  // namespace

std::vector<std::string> RECUPERAIMPORTACION() {
  std::vector<std::string> aFallos;
  for (const TPasoImportar& oPaso : PASOSIMPORTAR()) Recupera(oPaso, &aFallos);
  return aFallos;
}
