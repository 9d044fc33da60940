// The catalogue windows from the main window's "V&arios" menu and the debug button
// "&Actual", one window each, and a holiday changed in its list showing in the day
// view at its next repaint.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "catalogues/frm_var_eventos.h"
#include "catalogues/frm_var_fiestas.h"
#include "catalogues/frm_var_fiestas_edit.h"
#include "catalogues/frm_var_gan_baja.h"
#include "catalogues/frm_var_ganaderia.h"
#include "catalogues/frm_var_tecnico.h"
#include "catalogues/frm_var_trabajos.h"
#include "diary/frm_jornel.h"
#include "gestures.h"
#include "lib/date_input.h"
#include "lib/open_forms.h"
#include "qt/browse.h"
#include "shell/demo/demo_maker.h"
#include "shell/frm_main.h"
#include "shell_test_util.h"

namespace {

const QDate kHoy(2024, 3, 6);

QAction* Varios(TFrmMain& w, const char* caption) {
  for (QAction* m : w.menuBar()->actions()) {
    if (m->text() != QStringLiteral("V&arios")) continue;
    for (QAction* a : m->menu()->actions()) {
      if (a->text() == QString::fromUtf8(caption)) return a;
    }
  }
  return nullptr;
}

class CatalogosMenu : public testing::Test {
 protected:
  CatalogosMenu() {
    SetFechaHoyParaPruebas(kHoy);
    QString error;
    EXPECT_TRUE(MAKEDEMO(".", kHoy, &error)) << error.toStdString();
    dir_.WriteIni({"Debug=1"});
    w_ = std::make_unique<TFrmMain>();
  }
  ~CatalogosMenu() override {
    for (QWidget* f : OPENFORMS()) {
      if (f != w_.get()) delete f;
    }
    w_.reset();
    SetFechaHoyParaPruebas(QDate());
  }
  stest::InTempDir dir_;
  std::unique_ptr<TFrmMain> w_;
};

TEST_F(CatalogosMenu, EveryItemOpensItsWindowOnce) {
  TFrmMain& w = *w_;
  w.show();
  const std::pair<const char*, const char*> items[] = {
      {"&Ganaderías", "TFrmVarGanaderia"}, {"Ganaderías de &baja", "TFrmVarGanBaja"},
      {"&Técnicos", "TFrmVarTecnico"},     {"T&rabajos", "TFrmVarTrabajos"},
      {"&Eventos", "TFrmVarEventos"},      {"&Festivos", "TFrmVarFiestas"}};
  int n = 1;
  for (const auto& [caption, clase] : items) {
    QAction* a = Varios(w, caption);
    ASSERT_NE(a, nullptr) << caption;
    ASSERT_TRUE(a->isEnabled()) << caption;
    a->trigger();
    a->trigger();  // already open: brought to the front
    ++n;
    const QList<QWidget*> forms = OPENFORMS();
    ASSERT_EQ(forms.size(), n) << caption;
    EXPECT_TRUE(forms.last()->inherits(clase)) << caption;
    EXPECT_EQ(forms.last()->parentWidget(), &w) << caption;
  }
  // "&Actual" is the technicians: their window is open already.
  QTest::mouseClick(w.oBtnActual, Qt::LeftButton);
  EXPECT_EQ(OPENFORMS().size(), n);
}

TEST_F(CatalogosMenu, AHolidayShowsInTheDayViewAtItsNextRepaint) {
  TFrmMain& w = *w_;
  w.show();
  auto* page = qobject_cast<TFrmJornel*>(w.oFrmJornel);
  ASSERT_NE(page, nullptr);
  const int32_t jdn = static_cast<int32_t>(QDate(2024, 3, 7).toJulianDay());
  ASSERT_FALSE(page->EsFestivo(jdn));
  ASSERT_EQ(page->NombreFiesta(jdn), "");

  Varios(w, "&Festivos")->trigger();
  auto* lista = qobject_cast<TFrmVarFiestas*>(OPENFORMS().last());
  ASSERT_NE(lista, nullptr);
  {
    jtest::EnDialogo<TFrmVarFiestasEdit> ed([](TFrmVarFiestasEdit* f) {
      jtest::Escribe(f->oFecha, "7/3");
      QTest::keyClick(f->oFecha, Qt::Key_Tab);
      QTest::keyClicks(f->oNombre, "Fiesta local");
      jtest::Pulsa(f->oBtnAceptar);
    });
    lista->MnuAltaEditar(true);
    EXPECT_FALSE(ed.stayed_open);
  }
  EXPECT_TRUE(page->EsFestivo(jdn));
  EXPECT_EQ(page->NombreFiesta(jdn), "Fiesta local");
}

}  // namespace
