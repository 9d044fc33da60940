// The diary's change history on the 1,000,000-entry diary with a history of 5,000,000
// lines: a write with its history line against the same write without it, opening one
// entry's history, and a change of state of 1,000 entries one after the other (the day
// view's bulk command writes them so).
//
// The history is written straight into the files (records in large appends, then its
// one tag built), like the diary itself: five lines for each entry on average, in time
// order, a tenth of them additions that began a life. Each write benchmark works on a
// fresh copy of the two tables, so that one pass does not find the pages another
// readied. JORNEL_BENCH_DIR keeps the built files for later runs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "big_diary.h"
#include "data/historial.h"
#include "data/historial_tabla.h"
#include "dataset/data_source.h"
#include "dataset/dataset.h"

namespace {

constexpr uint32_t kLineas = 5000000;
constexpr int kEscrituras = 2000;

namespace fs = std::filesystem;

struct Carpeta {
  std::string base;  // the built diary and history
  bool guarda = false;
  Carpeta() {
    if (const char* d = std::getenv("JORNEL_BENCH_DIR")) {
      base = d;
      guarda = true;
    } else {
      std::string t = (fs::temp_directory_path() / "jornel-historial-XXXXXX").string();
      base = mkdtemp(t.data());
    }
  }
  ~Carpeta() {
    std::error_code ec;
    if (!guarda) fs::remove_all(base, ec);
    fs::remove_all(base + "-copia", ec);
  }
  // A fresh copy of the built files to write on.
  std::string Copia() {
    const std::string c = base + "-copia";
    std::error_code ec;
    fs::remove_all(c, ec);
    fs::create_directories(c);
    for (const char* f : {"Jornel.dat", "Jornel.ind", "Historia.dat", "Historia.ind"}) {
      fs::copy_file(base + "/" + f, c + "/" + f);
    }
    return c;
  }
};

Carpeta& Dir() {
  static Carpeta d;
  return d;
}

xb::Status CreaHistoria(const std::string& dir) {
  XB_RETURN_IF_ERROR(HISTCREA(dir));
  std::unique_ptr<THistTabla> h;
  XB_RETURN_IF_ERROR(THistTabla::Abre(dir, false, &h));
  const auto& f = h->dbf()->fields();
  auto pon = [&](std::string* r, const char* campo, const xb::Value& v) {
    const xb::FieldDef& d = f[static_cast<size_t>(h->dbf()->FieldIndex(campo))];
    std::string b;
    xb::EncodeField(d, v, &b);
    r->replace(d.offset, d.width, b);
  };
  std::mt19937 rng(7);
  std::string rec = h->dbf()->BlankRecord(), lote;
  const int32_t nPrimero = xb::JdnFromYmd(2015, 1, 1);
  pon(&rec, "USUARIO", xb::Value::Char("oficina"));
  std::vector<uint32_t> vida(bench::kDiaryRows + 1, 0);
  for (uint32_t n = 1; n <= kLineas; ++n) {
    const uint32_t e = 1 + rng() % bench::kDiaryRows;
    pon(&rec, "FECHA", xb::Value::Date(nPrimero + static_cast<int32_t>(n / 1500)));
    pon(&rec, "HORA", xb::Value::Char("120000"));
    pon(&rec, "ENTRADA", xb::Value::Num(e));
    const bool alta = rng() % 10 == 0;
    if (alta) vida[e] = n;
    pon(&rec, "VIDA", xb::Value::Num(vida[e]));
    pon(&rec, "CLASE", xb::Value::Char(alta ? "A" : "C"));
    pon(&rec, "CAMPO", xb::Value::Char(alta ? "" : "ESTADO"));
    pon(&rec, "ANTES", xb::Value::Char(alta ? "" : " "));
    pon(&rec, "DESPUES", xb::Value::Char(alta ? std::string(36, ' ') : "R"));
    lote += rec;
    if (lote.size() >= (4u << 20) || n == kLineas) {
      uint32_t first = 0;
      XB_RETURN_IF_ERROR(h->dbf()->AppendRecords(lote, &first));
      lote.clear();
    }
  }
  h.reset();
  std::unique_ptr<xb::DbfTable> t;
  XB_RETURN_IF_ERROR(xb::DbfTable::Open(dir + "/" + kHistTabla, xb::OpenMode::kExclusive, true, &t));
  return xb::CdxFile::Create(dir + "/" + kHistIndice, t.get(), {{kHistTag, kHistExpresion}});
}

void BM_Preparar(benchmark::State& state) {
  for (auto _ : state) {
    const std::string d = Dir().base;
    if (fs::exists(d + "/Historia.ind") && fs::exists(d + "/Jornel.ind")) continue;
    xb::Status s = bench::MakeBigDiary(d + "/Jornel.dat", d + "/Jornel.ind");
    if (s.ok()) s = CreaHistoria(d);
    if (!s.ok()) return state.SkipWithError(s.ToString().c_str());
  }
}

struct Diario {
  explicit Diario(const std::string& dir, bool historia) {
    src.directory = dir;
    ds.table = "Jornel.dat";
    ds.on_open = [](xb::Dataset& d) { return d.AddIndex("Jornel.ind"); };
    ok = ds.Open();
    if (historia) HISTATIENDE(&ds);
  }
  ~Diario() {
    ds.Close();
    HISTCIERRA();
  }
  xb::DataSource src;
  xb::Dataset ds{&src};
  bool ok = false;
};

// kEscrituras writes of one field on entries spread over the diary, with or without
// the history.
void Escribe(benchmark::State& state, bool historia, bool fecha) {
  const std::string dir = Dir().Copia();
  HISTUSUARIO("bench");
  Diario j(dir, historia);
  if (!j.ok) return state.SkipWithError(j.ds.last_status().ToString().c_str());
  std::mt19937 rng(4);
  std::vector<uint32_t> recnos;
  for (int i = 0; i < kEscrituras; ++i) recnos.push_back(1 + rng() % bench::kDiaryRows);
  for (auto _ : state) {
    for (uint32_t r : recnos) {
      j.ds.GoTo(r);
      j.ds.Edit();
      if (fecha) {
        j.ds.FieldPut("FECHA", xb::Value::Date(xb::JdnFromYmd(2000 + rng() % 60, 1 + rng() % 12, 1 + rng() % 28)));
      } else {
        j.ds.FieldPut("ESTADO", xb::Value::Char(rng() % 2 ? "R" : "C"));
      }
      if (!j.ds.Update()) return state.SkipWithError(j.ds.last_status().ToString().c_str());
    }
  }
  state.counters["us_per_write"] = benchmark::Counter(
      static_cast<double>(kEscrituras), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_EstadoSinHistorial(benchmark::State& state) { Escribe(state, false, false); }
void BM_EstadoConHistorial(benchmark::State& state) { Escribe(state, true, false); }
void BM_FechaSinHistorial(benchmark::State& state) { Escribe(state, false, true); }
void BM_FechaConHistorial(benchmark::State& state) { Escribe(state, true, true); }

// An entry's history as its window asks for it: the lines of its current life, each
// told done or not; entries picked at random, each the first look after opening.
void BM_AbreHistorialEntrada(benchmark::State& state) {
  const std::string dir = Dir().base;
  std::mt19937 rng(9);
  size_t lineas = 0;
  for (auto _ : state) {
    const uint32_t e = 1 + rng() % bench::kDiaryRows;
    std::string error;
    lineas += HISTENTRADA(e, dir, &error).size();
    if (!error.empty()) return state.SkipWithError(error.c_str());
    state.PauseTiming();
    HISTCIERRA();  // the window's first look pays for opening the history too
    state.ResumeTiming();
  }
  state.counters["lines"] = static_cast<double>(lineas) / static_cast<double>(state.iterations());
}

// 1,000 entries set to done one by one, each a locked write with its line.
void BM_Bulk1000Realizada(benchmark::State& state) {
  const std::string dir = Dir().Copia();
  HISTUSUARIO("bench");
  Diario j(dir, true);
  if (!j.ok) return state.SkipWithError(j.ds.last_status().ToString().c_str());
  // The entries of a few days in a row, as a day view's selection holds them.
  j.ds.SetOrder("Fecha");
  j.ds.GoTop();
  j.ds.Skip(500000);
  std::vector<uint32_t> recnos;
  for (int i = 0; i < 1000 && !j.ds.Eof(); ++i, j.ds.Skip()) recnos.push_back(j.ds.RecNo());
  for (auto _ : state) {
    for (uint32_t r : recnos) {
      j.ds.GoTo(r);
      j.ds.Edit();
      j.ds.FieldPut("ESTADO", xb::Value::Char("R"));
      if (!j.ds.Update()) return state.SkipWithError(j.ds.last_status().ToString().c_str());
    }
  }
}

}  // namespace

BENCHMARK(BM_Preparar)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_EstadoSinHistorial)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EstadoConHistorial)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FechaSinHistorial)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FechaConHistorial)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AbreHistorialEntrada)->Iterations(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Bulk1000Realizada)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
