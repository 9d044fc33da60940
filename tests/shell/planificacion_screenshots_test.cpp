// Pictures of the planning board over the demo data directory, inside the program:
// a busy week, an entry being dragged to another technician's day, and the repetition
// dialog, when JORNEL_SCREENS names a folder for them (under a real display).
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTest>

#include "dataset/dataset.h"
#include "diary/frm_jornel.h"
#include "diary/frm_planificacion.h"
#include "diary/frm_repetir.h"
#include "diary/jornel_repeticion.h"
#include "diary/jornel_text.h"
#include "lib/date_input.h"
#include "screens.h"
#include "shell/commands.h"
#include "shell/demo/demo_maker.h"
#include "shell/frm_main.h"
#include "shell_test_util.h"

namespace {

const QDate kHoy(2026, 9, 30);

// More visits on the demo's week: a crowded Tuesday for one technician, a double
// booking, entries without a technician.
void Llena(TFrmJornel* page) {
  xb::Dataset& ds = *page->oDbfJornel;
  const struct {
    int dia;
    const char* hora;
    const char* evento;
    const char* tecnico;
  } aAltas[] = {{29, "0800", "AB", "01"}, {29, "0900", "CR", "01"}, {29, "1000", "BG", "01"},
                {29, "1100", "AB", "01"}, {29, "1200", "CR", "01"}, {29, "1300", "BG", "01"},
                {29, "1600", "AB", "01"}, {30, "0900", "AB", "02"}, {30, "0900", "CR", "02"},
                {1, "1000", "BG", "  "},  {2, "1030", "CR", "  "}};
  for (const auto& a : aAltas) {
    ds.AddNew();
    ds.FieldPut("FECHA", xb::Value::Date(DATETOJDN(a.dia > 20 ? QDate(2026, 9, a.dia) : QDate(2026, 10, a.dia))));
    ds.FieldPut("HORA", xb::Value::Char(a.hora));
    ds.FieldPut("EVENTO", xb::Value::Char(a.evento));
    ds.FieldPut("TRABAJO", xb::Value::Char("01"));
    ds.FieldPut("CONTROLA", xb::Value::Char(a.tecnico));
    ASSERT_TRUE(ds.Update());
  }
}

TEST(Screenshots, PlanningBoard) {
  JTEST_REQUIRE_SCREENS();
  stest::InTempDir dir;
  SetFechaHoyParaPruebas(kHoy);
  QString error;
  ASSERT_TRUE(MAKEDEMO(".", kHoy, &error)) << error.toStdString();
  TFrmMain w;
  w.resize(1280, 1000);
  w.show();
  auto* page = qobject_cast<TFrmJornel*>(w.oFrmJornel);
  ASSERT_NE(page, nullptr);
  Llena(page);

  // F11 on the main window opens the board.
  QTest::keyClick(&w, Qt::Key_F11);
  TFrmPlanificacion* board = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* b = qobject_cast<TFrmPlanificacion*>(top)) board = b;
  }
  ASSERT_NE(board, nullptr);
  board->setGeometry(20, 40, 1240, 900);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(board));
  jtest::Shoot(board, "planificacion_semana.png");

  // A drag under way: the first entry of Tuesday towards technician 02 on Thursday.
  TPlanRejilla* g = board->oRejilla;
  const TPlanSemana& s = board->Semana();
  const int f1 = s.Fila("01"), f2 = s.Fila("02");
  const QPoint desde = g->Rect(f1, s.Dia(QDate(2026, 9, 29)), 0).center();
  const QPoint hasta = g->Rect(f2, s.Dia(QDate(2026, 10, 1))).center();
  QWidget* v = g->viewport();
  QTest::mousePress(v, Qt::LeftButton, {}, desde);
  for (int i = 1; i <= 5; ++i) {
    const QPoint p = desde + (hasta - desde) * i / 5;
    QCursor::setPos(v->mapToGlobal(p));
    QMouseEvent e(QEvent::MouseMove, p, v->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(v, &e);
  }
  jtest::Shoot(board, "planificacion_arrastre.png");
  QTest::mouseRelease(v, Qt::LeftButton, {}, hasta);
  jtest::Shoot(board, "planificacion_suelta.png");

  // The repetition dialog on an entry: every 4 weeks, 6 times.
  const TPlanCita* c = g->Actual();
  ASSERT_NE(c, nullptr);
  TFrmRepetir::SetShowHook([](TFrmRepetir* r) {
    r->oVeces->setValue(6);
    r->oCada->setValue(4);
    jtest::Shoot(r, "repetir.png");
    r->reject();
  });
  MNUREPETIR(page, c->nRecno);
  TFrmRepetir::SetShowHook({});
  board->close();
  SetFechaHoyParaPruebas({});
}

}  // namespace
