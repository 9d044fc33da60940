/*
 * Imports one table from the association's files without ever leaving the local table missing.
 * COPIAPASO checks the source, makes sure a local table exists and holds it exclusively, and
 * checks that the source has every mapped field. It then has Copia build a .tmp table with the
 * source's own layout. TCopia copies only the mapped fields of each live record, converting the
 * flagged ones from OEM, and writes them in batches. Once every dataset is closed, PonEnSuSitio
 * deletes the index, renames the local table to .seg and the .tmp to the local name, renaming back
 * if that fails. FsHook lets tests see or refuse each delete and rename before it happens.
 */
#include "import/importar.h"

#include <memory>

#include "data/file_dat.h"
#include "dataset/data_source.h"
#include "dataset/dataset.h"
#include "engine/dbf_table.h"
#include "port/file.h"
#include "port/path.h"
#include "qt/text_codec.h"

namespace {

// Records gathered before one write to the temporary table.
constexpr size_t kLoteBytes = 256 * 1024;

std::function<xb::Status(const std::string&)>& FsHook() {
  static std::function<xb::Status(const std::string&)> bHook;
  return bHook;
}

xb::Status Borra(const std::string& cFile) {
  if (FsHook()) XB_RETURN_IF_ERROR(FsHook()("remove " + cFile));
  return xb::port::RemoveFile(cFile);
}

xb::Status Renombra(const std::string& cDesde, const std::string& cHasta) {
  if (FsHook()) XB_RETURN_IF_ERROR(FsHook()("rename " + cDesde + " " + cHasta));
  return xb::port::RenameFile(cDesde, cHasta);
}

// True when every byte of the field is a space or NUL; such a record has no code and is skipped.
bool CodigoVacio(const std::string& cRec, const xb::DbfTable& oTabla, int nCampo) {
  const xb::FieldDef& f = oTabla.fields()[nCampo];
  for (uint32_t i = f.offset; i < f.offset + f.width; ++i) {
    if (cRec[i] != ' ' && cRec[i] != '\0') return false;
  }
  return true;
}

// Keeps the status text as the detail; nCopiados stays at its default.
TResultadoPaso Fallo(TFalloImportar nFallo, const xb::Status& oStatus) {
  TResultadoPaso r;
  r.nFallo = nFallo;
  r.cDetalle = oStatus.ToString();
  return r;
}

// Steps 2.5 to 2.6: the temporary table from the source, whole and on disk.
TResultadoPaso Copia(const TPasoImportar& oPaso, xb::Dataset& oOld, xb::DataSource& oDatos) {
  xb::DbfTable* oFuente = oOld.dbf();
  const std::vector<TCampoCopia>& aCampos =
      oPaso.lTecnicos ? CAMPOSCONTROLA() : CAMPOSGAN(oPaso.lBaja);
  const int nCodigo = oFuente->FieldIndex(oPaso.cCodigo);

  // The temporary table uses the source's own field list, so its records are the same length,
  // which Anade requires.
  xb::Status s = xb::DbfTable::Create(oDatos.Resolve(oPaso.cTmp), oFuente->fields());
  if (!s.ok()) return Fallo(TFalloImportar::kTmpNoCrea, s);
  xb::Dataset oNuevo(&oDatos);
  oNuevo.table = oPaso.cTmp;
  oNuevo.alias = "Nuevo";
  oNuevo.mode = xb::OpenMode::kExclusive;
  oNuevo.reuse_deleted = false;
  if (!oNuevo.Open()) return Fallo(TFalloImportar::kTmpNoCrea, oNuevo.last_status());

  TCopia oCopia(oNuevo.dbf());
  std::string cFalta;
  if (!oCopia.Prepara(aCampos, &cFalta)) {
    return Fallo(TFalloImportar::kTmpNoCrea, xb::Status::NotFound(cFalta));
  }
  TResultadoPaso r;
  const uint32_t nTotal = oFuente->record_count();
  // Record numbers start at 1 and run up to record_count.
  for (uint32_t nRec = 1; nRec <= nTotal; ++nRec) {
    s = oFuente->ReadRecord(nRec, &oCopia.cOld);
    if (!s.ok()) return Fallo(TFalloImportar::kFuenteNoAbre, s);
    // A first byte of '*' marks a deleted record. For example, with 100 records of which 3 are
    // deleted and 2 have a blank SIGLA, nCopiados ends at 95.
    if (oCopia.cOld[0] == '*' || CodigoVacio(oCopia.cOld, *oFuente, nCodigo)) continue;
    s = oPaso.lTecnicos ? PS_COPYCONTROLA(oCopia) : PS_COPYGAN(oCopia, oPaso.lBaja);
    if (!s.ok()) return Fallo(TFalloImportar::kTmpNoEscribe, s);
    ++r.nCopiados;
  }
  // Writes the last partial batch, which Anade did not flush because it was under kLoteBytes.
  s = oCopia.Termina();
  // On disk before it may replace anything: a rename is only as safe as what it names.
  if (s.ok()) s = oNuevo.dbf()->file()->Sync();
  if (!s.ok()) return Fallo(TFalloImportar::kTmpNoEscribe, s);
  return r;
}

// Step 2.8: the finished temporary table takes the local table's place.
TResultadoPaso PonEnSuSitio(const TPasoImportar& oPaso, xb::DataSource& oDatos) {
  const std::string cLocal = oDatos.Resolve(oPaso.cLocal);
  const std::string cTmp = oDatos.Resolve(oPaso.cTmp);
  const std::string cSeg = oDatos.Resolve(oPaso.cSeg);
  const std::string cIndice = oDatos.Resolve(oPaso.cIndice);
  xb::Status s;
  // The index goes first; a stop at any later point leaves a table without an index, which
  // RehaceIndice rebuilds.
  if (xb::port::Exists(cIndice)) {
    s = Borra(cIndice);
    if (!s.ok()) return Fallo(TFalloImportar::kIndiceNoBorra, s);
  }
  // Over the old ".seg" in one rename: a previous copy is there at every moment.
  s = Renombra(cLocal, cSeg);
  if (!s.ok()) return Fallo(TFalloImportar::kLocalNoRenombra, s);
  s = Renombra(cTmp, cLocal);
  if (!s.ok()) {
    // The old table is put back under its own name; a failure here is reported separately, and
    // both statuses are kept in the detail.
    const xb::Status oVuelta = Renombra(cSeg, cLocal);
    TResultadoPaso r = Fallo(
        oVuelta.ok() ? TFalloImportar::kTmpNoRenombra : TFalloImportar::kNoRestituye, s);
    if (!oVuelta.ok()) r.cDetalle += "; " + oVuelta.ToString();
    return r;
  }
  return {};
}

}  // namespace

// The row order decides both the order of the steps and which notices AvisosDe picks.
const std::vector<TPasoImportar>& PASOSIMPORTAR() {
  static const std::vector<TPasoImportar> aPasos = {
      {"ganaderi.dbf", "ganaderi.dat", "Ganaderi.tmp", "ganaderi.seg", "ganaderi.ind",
       "GanActual", "Ganaderia", "SIGLA", false, false},
      {"GanBaja.dat", "GanBaja.dat", "GanBaja.tmp", "GanBaja.seg", "GanBaja.ind", "GanActual",
       "GanBaja", "SIGLA", false, true},
      {"Controla.dbf", "Controla.dat", "Controla.tmp", "Controla.seg", "Controla.ind",
       "Controla", "Vet", "CODIGO", true, false},
  };
  return aPasos;
}

TResultadoPaso COPIAPASO(const TPasoImportar& oPaso, const std::string& cOrigen,
                         xb::DataSource& oDatos) {
  // The folder is a prefix, as the configuration writes it: without its separator the
  // file is not found.
  const std::string cFuente = xb::port::NativePath(cOrigen + oPaso.cFuente);
  // A missing source fails before anything local is touched.
  if (!xb::port::Exists(cFuente)) {
    return Fallo(TFalloImportar::kNoFuente, xb::Status::NotFound(cFuente));
  }
  const std::string cLocal = oDatos.Resolve(oPaso.cLocal);
  if (!xb::port::Exists(cLocal)) {
    // A previous copy without its table is an import cut short, which the next start
    // puts back: nothing may take its place meanwhile.
    if (xb::port::Exists(oDatos.Resolve(oPaso.cSeg))) {
      return Fallo(TFalloImportar::kNoLocal, xb::Status::NotFound(oPaso.cLocal));
    }
    // A new office, whose tables were made by "/A": these come with the first import.
    // The empty table is held like any other while the copy is made, and stays in
    // place, readable, if the step stops.
    const xb::Status s = xb::DbfTable::Create(cLocal, ESTRUCTURAVELMO(oPaso.cArea));
    if (!s.ok()) {
      // Creation can fail because another process holds the name; that case gets the "in use"
      // notice.
      return Fallo(s.IsInUse() ? TFalloImportar::kLocalEnUso : TFalloImportar::kLocalNoCrea, s);
    }
  }

  TResultadoPaso r;
  {
    xb::Dataset oLocal(&oDatos);
    oLocal.table = oPaso.cLocal;
    oLocal.alias = oPaso.cAlias;
    oLocal.mode = xb::OpenMode::kExclusive;
    if (!oLocal.Open()) {
      const xb::Status& s = oLocal.last_status();
      return Fallo(s.IsInUse() ? TFalloImportar::kLocalEnUso : TFalloImportar::kLocalNoAbre, s);
    }

    xb::Dataset oOld(&oDatos);
    oOld.table = xb::port::ResolveCase(cFuente);
    oOld.alias = "Old";
    oOld.mode = xb::OpenMode::kShared;
    oOld.read_only = true;
    if (!oOld.Open()) return Fallo(TFalloImportar::kFuenteNoAbre, oOld.last_status());
    // The mapping holds the code, so a source that has every field has it too.
    TCopia oPrueba(oOld.dbf());
    std::string cFalta;
    const std::vector<TCampoCopia>& aCampos =
        oPaso.lTecnicos ? CAMPOSCONTROLA() : CAMPOSGAN(oPaso.lBaja);
    if (!oPrueba.Prepara(aCampos, &cFalta)) {
      return Fallo(TFalloImportar::kFuenteNoAbre,
                   xb::Status::NotFound(cFuente + " has no field " + cFalta));
    }

    r = Copia(oPaso, oOld, oDatos);
    // Step 2.7: every table of the step closes (the datasets go out of scope).
  }
  if (r.nFallo != TFalloImportar::kNinguno) {
    const std::string cTmp = oDatos.Resolve(oPaso.cTmp);
    // A half-written temporary file is removed; the local table was not changed.
    if (xb::port::Exists(cTmp)) xb::port::RemoveFile(cTmp);
    return r;
  }
  const uint32_t nCopiados = r.nCopiados;
  r = PonEnSuSitio(oPaso, oDatos);
  // In these two cases the local table is still in place, so the temporary file is no longer
  // needed. In the later rename failures it is left where it is.
  if (r.nFallo == TFalloImportar::kIndiceNoBorra || r.nFallo == TFalloImportar::kLocalNoRenombra) {
    xb::port::RemoveFile(oDatos.Resolve(oPaso.cTmp));
  }
  // PonEnSuSitio returns a new result, so the count from Copia is copied back into it.
  r.nCopiados = nCopiados;
  return r;
}

// ---------------------------------------------------------------- mapping

const std::vector<TCampoCopia>& CAMPOSGAN(bool lBaja) {
  // The flag marks fields whose text is converted from OEM to ANSI; codes, numbers and dates are
  // copied unchanged.
  static const std::vector<TCampoCopia> aActivas = {
      {"SIGLA", false},      {"GANADERO", true},   {"DIRECCION", true},  {"POBLACION", true},
      {"PROVINCIA", true},   {"EXPLOTAC", true},   {"TELEFONO", false},  {"NUMEXPLOT", false},
      {"CODEXPLOT", false},  {"NUCLEO", false},    {"CONTROLADO", false}, {"CPOSTAL", false},
      {"CPROVINCIA", false}, {"CIF", false},       {"CHURRA", false},    {"ALTA", false},
      {"OTROSCODEX", false}, {"PROLIFIC", false},  {"NOMPOSTAL", true},  {"DIRPOSTAL1", true},
      {"DIRPOSTAL2", true},  {"POBPOSTAL", true},  {"CODPOSTAL", true},  {"PROVPOSTAL", true},
  };
  // Built once from aActivas, with BAJA appended last.
  static const std::vector<TCampoCopia> aBajas = [] {
    std::vector<TCampoCopia> a = aActivas;
    a.push_back({"BAJA", false});
    return a;
  }();
  return lBaja ? aBajas : aActivas;
}

const std::vector<TCampoCopia>& CAMPOSCONTROLA() {
  static const std::vector<TCampoCopia> aCampos = {
      {"CODIGO", false},   {"NOMBRE", true},    {"DIRECCION", true}, {"POBLACION", true},
      {"PROVINCIA", true}, {"TELEFONO", false}, {"CPOSTAL", false},  {"CIF", false},
  };
  return aCampos;
}

// Resolves each mapped name on the target table to its offset and width. It stops at the first
// name missing, reports it through cFalta when that is non-null, and leaves nothing prepared.
bool TCopia::Prepara(const std::vector<TCampoCopia>& aCampos, std::string* cFalta) {
  aPos_.clear();
  aPreparados_ = nullptr;
  for (const TCampoCopia& oCampo : aCampos) {
    const int n = oNuevo_->FieldIndex(oCampo.cNombre);
    if (n < 0) {
      if (cFalta != nullptr) *cFalta = oCampo.cNombre;
      return false;
    }
    const xb::FieldDef& f = oNuevo_->fields()[n];
    aPos_.push_back({f.offset, f.width, oCampo.lOem});
  }
  // Stored by address, so Anade recognises the same static vector and does not resolve the fields
  // again.
  aPreparados_ = &aCampos;
  return true;
}

xb::Status TCopia::Anade(const std::vector<TCampoCopia>& aCampos) {
  // A different vector is prepared here, and a failure ends the record with no field name
  // reported.
  if (aPreparados_ != &aCampos && !Prepara(aCampos, nullptr)) {
    return xb::Status::InvalidArgument("the new table lacks a field of the copy");
  }
  const size_t nLargo = oNuevo_->record_length();
  // cOld must have the target's record length, because offsets are shared between source and
  // target.
  if (cOld.size() != nLargo) {
    return xb::Status::InvalidArgument("a source record of another layout");
  }
  // The new table has the source's layout: every field sits where it sat.
  const size_t nInicio = cLote_.size();
  // The record starts as all spaces, so fields that are not mapped end up blank in the new table.
  cLote_.append(nLargo, ' ');
  char* cNuevo = cLote_.data() + nInicio;
  for (const TPos& p : aPos_) {
    std::char_traits<char>::copy(cNuevo + p.nOffset, cOld.data() + p.nOffset, p.nAncho);
    if (p.lOem) xb::qt::OemToAnsiInPlace(cNuevo + p.nOffset, p.nAncho);
  }
  // The batch is flushed once it reaches 256 KiB; with 512-byte records that is 512 records per
  // write.
  if (cLote_.size() >= kLoteBytes) return Termina();
  return xb::Status::Ok();
}

xb::Status TCopia::Termina() {
  if (cLote_.empty()) return xb::Status::Ok();
  uint32_t nPrimero = 0;
  const xb::Status s = oNuevo_->AppendRecords(cLote_, &nPrimero);
  // The batch is emptied even when the append fails, so a failed batch is not written twice.
  cLote_.clear();
  return s;
}

// Copies the record currently in oCopia.cOld using the farm mapping (with BAJA when lBaja is set).
xb::Status PS_COPYGAN(TCopia& oCopia, bool lBaja) { return oCopia.Anade(CAMPOSGAN(lBaja)); }

xb::Status PS_COPYCONTROLA(TCopia& oCopia) { return oCopia.Anade(CAMPOSCONTROLA()); }

// {} removes the hook, and files are then deleted and renamed directly.
void SETIMPORTARFSHOOK(std::function<xb::Status(const std::string&)> bHook) {
  FsHook() = std::move(bHook);
}
