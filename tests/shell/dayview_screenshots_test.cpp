// Pictures of the day view inside the main window on a demo data directory, in both
// modes, with its pop-up menu, the "Ir a otro día" dialog, the calendar and the about
// box over it, when JORNEL_SCREENS names a folder for them. Run under a real display
// (QT_QPA_PLATFORM=xcb with Xvfb) so that popups and dialogs are on the pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <functional>

#include "diary/frm_jornel.h"
#include "diary/jornel_text.h"
#include "lib/date_input.h"
#include "lib/frm_lee_fecha_calendario.h"
#include "lib/frm_lee_otra_fecha.h"
#include "qt/browse.h"
#include "shell/demo/demo_maker.h"
#include "shell/frm_main.h"
#include "shell_test_util.h"
#include "tools/frm_var_acerca.h"
#include "screens.h"

namespace {

// The longest date the header can show.
const QDate kHoy(2026, 9, 30);

// The demo has entries on working days only: one on a Saturday and one on the
// national holiday show the colours of non-working days.
void AddNonWorkingEntries(TFrmJornel* page) {
  xb::Dataset& ds = *page->oDbfJornel;
  const std::pair<QDate, const char*> entries[] = {{QDate(2026, 10, 3), "0930"},
                                                   {QDate(2026, 10, 12), "1000"}};
  for (const auto& [day, time] : entries) {
    ds.AddNew();
    ds.FieldPut("FECHA", xb::Value::Date(DATETOJDN(day)));
    ds.FieldPut("HORA", xb::Value::Char(time));
    ds.FieldPut("EVENTO", xb::Value::Char("AB"));
    ds.FieldPut("TRABAJO", xb::Value::Char("01"));
    ds.FieldPut("CONTROLA", xb::Value::Char("01"));
    ds.FieldPut("TIPOINSEM", xb::Value::Char("C"));
    ASSERT_TRUE(ds.Update());
  }
}

struct Shot {
  const char* file;
  QStringList ini;
  QDate cursor;  // null: where the page put it
  std::function<void(TFrmMain&, TFrmJornel*)> extra;  // shows something more and shoots
};

TEST(Screenshots, DayView) {
  JTEST_REQUIRE_SCREENS();
  stest::InTempDir dir;
  SetFechaHoyParaPruebas(kHoy);
  QString error;
  ASSERT_TRUE(MAKEDEMO(".", kHoy, &error)) << error.toStdString();
  bool added = false;

  const Shot shots[] = {
      {"dayview_normal.png", {}, {}, {}},
      {"dayview_insemination.png", {"Inseminacion=1"}, {}, {}},
      {"dayview_saturday.png", {"Inseminacion=1"}, QDate(2026, 10, 3), {}},
      {"dayview_holiday.png", {}, QDate(2026, 10, 12), {}},
      {"dayview_narrow_insemination.png", {"Inseminacion=1", "Debug=1"}, {}, {}},
      {"dayview_popup.png", {}, {},
       [](TFrmMain& w, TFrmJornel* page) {
         const QPoint at(120, TBrowse::kHeaderHeight + page->oBrowse->RowHeight() * 3 / 2);
         QWidget* vp = page->oBrowse->viewport();
         QTest::mousePress(vp, Qt::RightButton, {}, at);
         QTest::mouseRelease(vp, Qt::RightButton, {}, at);
         ASSERT_TRUE(QTest::qWaitForWindowExposed(page->oPopup));
         QTest::mouseMove(page->oPopup, page->oPopup->actionGeometry(page->oPopup->actions().at(1)).center());
         jtest::Shoot(&w, "dayview_popup.png");
         page->oPopup->close();
       }},
      {"dayview_ir_a_otro_dia.png", {}, {},
       [](TFrmMain& w, TFrmJornel* page) {
         TFrmLeeOtraFecha::SetShowHook([&w](TFrmLeeOtraFecha* dlg) {
           dlg->oFecha->setText("12/10/26");
           dlg->oFecha->selectAll();
           jtest::Shoot(&w, "dayview_ir_a_otro_dia.png");
           dlg->AceptarClick();
         });
         page->IrADia();
         TFrmLeeOtraFecha::SetShowHook({});
         jtest::Shoot(&w, "dayview_after_ir_a_dia.png");
       }},
      {"dayview_calendario.png", {}, {},
       [](TFrmMain& w, TFrmJornel* page) {
         // The calendar as a date field drops it, under a field in the page's header.
         QLineEdit field(page->oPanel1);
         field.setGeometry(page->oFiesta->x(), 2, 75, 20);
         field.show();
         TFrmLeeFechaCalendario::SetShowHook([&w](TFrmLeeFechaCalendario* cal) {
           jtest::Shoot(&w, "dayview_calendario.png");
           cal->reject();
         });
         TFrmLeeFechaCalendario::Elegir(&field, page);
         TFrmLeeFechaCalendario::SetShowHook({});
       }},
      {"dayview_acerca.png", {}, {},
       [](TFrmMain& w, TFrmJornel*) {
         QTimer::singleShot(0, [&w] {
           QWidget* box = QApplication::activeModalWidget();
           EXPECT_NE(qobject_cast<TFrmVarAcerca*>(box), nullptr);
           jtest::Shoot(&w, "dayview_acerca.png");
           if (box != nullptr) box->close();
         });
         MNUVARACERCA(&w);
       }},
  };
  for (const Shot& s : shots) {
    SCOPED_TRACE(s.file);
    dir.WriteIni(s.ini);
    TFrmMain w;
    auto* page = qobject_cast<TFrmJornel*>(w.oFrmJornel);
    ASSERT_NE(page, nullptr);
    if (!added) {
      AddNonWorkingEntries(page);
      added = true;
      page->IrAFecha(kHoy);
    }
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QScreen* screen = w.screen();
    if (w.isMaximized() && w.size() != screen->availableGeometry().size()) {
      // Without a window manager nobody maximises the window: do it by hand.
      w.setGeometry(screen->availableGeometry());
    }
    QApplication::processEvents();
    if (s.cursor.isValid()) page->IrAFecha(s.cursor);
    w.activateWindow();
    w.oBrowse->setFocus();
    if (s.extra) {
      s.extra(w, page);
    } else {
      jtest::Shoot(&w, s.file);
    }
  }
  SetFechaHoyParaPruebas(QDate());
}

}  // namespace
