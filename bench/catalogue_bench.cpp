// The catalogue views over 100,000 farms (and as many retired farms and technicians):
// opening a view, from the command to its first record on the screen, must not depend
// on the size of the table. Each view is opened, shown, painted and closed once per
// iteration.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "catalogues/frm_var_gan_baja.h"
#include "catalogues/frm_var_ganaderia.h"
#include "catalogues/frm_var_tecnico.h"
#include "data/file_dat.h"
#include "engine/cdx_file.h"
#include "engine/dbf_table.h"
#include "engine/field_codec.h"
#include "qt_bench_main.h"

namespace {

// Times opening three catalogue views over tables of 100,000 records each. The first benchmark to
// run calls Dir, which makes a temporary folder, makes it the working directory and writes the
// farm, retired-farm and technician tables with their index files. Later benchmarks find gDir set
// and reuse those tables. Abre opens a view through its menu function, lets the event loop show
// and paint it, keeps the first text shown and deletes the view, once per iteration.
constexpr uint32_t kFarms = 100000;

struct BenchDir {
  std::filesystem::path path, previous;
  BenchDir() : previous(std::filesystem::current_path()) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "jornel-catal-XXXXXX").string();
    path = mkdtemp(tmpl.data());
    std::filesystem::current_path(path);
  }
  ~BenchDir() {
    // The previous working directory comes back before the folder is removed, so the process is
    // not left inside a deleted directory.
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(path);
  }
};

// Writes a text into a field's bytes, padded or cut to its width.
void Pon(std::string& rec, const xb::FieldDef& f, const std::string& text) {
  std::string v = text;
  // Pads with spaces or cuts: "Ganadero 7" in the 40-wide GANADERO field becomes 10 characters and
  // 30 spaces.
  v.resize(f.width, ' ');
  rec.replace(f.offset, f.width, v);
}

// A table of the association's width (20 fields, about 500 bytes a record) with
// random two-letter codes, and its index.
void Tabla(const std::string& alias, bool baja) {
  std::vector<xb::FieldDef> f = {
      {"SIGLA", 'C', 2, 0},      {"GANADERO", 'C', 40, 0},   {"CIF", 'C', 10, 0},
      {"ALTA", 'D', 8, 0},       {"DIRECCION", 'C', 40, 0},  {"POBLACION", 'C', 30, 0},
      {"CPROVINCIA", 'C', 2, 0}, {"CPOSTAL", 'C', 5, 0},     {"PROVINCIA", 'C', 20, 0},
      {"TELEFONO", 'C', 12, 0},  {"NOMPOSTAL", 'C', 40, 0},  {"DIRPOSTAL1", 'C', 40, 0},
      {"DIRPOSTAL2", 'C', 40, 0}, {"POBPOSTAL", 'C', 30, 0}, {"CODPOSTAL", 'C', 5, 0},
      {"PROVPOSTAL", 'C', 20, 0}, {"EXPLOTAC", 'C', 40, 0},  {"NUMEXPLOT", 'N', 6, 0},
      {"CODEXPLOT", 'C', 14, 0}, {"NUCLEO", 'C', 20, 0},     {"CONTROLADO", 'C', 2, 0}};
  // Only the retired-farm table gets BAJA, as a 22nd field after the 21 both tables share.
  if (baja) f.push_back({"BAJA", 'D', 8, 0});
  // Must run before any f[k].offset is read below, since Pon and the SIGLA bytes use those
  // offsets.
  xb::LayoutFields(&f);
  const TFileDat dat = FILEDAT(alias);
  xb::DbfTable::Create(dat.cFileDat, f);
  std::unique_ptr<xb::DbfTable> t;
  xb::DbfTable::Open(dat.cFileDat, xb::OpenMode::kExclusive, false, &t);
  // A fixed seed gives the same codes each run; with 26 × 26 = 676 possible codes, each recurs
  // about 148 times over 100,000 records.
  std::mt19937 rng(7);
  for (uint32_t i = 0; i < kFarms; ++i) {
    std::string rec = t->BlankRecord();
    rec[f[0].offset] = static_cast<char>('A' + rng() % 26);
    rec[f[0].offset + 1] = static_cast<char>('A' + rng() % 26);
    // Names repeat every 1,000 records.
    Pon(rec, f[1], "Ganadero " + std::to_string(i % 1000));
    Pon(rec, f[3], "20200115");
    uint32_t recno = 0;
    t->Append(rec, &recno);
  }
  std::vector<xb::TagSpec> tags;
  for (const TIndiceDef& d : dat.aIndices) tags.push_back({d.cNombre, d.cExpresion});
  xb::CdxFile::Create(dat.cFileInd, t.get(), tags);
}

void Tecnicos() {
  std::vector<xb::FieldDef> f = {{"CODIGO", 'C', 2, 0},    {"NOMBRE", 'C', 35, 0},
                                 {"CIF", 'C', 9, 0},       {"DIRECCION", 'C', 30, 0},
                                 {"POBLACION", 'C', 30, 0}, {"CPOSTAL", 'C', 5, 0},
                                 {"PROVINCIA", 'C', 20, 0}, {"TELEFONO", 'C', 9, 0}};
  xb::LayoutFields(&f);
  const TFileDat dat = FILEDAT("VET");
  xb::DbfTable::Create(dat.cFileDat, f);
  std::unique_ptr<xb::DbfTable> t;
  xb::DbfTable::Open(dat.cFileDat, xb::OpenMode::kExclusive, false, &t);
  for (uint32_t i = 0; i < kFarms; ++i) {
    std::string rec = t->BlankRecord();
    // Codes run from 10 to 99; over 100,000 records, 10 to 19 occur 1,112 times each and the rest
    // 1,111.
    Pon(rec, f[0], std::to_string(10 + i % 90));
    Pon(rec, f[1], "Tecnico " + std::to_string(i));
    uint32_t recno = 0;
    t->Append(rec, &recno);
  }
  xb::CdxFile::Create(dat.cFileInd, t.get(), {{"Codigo", "CODIGO"}});
}

std::unique_ptr<BenchDir> gDir;

void Dir() {
  // Each benchmark calls this, but the tables are built only on the first call.
  if (gDir != nullptr) return;
  gDir = std::make_unique<BenchDir>();
  Tabla("GANADERIA", false);
  Tabla("GANBAJA", true);
  Tecnicos();
}

template <class TView>
void Abre(benchmark::State& state, TView* (*mnu)(QWidget*)) {
  Dir();
  QString first;
  for (auto _ : state) {
    TView* v = mnu(nullptr);
    if (v == nullptr) {
      state.SkipWithError("the view did not open");
      return;
    }
    // Lets the view be shown and painted before its first text is read.
    QApplication::processEvents();  // shown and painted
    first = v->Textos().value(0);
    delete v;
  }
  // Checks only the text kept from the last iteration; blank or missing text fails the run.
  if (first.trimmed().isEmpty()) state.SkipWithError("no first record shown");
}

void BM_OpenFarmView(benchmark::State& state) { Abre(state, MNUVARGANADERIA); }
void BM_OpenRetiredFarmView(benchmark::State& state) { Abre(state, MNUVARGANBAJA); }
void BM_OpenTechnicianView(benchmark::State& state) { Abre(state, MNUVARTECNICO); }

}  // namespace

BENCHMARK(BM_OpenFarmView)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenRetiredFarmView)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenTechnicianView)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  // The callback resets gDir, whose destructor restores the working directory and removes the
  // folder.
  return bench::RunInQApplication(argc, argv, [] { gDir.reset(); });
}
