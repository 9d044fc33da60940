// The browse control over a diary of 1,000,000 entries with its three tags, against
// the same grid over 100 entries: seeking today and painting the first screen must
// cost the same on both, and paging through a thousand screens must not make the
// process grow. Peak memory (getrusage) and the resident size after 100 and after
// 1,000 screens are reported as counters (kB); paging fails the run when the private
// part grows by more than a megabyte.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_dir.h"
#include "big_diary.h"
#include "dataset/data_source.h"
#include "dataset/dataset.h"
#include "engine/cdx_file.h"
#include "engine/dbf_table.h"
#include "engine/field_codec.h"
#include "qt/browse.h"
#include "qt_bench_main.h"

namespace {

bench::TempFolder& Dir() {
  static bench::TempFolder d("jornel-browse");
  return d;
}

std::string TableOf(uint32_t rows) { return Dir().path + "/Jornel" + std::to_string(rows) + ".dat"; }
std::string IndexOf(uint32_t rows) { return Dir().path + "/Jornel" + std::to_string(rows) + ".ind"; }

using bench::DiaryCode;
using bench::DiaryFields;

// Entries spread over the days from 1990 on, `per_day` a day, so that today falls
// inside the table (a million entries at 40 a day reach into the 2060s).
xb::Status MakeDiary(uint32_t rows, uint32_t per_day) {
  XB_RETURN_IF_ERROR(xb::DbfTable::Create(TableOf(rows), DiaryFields()));
  std::unique_ptr<xb::DbfTable> t;
  XB_RETURN_IF_ERROR(xb::DbfTable::Open(TableOf(rows), xb::OpenMode::kExclusive, false, &t));
  const auto& f = t->fields();
  std::mt19937 rng(1);
  std::string rec = t->BlankRecord();
  const int32_t first_day = per_day >= 40 ? xb::JdnFromYmd(1990, 1, 1)
                                          : static_cast<int32_t>(QDate::currentDate().toJulianDay()) - 1;
  for (uint32_t i = 0; i < rows; ++i) {
    rec.replace(f[0].offset, 8, xb::Dtos(first_day + static_cast<int32_t>(i / per_day)));
    char hora[8];
    std::snprintf(hora, sizeof hora, "%02u%02u", static_cast<unsigned>(8 + rng() % 11),
                  static_cast<unsigned>(rng() % 60));
    rec.replace(f[1].offset, 4, hora, 4);
    rec.replace(f[2].offset, 2, DiaryCode(rng()));
    rec.replace(f[3].offset, 2, DiaryCode(rng() % 12));
    rec.replace(f[4].offset, 2, DiaryCode(rng() % 30));
    rec[f[5].offset] = " RCT"[rng() % 4];
    uint32_t recno;
    XB_RETURN_IF_ERROR(t->Append(rec, &recno));
  }
  return xb::CdxFile::Create(IndexOf(rows), t.get(),
                             {{"Fecha", "Dtos(Fecha)+Hora+Evento"},
                              {"Controlador", "Controla+Dtos(Fecha)+Hora"},
                              {"Evento", "Evento+Dtos(Fecha)+Hora"}});
}

// Resident memory (kB) from /proc/self/statm: in all, and private (heap and stacks).
// The table file is mapped, so every record read adds its page of the file to the
// resident size; those pages are the system's file cache, shared and given back
// under pressure. What the grid itself keeps shows in the private part.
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

void PeakMemory(benchmark::State& state) {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  state.counters["peak_kB"] = static_cast<double>(ru.ru_maxrss);
}

// A day view in miniature: date, time, a state image and coloured pending entries.
struct Screen {
  xb::DataSource src;
  xb::Dataset ds{&src};
  TBrowse grid;

  bool Open(uint32_t rows) {
    ds.table = TableOf(rows);
    ds.on_open = [rows](xb::Dataset& d) { return d.AddIndex(IndexOf(rows)); };
    if (!ds.Open()) return false;
    QPixmap ok(16, 16);
    ok.fill(Qt::green);
    grid.SetImages({ok});
    grid.AddColumn("Fecha", 65)->SetField("FECHA");
    grid.AddColumn("Hora", 45, Qt::AlignCenter)->SetField("HORA");
    grid.AddColumn("E", 30)->SetDataHook([](xb::Dataset& d) {
      return TBrowseData{{}, d.FieldGet("ESTADO").str == "R" ? 1 : 0};
    });
    grid.AddColumn("Evento", 72)->SetField("EVENTO");
    grid.AddColumn("Trabajo", 79)->SetField("TRABAJO");
    TBrowseColumn* tecnico = grid.AddColumn("Técnico", 90);
    tecnico->SetField("CONTROLA");
    tecnico->SetDrawHook([](xb::Dataset& d, TBrowseCell& cell) {
      if (d.FieldGet("ESTADO").str == " ") cell.text_color = cell.current ? QColor(160, 222, 255) : Qt::blue;
    });
    grid.resize(800, 600);
    grid.SetDataset(&ds);
    grid.show();
    return true;
  }
  void SeekToday() {
    ds.Seek(QDate::currentDate().toString("yyyyMMdd").toStdString(), true);
    grid.Sync();
  }
  void Paint() { benchmark::DoNotOptimize(grid.grab().toImage()); }
  void PageDown() {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(&grid, &key);
  }
};

// Built in a child process, so that the peak memory the other benchmarks report is
// the grid's and not the index build's.
void BM_MakeDiary(benchmark::State& state) {
  const auto rows = static_cast<uint32_t>(state.range(0));
  Dir();  // the folder is made (and later removed) by this process
  for (auto _ : state) {
    const pid_t pid = fork();
    if (pid == 0) _exit(MakeDiary(rows, rows >= 1000 ? 40 : 5).ok() ? 0 : 1);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("building the diary failed");
    }
  }
}

// Opening the dataset, seeking today and painting the first screen.
void BM_OpenSeekTodayFirstScreen(benchmark::State& state) {
  const auto rows = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    Screen s;
    if (!s.Open(rows)) return state.SkipWithError(s.ds.last_status().ToString().c_str());
    s.SeekToday();
    s.Paint();
    if (s.ds.Eof()) state.SkipWithError("today is not in the table");
  }
  PeakMemory(state);
}

// Seeking today and painting, on an open grid.
void BM_SeekTodayAndPaint(benchmark::State& state) {
  const auto rows = static_cast<uint32_t>(state.range(0));
  Screen s;
  if (!s.Open(rows)) return state.SkipWithError(s.ds.last_status().ToString().c_str());
  for (auto _ : state) {
    s.grid.GoTop();
    s.SeekToday();
    s.Paint();
  }
  state.counters["rows_on_screen"] = s.grid.RowCapacity();
  PeakMemory(state);
}

// The index keeps a bounded cache of decoded pages, which would fill only after some
// 7,000 screens and so grow between the two measures. A small bound fills it within
// the first 100 screens: past them the grid and the dataset must keep nothing more.
void BM_PageDownThousandScreens(benchmark::State& state) {
  Screen s;
  if (!s.Open(1000000)) return state.SkipWithError(s.ds.last_status().ToString().c_str());
  for (const auto& index : s.ds.indexes()) index->set_cache_pages(32);
  Resident at_100, at_1000;
  for (auto _ : state) {
    s.grid.GoTop();
    for (int screen = 1; screen <= 1000; ++screen) {
      s.PageDown();
      s.Paint();
      if (screen == 100) at_100 = ResidentNow();
    }
    at_1000 = ResidentNow();
  }
  state.counters["rss_kB_at_100"] = static_cast<double>(at_100.all_kb);
  state.counters["rss_kB_at_1000"] = static_cast<double>(at_1000.all_kb);
  state.counters["private_kB_at_100"] = static_cast<double>(at_100.private_kb);
  state.counters["private_kB_at_1000"] = static_cast<double>(at_1000.private_kb);
  state.counters["rows_per_screen"] = s.grid.RowCapacity();
  // Time per screen (a key and a paint).
  state.counters["per_screen"] = benchmark::Counter(1000, benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
  PeakMemory(state);
  if (at_1000.private_kb > at_100.private_kb + 1024) {
    state.SkipWithError("private memory grew with the screens paged through");
  }
}

}  // namespace

BENCHMARK(BM_MakeDiary)->Arg(100)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenSeekTodayFirstScreen)->Arg(100)->Arg(1000000)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeekTodayAndPaint)->Arg(100)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageDownThousandScreens)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return bench::RunInQApplication(argc, argv); }
