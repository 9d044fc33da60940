// The diary's change history in the data layer: the lines each kind of write leaves,
// lives of a reused record, lines whose write never happened (a seat killed between
// the line and the record), recovering deleted entries and freeing their notes.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>
#include <map>

#include "data/file_dat.h"
#include "data/historial.h"
#include "data/historial_tabla.h"
#include "data/notes_store.h"
#include "dataset/data_source.h"
#include "dataset/dataset.h"
#include "engine/cdx_file.h"
#include "engine/tools.h"
#include "port/path.h"
#include "seat.h"
#include "temp_dir.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using Valores = std::map<std::string, std::string>;

// An empty diary with its three tags and the notes store, in a folder of its own.
void CreaDiario(const std::string& cDir) {
  const TFileDat d = FILEDAT("JORNEL");
  ASSERT_TRUE(xb::DbfTable::Create(cDir + "/Jornel.dat", d.aEstruct).ok());
  std::unique_ptr<xb::DbfTable> t;
  ASSERT_TRUE(xb::DbfTable::Open(cDir + "/Jornel.dat", xb::OpenMode::kExclusive, false, &t).ok());
  std::vector<xb::TagSpec> aTags;
  for (const TIndiceDef& i : d.aIndices) aTags.push_back({i.cNombre, i.cExpresion});
  ASSERT_TRUE(xb::CdxFile::Create(cDir + "/Jornel.ind", t.get(), aTags).ok());
  REGISTERDBTINDICE();
  ASSERT_FALSE(TDbt::Abre(cDir + "/Notas.dat", cDir + "/Notas.ind")->lError);
}

// One seat's diary dataset, writing the history.
struct Puesto {
  explicit Puesto(const std::string& cDir) {
    src.directory = cDir;
    ds.table = "Jornel.dat";
    ds.on_open = [](xb::Dataset& d) { return d.AddIndex("Jornel.ind"); };
    ds.Open();
    HISTATIENDE(&ds);
  }
  uint32_t Alta(const Valores& v) {
    ds.AddNew();
    for (const auto& [f, x] : v) ds.FieldPut(f, xb::Value::Char(x));
    return ds.Update() ? ds.RecNo() : 0;
  }
  bool Cambia(uint32_t n, const Valores& v) {
    ds.GoTo(n);
    ds.Edit();
    for (const auto& [f, x] : v) ds.FieldPut(f, xb::Value::Char(x));
    return ds.Update();
  }
  bool Borra(uint32_t n) {
    ds.GoTo(n);
    return ds.Delete();
  }
  std::string Registro(uint32_t n) {
    std::string r;
    ds.dbf()->ReadRecord(n, &r);
    return r;
  }
  xb::DataSource src;
  xb::Dataset ds{&src};
};

const Valores kVisita = {{"FECHA", "20240307"}, {"HORA", "0900"}, {"EVENTO", "AB"},
                         {"TRABAJO", "01"},     {"CONTROLA", "01"}, {"ESTADO", " "},
                         {"NUMERO", "  12"}};

std::string Quita(std::string c) {
  while (!c.empty() && c.back() == ' ') c.pop_back();
  return c;
}

// A line as the tests compare it: kind, field, old -> new (field lines), done or not.
std::string Texto(const THistLinea& l) {
  std::string c(1, static_cast<char>(l.nClase));
  if (l.nClase == THistClase::kCambio) c += " " + l.cCampo + " " + Quita(l.cAntes) + ">" + Quita(l.cDespues);
  if (!l.lConfirmada) c += " sin confirmar";
  return c;
}

std::vector<std::string> Textos(const std::vector<THistLinea>& a) {
  std::vector<std::string> out;
  for (const THistLinea& l : a) out.push_back(Texto(l));
  return out;
}

class Historial : public ::testing::Test {
 protected:
  void SetUp() override {
    CreaDiario(dir_.path());
    HISTUSUARIO("ana");
    HISTFIJAAHORA(xb::JdnFromYmd(2024, 3, 6), "101500");
  }
  void TearDown() override {
    HISTFIJAAHORA(0, "");
    HISTCIERRA();
  }
  std::vector<std::string> Vida(uint32_t n) { return Textos(HISTENTRADA(n, dir_.path())); }
  jtest::TempDir dir_;
};

// Each kind of write through a diary dataset, and the lines it leaves (newest first).
TEST_F(Historial, EachWriteLeavesItsLines) {
  struct Caso {
    const char* nombre;
    std::function<void(Puesto&, uint32_t)> escribe;
    std::vector<std::string> lineas;
  };
  const Caso casos[] = {
      {"added", [](Puesto&, uint32_t) {}, {"A"}},
      {"state", [](Puesto& p, uint32_t n) { p.Cambia(n, {{"ESTADO", "R"}}); }, {"C ESTADO >R", "A"}},
      {"two fields in one write, one line each",
       [](Puesto& p, uint32_t n) { p.Cambia(n, {{"FECHA", "20240308"}, {"HORA", "1000"}}); },
       {"C HORA 0900>1000", "C FECHA 20240307>20240308", "A"}},
      {"a write that changes nothing leaves nothing",
       [](Puesto& p, uint32_t n) { p.Cambia(n, {{"EVENTO", "AB"}}); }, {"A"}},
      {"marks and back",
       [](Puesto& p, uint32_t n) {
         p.Cambia(n, {{"CONFIRMADO", "S"}});
         p.Cambia(n, {{"CONFIRMADO", " "}});
       },
       {"C CONFIRMADO S>", "C CONFIRMADO >S", "A"}},
      {"number", [](Puesto& p, uint32_t n) { p.Cambia(n, {{"NUMERO", "  40"}}); },
       {"C NUMERO   12>  40", "A"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Puesto p(dir_.path());
    const uint32_t n = p.Alta(kVisita);
    ASSERT_NE(n, 0u);
    c.escribe(p, n);
    EXPECT_EQ(Vida(n), c.lineas);
    const std::vector<THistLinea> a = HISTENTRADA(n, dir_.path());
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a.front().cUsuario, "ana");
    EXPECT_EQ(a.front().nFecha, xb::JdnFromYmd(2024, 3, 6));
    EXPECT_EQ(a.front().cHora, "101500");
  }
}

TEST_F(Historial, TheAdditionAndTheDeletionHoldTheWholeEntry) {
  Puesto p(dir_.path());
  const uint32_t n = p.Alta(kVisita);
  const std::string cAlta = p.Registro(n);
  // A note number with bytes that are no text at all.
  ASSERT_TRUE(p.Cambia(n, {{"NOTAS", std::string("\x00\x01\x1A\xFF", 4)}}));
  const std::string cAntes = p.Registro(n);
  ASSERT_TRUE(p.Borra(n));
  const std::vector<THistLinea> a = HISTLINEAS(0, xb::JdnFromYmd(2100, 1, 1), n, dir_.path());
  const std::string cClave("\x00\x01\x1A\xFF", 4);
  ASSERT_EQ(Textos(a), (std::vector<std::string>{"A", "C NOTAS >" + cClave, "B"}))
      << "oldest first";
  EXPECT_EQ(a[0].cDespues, cAlta);
  EXPECT_EQ(a[1].cDespues, std::string("\x00\x01\x1A\xFF", 4));
  EXPECT_EQ(a[2].cAntes, cAntes);
  EXPECT_EQ(a[2].cDespues, "");
  // Stored as text: the note's number in hexadecimal.
  std::unique_ptr<xb::DbfTable> t;
  ASSERT_TRUE(xb::DbfTable::Open(dir_.File("Historia.dat"), xb::OpenMode::kShared, true, &t).ok());
  std::string r;
  ASSERT_TRUE(t->ReadRecord(a[1].nLinea, &r).ok());
  EXPECT_NE(r.find("00011AFF"), std::string::npos) << r;
}

TEST_F(Historial, AReusedRecordStartsANewLifeAndNeverShowsTheOldOne) {
  Puesto p(dir_.path());
  const uint32_t n = p.Alta(kVisita);
  p.Cambia(n, {{"ESTADO", "R"}});
  ASSERT_TRUE(p.Borra(n));
  Valores v = kVisita;
  v["EVENTO"] = "BG";
  const uint32_t m = p.Alta(v);
  ASSERT_EQ(m, n) << "the deleted record is taken again";
  p.Cambia(m, {{"ESTADO", "C"}});
  EXPECT_EQ(Vida(m), (std::vector<std::string>{"C ESTADO >C", "A"}));
  const std::vector<THistLinea> a = HISTENTRADA(m, dir_.path());
  const std::vector<THistLinea> todas = HISTLINEAS(0, xb::JdnFromYmd(2100, 1, 1), m, dir_.path());
  ASSERT_EQ(todas.size(), 5u);
  EXPECT_EQ(todas[0].nVida, todas[0].nLinea) << "a life is named by the line that began it";
  EXPECT_EQ(a.back().nVida, a.back().nLinea);
  EXPECT_NE(todas[0].nVida, a.back().nVida);
  for (const THistLinea& l : todas) EXPECT_TRUE(l.lConfirmada) << Texto(l);
}

TEST_F(Historial, EntriesOlderThanTheHistoryHaveTheirFirstLifeUnnamed) {
  // Written by another program before the history began: no line.
  {
    std::unique_ptr<xb::DbfTable> t;
    ASSERT_TRUE(xb::DbfTable::Open(dir_.File("Jornel.dat"), xb::OpenMode::kShared, false, &t).ok());
    uint32_t n = 0;
    std::string r = t->BlankRecord();
    r.replace(1, 12, "202403070900");
    ASSERT_TRUE(t->Append(r, &n).ok());
    std::unique_ptr<xb::CdxFile> c;
    ASSERT_TRUE(xb::CdxFile::Create(dir_.File("Jornel.ind"), t.get(),
                                    {{"Fecha", "Dtos(Fecha)+Hora+Evento"},
                                     {"Controlador", "Controla+Dtos(Fecha)+Hora"},
                                     {"Evento", "Evento+Dtos(Fecha)+Hora"}})
                    .ok());
  }
  EXPECT_TRUE(Vida(1).empty());
  Puesto p(dir_.path());
  p.Cambia(1, {{"ESTADO", "R"}});
  const std::vector<THistLinea> a = HISTENTRADA(1, dir_.path());
  ASSERT_EQ(Textos(a), (std::vector<std::string>{"C ESTADO >R"}));
  EXPECT_EQ(a[0].nVida, 0u);
}

// A line whose write never happened (written here straight into the history, as a seat
// killed between the line and the record leaves it) breaks its chain and shows so; the
// lines around it keep theirs.
TEST_F(Historial, ALineWithoutItsWriteIsShownUnconfirmed) {
  struct Caso {
    const char* nombre;
    // Writes through the dataset before and after the stray line.
    std::function<void(Puesto&, uint32_t)> antes, despues;
    THistClase clase;
    const char* campo;
    const char* viejo;
    const char* nuevo;
    std::vector<std::string> lineas;
  };
  const Caso casos[] = {
      {"the last change", [](Puesto&, uint32_t) {}, [](Puesto&, uint32_t) {}, THistClase::kCambio,
       "ESTADO", " ", "R", {"C ESTADO >R sin confirmar", "A"}},
      {"a change followed by a real one",
       [](Puesto&, uint32_t) {}, [](Puesto& p, uint32_t n) { p.Cambia(n, {{"ESTADO", "C"}}); },
       THistClase::kCambio, "ESTADO", " ", "R",
       {"C ESTADO >C", "C ESTADO >R sin confirmar", "A"}},
      {"a change followed by a real one of another field",
       [](Puesto&, uint32_t) {}, [](Puesto& p, uint32_t n) { p.Cambia(n, {{"HORA", "1100"}}); },
       THistClase::kCambio, "ESTADO", " ", "R",
       {"C HORA 0900>1100", "C ESTADO >R sin confirmar", "A"}},
      {"a deletion that did not happen, and a change after it",
       [](Puesto&, uint32_t) {}, [](Puesto& p, uint32_t n) { p.Cambia(n, {{"ESTADO", "T"}}); },
       THistClase::kBaja, "", "", "", {"C ESTADO >T", "B sin confirmar", "A"}},
      {"a change back to what it was",
       [](Puesto& p, uint32_t n) { p.Cambia(n, {{"ESTADO", "R"}}); },
       [](Puesto& p, uint32_t n) { p.Cambia(n, {{"ESTADO", " "}}); }, THistClase::kCambio,
       "ESTADO", "R", "C", {"C ESTADO R>", "C ESTADO R>C sin confirmar", "C ESTADO >R", "A"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Puesto p(dir_.path());
    const uint32_t n = p.Alta(kVisita);
    c.antes(p, n);
    {
      std::unique_ptr<THistTabla> h;
      ASSERT_TRUE(THistTabla::Abre(dir_.path(), false, &h).ok());
      uint32_t nVida = 0, nLinea = 0;
      bool lHay = false;
      ASSERT_TRUE(h->UltimaVida(n, &nVida, &lHay).ok());
      std::string cLinea =
          c.clase == THistClase::kBaja
              ? h->Linea(c.clase, n, nVida, "", HISTTEXTOREG(h->jornel(), p.Registro(n)), "", 0)
              : h->Linea(c.clase, n, nVida, c.campo, c.viejo, c.nuevo, 0);
      ASSERT_TRUE(h->Agrega(&cLinea, false, &nLinea).ok());
    }
    c.despues(p, n);
    EXPECT_EQ(Vida(n), c.lineas);
  }
}

TEST_F(Historial, AnAdditionThatNeverHappenedIsUnconfirmedAndTheRecordsNextLifeIsNot) {
  Puesto p(dir_.path());
  const uint32_t n = p.Alta(kVisita);
  ASSERT_TRUE(p.Borra(n));
  {
    // The seat died after the addition's line, before the record was taken again.
    std::unique_ptr<THistTabla> h;
    ASSERT_TRUE(THistTabla::Abre(dir_.path(), false, &h).ok());
    std::string cLinea = h->Linea(THistClase::kAlta, n, 0, "", HISTTEXTOREG(h->jornel(), p.Registro(1)), "", 0);
    uint32_t nLinea = 0;
    ASSERT_TRUE(h->Agrega(&cLinea, true, &nLinea).ok());
  }
  EXPECT_EQ(Vida(n), (std::vector<std::string>{"A sin confirmar"}));
  ASSERT_EQ(p.Alta(kVisita), n);
  EXPECT_EQ(Vida(n), (std::vector<std::string>{"A"}));
  // The deletion stays a deletion that happened.
  const std::vector<THistBorrada> b = HISTBORRADAS(0, xb::JdnFromYmd(2100, 1, 1), 90, dir_.path());
  ASSERT_EQ(b.size(), 1u);
  EXPECT_TRUE(b[0].oBaja.lConfirmada);
}

TEST_F(Historial, AChangeToAnEntryAnotherSeatDeletedIsRefusedAndLeavesNoLine) {
  Puesto p(dir_.path()), otro(dir_.path());
  const uint32_t n = p.Alta(kVisita);
  p.ds.GoTo(n);
  p.ds.Edit();
  ASSERT_TRUE(otro.Borra(n));
  p.ds.FieldPut("ESTADO", xb::Value::Char("R"));
  EXPECT_FALSE(p.ds.Update());
  EXPECT_TRUE(p.Registro(n)[0] == '*');
  const std::vector<THistLinea> a = HISTLINEAS(0, xb::JdnFromYmd(2100, 1, 1), n, dir_.path());
  EXPECT_EQ(Textos(a), (std::vector<std::string>{"A", "B"}));
}

// --- A seat killed between the line and the record write -----------------------------

[[noreturn]] void MuereAhora() {
#ifdef _WIN32
  TerminateProcess(GetCurrentProcess(), 9);
#else
  std::raise(SIGKILL);
#endif
  std::abort();
}

// args: folder, record, field, value. Writes the value with the history and dies right
// after the history's lines are in, before a byte of the record is written.
JTEST_SEAT(historial_muere) {
  HISTUSUARIO("muere");
  Puesto p(args[0]);
  const auto anota = p.ds.on_write;
  p.ds.on_write = [anota](xb::Dataset& d, const xb::Dataset::RecordWrite& w) {
    const xb::Status s = anota(d, w);
    if (s.ok()) MuereAhora();
    return s;
  };
  const uint32_t n = static_cast<uint32_t>(std::stoul(args[1]));
  if (args[2] == "-") {
    p.Borra(n);
  } else if (args[2] == "+") {
    p.Alta(kVisita);
  } else {
    p.Cambia(n, {{args[2], args[3]}});
  }
  return 3;  // never reached
}

TEST_F(Historial, ASeatKilledBetweenTheLineAndTheWriteLeavesTheLineUnconfirmed) {
  struct Caso {
    const char* nombre;
    std::vector<std::string> args;
    std::vector<std::string> lineas;
  };
  const Caso casos[] = {
      {"a change", {"ESTADO", "R"}, {"C ESTADO >R sin confirmar", "A"}},
      {"a deletion", {"-", ""}, {"B sin confirmar", "A"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Puesto p(dir_.path());
    const uint32_t n = p.Alta(kVisita);
    const std::string cAntes = p.Registro(n);
    std::vector<std::string> a = {dir_.path(), std::to_string(n)};
    a.insert(a.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(jtest::WaitSeat(jtest::StartSeat("historial_muere", a)), -1) << "killed";
    EXPECT_EQ(p.Registro(n), cAntes) << "the record was not written";
    EXPECT_EQ(Vida(n), c.lineas);
    // This seat goes on: the line it writes is done, the dead one stays not done.
    ASSERT_TRUE(p.Cambia(n, {{"ESTADO", "T"}}));
    std::vector<std::string> l = c.lineas;
    l.insert(l.begin(), "C ESTADO >T");
    EXPECT_EQ(Vida(n), l);
    // The history and the diary, and their indexes, are sound.
    std::unique_ptr<xb::DbfTable> t;
    std::unique_ptr<xb::CdxFile> i;
    ASSERT_TRUE(xb::DbfTable::Open(dir_.File("Historia.dat"), xb::OpenMode::kShared, true, &t).ok());
    ASSERT_TRUE(xb::CdxFile::Open(dir_.File("Historia.ind"), xb::OpenMode::kShared, true, &t->fields(), &i).ok());
    std::vector<std::string> problemas;
    ASSERT_TRUE(xb::CheckIndex(t.get(), i.get(), &problemas).ok());
    EXPECT_TRUE(problemas.empty()) << problemas.front();
    HISTCIERRA();
  }
  // An addition killed after its line: no entry appears, its line is not done, and the
  // next addition takes the record with a life of its own.
  Puesto p(dir_.path());
  const uint32_t nAntes = p.ds.RecCount();
  EXPECT_EQ(jtest::WaitSeat(jtest::StartSeat("historial_muere", {dir_.path(), "0", "+", ""})), -1);
  EXPECT_EQ(p.ds.RecCount(), nAntes);
  const uint32_t m = p.Alta(kVisita);
  EXPECT_EQ(Vida(m), (std::vector<std::string>{"A"}));
  const std::vector<THistLinea> todas = HISTLINEAS(0, xb::JdnFromYmd(2100, 1, 1), m, dir_.path());
  ASSERT_EQ(Textos(todas), (std::vector<std::string>{"A sin confirmar", "A"}));
}

// --- Many entries at once, one held by another seat -----------------------------------

bool Espera(const std::string& cFichero) {
  for (int i = 0; i < 3000; ++i) {
    if (xb::port::Exists(cFichero)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// args: folder, record. Holds the record's lock until the folder has "suelta".
JTEST_SEAT(historial_retiene) {
  std::unique_ptr<xb::DbfTable> t;
  if (!xb::DbfTable::Open(args[0] + "/Jornel.dat", xb::OpenMode::kShared, false, &t).ok()) return 2;
  if (!t->LockRecord(static_cast<uint32_t>(std::stoul(args[1]))).ok()) return 1;
  std::ofstream(args[0] + "/retenida");
  return Espera(args[0] + "/suelta") ? 0 : 3;
}

TEST_F(Historial, ManyEntriesSetDoneOneHeldByAnotherSeat) {
  Puesto p(dir_.path());
  p.src.lock_policy.timeout = std::chrono::milliseconds(300);
  p.src.lock_policy.interval = std::chrono::milliseconds(100);
  std::vector<uint32_t> aEntradas;
  for (int i = 0; i < 200; ++i) aEntradas.push_back(p.Alta(kVisita));
  std::vector<std::string> aAntes;
  for (uint32_t n = 1; n <= p.ds.RecCount(); ++n) aAntes.push_back(p.Registro(n));
  const uint32_t nRetenida = aEntradas[117];
  const pid_t oOtro = jtest::StartSeat("historial_retiene", {dir_.path(), std::to_string(nRetenida)});
  ASSERT_TRUE(Espera(dir_.File("retenida")));
  // Each entry its own locked write, as the day view's command writes them.
  std::vector<uint32_t> aFallidas;
  for (uint32_t n : aEntradas) {
    if (!p.Cambia(n, {{"ESTADO", "R"}})) aFallidas.push_back(n);
  }
  std::ofstream(dir_.File("suelta"));
  EXPECT_EQ(jtest::WaitSeat(oOtro), 0);
  EXPECT_EQ(aFallidas, std::vector<uint32_t>{nRetenida});
  for (uint32_t n = 1; n <= p.ds.RecCount(); ++n) {
    std::string cEsperado = aAntes[n - 1];
    if (n != nRetenida) cEsperado[HISTJORNEL()[5].offset] = 'R';
    EXPECT_EQ(p.Registro(n), cEsperado) << "record " << n << ": only ESTADO, and not the one held";
    const std::vector<std::string> aLineas =
        n == nRetenida ? std::vector<std::string>{"A"} : std::vector<std::string>{"C ESTADO >R", "A"};
    EXPECT_EQ(Vida(n), aLineas);
  }
}

// --- Recovering deleted entries, and their notes -------------------------------------

class Recupera : public Historial {
 protected:
  // An entry with a note, deleted on the day given.
  uint32_t BorradaConNota(Puesto& p, const xb::Value& fecha, const std::string& cNota,
                          std::string* cRegistro, int32_t nDia) {
    HISTFIJAAHORA(nDia, "090000");
    const uint32_t n = p.Alta(kVisita);
    auto dbt = TDbt::Abre(dir_.File("Notas.dat"), dir_.File("Notas.ind"));
    const std::string cClave = dbt->Graba(kNoNote, cNota);
    dbt->Close();
    p.ds.GoTo(n);
    p.ds.Edit();
    p.ds.FieldPut("NOTAS", xb::Value::Char(cClave));
    p.ds.FieldPut("FECHA", fecha);
    p.ds.Update();
    *cRegistro = p.Registro(n);
    p.Borra(n);
    HISTFIJAAHORA(xb::JdnFromYmd(2024, 3, 6), "101500");
    return n;
  }
  std::string Nota(const std::string& cClave) {
    auto dbt = TDbt::Abre(dir_.File("Notas.dat"), dir_.File("Notas.ind"));
    const std::string c = dbt->Lee(cClave);
    dbt->Close();
    return c;
  }
  uint32_t LineaBaja() {
    const auto b = HISTBORRADAS(0, xb::JdnFromYmd(2100, 1, 1), 90, dir_.path());
    return b.empty() ? 0 : b.front().oBaja.nLinea;
  }
  const int32_t hoy_ = xb::JdnFromYmd(2024, 3, 6);
};

TEST_F(Recupera, TheEntryAndItsNoteComeBackByteForByte) {
  Puesto p(dir_.path());
  const std::string cNota(1300, 'n');  // three pieces in the store
  std::string cRegistro;
  BorradaConNota(p, xb::Value::Date(xb::JdnFromYmd(2024, 3, 9)), cNota, &cRegistro, hoy_);
  const uint32_t nBaja = LineaBaja();
  ASSERT_NE(nBaja, 0u);
  auto b = HISTBORRADAS(hoy_, hoy_, 90, dir_.path());
  ASSERT_EQ(b.size(), 1u);
  EXPECT_TRUE(b[0].lRecuperable);
  EXPECT_EQ(b[0].oBaja.cAntes, cRegistro);
  EXPECT_EQ(b[0].oBaja.cUsuario, "ana");

  uint32_t nNueva = 0;
  std::string cError;
  ASSERT_TRUE(HISTRECUPERA(nBaja, 90, &nNueva, &cError, dir_.path())) << cError;
  EXPECT_EQ(p.Registro(nNueva), cRegistro);
  EXPECT_EQ(Nota(cRegistro.substr(cRegistro.size() - 4)), cNota);
  const std::vector<THistLinea> v = HISTENTRADA(nNueva, dir_.path());
  ASSERT_EQ(Textos(v), (std::vector<std::string>{"R"}));
  EXPECT_EQ(v[0].nEnlace, nBaja);
  // Listed as brought back, and not twice.
  b = HISTBORRADAS(hoy_, hoy_, 90, dir_.path());
  ASSERT_EQ(b.size(), 1u);
  EXPECT_TRUE(b[0].lRecuperada);
  EXPECT_EQ(b[0].nNueva, nNueva);
  EXPECT_FALSE(b[0].lRecuperable);
  EXPECT_FALSE(HISTRECUPERA(nBaja, 90, &nNueva, &cError, dir_.path()));
  EXPECT_EQ(cError, "Esa entrada ya se ha recuperado.");
  // The recovered entry is found through the diary's index like any other.
  p.ds.SetOrder("Fecha");
  EXPECT_TRUE(p.ds.Seek("20240309"));
}

TEST_F(Recupera, AnOccupiedDayAndTimeIsRecoveredAllTheSame) {
  Puesto p(dir_.path());
  std::string cRegistro;
  BorradaConNota(p, xb::Value::Date(xb::JdnFromYmd(2024, 3, 7)), "nota", &cRegistro, hoy_);
  const uint32_t nOtra = p.Alta(kVisita);  // same day, time and technician
  ASSERT_NE(nOtra, 0u);
  uint32_t nNueva = 0;
  std::string cError;
  ASSERT_TRUE(HISTRECUPERA(LineaBaja(), 90, &nNueva, &cError, dir_.path())) << cError;
  EXPECT_NE(nNueva, nOtra);
  EXPECT_EQ(p.Registro(nNueva), cRegistro);
  EXPECT_EQ(p.Registro(nOtra).substr(1, 12), cRegistro.substr(1, 12));
}

TEST_F(Recupera, AfterTheRecoverablePeriodItIsRefusedAndItsNoteFreed) {
  Puesto p(dir_.path());
  std::string cVieja, cReciente, cRecuperada;
  BorradaConNota(p, xb::Value::Date(hoy_ - 100), "vieja", &cVieja, hoy_ - 91);
  BorradaConNota(p, xb::Value::Date(hoy_ - 100), "recuperada", &cRecuperada, hoy_ - 95);
  BorradaConNota(p, xb::Value::Date(hoy_ - 1), "reciente", &cReciente, hoy_ - 90);
  auto b = HISTBORRADAS(hoy_ - 200, hoy_, 90, dir_.path());
  ASSERT_EQ(b.size(), 3u);
  EXPECT_TRUE(b[0].lRecuperable) << "90 days ago: still";
  EXPECT_FALSE(b[1].lRecuperable) << "95 days ago";
  EXPECT_FALSE(b[2].lRecuperable) << "91 days ago";
  // Recovered while it could be (a longer period then).
  uint32_t nNueva = 0;
  std::string cError;
  ASSERT_TRUE(HISTRECUPERA(b[1].oBaja.nLinea, 100, &nNueva, &cError, dir_.path())) << cError;
  const uint32_t nRecuperada = nNueva;

  EXPECT_FALSE(HISTRECUPERA(b[2].oBaja.nLinea, 90, &nNueva, &cError, dir_.path()));
  EXPECT_EQ(cError, "La entrada se borró el 06/12/23 y solo se pueden recuperar las borradas en "
                    "los últimos 90 días.");

  EXPECT_EQ(HISTPURGA(90, dir_.path()), 1) << "only the old one that was not brought back";
  EXPECT_EQ(Nota(cVieja.substr(cVieja.size() - 4)), "");
  EXPECT_EQ(Nota(cRecuperada.substr(cRecuperada.size() - 4)), "recuperada");
  EXPECT_EQ(Nota(cReciente.substr(cReciente.size() - 4)), "reciente");
  EXPECT_EQ(HISTPURGA(90, dir_.path()), 0) << "a second purge finds nothing to free";
  // Freed for good: not even a longer period brings it back now.
  EXPECT_FALSE(HISTRECUPERA(b[2].oBaja.nLinea, 1000, &nNueva, &cError, dir_.path()));
  b = HISTBORRADAS(hoy_ - 200, hoy_, 1000, dir_.path());
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(b[2].oBaja.nEnlace, -1);
  EXPECT_FALSE(b[2].lRecuperable);
  EXPECT_TRUE(b[1].lRecuperada) << "past the period it still names the entry it became";
  EXPECT_EQ(b[1].nNueva, nRecuperada);
  EXPECT_LT(b[1].oBaja.nEnlace, -1);
  EXPECT_EQ(b[0].oBaja.nEnlace, 0) << "within the period: untouched";
  // The history keeps every line.
  // Each entry: added, its note and day changed, deleted; one recovery.
  EXPECT_EQ(HISTLINEAS(0, hoy_, 0, dir_.path()).size(), 3u * 4u + 1u);
  // A new note never takes a number still held by a recoverable entry.
  auto dbt = TDbt::Abre(dir_.File("Notas.dat"), dir_.File("Notas.ind"));
  const std::string cNueva = dbt->Graba(kNoNote, "otra");
  dbt->Close();
  EXPECT_NE(cNueva, cReciente.substr(cReciente.size() - 4));
  EXPECT_NE(cNueva, cRecuperada.substr(cRecuperada.size() - 4));
}

TEST_F(Recupera, AnEntryBeingRecoveredByAnotherSeatIsRefused) {
  Puesto p(dir_.path());
  std::string cRegistro;
  BorradaConNota(p, xb::Value::Date(hoy_), "x", &cRegistro, hoy_);
  const uint32_t nBaja = LineaBaja();
  // Another open of the history holds the deletion's line, as a recovering seat does.
  std::unique_ptr<xb::DbfTable> t;
  ASSERT_TRUE(xb::DbfTable::Open(dir_.File("Historia.dat"), xb::OpenMode::kShared, false, &t).ok());
  ASSERT_TRUE(t->LockRecord(nBaja).ok());
  uint32_t nNueva = 0;
  std::string cError;
  EXPECT_FALSE(HISTRECUPERA(nBaja, 90, &nNueva, &cError, dir_.path()));
  EXPECT_EQ(cError, "Otro usuario está recuperando esta entrada en este momento.");
  t->UnlockRecord(nBaja);
  EXPECT_TRUE(HISTRECUPERA(nBaja, 90, &nNueva, &cError, dir_.path())) << cError;
}

}  // namespace
