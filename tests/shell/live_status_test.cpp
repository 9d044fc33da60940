// The day view's summary in the main window's status bar, behind the menu hints, and
// a picture of the conflict marks with a row's tooltip.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QTest>

#include "diary/frm_jornel.h"
#include "diary/jornel_text.h"
#include "lib/date_input.h"
#include "qt/browse.h"
#include "screens.h"
#include "shell/demo/demo_maker.h"
#include "shell/frm_main.h"
#include "shell_test_util.h"

namespace {

const QDate kHoy(2026, 10, 7);  // a Wednesday

// The demo data of that day in a folder of its own, with today set; `ini` for jornel.ini.
struct Demo {
  explicit Demo(const QStringList& ini = {}) {
    dir.WriteIni(ini);
    SetFechaHoyParaPruebas(kHoy);
    QString error;
    made = MAKEDEMO(".", kHoy, &error);
    EXPECT_TRUE(made) << error.toStdString();
  }
  ~Demo() { SetFechaHoyParaPruebas(QDate()); }
  stest::InTempDir dir;
  bool made = false;
};

TEST(LiveStatus, TheSummaryShowsWhenNoHintDoes) {
  Demo demo;
  ASSERT_TRUE(demo.made);
  {
    TFrmMain w;
    auto* page = qobject_cast<TFrmJornel*>(w.oFrmJornel);
    ASSERT_NE(page, nullptr);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_NE(w.oResumen, nullptr);
    EXPECT_TRUE(w.oResumen->text().startsWith("Día 07/10/26: ")) << w.oResumen->text().toStdString();
    EXPECT_EQ(w.oResumen->text(), page->cResumen());

    page->MuestraParcial("S");
    EXPECT_TRUE(w.oResumen->text().startsWith("Del 05/10/26 al 11/10/26: ")) << w.oResumen->text().toStdString();
    EXPECT_TRUE(w.oResumen->isVisible());
    w.oStatusBar->showMessage(QStringLiteral("Seleccionar un nuevo día"));
    EXPECT_FALSE(w.oResumen->isVisible());
    w.oStatusBar->showMessage(QString());
    EXPECT_TRUE(w.oResumen->isVisible());
  }
}

// Entries of today made to clash: a second visit for the technician of today's first
// entry at its time, a visit on the national holiday, and one to a farm that left.
void AddConflicts(TFrmJornel* page) {
  xb::Dataset& ds = *page->oDbfJornel;
  ASSERT_TRUE(ds.Seek(DATETODTOS(kHoy), true));
  const std::string hora = ds.FieldGet("HORA").str, tecnico = ds.FieldGet("CONTROLA").str;
  struct E {
    QDate dia;
    std::string hora, evento, tecnico;
  };
  const E entries[] = {{kHoy, hora, "CR", tecnico},
                       {QDate(2026, 10, 12), "1000", "AB", "02"},
                       {kHoy, "1730", "RS", "03"}};
  for (const E& e : entries) {
    ds.AddNew();
    ds.FieldPut("FECHA", xb::Value::Date(DATETOJDN(e.dia)));
    ds.FieldPut("HORA", xb::Value::Char(e.hora));
    ds.FieldPut("EVENTO", xb::Value::Char(e.evento));
    ds.FieldPut("TRABAJO", xb::Value::Char("01"));
    ds.FieldPut("CONTROLA", xb::Value::Char(e.tecnico));
    ASSERT_TRUE(ds.Update());
  }
}

TEST(Screenshots, ConflictMarks) {
  JTEST_REQUIRE_SCREENS();
  Demo demo({"Inseminacion=1"});
  ASSERT_TRUE(demo.made);
  {
    TFrmMain w;
    auto* page = qobject_cast<TFrmJornel*>(w.oFrmJornel);
    ASSERT_NE(page, nullptr);
    AddConflicts(page);
    page->IrAFecha(kHoy);
    page->oBrowse->SetCurrentAsTop();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    if (w.isMaximized() && w.size() != w.screen()->availableGeometry().size()) {
      w.setGeometry(w.screen()->availableGeometry());
    }
    w.activateWindow();
    w.oBrowse->setFocus();
    QApplication::processEvents();
    // The tooltip of the first marked row, as resting the pointer there shows it.
    const std::vector<TBrowseRow> rows = page->oBrowse->Rows();
    int marked = -1;
    for (size_t i = 0; i < rows.size() && marked < 0; ++i) {
      if (rows[i].cells[TFrmJornel::kColHora].mark.isValid()) marked = static_cast<int>(i);
    }
    ASSERT_GE(marked, 0);
    QWidget* vp = page->oBrowse->viewport();
    const QPoint at(200, TBrowse::kHeaderHeight + page->oBrowse->RowHeight() * marked + 8);
    QHelpEvent help(QEvent::ToolTip, at, vp->mapToGlobal(at));
    QApplication::sendEvent(vp, &help);
    QTest::qWait(300);
    jtest::Shoot(&w, "dayview_conflict_marks.png");
  }
}

}  // namespace
