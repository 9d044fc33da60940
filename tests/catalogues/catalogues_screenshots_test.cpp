// Pictures of the catalogue windows and their editors when JORNEL_SCREENS names a
// folder for them. Run under a real display (QT_QPA_PLATFORM=xcb with Xvfb).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "catalogo_fixture.h"
#include "catalogues/frm_var_eventos.h"
#include "catalogues/frm_var_fiestas.h"
#include "catalogues/frm_var_fiestas_edit.h"
#include "catalogues/frm_var_gan_baja.h"
#include "catalogues/frm_var_ganaderia.h"
#include "catalogues/frm_var_tecnico.h"
#include "catalogues/frm_var_tecnicos_edit.h"
#include "catalogues/frm_var_trabajos.h"
#include "lib/app_data.h"
#include "qt/browse.h"
#include "gestures.h"
#include "screens.h"

namespace {

using namespace ctest;

// Fails the test on a null window, then waits until the window is exposed so the shot has pixels,
// and activates it so it is drawn as the active window.
template <class T>
T* Muestra(T* w) {
  EXPECT_NE(w, nullptr);
  if (w == nullptr) return nullptr;
  EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
  w->activateWindow();
  return w;
}

TEST(Screenshots, CatalogueViews) {
  // The test does nothing unless JORNEL_SCREENS names a folder; Datos provides the catalogue
  // tables the windows open on.
  JTEST_REQUIRE_SCREENS();
  Datos datos;
  auto* g = Muestra(MNUVARGANADERIA(nullptr));
  // Steps one record on before the shot, since the view opens on its first record.
  g->MnuSiguiente();
  jtest::Shoot(g, "catalogue_farms.png");
  delete g;
  auto* b = Muestra(MNUVARGANBAJA(nullptr));
  jtest::Shoot(b, "catalogue_retired_farms.png");
  delete b;

  auto* t = Muestra(MNUVARTECNICO(nullptr));
  jtest::Shoot(t, "catalogue_technicians.png");
  // The hook runs while MnuEditar has the editor on screen; reject() closes it so MnuEditar
  // returns and the test goes on.
  TFrmVarTecnicosEdit::SetShowHook([](TFrmVarTecnicosEdit* f) {
    jtest::Activa(f);
    jtest::Shoot(f, f->lAlta ? "catalogue_technician_add.png" : "catalogue_technician_edit.png");
    f->reject();
  });
  t->MnuEditar(false);
  // This hook fills the new technician's code and postal code and tabs out of each, so their
  // checks have run before the picture is taken.
  TFrmVarTecnicosEdit::SetShowHook([](TFrmVarTecnicosEdit* f) {
    jtest::Activa(f);
    QTest::keyClicks(f->oCodigo, "7");
    QTest::keyClick(f->oCodigo, Qt::Key_Tab);
    f->oNombre->setText(QString::fromUtf8("Técnico nuevo"));
    f->oCpostal->setFocus();
    QTest::keyClicks(f->oCpostal, "38001");
    QTest::keyClick(f->oCpostal, Qt::Key_Tab);
    jtest::Shoot(f, "catalogue_technician_add.png");
    f->reject();
  });
  t->MnuEditar(true);
  // Clearing the hook lets later editors open without it.
  TFrmVarTecnicosEdit::SetShowHook({});
  delete t;
}

TEST(Screenshots, CatalogueLists) {
  JTEST_REQUIRE_SCREENS();
  Datos datos;
  auto* t = Muestra(MNUVARTRABAJOS(nullptr));
  jtest::Shoot(t, "catalogue_jobs.png");
  TFrmVarTrabajosEdit::SetShowHook([](TFrmVarTrabajosEdit* f) {
    jtest::Activa(f);
    if (f->lAlta) QTest::keyClicks(f->oCodigo, "4");
    jtest::Shoot(f, f->lAlta ? "catalogue_job_add.png" : "catalogue_job_edit.png");
    f->reject();
  });
  // New first, then the current record; the hook names the picture by lAlta.
  t->MnuAltaEditar(true);
  t->MnuAltaEditar(false);
  TFrmVarTrabajosEdit::SetShowHook({});
  delete t;

  // The events' editor only opens with the supervisor on, so it is switched on here and back off
  // before the window goes.
  AppData().lSupervisor = true;
  auto* e = Muestra(MNUVAREVENTOS(nullptr));
  jtest::Shoot(e, "catalogue_events.png");
  TFrmVarEventosEdit::SetShowHook([](TFrmVarEventosEdit* f) {
    jtest::Activa(f);
    jtest::Shoot(f, "catalogue_event_edit.png");
    f->reject();
  });
  e->MnuAltaEditar(false);
  TFrmVarEventosEdit::SetShowHook({});
  AppData().lSupervisor = false;
  delete e;

  auto* h = Muestra(MNUVARFIESTAS(nullptr));
  jtest::Shoot(h, "catalogue_holidays.png");
  TFrmVarFiestasEdit::SetShowHook([](TFrmVarFiestasEdit* f) {
    jtest::Activa(f);
    if (f->lAlta) {
      // The holiday date is typed short, day then month, and Tab leaves the field so the editor
      // completes it before the shot.
      QTest::keyClicks(f->oFecha, "0105");
      QTest::keyClick(f->oFecha, Qt::Key_Tab);
      QTest::keyClicks(f->oNombre, "Fiesta del Trabajo");
    }
    jtest::Shoot(f, f->lAlta ? "catalogue_holiday_add.png" : "catalogue_holiday_edit.png");
    f->reject();
  });
  h->MnuAltaEditar(true);
  h->MnuAltaEditar(false);
  TFrmVarFiestasEdit::SetShowHook({});
  delete h;
}

}  // namespace
