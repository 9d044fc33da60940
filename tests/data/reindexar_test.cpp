// "Regenerar indices" over the datasets of the diary page.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <memory>

#include "data/file_dat.h"
#include "data/frm_var_reindex.h"
#include "data/index_build.h"
#include "data/make_files.h"
#include "data_test_util.h"
#include "dataset/dataset.h"
#include "engine/dbf_table.h"
#include "port/path.h"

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

TEST_F(Reindexar, AFailureStopsTheListButTheNotesAreStillRebuilt) {
  DiaryPage page;
  // Another window of the program has the holidays open.
  xb::DataSource other;
  xb::Dataset holidays(&other);
  holidays.table = "FIESTAS.DAT";
  ASSERT_TRUE(holidays.Open());
  const auto jobs = T("TRABAJO.IND");
  const auto notes = T("Notas.ind");
  REINDEXAR(nullptr, page.areas);
  EXPECT_EQ(dialogs_.texts(),
            QStringList{QString::fromUtf8("Error generando los índices del fichero Fiestas")});
  EXPECT_EQ(T("TRABAJO.IND"), jobs);  // after the failure: left alone
  EXPECT_NE(T("Notas.ind"), notes);
  // The failed table is open again, shared, as it was.
  EXPECT_TRUE(page.areas[2].oDataset->active());
  EXPECT_EQ(shown_.back(), "Notas");
}

}  // namespace
