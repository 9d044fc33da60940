// The day view over a diary of 1,000,000 entries with small catalogue tables: opening
// the page (its seven tables, the grid, the seek of today) until its first screen is
// painted, and paging through 1,000 screens with a repaint of the whole page each
// time. Every painted row runs the display hooks, which seek the farm, retired-farm,
// event, job, technician and holiday tables. Both run with the conflict marks off (/0)
// and on (/1): the marks seek the diary's technician tag and the farm tables for each
// pending row on the screen, and must stay within 10 % of the figures without them. Peak memory (getrusage) and the resident
// size after 100 and 1,000 screens are counters (kB); a longer run checks that what
// the process keeps stops growing once the index page caches are full.
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QImage>
#include <QKeyEvent>
#include <QStackedWidget>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_dir.h"
#include "build_child.h"
#include "bench_tables.h"
#include "data/file_dat.h"
#include "dataset/dataset.h"
#include "diary/frm_jornel.h"
#include "engine/cdx_file.h"
#include "engine/dbf_table.h"
#include "engine/field_codec.h"
#include "qt/browse.h"
#include "qt_bench_main.h"

namespace {

constexpr uint32_t kEntries = 1000000;
constexpr uint32_t kPerDay = 40;  // from 1990 into the 2060s: today is inside

bench::TempFolder& Dir() {
  static bench::TempFolder d("jornel-dayview");
  return d;
}

using bench::C;
using bench::Code;
using bench::D;
using bench::MakeTable;
using bench::Put;

xb::Status MakeData() {
  std::filesystem::current_path(Dir().path);
  std::mt19937 rng(1);
  const int32_t first_day = xb::JdnFromYmd(1990, 1, 1);
  XB_RETURN_IF_ERROR(MakeTable(
      "JORNEL", ESTRUCTURA("JORNEL"), kEntries, [&](uint32_t i, const auto& f, std::string* rec) {
        bench::PutEntry(rng, first_day + static_cast<int32_t>(i / kPerDay), f, rec);
        Put(rec, f[6], rng() % 2 ? "S" : " ");
        Put(rec, f[10], rng() % 3 ? " " : "C");
      }));
  auto farm = [](bool retired) {
    return [retired](uint32_t i, const auto& f, std::string* rec) {
      Put(rec, f[0], Code(i));
      Put(rec, f[1], (retired ? "Antigua ganaderia " : "Ganaderia ") + Code(i));
      Put(rec, f[2], xb::Dtos(xb::JdnFromYmd(retired ? 1990 : 2000 + static_cast<int>(i % 20), 1, 1)));
      Put(rec, f[retired ? 4 : 3], Code(i % 30));
      if (retired) Put(rec, f[3], xb::Dtos(xb::JdnFromYmd(2000 + static_cast<int>(i % 20), 1, 1) - 1));
    };
  };
  XB_RETURN_IF_ERROR(MakeTable("GANADERIA", {C("SIGLA", 2), C("GANADERO", 40), D("ALTA"), C("CONTROLADO", 2)},
                               120, farm(false)));
  XB_RETURN_IF_ERROR(MakeTable(
      "GANBAJA", {C("SIGLA", 2), C("GANADERO", 40), D("ALTA"), D("BAJA"), C("CONTROLADO", 2)}, 40,
      farm(true)));
  XB_RETURN_IF_ERROR(MakeTable("VET", {C("CODIGO", 2), C("NOMBRE", 35)}, 30, bench::Named("Tecnico ")));
  XB_RETURN_IF_ERROR(MakeTable("TRABAJO", ESTRUCTURA("TRABAJO"), 12, bench::Named("Trabajo ")));
  XB_RETURN_IF_ERROR(MakeTable("EVENTO", ESTRUCTURA("EVENTO"), 10, [](uint32_t i, const auto& f, std::string* rec) {
    Put(rec, f[0], Code(120 + i));
    Put(rec, f[1], "Evento " + Code(120 + i));
  }));
  // Ten holidays a year over the years the diary covers.
  return MakeTable("FIESTA", ESTRUCTURA("FIESTA"), 80 * 10, [](uint32_t i, const auto& f, std::string* rec) {
    Put(rec, f[0], xb::Dtos(xb::JdnFromYmd(1990 + static_cast<int>(i / 10), 1 + static_cast<int>(i % 10), 6)));
    Put(rec, f[1], "Fiesta");
    Put(rec, f[2], i % 2 ? "S" : " ");
  });
}

struct Resident {
  long all_kb = 0;
  long private_kb = 0;
};

Resident ResidentNow() {
  long pages = 0, resident = 0, shared = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident >> shared;
  const long kb = sysconf(_SC_PAGESIZE) / 1024;
  return {resident * kb, (resident - shared) * kb};
}

// Heap in use (kB), without the free memory malloc keeps: what the process holds on
// to, untouched by how the allocator happens to grow its arenas.
long HeapNow() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<long>((m.uordblks + m.hblkhd) / 1024);
}

void PeakMemory(benchmark::State& state) {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  state.counters["peak_kB"] = static_cast<double>(ru.ru_maxrss);
}

// The day view in a page container of its own, as the main window holds it.
struct View {
  QStackedWidget pages;
  TFrmJornel* page = nullptr;

  explicit View(bool marks = true) {
    page = new TFrmJornel;
    page->New(&pages);
    page->lConflictos = marks;
    pages.resize(1000, 700);
    pages.show();
  }
  void Paint() { benchmark::DoNotOptimize(pages.grab().toImage()); }
  void PageDown() {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(page->oBrowse, &key);
  }
  bool OnToday() {
    const int32_t today = xb::JdnFromYmd(QDate::currentDate().year(), QDate::currentDate().month(),
                                         QDate::currentDate().day());
    return page->oDbfJornel->active() && !page->oDbfJornel->Eof() &&
           page->oDbfJornel->FieldGet("FECHA").jdn == today;
  }
};

// Built in a child process, so that the peak memory of the other benchmarks is the
// day view's and not the index build's.
void BM_MakeDiary(benchmark::State& state) {
  // The folder made here, so that the child builds in the one the parent keeps.
  bench::BuildInChild(state, Dir().path, MakeData);
}

// Creating the page (seven tables opened, grid built, today sought) and painting it.
void BM_OpenDayViewOnToday(benchmark::State& state) {
  for (auto _ : state) {
    View v(state.range(0) != 0);
    v.Paint();
    if (!v.OnToday()) {
      const std::string why = v.page->oDbfJornel->active()
                                  ? "the day view did not land on today"
                                  : "the diary did not open: " + v.page->oDbfJornel->last_status().ToString();
      state.SkipWithError(why.c_str());
    }
  }
  PeakMemory(state);
}

void BM_PageDownThousandScreens(benchmark::State& state) {
  View v(state.range(0) != 0);
  int marked = 0;
  Resident at_100, at_1000;
  long heap_100 = 0, heap_1000 = 0;
  int rows = 0;
  for (auto _ : state) {
    for (int screen = 1; screen <= 1000; ++screen) {
      v.PageDown();
      v.Paint();
      if (screen == 100) {
        at_100 = ResidentNow();
        heap_100 = HeapNow();
      }
    }
    at_1000 = ResidentNow();
    heap_1000 = HeapNow();
    rows = v.page->oBrowse->RowCapacity();
    for (const TBrowseRow& r : v.page->oBrowse->PaintedRows()) {
      if (r.cells[TFrmJornel::kColHora].mark.isValid()) ++marked;
    }
  }
  state.counters["marked_on_last_screen"] = marked;
  state.counters["rows_per_screen"] = rows;
  state.counters["rss_kB_at_100"] = static_cast<double>(at_100.all_kb);
  state.counters["rss_kB_at_1000"] = static_cast<double>(at_1000.all_kb);
  state.counters["private_kB_at_100"] = static_cast<double>(at_100.private_kb);
  state.counters["private_kB_at_1000"] = static_cast<double>(at_1000.private_kb);
  state.counters["heap_kB_at_100"] = static_cast<double>(heap_100);
  state.counters["heap_kB_at_1000"] = static_cast<double>(heap_1000);
  state.counters["per_screen"] =
      benchmark::Counter(1000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  PeakMemory(state);
  if (v.page->oDbfJornel->Eof()) state.SkipWithError("paged past the end of the diary");
}

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The marks' cost measured in pairs, so that the load of the machine falls on both
// sides alike: a page opened and painted without marks and one with them, ten times
// over; then two pages side by side paging through the same 1,000 screens, one screen
// each in turn. Counters: processor milliseconds per first paint and per screen for
// each side, and the ratio with marks / without.
void BM_ConflictMarksPaired(benchmark::State& state) {
  double open_off = 0, open_on = 0, page_off = 0, page_on = 0;
  int marked = 0;
  for (auto _ : state) {
    for (int i = 0; i < 10; ++i) {
      // Either side first in turn: the first page of a pair finds colder caches.
      for (bool marks : {i % 2 == 1, i % 2 == 0}) {
        const double t0 = ThreadCpuMs();
        {
          View v(marks);
          v.Paint();
        }
        (marks ? open_on : open_off) += ThreadCpuMs() - t0;
      }
    }
    View off(false), on(true);
    for (int screen = 1; screen <= 1000; ++screen) {
      for (View* v : {&off, &on}) {
        const double t0 = ThreadCpuMs();
        v->PageDown();
        v->Paint();
        (v == &on ? page_on : page_off) += ThreadCpuMs() - t0;
      }
      for (const TBrowseRow& r : on.page->oBrowse->PaintedRows()) {
        if (r.cells[TFrmJornel::kColHora].mark.isValid()) ++marked;
      }
    }
  }
  state.counters["open_ms_without"] = open_off / 10;
  state.counters["open_ms_with"] = open_on / 10;
  state.counters["open_ratio"] = open_on / open_off;
  state.counters["screen_ms_without"] = page_off / 1000;
  state.counters["screen_ms_with"] = page_on / 1000;
  state.counters["screen_ratio"] = page_on / page_off;
  state.counters["marked_rows"] = marked;
}

// What the process keeps while paging is bounded: each index file keeps a cache of
// decoded pages (4,096 at most), which fills during the first 7,000 screens or so
// (some 700 kB per 1,000 screens) and then stays as it is. Past that point another
// 3,000 screens must not add to the heap in use.
void BM_PagingMemoryIsBounded(benchmark::State& state) {
  View v;
  long filled = 0, later = 0;
  for (auto _ : state) {
    for (int screen = 1; screen <= 11000; ++screen) {
      v.PageDown();
      v.Paint();
      if (screen == 8000) filled = HeapNow();
    }
    later = HeapNow();
  }
  state.counters["heap_kB_at_8000"] = static_cast<double>(filled);
  state.counters["heap_kB_at_11000"] = static_cast<double>(later);
  PeakMemory(state);
  if (v.page->oDbfJornel->Eof()) state.SkipWithError("paged past the end of the diary");
  if (later > filled + 256) state.SkipWithError("the heap grew with the screens paged through");
}

}  // namespace

BENCHMARK(BM_MakeDiary)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenDayViewOnToday)->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageDownThousandScreens)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConflictMarksPaired)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PagingMemoryIsBounded)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return bench::RunInQApplication(argc, argv); }
