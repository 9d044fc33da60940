/*
 * Builds and reads the history table. It holds the field layouts of the history and the diary,
 * turns diary bytes into the text the lines store and back, makes the index keys and the clock
 * stamp, creates the table and its index, and defines THistTabla. THistTabla opens them shared,
 * appends lines under the index's update lock, decodes lines, rewrites ENLACE, and finds lines by
 * key or by day. Every append names its record in the index before its bytes are written and adds
 * its keys after. PrimeraDesde depends on lines being appended in date order.
 */
#include "data/historial_tabla.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "engine/value.h"
#include "port/path.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// Field positions in HISTESTRUCTURA.
enum : int { kFecha, kHora, kUsuario, kEntrada, kVida, kClase, kCampo, kAntes, kDespues, kEnlace };

// When not 0, HISTAHORA gives this day and gHoraFija instead of the clock; HISTFIJAAHORA sets
// both.
int32_t gFechaFija = 0;
std::string gHoraFija;

// An empty folder gives the bare file name; ResolveCase then matches the name's case to the file
// on disk.
std::string Carpeta(const std::string& cCarpeta, const char* cFichero) {
  const std::string c = cCarpeta.empty() ? std::string(cFichero) : cCarpeta + "/" + cFichero;
  return xb::port::ResolveCase(c);
}

// A hexadecimal digit's value in either case, or -1 for any other character, which makes HISTBYTES
// reject the whole key.
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Right-aligns n with blanks in nAncho characters, as the key expects: Numero(42, 8) is six blanks
// then "42". A wider number is not cut.
std::string Numero(uint64_t n, int nAncho) {
  char c[32];
  std::snprintf(c, sizeof c, "%*llu", nAncho, static_cast<unsigned long long>(n));
  return c;
}

}  // namespace

// Built once; LayoutFields sets the offsets. The anonymous enum's positions index this vector, and
// campos_ maps them to the opened table's own field numbers.
const std::vector<xb::FieldDef>& HISTESTRUCTURA() {
  static const std::vector<xb::FieldDef> f = [] {
    std::vector<xb::FieldDef> v = {{"FECHA", 'D', 8, 0},
                                   {"HORA", 'C', 6, 0},
                                   {"USUARIO", 'C', static_cast<uint16_t>(kHistUsuario), 0},
                                   {"ENTRADA", 'N', 8, 0},
                                   {"VIDA", 'N', 10, 0},
                                   {"CLASE", 'C', 1, 0},
                                   {"CAMPO", 'C', 10, 0},
                                   {"ANTES", 'C', static_cast<uint16_t>(kHistValor), 0},
                                   {"DESPUES", 'C', static_cast<uint16_t>(kHistValor), 0},
                                   {"ENLACE", 'N', 10, 0}};
    xb::LayoutFields(&v);
    return v;
  }();
  return f;
}

// Used when the folder's Jornel.dat cannot be opened. Widths 8+4+2+2+2+1+1+1+1+4+1+1+4 make 32
// bytes, 33 with the deletion flag, and 36 as text once NOTAS doubles to 8.
const std::vector<xb::FieldDef>& HISTJORNEL() {
  static const std::vector<xb::FieldDef> f = [] {
    std::vector<xb::FieldDef> v = {{"FECHA", 'D', 8, 0},      {"HORA", 'C', 4, 0},
                                   {"EVENTO", 'C', 2, 0},     {"TRABAJO", 'C', 2, 0},
                                   {"CONTROLA", 'C', 2, 0},   {"ESTADO", 'C', 1, 0},
                                   {"PROTOCOLO", 'C', 1, 0},  {"ESPONJAS", 'C', 1, 0},
                                   {"ENVIADO", 'C', 1, 0},    {"NUMERO", 'N', 4, 0},
                                   {"TIPOINSEM", 'C', 1, 0},  {"CONFIRMADO", 'C', 1, 0},
                                   {"NOTAS", 'C', 4, 0}};
    xb::LayoutFields(&v);
    return v;
  }();
  return f;
}

// The note's key is four binary bytes (any byte at all): as eight hexadecimal digits
// the line stays text that another program can show and compare.
std::string HISTTEXTO(const xb::FieldDef& oCampo, std::string_view cBytes) {
  // Cut or padded with blanks to the field's width; every field but NOTAS is returned like this.
  std::string b(cBytes.substr(0, oCampo.width));
  b.resize(oCampo.width, ' ');
  if (oCampo.name != "NOTAS") return b;
  // No note stays blank, at the text width of 8 characters, so a whole entry keeps 36.
  if (b == std::string(oCampo.width, ' ')) return std::string(2u * oCampo.width, ' ');
  static const char* kDigitos = "0123456789ABCDEF";
  std::string t;
  // High half first: the byte 0x3A gives "3A".
  for (unsigned char c : b) {
    t.push_back(kDigitos[c >> 4]);
    t.push_back(kDigitos[c & 15]);
  }
  return t;
}

std::string HISTBYTES(const xb::FieldDef& oCampo, std::string_view cTexto) {
  if (oCampo.name != "NOTAS") {
    std::string b(cTexto.substr(0, oCampo.width));
    b.resize(oCampo.width, ' ');
    return b;
  }
  std::string b(oCampo.width, ' ');
  // Text that is too short, or any character that is not a hexadecimal digit, gives a blank key
  // (no note) rather than a partial one.
  if (cTexto.size() < 2u * oCampo.width) return b;
  for (size_t i = 0; i < oCampo.width; ++i) {
    const int h = Hex(cTexto[2 * i]), l = Hex(cTexto[2 * i + 1]);
    if (h < 0 || l < 0) return std::string(oCampo.width, ' ');
    b[i] = static_cast<char>(h * 16 + l);
  }
  return b;
}

// Each field's text is taken from its offset in the record; a record too short for a field gives
// that field blanks.
std::string HISTTEXTOREG(const std::vector<xb::FieldDef>& aCampos, std::string_view cRegistro) {
  std::string t;
  for (const xb::FieldDef& f : aCampos) {
    t += HISTTEXTO(f, f.offset < cRegistro.size() ? cRegistro.substr(f.offset, f.width) : "");
  }
  return t;
}

// Starts with a blank deletion flag, then takes each field's span of the text in order, 8
// characters for NOTAS. Text that runs out leaves the remaining fields blank.
std::string HISTREGISTRO(const std::vector<xb::FieldDef>& aCampos, std::string_view cTexto) {
  std::string r(1, ' ');
  size_t nPos = 0;
  for (const xb::FieldDef& f : aCampos) {
    const size_t nAncho = f.name == "NOTAS" ? 2u * f.width : f.width;
    r += HISTBYTES(f, nPos < cTexto.size() ? cTexto.substr(nPos, nAncho) : "");
    nPos += nAncho;
  }
  return r;
}

// The 8-character prefix shared by every life of one entry; LineasEntrada seeks it.
std::string HISTCLAVE(uint32_t nEntrada) { return Numero(nEntrada, 8); }

// The full 18-character key: entry 5, life 120 gives seven blanks, "5", seven blanks, "120".
std::string HISTCLAVE(uint32_t nEntrada, uint32_t nVida) {
  return Numero(nEntrada, 8) + Numero(nVida, 10);
}

// The seat's local date as a julian day and its time as "HHMMSS", unless a fixed stamp was set.
void HISTAHORA(int32_t* nFecha, std::string* cHora) {
  if (gFechaFija != 0) {
    *nFecha = gFechaFija;
    *cHora = gHoraFija;
    return;
  }
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
#if defined(_WIN32)
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  *nFecha = xb::JdnFromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  char c[8];
  std::snprintf(c, sizeof c, "%02d%02d%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  *cHora = c;
}

// Every line written after this carries the given stamp; nFecha 0 returns to the clock.
void HISTFIJAAHORA(int32_t nFecha, const std::string& cHora) {
  gFechaFija = nFecha;
  gHoraFija = cHora;
}

// Made aside under names of this process and put in place index first, table last,
// so that a seat never opens half a table, nor a table without its index. Two seats
// that make it at once: the one that finds the table in place already throws its own
// copy away (the window between that look and the rename is a few system calls).
xb::Status HISTCREA(const std::string& cCarpeta) {
#if defined(_WIN32)
  // The process id keeps the temporary names of two processes apart.
  const std::string cYo = std::to_string(GetCurrentProcessId());
#else
  const std::string cYo = std::to_string(getpid());
#endif
  const std::string cTmpTabla = Carpeta(cCarpeta, ("Historia." + cYo + ".tmp").c_str());
  const std::string cTmpIndice = Carpeta(cCarpeta, ("Historia." + cYo + ".tmi").c_str());
  xb::Status s = xb::DbfTable::Create(cTmpTabla, HISTESTRUCTURA());
  if (s.ok()) {
    std::unique_ptr<xb::DbfTable> t;
    s = xb::DbfTable::Open(cTmpTabla, xb::OpenMode::kExclusive, true, &t);
    // The index is built over the still empty table, which is open exclusively.
    if (s.ok()) s = xb::CdxFile::Create(cTmpIndice, t.get(), {{kHistTag, kHistExpresion}});
  }
  const std::string cTabla = Carpeta(cCarpeta, kHistTabla);
  // Nothing is renamed when a table is already in place; this copy is then discarded.
  if (s.ok() && !xb::port::Exists(cTabla)) {
    s = xb::port::RenameFile(cTmpIndice, Carpeta(cCarpeta, kHistIndice));
    if (s.ok()) s = xb::port::RenameFile(cTmpTabla, cTabla);
  }
  // Runs in every case: after successful renames these names no longer exist, otherwise they are
  // the discarded copy.
  xb::port::RemoveFile(cTmpIndice);
  xb::port::RemoveFile(cTmpTabla);
  return s;
}

// With lCrea false a missing table is NotFound; with lCrea true it is made first.
xb::Status THistTabla::Abre(const std::string& cCarpeta, bool lCrea,
                            std::unique_ptr<THistTabla>* oOut) {
  const std::string cTabla = Carpeta(cCarpeta, kHistTabla);
  const std::string cIndice = Carpeta(cCarpeta, kHistIndice);
  if (!xb::port::Exists(cTabla)) {
    if (!lCrea) return xb::Status::NotFound(cTabla);
    XB_RETURN_IF_ERROR(HISTCREA(cCarpeta));
  }
  auto h = std::unique_ptr<THistTabla>(new THistTabla);
  h->carpeta_ = cCarpeta;
  // The fallback layout, replaced by the folder's own diary layout when Jornel.dat opens, so Lee
  // decodes entries by the diary as it is on disk.
  h->jornel_ = HISTJORNEL();
  {
    std::unique_ptr<xb::DbfTable> j;
    if (xb::DbfTable::Open(Carpeta(cCarpeta, "Jornel.dat"), xb::OpenMode::kShared, true, &j).ok()) {
      h->jornel_ = j->fields();
    }
  }
  XB_RETURN_IF_ERROR(xb::DbfTable::Open(cTabla, xb::OpenMode::kShared, false, &h->dbf_));
  // The exclusive open fails while another seat holds the table open; the index is then not built
  // here and the index open below fails.
  if (!xb::port::Exists(cIndice) && lCrea) {
    // A table without its index: built now, with the table to ourselves only.
    std::unique_ptr<xb::DbfTable> t;
    if (xb::DbfTable::Open(cTabla, xb::OpenMode::kExclusive, true, &t).ok()) {
      xb::CdxFile::Create(cIndice, t.get(), {{kHistTag, kHistExpresion}});
    }
  }
  XB_RETURN_IF_ERROR(xb::CdxFile::Open(Carpeta(cCarpeta, kHistIndice), xb::OpenMode::kShared,
                                       false, &h->dbf_->fields(), &h->cdx_));
  h->cdx_->AttachTable(h->dbf_.get());
  // Mends what a writer killed in the middle of an update left in the index.
  h->cdx_->HealIfInterrupted();
  h->tag_ = h->cdx_->FindTag(kHistTag);
  if (h->tag_ == nullptr) return xb::Status::Corruption(cIndice + ": no tag " + kHistTag);
  // A field missing from the table is Corruption. Because fields are looked up by name, a table
  // whose fields are in another order still reads.
  for (const xb::FieldDef& f : HISTESTRUCTURA()) {
    const int n = h->dbf_->FieldIndex(f.name);
    if (n < 0) return xb::Status::Corruption(cTabla + ": no field " + f.name);
    h->campos_.push_back(n);
  }
  *oOut = std::move(h);
  return xb::Status::Ok();
}

// Returns the record's bytes without writing them, stamped with HISTAHORA and HISTUSUARIO. A value
// that fails to encode leaves its field blank.
std::string THistTabla::Linea(THistClase nClase, uint32_t nEntrada, uint32_t nVida,
                              const std::string& cCampo, const std::string& cAntes,
                              const std::string& cDespues, int64_t nEnlace) const {
  std::string r = dbf_->BlankRecord();
  const auto& f = dbf_->fields();
  auto pon = [&](int nCampo, const xb::Value& v) {
    const xb::FieldDef& d = f[static_cast<size_t>(campos_[static_cast<size_t>(nCampo)])];
    std::string b;
    if (xb::EncodeField(d, v, &b).ok()) r.replace(d.offset, d.width, b);
  };
  int32_t nFecha = 0;
  std::string cHora;
  HISTAHORA(&nFecha, &cHora);
  pon(kFecha, xb::Value::Date(nFecha));
  pon(kHora, xb::Value::Char(cHora));
  pon(kUsuario, xb::Value::Char(HISTUSUARIO()));
  pon(kEntrada, xb::Value::Num(nEntrada));
  pon(kVida, xb::Value::Num(nVida));
  pon(kClase, xb::Value::Char(std::string(1, static_cast<char>(nClase))));
  pon(kCampo, xb::Value::Char(cCampo));
  pon(kAntes, xb::Value::Char(cAntes));
  pon(kDespues, xb::Value::Char(cDespues));
  pon(kEnlace, xb::Value::Num(static_cast<double>(nEnlace)));
  return r;
}

// Appends one line under the update lock. With lVidaPropia the callback writes the new record
// number into VIDA before the bytes go out, so a line that begins a life carries its own number.
xb::Status THistTabla::Agrega(std::string* cLinea, bool lVidaPropia, uint32_t* nLinea) {
  xb::Status s = xb::RetryWhileLocked(politica, [&] { return cdx_->BeginUpdate(); });
  if (!s.ok()) return s;
  const xb::FieldDef& oVida =
      dbf_->fields()[static_cast<size_t>(campos_[static_cast<size_t>(kVida)])];
  uint32_t n = 0;
  s = xb::RetryWhileLocked(politica, [&] {
    return dbf_->AppendFilled(
        cLinea,
        [&](uint32_t nNuevo, std::string* r) {
          if (lVidaPropia) {
            std::string b;
            XB_RETURN_IF_ERROR(xb::EncodeField(oVida, xb::Value::Num(nNuevo), &b));
            r->replace(oVida.offset, oVida.width, b);
          }
          // The record is named in the index before its bytes are written, so a killed seat leaves
          // something HealIfInterrupted can mend.
          return cdx_->MarkRecord(nNuevo);
        },
        &n, false);
  });
  // The keys come from the bytes as finally written, VIDA included.
  if (s.ok()) s = cdx_->UpdateRecordKeys(n, std::string_view(), *cLinea);
  // EndUpdate runs even after a failure; its own error is reported only when nothing failed before
  // it.
  const xb::Status fin = cdx_->EndUpdate();
  if (s.ok()) s = fin;
  if (s.ok()) *nLinea = n;
  return s;
}

// bLineas is called once, in the first update, with the entry's latest life (0 when there is none,
// or when lBuscaVida is false). Each line then gets its own update. An empty list appends nothing
// and leaves *nUltima untouched.
xb::Status THistTabla::AgregaLineas(
    uint32_t nEntrada, bool lBuscaVida,
    const std::function<std::vector<std::string>(uint32_t nVida)>& bLineas, uint32_t* nUltima) {
  std::vector<std::string> aLineas;
  // One index update per line, as a dataset writes one record per update: the engine
  // mends after a dead writer the one record it named, so an update must not hold
  // the entries of two.
  for (size_t i = 0; i == 0 || i < aLineas.size(); ++i) {
    xb::Status s = xb::RetryWhileLocked(politica, [&] { return cdx_->BeginUpdate(); });
    if (!s.ok()) return s;
    if (i == 0) {
      uint32_t nVida = 0;
      bool lHay = false;
      // Under the update lock the look reads the file as it is, without a lock of its
      // own, and the pages it reads serve the insert that follows.
      if (lBuscaVida) s = UltimaVida(nEntrada, &nVida, &lHay);
      if (s.ok()) aLineas = bLineas(nVida);
    }
    uint32_t n = 0;
    if (s.ok() && i < aLineas.size()) {
      // Named in the index before its bytes are written, as a dataset's append names
      // its record: a seat killed in between leaves the line's entry to be mended by
      // the next one. The new line is not locked: nobody changes a line but to mark a
      // deletion (HISTRECUPERA, HISTPURGA), which finds it only through the index, or
      // reads it through the index first, so after this update.
      s = xb::RetryWhileLocked(politica, [&] {
        return dbf_->AppendFilled(
            &aLineas[i], [&](uint32_t nNuevo, std::string*) { return cdx_->MarkRecord(nNuevo); }, &n,
            false);
      });
      if (s.ok()) s = cdx_->UpdateRecordKeys(n, std::string_view(), aLineas[i]);
    }
    const xb::Status fin = cdx_->EndUpdate();
    if (s.ok()) s = fin;
    if (!s.ok()) return s;
    // *nUltima ends as the record number of the last line appended.
    if (n != 0) *nUltima = n;
  }
  return xb::Status::Ok();
}

xb::Status THistTabla::LeeBytes(uint32_t n, std::string* cRec) { return dbf_->ReadRecord(n, cRec); }

// Decodes whole-entry values through jornel_ and a change's values through that field's own
// definition, giving the diary's bytes.
xb::Status THistTabla::Lee(uint32_t n, THistLinea* o) {
  std::string r;
  XB_RETURN_IF_ERROR(dbf_->ReadRecord(n, &r));
  const auto& f = dbf_->fields();
  auto campo = [&](int nCampo) {
    const xb::FieldDef& d = f[static_cast<size_t>(campos_[static_cast<size_t>(nCampo)])];
    return xb::DecodeField(d, std::string_view(r).substr(d.offset, d.width));
  };
  auto texto = [&](int nCampo) {
    std::string c = campo(nCampo).str;
    while (!c.empty() && c.back() == ' ') c.pop_back();
    return c;
  };
  *o = THistLinea();
  o->nLinea = n;
  o->nFecha = campo(kFecha).jdn;
  o->cHora = campo(kHora).str;
  o->cUsuario = texto(kUsuario);
  o->nEntrada = static_cast<uint32_t>(campo(kEntrada).num);
  o->nVida = static_cast<uint32_t>(campo(kVida).num);
  const std::string cClase = campo(kClase).str;
  // A blank CLASE reads as a change.
  o->nClase = static_cast<THistClase>(cClase.empty() ? 'C' : cClase[0]);
  o->cCampo = texto(kCampo);
  o->nEnlace = static_cast<int64_t>(campo(kEnlace).num);
  const std::string cAntes = campo(kAntes).str, cDespues = campo(kDespues).str;
  switch (o->nClase) {
    case THistClase::kAlta:
    case THistClase::kRecupera:
      o->cDespues = HISTREGISTRO(jornel_, cDespues);
      break;
    case THistClase::kBaja:
      o->cAntes = HISTREGISTRO(jornel_, cAntes);
      break;
    default:
      // A field name the diary layout lacks leaves both values empty.
      for (const xb::FieldDef& d : jornel_) {
        if (d.name != o->cCampo) continue;
        o->cAntes = HISTBYTES(d, cAntes);
        o->cDespues = HISTBYTES(d, cDespues);
      }
      break;
  }
  return xb::Status::Ok();
}

// Rewrites only ENLACE, passing WriteChanges the old bytes along with the new.
xb::Status THistTabla::PonEnlace(uint32_t n, int64_t nEnlace) {
  std::string r;
  XB_RETURN_IF_ERROR(dbf_->ReadRecord(n, &r));
  const xb::FieldDef& d = dbf_->fields()[static_cast<size_t>(campos_[static_cast<size_t>(kEnlace)])];
  std::string b;
  XB_RETURN_IF_ERROR(xb::EncodeField(d, xb::Value::Num(static_cast<double>(nEnlace)), &b));
  std::string nuevo = r;
  nuevo.replace(d.offset, d.width, b);
  // ENLACE is no part of the key: the index stays as it is.
  return dbf_->WriteChanges(n, r, nuevo);
}

// Seeks the first key of entry nEntrada+1 and steps back one, landing on entry nEntrada's last
// key. Lives are right-aligned at equal width, so that key holds the highest life: with lives 0
// and 120, Prev lands on life 120.
xb::Status THistTabla::UltimaVida(uint32_t nEntrada, uint32_t* nVida, bool* lHay) {
  *nVida = 0;
  *lHay = false;
  xb::TagCursor c(tag_);
  bool lFound = false;
  XB_RETURN_IF_ERROR(c.Seek(HISTCLAVE(nEntrada + 1), &lFound));
  // No greater key leaves the cursor at eof, so the last key of all is the candidate.
  XB_RETURN_IF_ERROR(c.eof() ? c.Last() : c.Prev());
  // A candidate whose first 8 characters differ means the entry has no line: *lHay stays false and
  // *nVida 0.
  if (!c.valid() || c.key().compare(0, 8, HISTCLAVE(nEntrada)) != 0) return xb::Status::Ok();
  // After Prev from the first entry the cursor stays on it (bof): its key tells.
  *lHay = true;
  *nVida = static_cast<uint32_t>(std::strtoul(c.key().substr(8, 10).c_str(), nullptr, 10));
  return xb::Status::Ok();
}

xb::Status THistTabla::LineasVida(uint32_t nEntrada, uint32_t nVida,
                                  std::vector<THistLinea>* aLineas) {
  return LineasClave(HISTCLAVE(nEntrada, nVida), aLineas);
}

xb::Status THistTabla::LineasEntrada(uint32_t nEntrada, std::vector<THistLinea>* aLineas) {
  return LineasClave(HISTCLAVE(nEntrada), aLineas);
}

// Collects, in index order, every line whose key starts with cClave and stops at the first key
// that does not. When Seek reports no match the list stays empty.
xb::Status THistTabla::LineasClave(const std::string& cClave, std::vector<THistLinea>* aLineas) {
  aLineas->clear();
  xb::TagCursor c(tag_);
  bool lFound = false;
  XB_RETURN_IF_ERROR(c.Seek(cClave, &lFound));
  while (lFound && c.valid() && !c.eof() && c.key().compare(0, cClave.size(), cClave) == 0) {
    THistLinea o;
    XB_RETURN_IF_ERROR(Lee(c.recno(), &o));
    aLineas->push_back(std::move(o));
    XB_RETURN_IF_ERROR(c.Next());
  }
  return xb::Status::Ok();
}

xb::Status THistTabla::PrimeraDesde(int32_t nFecha, uint32_t* nLinea) {
  // Picks up lines other seats appended since the count was last read.
  XB_RETURN_IF_ERROR(dbf_->RefreshCount());
  const xb::FieldDef& d = dbf_->fields()[static_cast<size_t>(campos_[static_cast<size_t>(kFecha)])];
  // Binary search for the first line dated nFecha or later, which relies on lines being appended
  // in date order; record_count+1 means every line is earlier. With days 10, 10, 11, 12 and nFecha
  // 11: mid 3 (11) sets hi 3, then mid 2 (10) sets lo 3, giving 3.
  uint32_t lo = 1, hi = dbf_->record_count() + 1;
  std::string r;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    XB_RETURN_IF_ERROR(dbf_->ReadRecord(mid, &r));
    if (xb::DecodeField(d, std::string_view(r).substr(d.offset, d.width)).jdn < nFecha) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  *nLinea = lo;
  return xb::Status::Ok();
}
