// The history's writer (the write watcher of every diary dataset), its readers, the
// recovery of deleted entries and the freeing of their notes.
//
// How a line is told done or not (historial.h): the lines of one life are read in the
// order they were written and checked from the last back to the first, remembering
// for each field the value that was seen there later: the entry as it is now (when
// this is the record's latest life and the record is in use), or the old value of the
// next line that names the field (a deletion names them all). A line is done when its
// new values are what was seen later. A deletion is done when nothing follows it in
// its life and the record is free or taken by a later life. Every line's old values
// were read from the record under its lock, so they are always true: only a line
// written by a seat killed before its record write can break its chain.
#include "data/historial.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include "data/historial_tabla.h"
#include "data/notes_store.h"
#include "dataset/data_source.h"
#include "dataset/dataset.h"
#include "engine/field_codec.h"
#include "port/path.h"

namespace {

struct TRecupera {
  bool lActiva = false;
  std::string cCarpeta;
  uint32_t nBaja = 0;
};

struct TEstado {
  std::string cUsuario;
  bool lInstalada = false;
  std::map<std::string, std::unique_ptr<THistTabla>> aTablas;  // by absolute folder
  TRecupera oRecupera;
};

TEstado& Estado() {
  static TEstado e;
  return e;
}

std::string UsuarioDelSistema() {
  for (const char* c : {"USER", "LOGNAME", "USERNAME"}) {
    if (const char* v = std::getenv(c); v != nullptr && *v != '\0') return v;
  }
  return "";
}

std::string Absoluta(const std::string& cCarpeta) {
  std::error_code ec;
  const std::filesystem::path p =
      cCarpeta.empty() ? std::filesystem::current_path(ec) : std::filesystem::absolute(cCarpeta, ec);
  return p.lexically_normal().string();
}

// The process keeps one open history per data folder: every diary write of the seat
// appends through it, and opening it anew for each write would cost more than the
// write itself.
xb::Status Tabla(const std::string& cCarpeta, bool lCrea, THistTabla** oOut) {
  TEstado& e = Estado();
  const std::string cClave = Absoluta(cCarpeta);
  auto it = e.aTablas.find(cClave);
  if (it != e.aTablas.end()) {
    *oOut = it->second.get();
    return xb::Status::Ok();
  }
  std::unique_ptr<THistTabla> h;
  XB_RETURN_IF_ERROR(THistTabla::Abre(cClave, lCrea, &h));
  *oOut = h.get();
  e.aTablas[cClave] = std::move(h);
  return xb::Status::Ok();
}

std::string Carpeta(const xb::Dataset& d) {
  xb::Dataset& dd = const_cast<xb::Dataset&>(d);
  const std::string cRuta = dd.dbf() != nullptr ? dd.dbf()->path() : std::string();
  return std::filesystem::path(cRuta).parent_path().string();
}

std::string Campo(const xb::FieldDef& f, const std::string& cRegistro) {
  return cRegistro.size() >= f.offset + f.width ? cRegistro.substr(f.offset, f.width)
                                                : std::string(f.width, ' ');
}

// --- Writing -----------------------------------------------------------------------

xb::Status Anota(xb::Dataset& d, const xb::Dataset::RecordWrite& w) {
  // The last diary written and its history: a bulk command writes one diary many times,
  // and working out the folder's absolute name costs a look at the working directory.
  static std::string cUltimo, cClaveUltima;
  static THistTabla* oUltima = nullptr;
  TEstado& e = Estado();
  THistTabla* h = nullptr;
  const std::string& cRuta = d.dbf()->path();
  auto it = cRuta == cUltimo ? e.aTablas.find(cClaveUltima) : e.aTablas.end();
  if (it != e.aTablas.end() && it->second.get() == oUltima) {
    h = oUltima;
  } else {
    // No history, no write: a change without its line is what this table must never hold.
    XB_RETURN_IF_ERROR(Tabla(Carpeta(d), true, &h));
    cUltimo = cRuta;
    cClaveUltima = h->carpeta();
    oUltima = h;
  }
  const std::vector<xb::FieldDef>& aCampos = d.dbf()->fields();
  uint32_t nLinea = 0;
  switch (w.kind) {
    case xb::Dataset::WriteKind::kAppend: {
      TRecupera& r = Estado().oRecupera;
      const bool lRecupera = r.lActiva && Absoluta(r.cCarpeta) == h->carpeta();
      std::string cLinea =
          h->Linea(lRecupera ? THistClase::kRecupera : THistClase::kAlta, w.recno, 0, "", "",
                   HISTTEXTOREG(aCampos, w.after), lRecupera ? r.nBaja : 0);
      XB_RETURN_IF_ERROR(h->Agrega(&cLinea, true, &nLinea));
      if (lRecupera) {
        // Under the deletion line's lock, taken by HISTRECUPERA: the deletion now names
        // the line that brings it back, before the entry is written.
        r.lActiva = false;
        XB_RETURN_IF_ERROR(h->PonEnlace(r.nBaja, nLinea));
      }
      return xb::Status::Ok();
    }
    case xb::Dataset::WriteKind::kChange: {
      // Another seat deleted the entry after this one read it: writing into the freed
      // record would put a change where no entry is, and report it done.
      if (!w.before.empty() && w.before[0] == '*') {
        return xb::Status::NotFound(d.dbf()->path() + ": record " + std::to_string(w.recno) +
                                    " was deleted by another user");
      }
      return h->AgregaLineas(w.recno, true, [&](uint32_t nVida) {
        std::vector<std::string> a;
        for (const xb::FieldDef& f : aCampos) {
          const std::string cAntes = Campo(f, w.before), cDespues = Campo(f, w.after);
          if (cAntes == cDespues) continue;
          a.push_back(h->Linea(THistClase::kCambio, w.recno, nVida, f.name, HISTTEXTO(f, cAntes),
                               HISTTEXTO(f, cDespues), 0));
        }
        return a;
      }, &nLinea);
    }
    case xb::Dataset::WriteKind::kDelete: {
      if (!w.before.empty() && w.before[0] == '*') return xb::Status::Ok();  // nothing to delete
      return h->AgregaLineas(w.recno, true, [&](uint32_t nVida) {
        return std::vector<std::string>{
            h->Linea(THistClase::kBaja, w.recno, nVida, "", HISTTEXTOREG(aCampos, w.before), "", 0)};
      }, &nLinea);
    }
  }
  return xb::Status::Ok();
}

// --- Reading -----------------------------------------------------------------------

// The diary of one folder, opened for reading on the first look and closed with the
// call that needed it: a table held open longer would refuse the exclusive opens of
// reindexing and upgrades.
class TDiario {
 public:
  explicit TDiario(std::string cCarpeta) : carpeta_(std::move(cCarpeta)) {}
  // The record as it is now; nullopt when it is free or past the end.
  std::optional<std::string> Actual(uint32_t nEntrada) {
    if (!abierto_) {
      abierto_ = true;
      const std::string c = carpeta_.empty() ? std::string("Jornel.dat") : carpeta_ + "/Jornel.dat";
      xb::DbfTable::Open(xb::port::ResolveCase(c), xb::OpenMode::kShared, true, &t_);
    }
    std::string r;
    if (!t_ || !t_->ReadRecord(nEntrada, &r).ok() || r.empty() || r[0] == '*') return std::nullopt;
    return r;
  }

 private:
  std::string carpeta_;
  bool abierto_ = false;
  std::unique_ptr<xb::DbfTable> t_;
};

std::string Valor(const xb::FieldDef& f, const THistLinea& l, bool lNuevo) {
  switch (l.nClase) {
    case THistClase::kAlta:
    case THistClase::kRecupera:
      return Campo(f, l.cDespues);
    case THistClase::kBaja:
      return Campo(f, l.cAntes);
    default:
      return lNuevo ? l.cDespues : l.cAntes;
  }
}

// Marks the lines of one life (oldest first) done or not; see the top of the file.
void Confirma(const std::vector<xb::FieldDef>& aCampos, std::vector<THistLinea>* aVida,
              bool lUltima, const std::optional<std::string>& oActual) {
  std::map<std::string, std::optional<std::string>> aVisto;
  for (const xb::FieldDef& f : aCampos) {
    if (lUltima && oActual) aVisto[f.name] = Campo(f, *oActual);
    else aVisto[f.name] = std::nullopt;
  }
  for (size_t i = aVida->size(); i-- > 0;) {
    THistLinea& l = (*aVida)[i];
    if (l.nClase == THistClase::kBaja) {
      // Not done: nothing followed it and the record still holds what it deleted. A
      // record that holds something else was freed and taken by another program (its
      // additions leave no line).
      bool lIgual = lUltima && oActual.has_value();
      for (const xb::FieldDef& f : aCampos) {
        if (lIgual && Campo(f, *oActual) != Valor(f, l, false)) lIgual = false;
      }
      l.lConfirmada = i + 1 == aVida->size() && !lIgual;
      for (const xb::FieldDef& f : aCampos) aVisto[f.name] = Valor(f, l, false);
      continue;
    }
    if (l.nClase == THistClase::kCambio) {
      auto it = aVisto.find(l.cCampo);
      l.lConfirmada = it != aVisto.end() && it->second && *it->second == l.cDespues;
      if (it != aVisto.end()) it->second = l.cAntes;
      continue;
    }
    bool lOk = true;
    for (const xb::FieldDef& f : aCampos) {
      const auto& v = aVisto[f.name];
      if (!v || *v != Valor(f, l, true)) lOk = false;
    }
    l.lConfirmada = lOk;
  }
}

// One life read and checked.
xb::Status VidaConfirmada(THistTabla* h, TDiario& d, uint32_t nEntrada, uint32_t nVida,
                          std::vector<THistLinea>* aVida) {
  // The entry before its lines: its lines are written before its bytes, so every line
  // of the write the entry shows is found; read the other way round, a seat writing
  // in between would leave an entry newer than the lines read.
  const std::optional<std::string> oActual = d.Actual(nEntrada);
  XB_RETURN_IF_ERROR(h->LineasVida(nEntrada, nVida, aVida));
  uint32_t nUltima = 0;
  bool lHay = false;
  XB_RETURN_IF_ERROR(h->UltimaVida(nEntrada, &nUltima, &lHay));
  Confirma(h->jornel(), aVida, nUltima == nVida, oActual);
  return xb::Status::Ok();
}

// Whether line n of a life is done.
xb::Status LineaConfirmada(THistTabla* h, TDiario& d, const THistLinea& l, bool* lOk) {
  std::vector<THistLinea> aVida;
  XB_RETURN_IF_ERROR(VidaConfirmada(h, d, l.nEntrada, l.nVida, &aVida));
  *lOk = false;
  for (const THistLinea& o : aVida) {
    if (o.nLinea == l.nLinea) *lOk = o.lConfirmada;
  }
  return xb::Status::Ok();
}

void Dice(std::string* cError, const std::string& c) {
  if (cError != nullptr) *cError = c;
}

std::string Motivo(const xb::Status& s) {
  if (s.IsNotFound()) return "No existe el historial de cambios (Historia.dat).";
  if (s.IsCorruption()) return "El historial de cambios (Historia.dat) está dañado: " + s.message();
  if (s.IsLocked()) return "El historial de cambios está bloqueado por otro usuario.";
  return "No se puede leer el historial de cambios: " + s.message();
}

std::string FechaTexto(int32_t nFecha) {
  int y = 0, m = 0, d = 0;
  xb::YmdFromJdn(nFecha, &y, &m, &d);
  char c[16];
  std::snprintf(c, sizeof c, "%02d/%02d/%02d", d, m, y % 100);
  return c;
}

// Whether the recovery that line nBaja names (ENLACE) happened; *nNueva its entry.
xb::Status Recuperada(THistTabla* h, TDiario& d, const THistLinea& b, bool* lSi, uint32_t* nNueva) {
  *lSi = false;
  *nNueva = 0;
  // ENLACE: the line that brought it back, kept negative once past the period.
  const int64_t nR = b.nEnlace < -1 ? -b.nEnlace : b.nEnlace;
  if (nR <= 0) return xb::Status::Ok();
  THistLinea r;
  XB_RETURN_IF_ERROR(h->Lee(static_cast<uint32_t>(nR), &r));
  if (r.nClase != THistClase::kRecupera) return xb::Status::Ok();
  XB_RETURN_IF_ERROR(LineaConfirmada(h, d, r, lSi));
  if (*lSi) *nNueva = r.nEntrada;
  return xb::Status::Ok();
}

}  // namespace

void HISTUSUARIO(const std::string& cUsuario) {
  Estado().cUsuario = cUsuario.substr(0, kHistUsuario);
}

std::string HISTUSUARIO() {
  TEstado& e = Estado();
  if (e.cUsuario.empty()) e.cUsuario = UsuarioDelSistema().substr(0, kHistUsuario);
  return e.cUsuario;
}

void HISTINSTALA() {
  Estado().lInstalada = true;
  xb::Dataset::WatchTable("Jornel.dat", [](xb::Dataset& d) {
    d.on_write = Anota;
    return true;
  });
}

void HISTDESINSTALA() {
  Estado().lInstalada = false;
  xb::Dataset::WatchTable("Jornel.dat", nullptr);
}

void HISTCIERRA() { Estado().aTablas.clear(); }

bool HISTINSTALADA() { return Estado().lInstalada; }

void HISTATIENDE(xb::Dataset* oDbfJornel) {
  if (oDbfJornel != nullptr) oDbfJornel->on_write = Anota;
}

std::vector<THistLinea> HISTENTRADA(uint32_t nEntrada, const std::string& cCarpeta,
                                    std::string* cError) {
  Dice(cError, "");
  THistTabla* h = nullptr;
  xb::Status s = Tabla(cCarpeta, false, &h);
  if (s.IsNotFound()) return {};
  uint32_t nVida = 0;
  bool lHay = false;
  if (s.ok()) s = h->UltimaVida(nEntrada, &nVida, &lHay);
  std::vector<THistLinea> aVida;
  TDiario d(cCarpeta);
  if (s.ok() && lHay) s = VidaConfirmada(h, d, nEntrada, nVida, &aVida);
  if (!s.ok()) {
    Dice(cError, Motivo(s));
    return {};
  }
  return {aVida.rbegin(), aVida.rend()};
}

std::vector<THistLinea> HISTLINEAS(int32_t nDesde, int32_t nHasta, uint32_t nEntrada,
                                   const std::string& cCarpeta, std::string* cError) {
  Dice(cError, "");
  THistTabla* h = nullptr;
  xb::Status s = Tabla(cCarpeta, false, &h);
  if (s.IsNotFound()) return {};
  std::vector<THistLinea> aOut;
  TDiario d(cCarpeta);
  // Which lines are done is decided life by life; a life is read once.
  std::map<std::pair<uint32_t, uint32_t>, std::map<uint32_t, bool>> aVidas;
  auto confirmada = [&](const THistLinea& l) {
    auto clave = std::make_pair(l.nEntrada, l.nVida);
    auto it = aVidas.find(clave);
    if (it == aVidas.end()) {
      std::vector<THistLinea> aVida;
      std::map<uint32_t, bool> m;
      if (VidaConfirmada(h, d, l.nEntrada, l.nVida, &aVida).ok()) {
        for (const THistLinea& o : aVida) m[o.nLinea] = o.lConfirmada;
      }
      it = aVidas.emplace(clave, std::move(m)).first;
    }
    auto jt = it->second.find(l.nLinea);
    return jt != it->second.end() && jt->second;
  };
  if (s.ok() && nEntrada != 0) {
    std::vector<THistLinea> aTodas;
    s = h->LineasEntrada(nEntrada, &aTodas);
    std::sort(aTodas.begin(), aTodas.end(),
              [](const THistLinea& a, const THistLinea& b) { return a.nLinea < b.nLinea; });
    for (THistLinea& l : aTodas) {
      if (l.nFecha < nDesde || l.nFecha > nHasta) continue;
      l.lConfirmada = confirmada(l);
      aOut.push_back(std::move(l));
    }
  } else if (s.ok()) {
    uint32_t n0 = 0, n1 = 0;
    s = h->PrimeraDesde(nDesde, &n0);
    if (s.ok()) s = h->PrimeraDesde(nHasta + 1, &n1);
    for (uint32_t n = n0; s.ok() && n < n1; ++n) {
      THistLinea l;
      s = h->Lee(n, &l);
      if (!s.ok()) break;
      l.lConfirmada = confirmada(l);
      aOut.push_back(std::move(l));
    }
  }
  if (!s.ok()) {
    Dice(cError, Motivo(s));
    return {};
  }
  return aOut;
}

std::vector<THistBorrada> HISTBORRADAS(int32_t nDesde, int32_t nHasta, int nDias,
                                       const std::string& cCarpeta, std::string* cError) {
  Dice(cError, "");
  THistTabla* h = nullptr;
  xb::Status s = Tabla(cCarpeta, false, &h);
  if (s.IsNotFound()) return {};
  int32_t nHoy = 0;
  std::string cHora;
  HISTAHORA(&nHoy, &cHora);
  std::vector<THistBorrada> aOut;
  TDiario d(cCarpeta);
  uint32_t n0 = 0, n1 = 0;
  if (s.ok()) s = h->PrimeraDesde(nDesde, &n0);
  if (s.ok()) s = h->PrimeraDesde(nHasta + 1, &n1);
  const xb::FieldDef& oClase = HISTESTRUCTURA()[5];
  std::string cRec;
  for (uint32_t n = n0; s.ok() && n < n1; ++n) {
    s = h->LeeBytes(n, &cRec);
    if (!s.ok() || cRec.size() <= oClase.offset || cRec[oClase.offset] != 'B') continue;
    THistBorrada b;
    s = h->Lee(n, &b.oBaja);
    bool lHecha = false;
    if (s.ok()) s = LineaConfirmada(h, d, b.oBaja, &lHecha);
    if (!s.ok() || !lHecha) continue;
    if (s.ok()) s = Recuperada(h, d, b.oBaja, &b.lRecuperada, &b.nNueva);
    b.lRecuperable = !b.lRecuperada && b.oBaja.nEnlace >= 0 && nHoy - b.oBaja.nFecha <= nDias;
    aOut.push_back(std::move(b));
  }
  if (!s.ok()) {
    Dice(cError, Motivo(s));
    return {};
  }
  return {aOut.rbegin(), aOut.rend()};
}

bool HISTRECUPERA(uint32_t nLineaBaja, int nDias, uint32_t* nNueva, std::string* cError,
                  const std::string& cCarpeta) {
  if (nNueva != nullptr) *nNueva = 0;
  Dice(cError, "");
  THistTabla* h = nullptr;
  xb::Status s = Tabla(cCarpeta, true, &h);
  if (!s.ok()) {
    Dice(cError, Motivo(s));
    return false;
  }
  // The deletion's line stays locked from the checks to the write: two seats that
  // recover one entry at once must not bring it back twice, nor the notes be freed
  // meanwhile (HISTPURGA locks it too).
  s = xb::RetryWhileLocked(h->politica, [&] { return h->dbf()->LockRecord(nLineaBaja); });
  if (!s.ok()) {
    Dice(cError, s.IsLocked() ? "Otro usuario está recuperando esta entrada en este momento."
                              : Motivo(s));
    return false;
  }
  struct TSuelta {
    THistTabla* h;
    uint32_t n;
    ~TSuelta() { h->dbf()->UnlockRecord(n); }
  } oSuelta{h, nLineaBaja};

  THistLinea b;
  s = h->Lee(nLineaBaja, &b);
  if (!s.ok() || b.nClase != THistClase::kBaja) {
    Dice(cError, "La línea del historial indicada no es el borrado de una entrada.");
    return false;
  }
  bool lHecha = false;
  std::optional<TDiario> oDiario(std::in_place, cCarpeta);
  s = LineaConfirmada(h, *oDiario, b, &lHecha);
  if (s.ok() && !lHecha) {
    Dice(cError, "Esa entrada no llegó a borrarse.");
    return false;
  }
  bool lYa = false;
  uint32_t nYa = 0;
  if (s.ok()) s = Recuperada(h, *oDiario, b, &lYa, &nYa);
  oDiario.reset();
  if (!s.ok()) {
    Dice(cError, Motivo(s));
    return false;
  }
  if (lYa) {
    Dice(cError, "Esa entrada ya se ha recuperado.");
    return false;
  }
  int32_t nHoy = 0;
  std::string cHora;
  HISTAHORA(&nHoy, &cHora);
  if (b.nEnlace < 0 || nHoy - b.nFecha > nDias) {
    Dice(cError, "La entrada se borró el " + FechaTexto(b.nFecha) +
                     " y solo se pueden recuperar las borradas en los últimos " +
                     std::to_string(nDias) + " días.");
    return false;
  }

  // A normal locked append through a dataset of the diary, so that its index entries,
  // record reuse and its R line (the write watcher, told by oRecupera) are the usual.
  xb::DataSource oFuente;
  oFuente.directory = cCarpeta;
  xb::Dataset d(&oFuente);
  d.table = "Jornel.dat";
  d.alias = "HISTRECUPERA";
  d.on_open = [](xb::Dataset& x) { return x.AddIndex("Jornel.ind"); };
  if (!d.Open()) {
    Dice(cError, "No se puede abrir Jornel.dat para recuperar la entrada.");
    return false;
  }
  d.on_write = Anota;
  d.AddNew();
  for (const xb::FieldDef& f : d.dbf()->fields()) {
    d.FieldPut(f.name, xb::Value::Char(Campo(f, b.cAntes)));
  }
  TRecupera& r = Estado().oRecupera;
  r = TRecupera{true, cCarpeta, nLineaBaja};
  const bool lOk = d.Update();
  r.lActiva = false;
  if (!lOk) {
    const xb::Status e = d.last_status();
    Dice(cError, e.IsLocked() ? "Jornel.dat está bloqueado por otro usuario; no se ha recuperado la entrada."
                              : "No se ha podido recuperar la entrada: " + e.message());
    return false;
  }
  if (nNueva != nullptr) *nNueva = d.RecNo();
  d.Close();
  return true;
}

int HISTPURGA(int nDias, const std::string& cCarpeta) {
  THistTabla* h = nullptr;
  xb::Status s = Tabla(cCarpeta, false, &h);
  if (s.IsNotFound()) return 0;  // no history yet: nothing was kept
  if (!s.ok()) return -1;
  int32_t nHoy = 0;
  std::string cHora;
  HISTAHORA(&nHoy, &cHora);
  uint32_t nCorte = 0;
  if (!h->PrimeraDesde(nHoy - nDias, &nCorte).ok()) return -1;
  const xb::FieldDef& oClase = HISTESTRUCTURA()[5];
  const xb::FieldDef& oEnlace = HISTESTRUCTURA()[9];
  // Every deletion a purge handles is left with a negative ENLACE. Back from the cut to
  // the last one so marked: every deletion before it was handled then. Then forward, so
  // that a deletion that cannot be handled now (its line locked) stops the work where
  // the next purge takes it up.
  uint32_t nDesde = 1;
  std::string cRec;
  for (uint32_t n = nCorte; n-- > 1;) {
    if (!h->LeeBytes(n, &cRec).ok()) return -1;
    if (cRec[oClase.offset] != 'B') continue;
    if (xb::DecodeField(oEnlace, std::string_view(cRec).substr(oEnlace.offset, oEnlace.width)).num < 0) {
      nDesde = n + 1;
      break;
    }
  }
  std::unique_ptr<TDbt> oNotas;
  TDiario d(cCarpeta);
  int nLiberadas = 0;
  for (uint32_t n = nDesde; n < nCorte; ++n) {
    if (!h->LeeBytes(n, &cRec).ok()) return -1;
    if (cRec[oClase.offset] != 'B') continue;
    if (!h->dbf()->LockRecord(n).ok()) break;
    THistLinea b;
    bool lHecha = false, lYa = false;
    uint32_t nYa = 0;
    s = h->Lee(n, &b);
    if (s.ok()) s = LineaConfirmada(h, d, b, &lHecha);
    if (s.ok() && lHecha) s = Recuperada(h, d, b, &lYa, &nYa);
    // A deletion that did not happen, or was brought back, keeps its note where it is.
    // Either way the deletion is past bringing back: -1, or minus the line that brought
    // it back (never -1: that line comes after the deletion's).
    const bool lLibera = s.ok() && lHecha && !lYa && b.nEnlace >= 0;
    // Marked before the note goes: a seat killed in between leaves a note nobody
    // reaches, never a number freed twice (it may belong to another note by then).
    if (s.ok() && b.nEnlace >= 0) s = h->PonEnlace(n, lYa ? -b.nEnlace : -1);
    h->dbf()->UnlockRecord(n);
    if (!s.ok()) break;
    if (!lLibera) continue;
    std::string cClave = kNoNote;
    for (const xb::FieldDef& f : h->jornel()) {
      if (f.name == "NOTAS") cClave = Campo(f, b.cAntes);
    }
    if (cClave == kNoNote) continue;
    if (!oNotas) {
      oNotas = TDbt::Abre(cCarpeta.empty() ? std::string("Notas.dat") : cCarpeta + "/Notas.dat");
    }
    if (oNotas->lError) break;
    oNotas->Graba(cClave, "");
    if (oNotas->cError.empty()) ++nLiberadas;
  }
  if (oNotas) oNotas->Close();
  return nLiberadas;
}

THistComprobacion HISTCOMPRUEBA(const std::string& cCarpeta, THistFiltro lAjeno,
                                THistFiltro lNueva) {
  THistComprobacion c;
  THistTabla* h = nullptr;
  if (!Tabla(cCarpeta, false, &h).ok()) return c;
  std::unique_ptr<xb::DbfTable> t;
  const std::string cDiario = cCarpeta.empty() ? std::string("Jornel.dat") : cCarpeta + "/Jornel.dat";
  if (!xb::DbfTable::Open(xb::port::ResolveCase(cDiario), xb::OpenMode::kShared, true, &t).ok()) return c;
  if (!h->dbf()->RefreshCount().ok() || !t->RefreshCount().ok()) return c;
  c.lLeida = true;
  // Every line, by record and life (lives in the order of their stamps, which is the
  // order they began in; lines in the order they were written).
  std::map<uint32_t, std::map<uint32_t, std::vector<THistLinea>>> aTodas;
  for (uint32_t n = 1; n <= h->dbf()->record_count(); ++n) {
    THistLinea l;
    if (!h->Lee(n, &l).ok()) {
      c.aFallos.push_back("history line " + std::to_string(n) + " cannot be read");
      continue;
    }
    ++c.nLineas;
    aTodas[l.nEntrada][l.nVida].push_back(std::move(l));
  }
  const uint32_t nRegistros = t->record_count();
  std::map<std::string, int> aSin;
  const auto& aCampos = h->jornel();
  auto fallo = [&](uint32_t e, uint32_t v, const std::string& que) {
    c.aFallos.push_back("record " + std::to_string(e) + ", life " + std::to_string(v) + ": " + que);
  };
  uint32_t nUltimoRegistro = nRegistros;
  if (!aTodas.empty()) nUltimoRegistro = std::max(nUltimoRegistro, aTodas.rbegin()->first);
  for (uint32_t e = 1; e <= nUltimoRegistro; ++e) {
    std::optional<std::string> oActual;
    std::string r;
    if (e <= nRegistros && t->ReadRecord(e, &r).ok() && !r.empty() && r[0] != '*') oActual = r;
    if (oActual && lAjeno != nullptr && lAjeno(*oActual)) continue;
    auto it = aTodas.find(e);
    if (it == aTodas.end()) {
      if (oActual && lNueva != nullptr && lNueva(*oActual)) fallo(e, 0, "an entry written without its line");
      continue;
    }
    const uint32_t nUltima = it->second.rbegin()->first;
    bool lComienzoHecho = false;
    for (auto& [v, aVida] : it->second) {
      ++c.nVidas;
      const bool lEsUltima = v == nUltima;
      Confirma(aCampos, &aVida, lEsUltima, oActual);
      for (const THistLinea& l : aVida) {
        if (!l.lConfirmada) ++aSin[l.cUsuario];
      }
      const bool lConComienzo = aVida.front().nClase == THistClase::kAlta ||
                                aVida.front().nClase == THistClase::kRecupera;
      if (lConComienzo && !aVida.front().lConfirmada) {
        for (const THistLinea& l : aVida) {
          if (l.lConfirmada) fallo(e, v, "a line done in a life that never began");
        }
        if (lEsUltima && oActual) fallo(e, v, "the entry is in use but its life never began");
        continue;
      }
      if (lEsUltima) lComienzoHecho = lConComienzo;
      // The replay: fields known so far (a life older than the history starts unknown).
      std::map<std::string, std::optional<std::string>> aValor;
      bool lViva = lConComienzo || v == 0;
      for (const THistLinea& l : aVida) {
        if (!l.lConfirmada) continue;
        switch (l.nClase) {
          case THistClase::kAlta:
          case THistClase::kRecupera:
            for (const xb::FieldDef& f : aCampos) aValor[f.name] = Campo(f, l.cDespues);
            break;
          case THistClase::kCambio: {
            auto& x = aValor[l.cCampo];
            if (x && *x != l.cAntes) fallo(e, v, "line " + std::to_string(l.nLinea) + " breaks the chain of " + l.cCampo);
            x = l.cDespues;
            break;
          }
          case THistClase::kBaja:
            for (const xb::FieldDef& f : aCampos) {
              auto& x = aValor[f.name];
              if (x && *x != Campo(f, l.cAntes)) {
                fallo(e, v, "the deletion's " + f.name + " is not what the lines before it left");
              }
            }
            lViva = false;
            break;
        }
      }
      if (!lEsUltima) {
        if (lViva) fallo(e, v, "an earlier life that did not end with a deletion");
        continue;
      }
      if (lViva != oActual.has_value()) {
        fallo(e, v, oActual ? "the entry is in use but its lines end with its deletion"
                            : "the record is free but no deletion ended its life");
        continue;
      }
      if (!oActual) continue;
      for (const xb::FieldDef& f : aCampos) {
        const auto& x = aValor[f.name];
        if (x && *x != Campo(f, *oActual)) {
          fallo(e, v, f.name + " holds " + Campo(f, *oActual) + " but its lines leave " + *x);
        }
      }
    }
    if (oActual && lNueva != nullptr && lNueva(*oActual) && !lComienzoHecho) {
      fallo(e, nUltima, "an entry whose life has no done addition or recovery");
    }
  }
  for (const auto& [u, n] : aSin) c.aSinConfirmar.emplace_back(u, n);
  return c;
}
