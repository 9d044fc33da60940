// The planning board's window over the fixture's diary: what its cells show, the keys,
// a drag that moves (or with Ctrl copies) an entry through the entry editor's checks,
// a move another seat's lock refuses, and another seat's write showing by itself.
#include "diary/frm_planificacion.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "diary/frm_jornel.h"
#include "diary/frm_jornel_edit.h"
#include "diary_fixture.h"
#include "edit_driver.h"
#include "lib/data_messages.h"
#include "qt/live_watch.h"
#include "seat.h"

namespace {

using namespace dtest;
namespace fs = std::filesystem;

const QDate kMar(2024, 3, 5), kMie(2024, 3, 6), kJue(2024, 3, 7);

struct Tablero {
  Diario::Pagina p;
  TFrmPlanificacion* w = nullptr;
  explicit Tablero(const Diario& d, const QDate& dia = kMie) : p(d.Abre()) {
    w = new TFrmPlanificacion(nullptr, p.page, dia);
    w->resize(1100, 600);
    w->show();
    QApplication::processEvents();
  }
  ~Tablero() { delete w; }
  TPlanRejilla* g() const { return w->oRejilla; }
  int Fila(const char* tecnico) const { return w->Semana().Fila(QString::fromLatin1(tecnico)); }
  int Dia(const QDate& d) const { return w->Semana().Dia(d); }
  std::vector<uint32_t> Celda(const char* tecnico, const QDate& d) const {
    std::vector<uint32_t> v;
    for (const TPlanCita& c : w->Semana().Celda(Fila(tecnico), Dia(d))) v.push_back(c.nRecno);
    return v;
  }
};

// The mouse as the user drags: press on the entry, a few moves with the button held,
// release over the other cell (Ctrl held to copy).
void Arrastra(TPlanRejilla* g, const QPoint& desde, const QPoint& hasta, bool ctrl = false) {
  QWidget* v = g->viewport();
  const Qt::KeyboardModifiers m = ctrl ? Qt::ControlModifier : Qt::NoModifier;
  QTest::mousePress(v, Qt::LeftButton, m, desde);
  for (int i = 1; i <= 4; ++i) {
    const QPoint p = desde + (hasta - desde) * i / 4;
    QMouseEvent e(QEvent::MouseMove, p, v->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, m);
    QApplication::sendEvent(v, &e);
  }
  QTest::mouseRelease(v, Qt::LeftButton, m, hasta);
  QApplication::processEvents();
}

TEST(FrmPlanificacion, CellsShowTheEntriesAndCountWhatDoesNotFit) {
  Diario d(QDate(2024, 3, 6));
  {
    OtroPuesto otro;
    for (int h = 8; h < 8 + TPlanRejilla::kMaxLineas + 2; ++h) {
      otro.Alta(kMie, QString("%1").arg(h, 2, 10, QChar('0')).append("00").toLatin1().constData(), "AB", "02");
    }
  }
  Tablero t(d);
  TPlanRejilla* g = t.g();
  EXPECT_EQ(t.w->windowTitle(), QString::fromUtf8("Planificación semanal"));
  EXPECT_EQ(t.w->oSemana->text(), QString::fromUtf8("Semana del lunes 04/03/24 al sábado 09/03/24  —  11 citas"));
  // Eight entries: five lines of them, then the count of the other three.
  const QStringList mie = g->TextoCelda(t.Fila("02"), t.Dia(kMie));
  ASSERT_EQ(mie.size(), TPlanRejilla::kMaxLineas);
  EXPECT_EQ(mie.front(), QString::fromUtf8("08:00 AB Hermanos Alonso Benito S.C., Inseminación"));
  EXPECT_EQ(mie.back(), QString::fromUtf8("y 3 más"));
  EXPECT_EQ(g->TextoCelda(t.Fila("01"), t.Dia(kJue)),
            QStringList{QString::fromUtf8("09:00 AB Hermanos Alonso Benito S.C., Inseminación")});
  EXPECT_TRUE(g->TextoCelda(t.Fila(""), t.Dia(kMie)).isEmpty());

  // The cursor walks down the cell's entries: the window shows the ones it reaches.
  g->setFocus();
  g->SetCursor(t.Fila("02"), t.Dia(kMie), 0);
  for (int i = 0; i < 7; ++i) QTest::keyClick(g, Qt::Key_Down);
  ASSERT_NE(g->Actual(), nullptr);
  EXPECT_EQ(g->Actual()->cHora, "15:00");
  EXPECT_FALSE(g->Rect(t.Fila("02"), t.Dia(kMie), 7).isEmpty());
  EXPECT_TRUE(g->Rect(t.Fila("02"), t.Dia(kMie), 0).isEmpty());

  // The done-work filter off: Thursday's done entry shows too.
  t.w->SetFiltro(false);
  EXPECT_EQ(t.Celda("01", kJue), (std::vector<uint32_t>{kJueves7, kJueves7SinGranja}));
  EXPECT_FALSE(t.w->oFiltro->isChecked());
}

TEST(FrmPlanificacion, WeeksByKeys) {
  Diario d(QDate(2024, 3, 6));
  Tablero t(d);
  const struct {
    Qt::Key key;
    QDate lunes;
  } pasos[] = {{Qt::Key_PageDown, QDate(2024, 3, 11)},
               {Qt::Key_PageDown, QDate(2024, 3, 18)},
               {Qt::Key_PageUp, QDate(2024, 3, 11)},
               {Qt::Key_Home, QDate(2024, 3, 4)}};
  for (const auto& p : pasos) {
    QTest::keyClick(t.g(), p.key);
    EXPECT_EQ(t.w->Semana().dLunes, p.lunes) << p.key;
  }
  // Sunday 17 holds an entry: its week has seven columns.
  t.w->IrAFecha(QDate(2024, 3, 17));
  EXPECT_EQ(t.w->Semana().aDias.size(), 7u);
}

TEST(FrmPlanificacion, EnterEditsTheEntryOrAddsOneInAnEmptyCell) {
  Diario d(QDate(2024, 3, 6));
  Tablero t(d);
  TPlanRejilla* g = t.g();
  g->setFocus();
  QString fecha, tecnico;
  EnEditor e([&](TFrmJornelEdit* f) {
    fecha = f->oFecha->text();
    tecnico = f->oTecnico->text();
    Escribe(f->oHora, "1130");
    Escribe(f->oEvento, "CR");
    Pulsa(f->oBtnAceptar);
  });
  // An empty cell: technician 02 on Wednesday.
  g->SetCursor(t.Fila("02"), t.Dia(kMie), -1);
  QTest::keyClick(g, Qt::Key_Return);
  EXPECT_EQ(fecha, "06/03/24");
  EXPECT_EQ(tecnico, "02");
  const uint32_t nueva = kEntradas + 1;
  ASSERT_EQ(Registros("Jornel.dat"), nueva);
  EXPECT_EQ(Campo("Jornel.dat", nueva, "FECHA"), "20240306");
  EXPECT_EQ(Campo("Jornel.dat", nueva, "CONTROLA"), "02");
  EXPECT_EQ(t.Celda("02", kMie), std::vector<uint32_t>{nueva});
  ASSERT_NE(g->Actual(), nullptr);
  EXPECT_EQ(g->Actual()->nRecno, nueva);
  // Enter on it edits it: the same entry, the time changed.
  QTest::keyClick(g, Qt::Key_Return);
  EXPECT_EQ(e.visto.opened, 2);
  EXPECT_EQ(fecha, "06/03/24");
  EXPECT_EQ(Registros("Jornel.dat"), nueva);
  EXPECT_EQ(Campo("Jornel.dat", nueva, "HORA"), "1130");
}

TEST(FrmPlanificacion, DragMovesDayAndTechnicianCtrlCopies) {
  Diario d(QDate(2024, 3, 6));
  Tablero t(d);
  TPlanRejilla* g = t.g();
  const auto antes = CamposDe(kJueves7);
  // Thursday 09:00 of technician 01 to technician 02 on Tuesday.
  Arrastra(g, g->Rect(t.Fila("01"), t.Dia(kJue), 0).center(), g->Rect(t.Fila("02"), t.Dia(kMar)).center());
  auto despues = antes;
  despues["FECHA"] = "20240305";
  despues["CONTROLA"] = "02";
  EXPECT_EQ(CamposDe(kJueves7), despues);
  EXPECT_EQ(t.Celda("01", kJue), std::vector<uint32_t>{});
  EXPECT_EQ(t.Celda("02", kMar), std::vector<uint32_t>{kJueves7});
  ASSERT_NE(g->Actual(), nullptr);
  EXPECT_EQ(g->Actual()->nRecno, kJueves7);

  // With Ctrl: a copy in the cell without a technician; the original stays.
  Arrastra(g, g->Rect(t.Fila("02"), t.Dia(kMar), 0).center(), g->Rect(t.Fila(""), t.Dia(kMie)).center(), true);
  const uint32_t copia = kEntradas + 1;
  ASSERT_EQ(Registros("Jornel.dat"), copia);
  EXPECT_EQ(CamposDe(kJueves7), despues);
  EXPECT_EQ(Campo("Jornel.dat", copia, "FECHA"), "20240306");
  EXPECT_EQ(Campo("Jornel.dat", copia, "CONTROLA"), "");
  EXPECT_EQ(Campo("Jornel.dat", copia, "EVENTO"), "AB");
  EXPECT_EQ(Campo("Jornel.dat", copia, "HORA"), "0900");
  // The copy is pending, without the original's note.
  EXPECT_EQ(Campo("Jornel.dat", copia, "NOTAS"), "");
  EXPECT_EQ(t.Celda("", kMie), std::vector<uint32_t>{copia});
}

TEST(FrmPlanificacion, DragRefusedByTheEditorsChecks) {
  Diario d(QDate(2024, 3, 6));
  {
    OtroPuesto otro;
    otro.Alta(kMie, "1000", "BG", "ZZ");  // a code the catalogue lacks: a row of its own
  }
  Tablero t(d);
  TPlanRejilla* g = t.g();
  Respuestas r;
  const auto antes = CamposDe(kJueves7);
  // Onto the row of a technician the catalogue lacks: the editor's notice.
  Arrastra(g, g->Rect(t.Fila("01"), t.Dia(kJue), 0).center(), g->Rect(t.Fila("ZZ"), t.Dia(kMar)).center());
  EXPECT_EQ(r.texts(), QStringList{QString::fromUtf8("Código de técnico inexistente")});
  EXPECT_EQ(CamposDe(kJueves7), antes);
  EXPECT_EQ(t.Celda("01", kJue), std::vector<uint32_t>{kJueves7});
  // A copy dropped on its own cell would duplicate it unchanged.
  Arrastra(g, g->Rect(t.Fila("01"), t.Dia(kJue), 0).center(),
           g->Rect(t.Fila("01"), t.Dia(kJue)).bottomRight() - QPoint(5, 5), true);
  EXPECT_EQ(r.texts().size(), 2);
  EXPECT_EQ(r.texts().value(1),
            QString::fromUtf8("No se puede duplicar la anotación, no se ha modificado ningún dato"));
  EXPECT_EQ(Registros("Jornel.dat"), static_cast<uint32_t>(kEntradas + 1));
}

bool EsperaFichero(const fs::path& file) {
  for (int i = 0; i < 600; ++i) {
    if (fs::exists(file)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(FrmPlanificacion, AMoveALockRefusesLeavesBothCellsAsTheyWere) {
  Diario d(QDate(2024, 3, 6));
  Tablero t(d);
  t.p->oCdxDataSource1.lock_policy.timeout = std::chrono::milliseconds(400);
  t.p->oCdxDataSource1.lock_policy.interval = std::chrono::milliseconds(100);
  INSTALLDATAMESSAGES();
  const auto antes = CamposDe(kJueves7);
  const pid_t pid = jtest::StartSeat("bloquea_registro", {d.path(), std::to_string(kJueves7)});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(EsperaFichero(d.File("bloqueado")));
  Respuestas r;
  TPlanRejilla* g = t.g();
  Arrastra(g, g->Rect(t.Fila("01"), t.Dia(kJue), 0).center(), g->Rect(t.Fila("02"), t.Dia(kMar)).center());
  std::ofstream(d.File("suelta")).put('x');
  EXPECT_EQ(jtest::WaitSeat(pid), 0);
  EXPECT_EQ(r.texts().size(), 1) << r.texts().join('|').toStdString();
  EXPECT_EQ(CamposDe(kJueves7), antes);
  EXPECT_EQ(t.Celda("01", kJue), std::vector<uint32_t>{kJueves7});
  EXPECT_EQ(t.Celda("02", kMar), std::vector<uint32_t>{});
}

// Another seat: books an entry on Tuesday for technician 02.
JTEST_SEAT(alta_planificacion) {
  if (args.empty()) return 2;
  fs::current_path(args[0]);
  OtroPuesto otro;
  return otro.Alta(QDate(2024, 3, 5), "1200", "CR", "02") != 0 ? 0 : 1;
}

TEST(FrmPlanificacion, AnotherSeatsEntryShowsWithinThreeSeconds) {
  Diario d(QDate(2024, 3, 6));
  Tablero t(d);
  ASSERT_NE(t.w->oLive, nullptr);
  EXPECT_EQ(t.w->oLive->interval(), TLiveWatch::kDefaultInterval);
  const int refrescos = t.w->oLive->refreshes();
  const pid_t pid = jtest::StartSeat("alta_planificacion", {d.path()});
  ASSERT_GT(pid, 0);
  ASSERT_EQ(jtest::WaitSeat(pid), 0);
  const auto inicio = std::chrono::steady_clock::now();
  EXPECT_TRUE(QTest::qWaitFor([&] { return t.Celda("02", kMar).size() == 1; }, 3000));
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(3));
  EXPECT_EQ(t.w->oLive->refreshes(), refrescos + 1);
  // Nothing more changes: no more work.
  QTest::qWait(TLiveWatch::kDefaultInterval + 300);
  EXPECT_EQ(t.w->oLive->refreshes(), refrescos + 1);
}

}  // namespace
