// Other seats' writes in the day view without any input: another process appends,
// changes and deletes entries through the datasets while this one only runs its event
// loop; a quiet diary costs no repaint; a modal dialog over the page holds the
// refresh back until it closes. Then the summary of the period in view.
#include <gtest/gtest.h>

#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTest>
#include <QThread>
#include <filesystem>
#include <functional>

#include "diary/frm_jornel.h"
#include "diary/jornel_text.h"
#include "diary_fixture.h"
#include "qt/browse.h"
#include "qt/live_watch.h"
#include "seat.h"

namespace {

using namespace dtest;

// Counts the grid's paints.
class Pintadas : public QObject {
 public:
  explicit Pintadas(TBrowse* b) : vp_(b->viewport()) { vp_->installEventFilter(this); }
  ~Pintadas() override { vp_->removeEventFilter(this); }
  int n = 0;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == vp_ && e->type() == QEvent::Paint) ++n;
    return false;
  }

 private:
  QWidget* vp_;
};

std::vector<uint32_t> Pintados(TBrowse* b) {
  std::vector<uint32_t> out;
  for (const TBrowseRow& r : b->PaintedRows()) out.push_back(r.recno);
  return out;
}

uint32_t ActualPintado(TBrowse* b) {
  for (const TBrowseRow& r : b->PaintedRows()) {
    if (r.current) return r.recno;
  }
  return 0;
}

// Runs the event loop until `ok` holds or `ms` pass; the milliseconds it took, or -1.
int Espera(const std::function<bool()>& ok, int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    if (ok()) return static_cast<int>(t.elapsed());
    QTest::qWait(20);
  }
  return ok() ? static_cast<int>(t.elapsed()) : -1;
}

bool ExisteArchivo(const std::string& path) { return std::filesystem::exists(path); }

void Toca(const std::string& path) { QFile f(QString::fromStdString(path)); (void)f.open(QIODevice::WriteOnly); }

// The other seat: in folder args[0], does step n when "paso-n" appears and then
// leaves "hecho-n" with the record it touched.
//   1 books Thursday 07/03/24 10:00 for farm BG, technician 02
//   2 marks that entry done (a field no tag holds)
//   3 moves entry 5 (07/03/24 09:00) to 10:30 (a new key)
//   4 deletes entry 5
JTEST_SEAT(escribe_jornel) {
  if (args.empty()) return 2;
  std::filesystem::current_path(args[0]);
  OtroPuesto otro;
  uint32_t nueva = 0;
  for (int paso = 1; paso <= 4; ++paso) {
    const std::string aviso = "paso-" + std::to_string(paso);
    for (int i = 0; i < 2000 && !ExisteArchivo(aviso); ++i) QThread::msleep(10);
    if (!ExisteArchivo(aviso)) return 3;
    switch (paso) {
      case 1: nueva = otro.Alta(QDate(2024, 3, 7), "1000", "BG", "02"); break;
      case 2: otro.Cambia(nueva, "ESTADO", "R"); break;
      case 3: otro.Cambia(kJueves7, "HORA", "1030"); break;
      case 4: otro.Borra(kJueves7); break;
    }
    if (::testing::Test::HasFailure()) return 4;
    Toca("hecho-" + std::to_string(paso));
  }
  return 0;
}

TEST(JornelLive, AnotherProcessWritesAndTheViewFollowsWithoutInput) {
  Diario d(QDate(2024, 3, 7));
  auto p = d.Abre();
  TBrowse* b = p->oBrowse;
  ASSERT_NE(b->live_watch(), nullptr);
  EXPECT_EQ(b->live_watch()->interval(), TLiveWatch::kDefaultInterval);
  // The screen from Saturday 2 on, the cursor on Thursday 7 at 09:00.
  Ve(p.page, kSabado2);
  b->SetCurrentAsTop();
  b->Rows();
  Ve(p.page, kJueves7);
  ASSERT_EQ(Actual(p.page), kJueves7);
  ASSERT_GE(Espera([&] { return ActualPintado(b) == kJueves7; }, 2000), 0);

  const pid_t pid = jtest::StartSeat("escribe_jornel", {d.path()});
  ASSERT_GT(pid, 0);
  const uint32_t nueva = kEntradas + 1;
  auto paso = [&](int n, const std::function<bool()>& visto, const char* que) {
    Toca(d.File("paso-" + std::to_string(n)));
    ASSERT_GE(Espera([&] { return ExisteArchivo(d.File("hecho-" + std::to_string(n))); }, 20000), 0)
        << "the other seat did not do step " << n;
    const int ms = Espera(visto, 3000);
    std::string shown;
    for (const TBrowseRow& r : b->PaintedRows()) {
      shown += " " + std::to_string(r.recno) + (r.current ? "*" : "") + "@" +
               r.cells[TFrmJornel::kColHora].text.toStdString();
    }
    EXPECT_GE(ms, 0) << que << ": not on the screen within 3 s; painted:" << shown;
  };

  // A new entry between the cursor's (09:00) and the next one (11:00); the cursor stays.
  paso(1, [&] {
    const auto v = Pintados(b);
    const auto at = std::find(v.begin(), v.end(), nueva);
    return at != v.end() && at != v.begin() && *(at - 1) == kJueves7 && ActualPintado(b) == kJueves7;
  }, "the new entry");
  // Its state, which moves no index counter.
  paso(2, [&] {
    for (const TBrowseRow& r : b->PaintedRows()) {
      if (r.recno == nueva) return r.cells[TFrmJornel::kColEstado].image == TFrmJornel::kImgOk;
    }
    return false;
  }, "the new state");
  // The cursor's own entry moves to 10:30, after the new one: the cursor goes with it.
  paso(3, [&] {
    const auto v = Pintados(b);
    const auto at = std::find(v.begin(), v.end(), static_cast<uint32_t>(kJueves7));
    return at != v.end() && at != v.begin() && *(at - 1) == nueva && ActualPintado(b) == kJueves7 &&
           b->PaintedRows()[static_cast<size_t>(at - v.begin())].cells[TFrmJornel::kColHora].text ==
               "10:30";
  }, "the moved entry");
  EXPECT_EQ(Actual(p.page), kJueves7);
  // Deleted under the cursor: the nearest entry on the screen takes its place.
  paso(4, [&] {
    const auto v = Pintados(b);
    return std::find(v.begin(), v.end(), static_cast<uint32_t>(kJueves7)) == v.end() &&
           ActualPintado(b) != 0;
  }, "the deletion");
  EXPECT_EQ(Actual(p.page), static_cast<uint32_t>(kJueves7SinGranja));
  EXPECT_EQ(jtest::WaitSeat(pid), 0);
}

TEST(JornelLive, NoRepaintWhileNothingChanges) {
  Diario d(QDate(2024, 3, 7));
  auto p = d.Abre();
  TBrowse* b = p->oBrowse;
  b->live_watch()->SetInterval(200);
  QTest::qWait(300);
  Pintadas pintadas(b);
  const int ticks = b->live_watch()->ticks();
  const int refrescos = b->live_watch()->refreshes();
  QTest::qWait(1500);
  EXPECT_GE(b->live_watch()->ticks() - ticks, 4) << "the watch did not run";
  EXPECT_EQ(b->live_watch()->refreshes(), refrescos);
  EXPECT_EQ(pintadas.n, 0);

  // One write: one refresh, then quiet again.
  OtroPuesto otro;
  otro.Cambia(kJueves7, "PROTOCOLO", "S");
  ASSERT_GE(Espera([&] { return pintadas.n > 0; }, 3000), 0);
  QTest::qWait(300);
  const int despues = pintadas.n;
  EXPECT_EQ(b->live_watch()->refreshes(), refrescos + 1);
  QTest::qWait(1000);
  EXPECT_EQ(pintadas.n, despues);

  // Hidden, the page has no timer at all.
  p.pages->hide();
  EXPECT_FALSE(b->live_watch()->active());
  p.pages->show();
  EXPECT_TRUE(b->live_watch()->active());
}

TEST(JornelLive, AModalDialogHoldsTheRefreshUntilItCloses) {
  Diario d(QDate(2024, 3, 7));
  auto p = d.Abre();
  TBrowse* b = p->oBrowse;
  b->live_watch()->SetInterval(200);
  ASSERT_GE(Espera([&] { return ActualPintado(b) == kJueves7; }, 2000), 0);

  QDialog dlg(p.page->window());
  dlg.setWindowModality(Qt::ApplicationModal);
  dlg.show();
  ASSERT_EQ(QApplication::activeModalWidget(), &dlg);
  const int refrescos = b->live_watch()->refreshes();
  OtroPuesto otro;
  const uint32_t nueva = otro.Alta(QDate(2024, 3, 7), "1000", "BG", "02");
  QTest::qWait(800);
  EXPECT_EQ(b->live_watch()->refreshes(), refrescos);
  auto v = Pintados(b);
  EXPECT_EQ(std::find(v.begin(), v.end(), nueva), v.end());

  dlg.close();
  EXPECT_GE(Espera([&] {
              const auto w = Pintados(b);
              return std::find(w.begin(), w.end(), nueva) != w.end();
            }, 3000), 0);
  EXPECT_EQ(ActualPintado(b), kJueves7);
}

// ------------------------------------------------------------------ the summary

TEST(JornelResumen, CountsThePeriodInViewAndFollowsFilterAndOtherSeats) {
  Diario d(QDate(2024, 3, 6), true);
  auto p = d.Abre();
  QStringList ofrecidos;
  QObject::connect(p.page, &TFrmJornel::ResumenCambiado,
                   [&](const QString& c) { ofrecidos << c; });

  // No bounds: the cursor's day (Thursday 7: one pending with 1.234, one done without
  // a farm, which adds nothing to the total).
  ASSERT_EQ(Actual(p.page), kJueves7);
  EXPECT_EQ(p->cResumen(), "Día 07/03/24: 1 pendiente, 1 realizada, 0 canceladas, 0 traspasadas; número total: 1.234");

  // This week, Monday 4 to Sunday 10.
  p->MuestraParcial("S");
  EXPECT_EQ(p->cResumen(),
            "Del 04/03/24 al 10/03/24: 2 pendientes, 1 realizada, 1 cancelada, 1 traspasada; número total: 1.234");
  // Done work hidden: the list holds no done or cancelled entries, the moved ones stay.
  p->SetFiltro();
  EXPECT_EQ(p->cResumen(),
            "Del 04/03/24 al 10/03/24: 2 pendientes, 0 realizadas, 0 canceladas, 1 traspasada; número total: 1.234");
  p->SetFiltro();

  // Another seat: a change of state (no index counter moves) and a new entry.
  p->oBrowse->live_watch()->SetInterval(200);
  OtroPuesto otro;
  otro.Cambia(kFestivo8, "ESTADO", "C");
  EXPECT_GE(Espera([&] {
              return p->cResumen() ==
                     "Del 04/03/24 al 10/03/24: 1 pendiente, 1 realizada, 2 canceladas, 1 traspasada; número total: 1.234";
            }, 3000), 0)
      << p->cResumen().toStdString();
  otro.Alta(QDate(2024, 3, 10), "0800", "AB", "02", "R", 100);
  EXPECT_GE(Espera([&] {
              return p->cResumen() ==
                     "Del 04/03/24 al 10/03/24: 1 pendiente, 2 realizadas, 2 canceladas, 1 traspasada; número total: 1.334";
            }, 3000), 0)
      << p->cResumen().toStdString();
  ASSERT_FALSE(ofrecidos.isEmpty());
  EXPECT_EQ(ofrecidos.back(), p->cResumen());

  // Outside insemination mode, no total; an empty period says so with zeros.
  EXPECT_EQ(TFrmJornel::ResumenTexto({QDate(2024, 3, 4), QDate(2024, 3, 4), 0, 0, 0, 0, 55}, false),
            "Día 04/03/24: 0 pendientes, 0 realizadas, 0 canceladas, 0 traspasadas");
  EXPECT_EQ(TFrmJornel::ResumenTexto({QDate(2024, 3, 4), QDate(2024, 3, 8), 1, 2, 1, 2, 0}, false),
            "Del 04/03/24 al 08/03/24: 1 pendiente, 2 realizadas, 1 cancelada, 2 traspasadas");
  EXPECT_EQ(TFrmJornel::ResumenTexto({}, true), "");
}

}  // namespace
