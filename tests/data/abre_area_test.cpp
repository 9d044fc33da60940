// Opening catalogue tables by hand for exclusive use.
#include "data/abre_area.h"

#include <gtest/gtest.h>

#include <memory>

#include "data/file_dat.h"
#include "data/make_files.h"
#include "data_test_util.h"
#include "dataset/dataset.h"
#include "dataset/work_area.h"
#include "engine/dbf_table.h"
#include "port/path.h"

namespace {

class AbreArea : public ::testing::Test {
 protected:
  void SetUp() override {
    dialogs_.reset(new dtest::DialogRecorder);
    MAKEFILES();
    dtest::WriteTable("JORNEL.DAT", FILEDAT("JORNEL").aEstruct,
                      {{"20240302", "1000", "BB"}, {"20240301", "0900", "AA"}});
    // Removing the index makes the first ABREAREA build it.
    ASSERT_TRUE(xb::port::RemoveFile("JORNEL.IND").ok());
  }
  void TearDown() override { CIERRAAREAS(); }

  dtest::InTempDir dir_;
  std::unique_ptr<dtest::DialogRecorder> dialogs_;
};

TEST_F(AbreArea, BuildsAMissingIndexWithANoticePerTagAndASecondCallOnlySelects) {
  dtest::NoticeRecorder notices;
  xb::Dataset* diary = ABREAREA("jornel");
  ASSERT_NE(diary, nullptr);
  // There is one notice per tag, in the order the index gets them: Fecha, Controlador, Eventos.
  EXPECT_EQ(notices.texts(),
            (QStringList{QString::fromUtf8("Creando índice fichero Jornel por Fecha"),
                         QString::fromUtf8("Creando índice fichero Jornel por Controlador"),
                         QString::fromUtf8("Creando índice fichero Jornel por Eventos")}));
  EXPECT_TRUE(dialogs_->texts().isEmpty());
  // Open under the alias, in the first tag's order, for exclusive use.
  EXPECT_TRUE(xb::ISALIAS("JORNEL"));
  EXPECT_EQ(diary->OrderName(), "FECHA");
  // The row dated 20240301, appended second, comes first in FECHA order.
  EXPECT_EQ(diary->FieldGet("EVENTO").str, "AA");
  std::unique_ptr<xb::DbfTable> other;
  // A shared open of the same file reports it in use, which shows ABREAREA opened it exclusively.
  EXPECT_TRUE(xb::DbfTable::Open("JORNEL.DAT", xb::OpenMode::kShared, true, &other).IsInUse());

  // Elsewhere meanwhile another area was selected; the second call selects the diary.
  xb::DataSource source;
  xb::Dataset events(&source);
  events.table = "EVENTO.DAT";
  ASSERT_TRUE(events.Open());
  // Opening another dataset moved the selection to its area, so the next call has something to
  // change.
  ASSERT_NE(xb::WorkAreas::Instance().selected(), diary->area());
  EXPECT_EQ(ABREAREA("JORNEL", "JORNEL"), diary);
  EXPECT_EQ(xb::WorkAreas::Instance().selected(), diary->area());
  EXPECT_EQ(notices.texts().size(), 3);

  // CIERRAAREA matches the alias in any case; a second close finds nothing and returns false.
  EXPECT_TRUE(CIERRAAREA("Jornel"));
  EXPECT_FALSE(xb::ISALIAS("JORNEL"));
  EXPECT_FALSE(CIERRAAREA("JORNEL"));
  EXPECT_TRUE(dtest::IndexProblems("JORNEL.DAT", "JORNEL.IND").empty());
}

TEST_F(AbreArea, AnExistingIndexIsAttachedWithoutNotices) {
  ASSERT_NE(ABREAREA("JORNEL"), nullptr);
  ASSERT_TRUE(CIERRAAREA("JORNEL"));
  const auto built = dtest::MTime(dir_.File("JORNEL.IND"));
  dtest::NoticeRecorder notices;
  // An empty alias uses the name given first, and the third argument opens the table read-only.
  xb::Dataset* diary = ABREAREA("JORNEL", "", true);
  ASSERT_NE(diary, nullptr);
  EXPECT_TRUE(notices.texts().isEmpty());
  // The unchanged modification time shows the existing index was attached, not rebuilt.
  EXPECT_EQ(dtest::MTime(dir_.File("JORNEL.IND")), built);
  EXPECT_EQ(diary->OrderName(), "FECHA");
  EXPECT_TRUE(diary->read_only);
}

TEST_F(AbreArea, OpensUnderTheAliasGivenTheTableOfTheLogicalName) {
  xb::Dataset* diary = ABREAREA("TMPJOR", "jornel");
  ASSERT_NE(diary, nullptr);
  EXPECT_TRUE(xb::ISALIAS("tmpjor"));
  EXPECT_FALSE(xb::ISALIAS("JORNEL"));
  // A second call with the same alias returns the dataset already open rather than opening another
  // one.
  EXPECT_EQ(ABREAREA("TMPJOR", "JORNEL"), diary);
  EXPECT_TRUE(dialogs_->texts().isEmpty());
}

TEST_F(AbreArea, FailuresAreToldAndNothingStaysOpen) {
  struct Case {
    const char* alias;
    const char* name;
    QString message;
  };
  std::unique_ptr<xb::DbfTable> held;
  // Holding EVENTO.DAT open here makes the exclusive open fail in the third case.
  ASSERT_TRUE(xb::DbfTable::Open("EVENTO.DAT", xb::OpenMode::kShared, true, &held).ok());
  const Case cases[] = {
      {"XYZ", "", QStringLiteral("Area XYZ no existente")},
      {"OTRA", "nada", QStringLiteral("Area NADA no existente")},
      {"EVENTO", "", QStringLiteral("Error abriendo Eventos")},  // another open has it
      // Not imported yet.
      {"GANADERIA", "", QString::fromUtf8("Error abriendo Ganaderías")},
  };
  for (const Case& c : cases) {
    dtest::DialogRecorder dialogs;
    // Each failure returns nullptr, shows exactly one dialog and leaves no alias behind; the
    // unknown name appears upper-cased in its message.
    EXPECT_EQ(ABREAREA(c.alias, c.name), nullptr) << c.alias;
    EXPECT_EQ(dialogs.texts(), QStringList{c.message}) << c.alias;
    EXPECT_FALSE(xb::ISALIAS(c.alias)) << c.alias;
  }
  // After all four failures no work area is left open.
  EXPECT_EQ(xb::WorkAreas::Instance().open_count(), 0);
}

}  // namespace
