// An import killed at any point, then the repair the next start makes: each of the
// three local tables is whole, either as before or as imported, never missing or half
// written, and no work file is left.
#include <gtest/gtest.h>

#include <QApplication>
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "../data/data_test_util.h"
#include "import/frm_her_importar.h"
#include "import/importar.h"
#include "import/recupera.h"
#include "import_fixture.h"
#include "seat.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFarms = 5000;  // enough for a kill to land inside the copies

// The large sources, written once and copied into each folder.
const std::string& LargeSources() {
  static jtest::TempDir folder;
  static const bool written = [] {
    itest::WriteLargeSources(folder.path() + "/", kFarms);
    return true;
  }();
  (void)written;
  return folder.path();
}

// A data directory ready to import: the fixture's small sources, or large ones.
class KillDir {
 public:
  explicit KillDir(bool large) {
    if (large) {
      for (const auto& s : itest::Sources()) {
        fs::copy_file(LargeSources() + "/" + s.file, dir_.Velmo() + s.file,
                      fs::copy_options::overwrite_existing);
      }
    }
    for (const auto& s : itest::Sources()) before_.push_back(dtest::Bytes(s.local));
  }
  itest::ImportDir dir_;
  std::vector<std::string> before_;
};

// The tables an undisturbed import makes of the same sources.
std::vector<std::string> Imported(bool large) {
  KillDir d(large);
  dtest::DialogRecorder dialogs;
  TFrmHerImportar form(nullptr, nullptr, {});
  EXPECT_TRUE(form.Importar());
  std::vector<std::string> out;
  for (const auto& s : itest::Sources()) out.push_back(dtest::Bytes(s.local));
  return out;
}

// After the repair: whole as before or whole as imported, work files gone, and an
// index file that is sound or missing (the start-up builds a missing one).
void ExpectWhole(const KillDir& d, const std::vector<std::string>& imported) {
  EXPECT_TRUE(RECUPERAIMPORTACION().empty());
  for (size_t step = 0; step < 3; ++step) {
    const itest::SourceTable& s = itest::Sources()[step];
    const TPasoImportar& p = PASOSIMPORTAR()[step];
    SCOPED_TRACE(s.local);
    ASSERT_TRUE(fs::is_regular_file(s.local));
    const std::string bytes = dtest::Bytes(s.local);
    EXPECT_TRUE(bytes == d.before_[step] || bytes == imported[step]);
    EXPECT_FALSE(fs::exists(p.cTmp));
    if (fs::exists(s.index)) {
      EXPECT_TRUE(dtest::IndexProblems(s.local, s.index).empty());
    }
  }
}

}  // namespace

// Runs the import in `args[0]`; with args[1] = n > 0 the process ends, as a power cut
// would, just before the n-th delete or rename of the import.
JTEST_SEAT(import_killed) {
  if (chdir(args.at(0).c_str()) != 0) return 2;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int argc = 1;
  char name[] = "seat";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  dtest::DialogRecorder dialogs;  // no message may wait for a click here
  const int stop_at = std::stoi(args.at(1));
  int count = 0;
  SETIMPORTARFSHOOK([&](const std::string&) {
    if (++count == stop_at) _exit(0);
    return xb::Status::Ok();
  });
  TFrmHerImportar form(nullptr, nullptr, {});
  return form.Importar() ? 0 : 1;
}

// Before each delete and rename (three of each step), and once past the last.
TEST(ImportarKill, AtEachFileOperation) {
  const std::vector<std::string> imported = Imported(false);
  for (int stop_at = 1; stop_at <= 10; ++stop_at) {
    SCOPED_TRACE("stopped before operation " + std::to_string(stop_at));
    KillDir d(false);
    const pid_t seat = jtest::StartSeat("import_killed", {d.dir_.path(), std::to_string(stop_at)});
    ASSERT_GT(seat, 0);
    EXPECT_EQ(jtest::WaitSeat(seat), 0);
    ExpectWhole(d, imported);
  }
}

TEST(ImportarKill, AtRandomMoments) {
  const std::vector<std::string> imported = Imported(true);
  // How long an undisturbed import takes here, to spread the kills over it.
  int64_t span_us = 0;
  {
    KillDir d(true);
    const auto start = std::chrono::steady_clock::now();
    const pid_t seat = jtest::StartSeat("import_killed", {d.dir_.path(), "0"});
    EXPECT_EQ(jtest::WaitSeat(seat), 0);
    span_us = std::chrono::duration_cast<std::chrono::microseconds>(
                  std::chrono::steady_clock::now() - start).count();
  }
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int64_t> when(0, span_us);
  for (int i = 0; i < 12; ++i) {
    const int64_t at = when(random);
    SCOPED_TRACE("killed after " + std::to_string(at) + " us of " + std::to_string(span_us));
    KillDir d(true);
    const pid_t seat = jtest::StartSeat("import_killed", {d.dir_.path(), "0"});
    ASSERT_GT(seat, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(at));
    jtest::KillSeat(seat);
    jtest::WaitSeat(seat);
    ExpectWhole(d, imported);
  }
}

// The repair by itself, for the states a stop can leave.
TEST(RecuperaImportacion, FinishesOrUndoesAStepCutShort) {
  struct Case {
    const char* name;
    bool local, tmp, seg;
    const char* result;  // "before", "imported" or "none"
  } cases[] = {
      {"copy not finished", true, true, true, "before"},
      {"killed between the renames", false, true, true, "imported"},
      {"put-back not done", false, false, true, "before"},
      {"never imported", false, false, false, "none"},
      {"all in order", true, false, true, "before"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    itest::ImportDir dir;
    const std::string before = dir.before[0];
    itest::WriteRows("imported.dat", itest::FarmLayout(false), {{{"SIGLA", "NN"}}});
    const std::string imported = dtest::Bytes("imported.dat");
    if (c.seg) fs::copy_file("ganaderi.dat", "ganaderi.seg");
    if (!c.local) fs::remove("ganaderi.dat");
    if (c.tmp) fs::rename("imported.dat", "Ganaderi.tmp");
    EXPECT_TRUE(RECUPERAIMPORTACION().empty());
    EXPECT_FALSE(fs::exists("Ganaderi.tmp"));
    if (std::string(c.result) == "none") {
      EXPECT_FALSE(fs::exists("ganaderi.dat"));
      continue;
    }
    EXPECT_EQ(dtest::Bytes("ganaderi.dat"), std::string(c.result) == "before" ? before : imported);
    // A table put in place loses the index file of the one before it.
    EXPECT_EQ(fs::exists("ganaderi.ind"), c.local);
  }
}

// A temporary table that another seat's import holds is not this start's to repair.
TEST(RecuperaImportacion, LeavesATemporaryTableInUseAlone) {
  itest::ImportDir dir;
  itest::WriteRows("Ganaderi.tmp", itest::FarmLayout(false), {{{"SIGLA", "NN"}}});
  itest::HeldBySeat seat(dir.path(), "Ganaderi.tmp", true);
  ASSERT_TRUE(seat.ready());
  EXPECT_TRUE(RECUPERAIMPORTACION().empty());
  EXPECT_TRUE(fs::exists("Ganaderi.tmp"));
}
