// The planning board over a diary of 1,000,000 entries (about 40 a day from 1990 on)
// with 30 technicians and one busy week of 600 entries (100 a day, Monday to
// Saturday): opening the window on that week until its grid is painted, and a step to
// the next week and back, each painted. The board reads only the week's entries
// through the diary's day order, so its cost follows the week and not the diary; the
// targets are 200 ms for the opening and 100 ms for a step.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QImage>
#include <filesystem>
#include <random>
#include <string>

#include "bench_dir.h"
#include "build_child.h"
#include "bench_tables.h"
#include "data/file_dat.h"
#include "diary/frm_planificacion.h"
#include "engine/field_codec.h"
#include "qt_bench_main.h"

namespace {

constexpr uint32_t kEntries = 1000000;
constexpr uint32_t kPerDay = 40;
constexpr uint32_t kWeek = 600;  // entries of the busy week
const QDate kLunes(2020, 3, 2);

bench::TempFolder& Dir() {
  static bench::TempFolder d("jornel-planificacion");
  return d;
}

using namespace bench;

int32_t Jdn(const QDate& d) { return xb::JdnFromYmd(d.year(), d.month(), d.day()); }

xb::Status MakeData() {
  std::filesystem::current_path(Dir().path);
  std::mt19937 rng(1);
  const int32_t first_day = xb::JdnFromYmd(1990, 1, 1);
  const int32_t lunes = Jdn(kLunes);
  XB_RETURN_IF_ERROR(MakeTable(
      "JORNEL", ESTRUCTURA("JORNEL"), kEntries, [&](uint32_t i, const auto& f, std::string* rec) {
        int32_t day = 0;
        if (i < kWeek) {
          day = lunes + static_cast<int32_t>(i % 6);
        } else {
          // The other entries skip the busy week.
          day = first_day + static_cast<int32_t>((i - kWeek) / kPerDay);
          if (day >= lunes) day += 7;
        }
        bench::PutEntry(rng, day, f, rec);
        if (i < kWeek) {
          Put(rec, f[4], Code(i % 30));
          Put(rec, f[5], i % 5 == 0 ? "R" : " ");
        }
      }));
  auto farm = [](uint32_t i, const auto& f, std::string* rec) {
    Put(rec, f[0], Code(i));
    Put(rec, f[1], "Ganaderia " + Code(i));
    Put(rec, f[2], xb::Dtos(xb::JdnFromYmd(2000, 1, 1)));
    Put(rec, f[3], Code(i % 30));
  };
  XB_RETURN_IF_ERROR(MakeTable("GANADERIA", {C("SIGLA", 2), C("GANADERO", 40), D("ALTA"), C("CONTROLADO", 2)},
                               120, farm));
  XB_RETURN_IF_ERROR(MakeTable("GANBAJA",
                               {C("SIGLA", 2), C("GANADERO", 40), D("ALTA"), D("BAJA"), C("CONTROLADO", 2)}, 0,
                               farm));
  XB_RETURN_IF_ERROR(MakeTable("VET", {C("CODIGO", 2), C("NOMBRE", 35)}, 30, bench::Named("Tecnico ")));
  XB_RETURN_IF_ERROR(MakeTable("TRABAJO", ESTRUCTURA("TRABAJO"), 12, bench::Named("Trabajo ")));
  XB_RETURN_IF_ERROR(MakeTable("EVENTO", ESTRUCTURA("EVENTO"), 0, bench::Named("Evento ")));
  return MakeTable("FIESTA", ESTRUCTURA("FIESTA"), 80 * 10, [](uint32_t i, const auto& f, std::string* rec) {
    Put(rec, f[0], xb::Dtos(xb::JdnFromYmd(1990 + static_cast<int>(i / 10), 1 + static_cast<int>(i % 10), 6)));
    Put(rec, f[1], "Fiesta");
    Put(rec, f[2], i % 2 ? "S" : " ");
  });
}

// Built in a child process, so that the others measure the board and not the build.
void BM_MakeDiary(benchmark::State& state) {
  // The folder made here, so that the child builds in the one the parent keeps.
  bench::BuildInChild(state, Dir().path, MakeData);
}

void Paint(TFrmPlanificacion* w) { benchmark::DoNotOptimize(w->grab().toImage()); }

// The window made (its tables opened, the week read) and painted.
void BM_OpenBoardOnABusyWeek(benchmark::State& state) {
  int shown = 0;
  for (auto _ : state) {
    TFrmPlanificacion w(nullptr, nullptr, kLunes.addDays(2));
    w.resize(1280, 900);
    w.show();
    Paint(&w);
    shown = w.Semana().nCitas;
  }
  state.counters["entries_shown"] = shown;
  state.counters["rows"] = 31;
  if (shown != static_cast<int>(kWeek - kWeek / 5)) state.SkipWithError("the busy week was not read whole");
}

// A step to the next (ordinary) week and one back to the busy one, each painted.
void BM_WeekStep(benchmark::State& state) {
  TFrmPlanificacion w(nullptr, nullptr, kLunes);
  w.resize(1280, 900);
  w.show();
  Paint(&w);
  for (auto _ : state) {
    w.SemanaSiguiente();
    Paint(&w);
    w.SemanaAnterior();
    Paint(&w);
  }
  state.counters["per_step"] =
      benchmark::Counter(2, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  if (w.Semana().dLunes != kLunes) state.SkipWithError("the board is not back on the busy week");
}

}  // namespace

BENCHMARK(BM_MakeDiary)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenBoardOnABusyWeek)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeekStep)->Iterations(20)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return bench::RunInQApplication(argc, argv); }
