// The table engine on a diary of 1,000,000 entries with its three tags.
//
// Each benchmark runs once over the same data directory, in the order they are
// registered: appending the rows, the raw read-and-sort (the reference the tag build
// is measured against), building the tags, then seeks, a walk, appends and updates in
// shared mode. Peak memory is reported as a counter (kB). To measure the shared ones
// again on the same diary:
//   JORNEL_BENCH_DIR=/tmp/d engine_bench --benchmark_filter='AppendRows|BuildThree'
//   cp -r /tmp/d /tmp/e && JORNEL_BENCH_DIR=/tmp/e engine_bench --benchmark_filter=Shared
// With JORNEL_BENCH_CLASSIC=1 another program has the diary open while the shared ones
// run, the way a classic xBase driver marks it (flock shared on the table and its
// index), from a process of its own that stays until this one ends.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "big_diary.h"
#include "dataset/data_source.h"
#include "dataset/dataset.h"
#include "engine/cdx_file.h"
#include "engine/dbf_table.h"

namespace {

constexpr uint32_t kRows = 1000000;

// JORNEL_BENCH_DIR names a folder to use instead of a temporary one, left in place
// afterwards: a copy of the diary made there once can be measured again and again
// without appending and indexing the million rows each time.
struct BenchDir {
  std::string path;
  bool keep = false;
  BenchDir() {
    if (const char* dir = std::getenv("JORNEL_BENCH_DIR")) {
      path = dir;
      keep = true;
      return;
    }
    std::string tmpl = (std::filesystem::temp_directory_path() / "jornel-bench-XXXXXX").string();
    path = mkdtemp(tmpl.data());
  }
  ~BenchDir() {
    if (!keep) std::filesystem::remove_all(path);
  }
  std::string Table() const { return path + "/Jornel.dat"; }
  std::string Index() const { return path + "/Jornel.ind"; }
};

BenchDir& Dir() {
  static BenchDir d;
  return d;
}

using bench::DiaryFields;
using bench::DiaryTags;

void PeakMemory(benchmark::State& state) {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  state.counters["peak_kB"] = static_cast<double>(ru.ru_maxrss);
}

long MinorFaults() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_minflt;
}

void Check(benchmark::State& state, const xb::Status& s) {
  if (!s.ok()) state.SkipWithError(s.ToString().c_str());
}

void BM_AppendRows(benchmark::State& state) {
  for (auto _ : state) {
    Check(state, xb::DbfTable::Create(Dir().Table(), DiaryFields()));
    std::unique_ptr<xb::DbfTable> t;
    Check(state, xb::DbfTable::Open(Dir().Table(), xb::OpenMode::kExclusive, false, &t));
    if (!t) return;
    std::mt19937 rng(1);
    std::string rec = t->BlankRecord();
    for (uint32_t i = 0; i < kRows; ++i) {
      rec.replace(1, 8, bench::DiaryDay(i));
      char hora[8];
      std::snprintf(hora, sizeof hora, "%02u%02u", static_cast<unsigned>(8 + rng() % 11), static_cast<unsigned>(rng() % 60));
      rec.replace(9, 4, hora, 4);
      rec.replace(13, 2, bench::DiaryCode(rng()));
      rec.replace(17, 2, bench::DiaryCode(rng() % 30));
      uint32_t recno;
      Check(state, t->Append(rec, &recno));
    }
  }
  PeakMemory(state);
}

void BM_RawReadAndSort(benchmark::State& state) {
  for (auto _ : state) {
    std::unique_ptr<xb::DbfTable> t;
    Check(state, xb::DbfTable::Open(Dir().Table(), xb::OpenMode::kExclusive, true, &t));
    if (!t) return;
    std::vector<std::pair<std::string, uint32_t>> keys[3];
    for (auto& k : keys) k.reserve(t->record_count());
    std::string rec;
    for (uint32_t r = 1; r <= t->record_count(); ++r) {
      Check(state, t->ReadRecord(r, &rec));
      const std::string fecha = rec.substr(1, 8), hora = rec.substr(9, 4), evento = rec.substr(13, 2),
                        controla = rec.substr(17, 2);
      keys[0].emplace_back(fecha + hora + evento, r);
      keys[1].emplace_back(controla + fecha + hora, r);
      keys[2].emplace_back(evento + fecha + hora, r);
    }
    for (auto& k : keys) std::sort(k.begin(), k.end());
    benchmark::DoNotOptimize(keys);
  }
  PeakMemory(state);
}

void BM_BuildThreeTags(benchmark::State& state) {
  for (auto _ : state) {
    std::unique_ptr<xb::DbfTable> t;
    Check(state, xb::DbfTable::Open(Dir().Table(), xb::OpenMode::kExclusive, false, &t));
    if (!t) return;
    Check(state, xb::CdxFile::Create(Dir().Index(), t.get(), DiaryTags()));
  }
  PeakMemory(state);
}

void ClassicProgramPresent() {
  static bool started = false;
  const char* want = std::getenv("JORNEL_BENCH_CLASSIC");
  if (started || want == nullptr || std::string(want) != "1") return;
  started = true;
  int ready[2];
  if (pipe(ready) != 0) return;
  if (fork() == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int table = open(Dir().Table().c_str(), O_RDWR);
    const int index = open(Dir().Index().c_str(), O_RDWR);
    const bool held = table >= 0 && index >= 0 && flock(table, LOCK_SH | LOCK_NB) == 0 &&
                      flock(index, LOCK_SH | LOCK_NB) == 0;
    const char c = held ? '1' : '0';
    if (write(ready[1], &c, 1) != 1) _exit(1);
    for (;;) pause();
  }
  char c = '0';
  if (read(ready[0], &c, 1) != 1 || c != '1') std::fprintf(stderr, "the classic program could not open the diary\n");
}

bool OpenShared(xb::Dataset* ds) {
  ClassicProgramPresent();
  ds->table = Dir().Table();
  ds->on_open = [](xb::Dataset& d) { return d.AddIndex(Dir().Index()); };
  return ds->Open();
}

// The look an index file gets each time a window opens its table (all three tags, on a
// freshly opened file each time, so that no page comes from an earlier look).
void BM_CheckAtOpen(benchmark::State& state) {
  std::unique_ptr<xb::DbfTable> table;
  xb::Status s = xb::DbfTable::Open(Dir().Table(), xb::OpenMode::kShared, true, &table);
  if (!s.ok()) return state.SkipWithError(s.ToString().c_str());
  uint64_t pages = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<xb::CdxFile> index;
    s = xb::CdxFile::Open(Dir().Index(), xb::OpenMode::kShared, true, &table->fields(), &index);
    if (!s.ok()) return state.SkipWithError(s.ToString().c_str());
    const uint64_t before = index->pages_read();
    state.ResumeTiming();
    s = index->CheckAtOpen(table.get());
    if (!s.ok()) return state.SkipWithError(s.ToString().c_str());
    pages = index->pages_read() - before;
  }
  state.counters["pages"] = static_cast<double>(pages);
}

void BM_SharedSeeks(benchmark::State& state) {
  xb::DataSource src;
  xb::Dataset ds(&src);
  if (!OpenShared(&ds)) return state.SkipWithError(ds.last_status().ToString().c_str());
  std::mt19937 rng(2);
  std::vector<std::string> keys;
  for (int i = 0; i < 100000; ++i) {
    // Half of the keys exist (a day of the table); half do not (a day after 2070).
    keys.push_back(i % 2 ? bench::DiaryDay(rng() % kRows) : "2080" + std::to_string(1000 + rng() % 1200));
  }
  int found = 0;
  for (auto _ : state) {
    for (const std::string& k : keys) found += ds.Seek(k, true);
  }
  state.counters["found"] = found;
  PeakMemory(state);
}

void BM_SharedFullWalk(benchmark::State& state) {
  xb::DataSource src;
  xb::Dataset ds(&src);
  if (!OpenShared(&ds)) return state.SkipWithError(ds.last_status().ToString().c_str());
  long n = 0;
  for (auto _ : state) {
    for (ds.GoTop(); !ds.Eof(); ds.Skip()) ++n;
  }
  state.counters["rows"] = static_cast<double>(n);
  PeakMemory(state);
}

void BM_SharedAppends(benchmark::State& state) {
  xb::DataSource src;
  xb::Dataset ds(&src);
  ds.reuse_deleted = false;
  if (!OpenShared(&ds)) return state.SkipWithError(ds.last_status().ToString().c_str());
  std::mt19937 rng(3);
  const long faults = MinorFaults();
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) {
      ds.AddNew();
      ds.FieldPut("FECHA", xb::Value::Date(xb::JdnFromYmd(2026, 1 + rng() % 12, 1 + rng() % 28)));
      ds.FieldPut("HORA", xb::Value::Char(std::to_string(1000 + rng() % 900)));
      ds.FieldPut("EVENTO", xb::Value::Char(bench::DiaryCode(rng())));
      ds.FieldPut("CONTROLA", xb::Value::Char(bench::DiaryCode(rng() % 30)));
      if (!ds.Update()) return state.SkipWithError(ds.last_status().ToString().c_str());
    }
  }
  // Page faults are dear on a virtual machine: a store into a page the view only read
  // takes one unless the page was readied first.
  state.counters["faults"] = static_cast<double>(MinorFaults() - faults);
  PeakMemory(state);
}

void UpdateBench(benchmark::State& state, bool move_date) {
  xb::DataSource src;
  xb::Dataset ds(&src);
  if (!OpenShared(&ds)) return state.SkipWithError(ds.last_status().ToString().c_str());
  std::mt19937 rng(4);
  std::vector<uint32_t> recnos;
  for (int i = 0; i < 10000; ++i) recnos.push_back(1 + rng() % kRows);
  const long faults = MinorFaults();
  for (auto _ : state) {
    for (uint32_t r : recnos) {
      ds.GoTo(r);
      ds.Edit();
      if (move_date) {
        ds.FieldPut("FECHA", xb::Value::Date(xb::JdnFromYmd(2000 + rng() % 60, 1 + rng() % 12, 1 + rng() % 28)));
      } else {
        ds.FieldPut("ESTADO", xb::Value::Char(rng() % 2 ? "R" : "C"));
      }
      if (!ds.Update()) return state.SkipWithError(ds.last_status().ToString().c_str());
    }
  }
  state.counters["faults"] = static_cast<double>(MinorFaults() - faults);
  PeakMemory(state);
}

void BM_SharedUpdateEstado(benchmark::State& state) { UpdateBench(state, false); }
void BM_SharedUpdateFecha(benchmark::State& state) { UpdateBench(state, true); }

}  // namespace

BENCHMARK(BM_AppendRows)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawReadAndSort)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildThreeTags)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CheckAtOpen)->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SharedSeeks)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SharedFullWalk)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SharedAppends)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SharedUpdateEstado)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SharedUpdateFecha)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
