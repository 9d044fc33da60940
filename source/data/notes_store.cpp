#include "data/notes_store.h"

#include <cstdio>
#include <filesystem>

#include "dataset/reduse.h"
#include "dataset/work_area.h"
#include "engine/dbf_table.h"
#include "engine/expression.h"
#include "engine/lock_offsets.h"
#include "port/file.h"
#include "port/path.h"

namespace {

constexpr size_t kPiece = 512;
constexpr int kMaxPieces = 255;
constexpr uint32_t kMaxNote = 999999;
const char kEndMark = '\x1A';
const char* kClassTagExpr = "DbtIndice(dbt_indice+dbt_orden)";
const char* kPlainTagExpr = "dbtindice(dbt_indice+dbt_orden)";

std::string WithExt(const std::string& name, const char* ext) {
  const std::string base = xb::port::BaseName(xb::port::NativePath(name));
  return base.find('.') == std::string::npos ? name + ext : name;
}

std::string Field(xb::Dataset* ds, const char* name) { return ds->FieldGet(name).str; }

std::string PieceKey(const std::string& key, int piece) {
  return DBTINDICE(key + static_cast<char>(piece));
}

// The index file with its one tag, made when missing.
bool EnsureIndex(const std::string& table, const std::string& index, const char* expr) {
  if (xb::port::Exists(index)) return true;
  std::unique_ptr<xb::DbfTable> t;
  if (!xb::DbfTable::Open(table, xb::OpenMode::kShared, true, &t).ok()) return false;
  return xb::CdxFile::Create(index, t.get(), {{"Indice", expr}}).ok();
}

std::string ReadNote(xb::Dataset* ds, const std::string& key) {
  if (key == kNoNote || key.size() != 4) return "";
  std::string text;
  if (!ds->Seek(PieceKey(key, 1), true)) return "";
  for (; !ds->Eof() && Field(ds, "DBT_INDICE") == key; ds->Skip()) text += Field(ds, "DBT_MEMO");
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != kEndMark) out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Frees the pieces of a key from `from` up to the first one missing, the last first:
// a seat that dies half way leaves the note's pieces without a gap.
bool FreePieces(xb::Dataset* ds, const std::string& key, int from) {
  int last = from - 1;
  while (last < kMaxPieces && ds->Seek(PieceKey(key, last + 1))) ++last;
  for (int i = last; i >= from; --i) {
    if (!ds->Seek(PieceKey(key, i))) return false;
    ds->Edit();
    ds->FieldPut("DBT_INDICE", xb::Value::Char(kNoNote));
    ds->FieldPut("DBT_ORDEN", xb::Value::Char(" "));
    if (!ds->Update()) return false;
  }
  return true;
}

// Holds the writers' lock of the notes table for one note (see lock_offsets.h), so that
// two seats never pick the same new number or interleave their pieces.
class WritersLock {
 public:
  explicit WritersLock(xb::Dataset* ds) : ds_(ds) {
    xb::Status s = xb::RetryWhileLocked(xb::LockPolicy{}, [&] {
      return ds_->dbf()->file()->TryLock(xb::locks::kWritersLock, 1, xb::port::LockKind::kExclusive);
    });
    held_ = s.ok();
  }
  ~WritersLock() {
    if (held_) ds_->dbf()->file()->Unlock(xb::locks::kWritersLock, 1);
  }
  bool held() const { return held_; }

 private:
  xb::Dataset* ds_;
  bool held_ = false;
};

}  // namespace

bool DBTCREA(const std::string& cFile) {
  std::vector<xb::FieldDef> f = {{"DBT_INDICE", 'C', 4, 0}, {"DBT_ORDEN", 'C', 1, 0}, {"DBT_MEMO", 'C', 512, 0}};
  xb::LayoutFields(&f);
  return xb::DbfTable::Create(xb::port::ResolveCase(cFile), f).ok();
}

// ------------------------------------------------------------------ TDbt

TDbt::TDbt() { oDataSet.reuse_deleted = false; }
TDbt::~TDbt() { Close(); }

std::unique_ptr<TDbt> TDbt::Abre(const std::string& file, const std::string& index) {
  REGISTERDBTINDICE();
  auto dbt = std::make_unique<TDbt>();
  dbt->cFile = WithExt(file, ".DAT");
  if (index.empty()) {
    std::string base = dbt->cFile.substr(0, dbt->cFile.rfind('.'));
    dbt->cIndice = base + ".IND";
  } else {
    dbt->cIndice = WithExt(index, ".IND");
  }
  const std::string table = xb::port::ResolveCase(dbt->cFile);
  const std::string ind = xb::port::ResolveCase(dbt->cIndice);
  if (!xb::port::Exists(table) && !DBTCREA(table)) return dbt;
  // A missing index is built; when it cannot be (a damaged table), opening tells why.
  EnsureIndex(table, ind, kClassTagExpr);
  dbt->oDataSet.table = table;
  dbt->oDataSet.on_open = [ind](xb::Dataset& d) { return d.AddIndex(ind); };
  dbt->lError = !dbt->oDataSet.Open();
  return dbt;
}

std::string TDbt::Lee(const std::string& cKey) {
  if (lError) return "";
  return ReadNote(&oDataSet, cKey);
}

std::string TDbt::Graba(const std::string& cKey, const std::string& cText) {
  cError.clear();
  if (lError) return cKey;
  xb::Dataset* ds = &oDataSet;
  WritersLock lock(ds);
  if (!lock.held()) {
    cError = "Las notas están siendo grabadas por otro usuario.";
    return cKey;
  }
  // A seat that died in the middle of a note left the entries of one piece stale: mend
  // them before the numbers are looked at, or a new note could take a number in use.
  for (const auto& index : ds->indexes()) index->HealIfInterrupted();
  const bool blank = cKey == kNoNote || cKey.size() != 4;
  if (cText.empty() || cText == std::string(1, kEndMark)) {
    if (!blank && !FreePieces(ds, cKey, 1)) {
      cError = "No se han podido liberar las notas.";
      return cKey;
    }
    return kNoNote;
  }
  std::string text = cText;
  if (text.find(kEndMark) == std::string::npos) text += kEndMark;
  const size_t count = (text.size() + kPiece - 1) / kPiece;
  if (count > kMaxPieces) {
    cError = "La nota es demasiado larga: no puede pasar de 130.559 caracteres.";
    return cKey;
  }
  std::string key = cKey;
  if (blank) {
    // The number after the last note in index order; free pieces sort after every
    // number below 100000, so step back from the first of them.
    uint32_t n = 1;
    ds->GoBottom();
    if (!ds->Eof()) {
      bool before = true;
      if (Field(ds, "DBT_INDICE") == kNoNote) {
        ds->Seek(DBTINDICE(kNoNote + " "), true);
        ds->Skip(-1);
        before = !ds->Bof();  // Bof: the first free piece is the first record
      }
      if (before) n = STRTOVAL(Field(ds, "DBT_INDICE")) + 1;
    }
    if (VALTOSTR(n) == kNoNote) ++n;
    if (n > kMaxNote) {
      cError = "No quedan números libres para notas nuevas.";
      return cKey;
    }
    key = VALTOSTR(n);
  }
  for (size_t i = 1; i <= count; ++i) {
    const std::string slice = text.substr(kPiece * (i - 1), kPiece);
    if (ds->Seek(PieceKey(key, static_cast<int>(i)))) {
      ds->Edit();
    } else if (ds->Seek(DBTINDICE(kNoNote + " "))) {
      ds->Edit();
      ds->FieldPut("DBT_INDICE", xb::Value::Char(key));
      ds->FieldPut("DBT_ORDEN", xb::Value::Char(std::string(1, static_cast<char>(i))));
    } else {
      ds->AddNew();
      ds->FieldPut("DBT_INDICE", xb::Value::Char(key));
      ds->FieldPut("DBT_ORDEN", xb::Value::Char(std::string(1, static_cast<char>(i))));
    }
    ds->FieldPut("DBT_MEMO", xb::Value::Char(slice));
    if (!ds->Update()) {
      cError = "No se ha podido grabar la nota completa.";
      return blank ? (i > 1 ? key : cKey) : key;
    }
  }
  if (!FreePieces(ds, key, static_cast<int>(count) + 1)) {
    cError = "No se han podido liberar las notas sobrantes.";
  }
  return key;
}

void TDbt::Close() {
  oDataSet.Close();
  lError = true;
}

bool TDbt::Reindexa(const xb::ProgressFn& progress) { return !lError && oDataSet.Reindex(progress); }

// ------------------------------------------------------------------ plain functions

std::unique_ptr<TDbtHandle> REDDBTABRE(const std::string& file, const std::string& index,
                                       const std::string& name) {
  REGISTERDBTINDICE();
  auto h = std::make_unique<TDbtHandle>();
  h->cTmp = std::filesystem::temp_directory_path().string() + "/";
  std::string table = WithExt(file, ".DBF");
  std::string ind = index;
  if (ind.empty()) ind = table.substr(0, table.find('.'));
  ind = WithExt(ind, ".IND");
  table = xb::port::ResolveCase(table);
  ind = xb::port::ResolveCase(ind);
  if (!xb::port::Exists(table)) return h;
  std::string base = xb::port::BaseName(table);
  h->cAlias = xb::port::UpperAscii(name.empty() ? base.substr(0, base.find('.')) : name);
  if (xb::Dataset* open = xb::WorkAreas::Instance().Find(h->cAlias)) {
    h->oTable = open;
    h->lWasOpen = true;
  } else {
    h->oOwnSource = std::make_unique<xb::DataSource>();
    h->oOwnTable = std::make_unique<xb::Dataset>(h->oOwnSource.get());
    h->oOwnTable->reuse_deleted = false;
    if (!EnsureIndex(table, ind, kPlainTagExpr)) return h;
    h->oOwnTable->on_open = [ind](xb::Dataset& d) { return d.AddIndex(ind); };
    if (!xb::REDUSE(h->oOwnTable.get(), table, h->cAlias, false)) {
      h->oOwnTable.reset();
      return h;
    }
    h->oTable = h->oOwnTable.get();
  }
  h->cFile = table;
  h->cIndice = ind;
  return h;
}

std::unique_ptr<TDbtHandle> REDDBTCREA(const std::string& file, const std::string& index,
                                       const std::string& name) {
  // Only a missing store is created: an existing one holds every note of the diary.
  const std::string table = WithExt(file, ".DBF");
  if (!xb::port::Exists(table)) DBTCREA(table);
  return REDDBTABRE(file, index, name);
}

std::string REDDBTLEE(TDbtHandle* h, const std::string& key) {
  if (h == nullptr || h->oTable == nullptr || !h->oTable->active()) return "";
  h->cLastKey = key;
  h->nLast = key == kNoNote ? 0 : STRTOVAL(key);
  return ReadNote(h->oTable, key);
}

bool REDDBTCIERRA(TDbtHandle* h) {
  if (h == nullptr || h->oTable == nullptr || !h->oTable->active()) return false;
  if (!h->lWasOpen) h->oTable->Close();
  return true;
}

bool DBTREINDEXA(const std::string& file, const std::string& index, const xb::ProgressFn& progress) {
  auto dbt = TDbt::Abre(file, index);
  if (!dbt->lError) {
    bool ok = dbt->Reindexa(progress);
    dbt->Close();
    return ok;
  }
  dbt->Close();
  // An index that cannot be opened cannot rebuild itself: it is made again from the
  // table alone, with the store's one tag. Only with the table to ourselves (nobody
  // else has the store open) and only from a table that opens sound.
  const std::string table = xb::port::ResolveCase(dbt->cFile);
  if (!xb::port::Exists(table)) return false;
  std::unique_ptr<xb::DbfTable> t;
  if (!xb::DbfTable::Open(table, xb::OpenMode::kExclusive, true, &t).ok()) return false;
  return xb::CdxFile::Create(xb::port::ResolveCase(dbt->cIndice), t.get(),
                             {{"Indice", kClassTagExpr}}, progress)
      .ok();
}

std::string LEETXTNOTAS(xb::Dataset* oDbfJornel) {
  if (!xb::port::Exists("Notas.dat")) return "";
  auto h = REDDBTABRE("Notas.Dat", "Notas.ind");
  std::string text = REDDBTLEE(h.get(), oDbfJornel->FieldGet("NOTAS").str);
  REDDBTCIERRA(h.get());
  return text;
}
