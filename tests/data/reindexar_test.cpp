// "Regenerar indices" over the datasets of the diary page.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QWidget>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "data/file_dat.h"
#include "data/frm_var_reindex.h"
#include "data/index_build.h"
#include "data/make_files.h"
#include "data_test_util.h"
#include "dataset/dataset.h"
#include "engine/dbf_table.h"
#include "lib/open_forms.h"
#include "port/path.h"
#include "seat.h"

namespace {

const char* const kOrder[] = {"JORNEL",  "EVENTO",  "FIESTA", "GANADERIA",
                              "GANBAJA", "TRABAJO", "VET"};

// The seven datasets of a diary page, open shared with their index files.
class DiaryPage {
 public:
  DiaryPage() {
    for (const char* alias : kOrder) {
      const TFileDat d = FILEDAT(alias);
      auto ds = std::make_unique<xb::Dataset>(&source_);
      ds->table = d.GetFileDat();
      const std::string index = d.GetFileInd();
      ds->on_open = [index](xb::Dataset& t) { return t.AddIndex(index); };
      ds->Open();  // the farm tables may not exist yet
      areas.push_back({alias, ds.get()});
      datasets_.push_back(std::move(ds));
    }
  }
  std::vector<TReindexArea> areas;

 private:
  xb::DataSource source_;
  std::vector<std::unique_ptr<xb::Dataset>> datasets_;
};

class Reindexar : public ::testing::Test {
 protected:
  void SetUp() override {
    MAKEFILES();
    MAKEINDICES(false);
    dtest::WriteTable(
        "JORNEL.DAT", FILEDAT("JORNEL").aEstruct,
        {{"20240301", "0900", "AA"}, {"20240302", "1000", "BB"}, {"20240303", "1100", "CC"}});
    {
      std::unique_ptr<xb::DbfTable> t;
      ASSERT_TRUE(xb::DbfTable::Open("JORNEL.DAT", xb::OpenMode::kExclusive, true, &t).ok());
      std::vector<xb::TagSpec> tags;
      for (const TIndiceDef& i : FILEDAT("JORNEL").aIndices) tags.push_back({i.cNombre, i.cExpresion});
      ASSERT_TRUE(maint::BuildIndexFile(t.get(), "JORNEL.IND", tags).ok());
    }
    // The middle entry's time changes behind its index: out of step where the look at
    // opening does not reach, so the diary opens and only a rebuild mends it.
    dtest::WriteTable(
        "JORNEL.DAT", FILEDAT("JORNEL").aEstruct,
        {{"20240301", "0900", "AA"}, {"20240302", "1030", "BB"}, {"20240303", "1100", "CC"}});
    TFrmVarReindex::SetRepaintHook([this](TFrmVarReindex* f) {
      const std::string file = f->oFile->text().toStdString();
      if (shown_.empty() || shown_.back() != file) shown_.push_back(file);
      max_progress_ = std::max(max_progress_, f->oProgreso->value());
    });
  }
  void TearDown() override { TFrmVarReindex::SetRepaintHook({}); }
  std::filesystem::file_time_type T(const char* f) { return dtest::MTime(dir_.File(f)); }

  dtest::InTempDir dir_;
  dtest::DialogRecorder dialogs_;
  std::vector<std::string> shown_;
  int max_progress_ = 0;
};

TEST_F(Reindexar, RebuildsEveryOpenTableAndTheNotesAndStaysOnTheRecord) {
  // The diary's index is out of step with one of its records: a rebuild fixes it.
  ASSERT_FALSE(dtest::IndexProblems("JORNEL.DAT", "JORNEL.IND").empty());
  DiaryPage page;
  xb::Dataset* diary = page.areas[0].oDataset;
  diary->GoTo(2);
  const auto notes = T("Notas.ind");
  const auto events = T("EVENTO.IND");
  REINDEXAR(nullptr, page.areas);
  EXPECT_TRUE(dialogs_.texts().isEmpty()) << dialogs_.texts().join("|").toStdString();
  EXPECT_TRUE(dtest::IndexProblems("JORNEL.DAT", "JORNEL.IND").empty());
  EXPECT_NE(T("Notas.ind"), notes);
  EXPECT_NE(T("EVENTO.IND"), events);
  for (const TReindexArea& a : page.areas) {
    // Farms, retired farms and technicians come with the import: passed over.
    const bool exists = xb::port::Exists(FILEDAT(a.cAlias).GetFileDat());
    EXPECT_EQ(a.oDataset->active(), exists) << a.cAlias;
  }
  EXPECT_EQ(diary->RecNo(), 2u);
  EXPECT_EQ(diary->FieldGet("EVENTO").str, "BB");
  EXPECT_GT(max_progress_, 0);
  EXPECT_EQ(shown_, (std::vector<std::string>{"Jornel", "Eventos", "Fiestas",
                                              "Ganader\xC3\xAD"
                                              "as",
                                              "Ganader\xC3\xAD"
                                              "as de baja",
                                              "Trabajos",
                                              "T\xC3\xA9"
                                              "cnicos",
                                              "Notas"}));
}

// Holds a table open, shared, as another seat does, until the file named appears.
JTEST_SEAT(hold_table) {
  std::unique_ptr<xb::DbfTable> t;
  if (!xb::DbfTable::Open(args.at(0), xb::OpenMode::kShared, true, &t).ok()) return 2;
  { std::ofstream(args.at(1)) << "held"; }
  for (int i = 0; i < 600 && !std::filesystem::exists(args.at(2)); ++i) usleep(50 * 1000);
  return 0;
}

// Another seat keeps the table open until the object goes.
class OtroPuesto {
 public:
  OtroPuesto(const dtest::InTempDir& dir, const std::string& table)
      : held_(dir.File("held.flag")), release_(dir.File("release.flag")) {
    pid_ = jtest::StartSeat("hold_table", {dir.File(table), held_, release_});
    for (int i = 0; i < 400 && !std::filesystem::exists(held_); ++i) usleep(25 * 1000);
  }
  ~OtroPuesto() {
    { std::ofstream(release_) << "go"; }
    jtest::WaitSeat(pid_);
  }
  bool held() const { return std::filesystem::exists(held_); }

 private:
  std::string held_, release_;
  pid_t pid_ = -1;
};

// Whoever holds a table, the first failure stops the list, the notes are still rebuilt
// and the message says what keeps the table and what to do.
TEST_F(Reindexar, ATableInUseIsNamedWithWhoHoldsItAndTheNotesAreStillRebuilt) {
  const QString cabecera = QString::fromUtf8("Error generando los índices del fichero Fiestas\n");
  struct Caso {
    const char* holder;
    QString reason;
  };
  const Caso casos[] = {
      {"a window of the program",
       QString::fromUtf8("El fichero está abierto en la ventana \"Fiestas del año\" de este "
                         "programa: ciérrela y vuelva a regenerar los índices.")},
      {"the program, outside a window",
       QString::fromUtf8("El fichero está abierto en otra ventana de este programa: ciérrela y "
                         "vuelva a regenerar los índices.")},
      {"another seat",
       QString::fromUtf8("El fichero está en uso por otro usuario: vuelva a regenerar los índices "
                         "cuando nadie lo tenga abierto.")},
  };
  for (const Caso& c : casos) {
    const std::string holder = c.holder;
    dialogs_.clear();
    DiaryPage page;
    xb::DataSource other;
    xb::Dataset holidays(&other);
    holidays.table = "fiestas.dat";  // any case names the same file
    QWidget window;
    window.setWindowTitle(QStringLiteral("Fiestas del año"));
    std::unique_ptr<OtroPuesto> seat;
    if (holder == "another seat") {
      seat = std::make_unique<OtroPuesto>(dir_, "FIESTAS.DAT");
      ASSERT_TRUE(seat->held());
    } else {
      ASSERT_TRUE(holidays.Open());
      if (holder == "a window of the program") {
        FORMDATOS(&window, &other);
        window.show();
      }
    }
    const auto jobs = T("TRABAJO.IND");
    const auto notes = T("Notas.ind");
    REINDEXAR(nullptr, page.areas);
    EXPECT_EQ(dialogs_.texts(), QStringList{cabecera + c.reason}) << c.holder;
    EXPECT_EQ(T("TRABAJO.IND"), jobs) << c.holder;  // after the failure: left alone
    EXPECT_NE(T("Notas.ind"), notes) << c.holder;
    // The failed table is open again, shared, as it was.
    EXPECT_TRUE(page.areas[2].oDataset->active()) << c.holder;
    EXPECT_EQ(shown_.back(), "Notas") << c.holder;
  }
}

// The notes store's rebuild refused is told too, rather than passed over in silence.
TEST_F(Reindexar, TheNotesInUseByAnotherSeatAreTold) {
  DiaryPage page;
  OtroPuesto seat(dir_, "Notas.dat");
  ASSERT_TRUE(seat.held());
  const auto notes = T("Notas.ind");
  REINDEXAR(nullptr, page.areas);
  EXPECT_EQ(dialogs_.texts(),
            QStringList{QString::fromUtf8(
                "Error generando los índices del fichero Notas\n"
                "El fichero está en uso por otro usuario: vuelva a regenerar los índices cuando "
                "nadie lo tenga abierto.")});
  EXPECT_EQ(T("Notas.ind"), notes);
  EXPECT_TRUE(dtest::IndexProblems("JORNEL.DAT", "JORNEL.IND").empty());
}

}  // namespace
