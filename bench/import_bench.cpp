// The import of the association's files: 100,000 farms, 20,000 retired farms and
// 2,000 technicians copied over the local tables, the three index files rebuilt
// through ABREAREA (with their notices), as the dialog's "&Aceptar" does it.
//
// Memory: a thread samples the private resident size (heap and stacks, not the mapped
// table files, which are the system's file cache) while the import runs; the growth
// over the size before it must not depend on the number of records beyond the index
// build's sort (6 bytes a record for a two-character key).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "data/abre_area.h"
#include "engine/dbf_table.h"
#include "import/frm_her_importar.h"
#include "import/importar.h"
#include "qt_bench_main.h"

namespace fs = std::filesystem;

namespace {

// A layout with every field of the mapping, and one field the import leaves empty.
std::vector<xb::FieldDef> Layout(const std::vector<TCampoCopia>& campos) {
  std::vector<xb::FieldDef> f;
  for (const TCampoCopia& c : campos) {
    const std::string n = c.cNombre;
    if (n == "ALTA" || n == "BAJA") {
      f.push_back({n, 'D', 8, 0});
    } else {
      f.push_back({n, 'C', static_cast<uint16_t>(n == "SIGLA" || n == "CODIGO" ? 2 : 20), 0});
    }
  }
  f.push_back({"OBSERVA", 'C', 30, 0});
  return f;
}

void WriteSource(const std::string& path, const std::vector<xb::FieldDef>& fields, int n) {
  xb::DbfTable::Create(path, fields);
  std::unique_ptr<xb::DbfTable> t;
  xb::DbfTable::Open(path, xb::OpenMode::kExclusive, false, &t);
  std::string rec = t->BlankRecord();
  for (const xb::FieldDef& f : t->fields()) {
    if (f.type == 'C') rec.replace(f.offset, f.width, std::string(f.width, '\xA4'));
    if (f.type == 'D') rec.replace(f.offset, 8, "20200115");
  }
  std::string batch;
  for (int i = 0; i < n; ++i) {
    std::string r = rec;
    r[1] = static_cast<char>('A' + (i / 26) % 26);
    r[2] = static_cast<char>('A' + i % 26);
    if (i % 10 == 9) r[0] = '*';
    batch += r;
    if (batch.size() > (1 << 20) || i == n - 1) {
      uint32_t first = 0;
      t->AppendRecords(batch, &first);
      batch.clear();
    }
  }
}

// A data directory per size, with the sources in velmo/.
std::string Dir(int farms) {
  const std::string dir = (fs::temp_directory_path() /
                           ("jornel-import-bench-" + std::to_string(getpid()) + "-" +
                            std::to_string(farms))).string();
  if (fs::exists(dir + "/velmo/Controla.dbf")) return dir;
  fs::create_directories(dir + "/velmo");
  WriteSource(dir + "/velmo/ganaderi.dbf", Layout(CAMPOSGAN(false)), farms);
  WriteSource(dir + "/velmo/GanBaja.dat", Layout(CAMPOSGAN(true)), farms / 5);
  WriteSource(dir + "/velmo/Controla.dbf", Layout(CAMPOSCONTROLA()), farms / 50);
  std::ofstream(dir + "/jornel.ini") << "[General]\r\nPathVelmo=" << dir << "/velmo/\r\n";
  return dir;
}

// The local tables the import replaces (each step needs one to be there).
void ResetLocals() {
  for (const TPasoImportar& p : PASOSIMPORTAR()) {
    if (!fs::exists(p.cLocal)) xb::DbfTable::Create(p.cLocal, {{p.cCodigo, 'C', 2, 0}});
  }
}

long PrivateKb() {
  long pages = 0, resident = 0, shared = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident >> shared;
  return (resident - shared) * (sysconf(_SC_PAGESIZE) / 1024);
}

// The largest private size seen while it lives.
class Sampler {
 public:
  Sampler() : base_(PrivateKb()), peak_(base_), thread_([this] {
    while (!stop_) {
      peak_ = std::max(peak_.load(), PrivateKb());
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  }) {}
  ~Sampler() { Stop(); }
  long Stop() {
    if (!stop_.exchange(true)) thread_.join();
    return peak_ - base_;
  }

 private:
  long base_;
  std::atomic<long> peak_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

long g_growth_small = -1;

void BM_Import(benchmark::State& state) {
  const int farms = static_cast<int>(state.range(0));
  const fs::path previous = fs::current_path();
  fs::current_path(Dir(farms));
  long growth = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ResetLocals();
    state.ResumeTiming();
    Sampler sampler;
    TFrmHerImportar form(nullptr, nullptr, {});
    if (!form.Importar()) state.SkipWithError("the import stopped");
    growth = std::max(growth, sampler.Stop());
  }
  state.counters["records"] = farms + farms / 5 + farms / 50;
  state.counters["private_growth_kB"] = static_cast<double>(growth);
  if (farms < 100000) {
    g_growth_small = growth;
  } else if (g_growth_small >= 0) {
    state.counters["growth_over_10k_kB"] = static_cast<double>(growth - g_growth_small);
  }
  fs::current_path(previous);
}
BENCHMARK(BM_Import)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench::RunInQApplication(argc, argv, [] {
    for (int farms : {10000, 100000}) {
      std::error_code ec;
      fs::remove_all(fs::temp_directory_path() /
                         ("jornel-import-bench-" + std::to_string(getpid()) + "-" +
                          std::to_string(farms)), ec);
    }
  });
}
