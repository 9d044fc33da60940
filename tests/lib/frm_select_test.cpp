// The catalogue pickers: their layout, and where each answer leaves the caller's
// dataset (the grid moves the dataset itself) and the farm picker's Cargo.
#include "lib/frm_select.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "lib/frm_select_gan.h"
#include "lookup_fixture.h"
#include "qt/browse.h"

namespace {

class FrmSelect : public testing::Test {
 protected:
  ltest::Catalogos cat_;
};

TEST_F(FrmSelect, Layout) {
  struct Case {
    const char* title;  // UTF-8
    const char* headers[2];
    int widths[2];
    const char* fields[2];
  };
  TFrmSelect select;
  TFrmSelectGan gan;
  const std::pair<TFrmSelect*, Case> kCases[] = {
      {&select, {"Seleccionar", {"Código", "Nombre"}, {60, 218}, {"Codigo", "Nombre"}}},
      {&gan, {"Seleccionar ganadería", {"Sigla", "Ganadero"}, {50, 228}, {"Sigla", "Ganadero"}}},
  };
  for (const auto& [f, c] : kCases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(f->windowTitle(), QString::fromUtf8(c.title));
    EXPECT_EQ(f->size(), QSize(332, 265));
    TBrowse* b = f->oDBBrowse1;
    EXPECT_EQ(b->HeaderHeight(), 20);
    EXPECT_EQ(b->RowHeight(), 18);
    EXPECT_EQ(b->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    ASSERT_EQ(b->ColumnCount(), 2);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(b->Column(i)->header(), QString::fromUtf8(c.headers[i]));
      EXPECT_EQ(b->Column(i)->width(), c.widths[i]);
      EXPECT_EQ(b->Column(i)->field(), c.fields[i]);
    }
    EXPECT_TRUE(b->Column(0)->alignment() & Qt::AlignHCenter);
    EXPECT_LE(b->ColumnsWidth() + b->verticalScrollBar()->sizeHint().width() + 2 * b->frameWidth(),
              b->width())
        << "the columns fit without a horizontal scroll bar";
    EXPECT_EQ(f->oBtnAceptar->text(), QStringLiteral("&Aceptar"));
    EXPECT_TRUE(f->oBtnAceptar->isDefault());
    EXPECT_EQ(f->oBtnCancelar->text(), QStringLiteral("&Cancelar"));
    for (QWidget* w : {static_cast<QWidget*>(b), static_cast<QWidget*>(f->oBtnAceptar),
                       static_cast<QWidget*>(f->oBtnCancelar)}) {
      EXPECT_TRUE(QRect(QPoint(0, 0), f->size()).contains(w->geometry()));
    }
  }
}

// One answer to a picker over the jobs (TFrmSelect) or the farms (TFrmSelectGan),
// opened with the dataset on `start`.
struct Case {
  const char* name;
  bool farms;
  const char* start;
  const char* gesture;  // "down down enter", "dclick 2" (row from 0), "escape", "cancel"
  int result;
  const char* on;       // the dataset's record afterwards, by code
  const char* cargo;    // the farm picker's Cargo
};

void Gesture(TFrmSelect* f, const QString& gesture) {
  const QStringList words = gesture.split(' ');
  for (int i = 0; i < words.size(); ++i) {
    const QString& w = words[i];
    if (w == "down") QTest::keyClick(f->oDBBrowse1, Qt::Key_Down);
    if (w == "enter") QTest::keyClick(f->oDBBrowse1, Qt::Key_Return);
    if (w == "escape") QTest::keyClick(f->oDBBrowse1, Qt::Key_Escape);
    if (w == "cancel") QTest::mouseClick(f->oBtnCancelar, Qt::LeftButton);
    if (w == "dclick") {
      TBrowse* b = f->oDBBrowse1;
      b->Rows();  // the rows as the user sees them painted
      const int row = words[++i].toInt();
      const QPoint at(30, b->HeaderHeight() + row * b->RowHeight() + b->RowHeight() / 2);
      QTest::mouseDClick(b->viewport(), Qt::LeftButton, {}, at);
    }
  }
}

TEST_F(FrmSelect, AnswersAndWhereTheyLeaveTheDataset) {
  const Case kCases[] = {
      {"opens on the current record", false, "02", "enter", 1, "02", ""},
      {"moving moves the dataset", false, "01", "down down enter", 1, "03", ""},
      {"double click accepts", false, "01", "dclick 1", 1, "02", ""},
      {"escape cancels", false, "01", "escape", 2, "", ""},
      {"cancel button", false, "01", "down cancel", 2, "", ""},
      {"farm picked", true, "AA", "down down enter", 1, "AC", "AC"},
      {"farm double click", true, "AA", "dclick 1", 1, "AB", "AB"},
      {"farm escape in the grid", true, "AA", "down escape", 2, "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    xb::Dataset* ds = c.farms ? cat_.ganaderia() : cat_.trabajo();
    const char* field = c.farms ? "SIGLA" : "CODIGO";
    ASSERT_TRUE(ds->Seek(std::string(c.start)));
    int hooked = 0;
    auto answer = [&](TFrmSelect* f) {
      ++hooked;
      Gesture(f, QString::fromLatin1(c.gesture));
      if (f->isVisible()) f->done(-1);
    };
    int result = 0;
    QString cargo;
    if (c.farms) {
      TFrmSelectGan::SetShowHook(answer);
      TFrmSelectGan f;
      f.SetDbf(ds);
      result = f.exec();
      cargo = f.Cargo;
      TFrmSelectGan::SetShowHook({});
    } else {
      TFrmSelect::SetShowHook(answer);
      TFrmSelect f;
      f.SetDbf(ds);
      result = f.exec();
      TFrmSelect::SetShowHook({});
    }
    EXPECT_EQ(hooked, 1);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(cargo, QString::fromLatin1(c.cargo));
    if (c.result == 1) {
      EXPECT_EQ(ltest::Codigo(ds, field), QString::fromLatin1(c.on));
    }
  }
}

// The list opens on the record the dataset stands on, with rows filling the grid:
// near the end of the order the records before it fill the screen above it, so the
// list never looks almost empty; a dataset past its end (a look-up that found nothing)
// opens on the first farm.
TEST_F(FrmSelect, OpensOnTheCurrentRecordWithTheRowsFillingTheGrid) {
  struct Caso {
    const char* start;  // the farm the dataset stands on; "ZZ": past the end
    const char* top;    // the top row
    int current;        // the current row's place on the screen
    const char* on;     // the record current
  };
  const Caso casos[] = {
      {"AA", "AA", 0, "AA"}, {"C2", "C2", 0, "C2"}, {"D1", "C3", 7, "D1"},
      {"D3", "C3", 9, "D3"}, {"ZZ", "AA", 0, "AA"},
  };
  xb::Dataset* ds = cat_.ganaderia();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.start);
    ds->Seek(std::string(c.start), true);
    ASSERT_EQ(ds->Eof(), std::string(c.start) == "ZZ");
    std::vector<TBrowseRow> rows;
    int capacity = 0;
    TFrmSelectGan::SetShowHook([&](TFrmSelect* f) {
      capacity = f->oDBBrowse1->RowCapacity();
      rows = f->oDBBrowse1->Rows();
      QTest::keyClick(f->oDBBrowse1, Qt::Key_Escape);
      if (f->isVisible()) f->done(-1);
    });
    TFrmSelectGan f;
    f.SetDbf(ds);
    f.exec();
    TFrmSelectGan::SetShowHook({});
    EXPECT_EQ(capacity, 10);
    ASSERT_EQ(static_cast<int>(rows.size()), capacity) << "the rows fill the grid";
    EXPECT_EQ(rows.front().cells.at(0).text.trimmed(), QString::fromLatin1(c.top));
    int current = -1;
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].current) current = static_cast<int>(i);
    }
    EXPECT_EQ(current, c.current);
    EXPECT_EQ(ltest::Codigo(ds, "SIGLA"), QString::fromLatin1(c.on));
  }
}

TEST_F(FrmSelect, NothingToTakeKeepsThePickerOpen) {
  // An empty catalogue: Enter and a double click take nothing, so the field the
  // picker was opened from is not blanked.
  xb::Dataset* ds = cat_.trabajo();
  ASSERT_TRUE(ds->SetFilter("CODIGO = '99'"));
  for (bool farm : {false, true}) {
    SCOPED_TRACE(farm);
    bool open_after = false;
    auto answer = [&](TFrmSelect* f) {
      Gesture(f, QStringLiteral("enter dclick 0"));
      open_after = f->isVisible();
      QTest::keyClick(f->oDBBrowse1, Qt::Key_Escape);
      if (f->isVisible()) f->done(-1);
    };
    std::unique_ptr<TFrmSelect> f;
    if (farm) {
      TFrmSelectGan::SetShowHook(answer);
      f = std::make_unique<TFrmSelectGan>();
    } else {
      TFrmSelect::SetShowHook(answer);
      f = std::make_unique<TFrmSelect>();
    }
    f->SetDbf(ds);
    EXPECT_EQ(f->exec(), TFrmSelect::kCancelar);
    EXPECT_TRUE(open_after);
    TFrmSelect::SetShowHook({});
    TFrmSelectGan::SetShowHook({});
  }
  ds->ClearFilter();
}

}  // namespace
