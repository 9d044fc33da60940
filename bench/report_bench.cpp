// The general report over one month of a diary of 1,000,000 entries (333 a day, so the
// month holds some 10,000): from "Aceptar" to the first page shown, with every page of
// the document recorded (the preview opens on a complete document), and the memory the
// recorded pages take. The report seeks its first day through the index, so the same
// month read from a diary ten times smaller costs the same; both are measured.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QDate>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "bench_tables.h"
#include "lib/qk_prn.h"
#include "reports/frm_inf_general.h"
#include "reports/inf_comun.h"
#include "qt_bench_main.h"

namespace {

constexpr uint32_t kPerDay = 333;
const int32_t kFirstDay = xb::JdnFromYmd(2016, 1, 1);

struct BenchDir {
  std::string path;
  explicit BenchDir(const char* name) {
    std::string tmpl = (std::filesystem::temp_directory_path() / name).string();
    path = mkdtemp(tmpl.data());
  }
  ~BenchDir() { std::filesystem::remove_all(path); }
};

BenchDir& Big() {
  static BenchDir d("jornel-report-big-XXXXXX");
  return d;
}
BenchDir& Small() {
  static BenchDir d("jornel-report-small-XXXXXX");
  return d;
}

xb::Status MakeData(const std::string& dir, uint32_t entries) {
  using bench::Code;
  using bench::Put;
  std::filesystem::current_path(dir);
  std::mt19937 rng(1);
  XB_RETURN_IF_ERROR(bench::MakeTable(
      "JORNEL", ESTRUCTURA("JORNEL"), entries, [&](uint32_t i, const auto& f, std::string* rec) {
        bench::PutEntry(rng, kFirstDay + static_cast<int32_t>(i / kPerDay), f, rec);
      }));
  XB_RETURN_IF_ERROR(bench::MakeTable(
      "GANADERIA", {bench::C("SIGLA", 2), bench::C("GANADERO", 40), bench::D("ALTA"), bench::C("CONTROLADO", 2)},
      120, [](uint32_t i, const auto& f, std::string* rec) {
        Put(rec, f[0], Code(i));
        Put(rec, f[1], "Ganaderia " + Code(i));
        Put(rec, f[2], xb::Dtos(xb::JdnFromYmd(2000, 1, 1)));
      }));
  XB_RETURN_IF_ERROR(bench::MakeTable("VET", {bench::C("CODIGO", 2), bench::C("NOMBRE", 35)}, 30, bench::Named("Tecnico ")));
  return bench::MakeTable("TRABAJO", ESTRUCTURA("TRABAJO"), 12, bench::Named("Trabajo "));
}

// Built in a child process, so that the peak memory is the report's.
void Build(benchmark::State& state, BenchDir& dir, uint32_t entries) {
  for (auto _ : state) {
    const pid_t pid = fork();
    if (pid == 0) _exit(MakeData(dir.path, entries).ok() ? 0 : 1);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("building the diary failed");
    }
  }
}

void BM_MakeDiary(benchmark::State& state) { Build(state, Big(), 1000000); }
void BM_MakeSmallDiary(benchmark::State& state) { Build(state, Small(), 100000); }

// One month, every state, no filter: the report of "Aceptar", its document recorded
// page by page on the picture canvas the preview shows.
void Report(benchmark::State& state, BenchDir& dir, int32_t first_day) {
  std::filesystem::current_path(dir.path);
  size_t memory = 0;
  int pages = 0;
  TInfDestino destino;
  destino.bCrea = [] {
    auto prn = std::make_unique<TQkPrn>();
    prn->lVentanas = false;
    return prn;
  };
  destino.bFin = [&](TQkPrn& prn) {
    if (prn.Documento() != nullptr) memory = prn.Documento()->Memoria();
  };
  SETINFDESTINO(destino);
  TInfGeneralFiltro f;
  const QDate start = QDate::fromJulianDay(first_day);
  f.dDesde = start;
  f.dHasta = start.addDays(29);
  for (auto _ : state) {
    TInfTablas tables;
    if (!tables.Abre()) {
      state.SkipWithError("the diary did not open");
      break;
    }
    const TInfSalida out = INFGENERAL(tables, f, QStringLiteral("Informe general"));
    pages = out.nPaginas;
    if (out.nResultado != TInfResultado::kImpreso) state.SkipWithError(out.cMensaje.toStdString().c_str());
  }
  SETINFDESTINO({});
  state.counters["pages"] = pages;
  state.counters["entries"] = 30 * kPerDay;
  state.counters["recorded_MB"] = static_cast<double>(memory) / (1024.0 * 1024.0);
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  state.counters["peak_kB"] = static_cast<double>(ru.ru_maxrss);
}

// A month in the middle of the diary's eight years, and the same month of the
// smaller diary (which ends there).
void BM_GeneralReportOneMonth(benchmark::State& state) { Report(state, Big(), kFirstDay + 240); }
void BM_GeneralReportOneMonthSmallDiary(benchmark::State& state) { Report(state, Small(), kFirstDay + 240); }

}  // namespace

BENCHMARK(BM_MakeDiary)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MakeSmallDiary)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GeneralReportOneMonth)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GeneralReportOneMonthSmallDiary)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return bench::RunInQApplication(argc, argv); }
