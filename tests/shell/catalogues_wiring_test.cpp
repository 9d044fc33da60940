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
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QWindow>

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

// Every catalogue window belongs to the main window: the window manager keeps it above
// the main window (only a dialog-type window carries its owner to it), and the hints
// of its menu bar show in the main window's status bar.
TEST_F(CatalogosMenu, TheWindowsBelongToTheMainWindowAndTheirHintsShowInItsStatusBar) {
  TFrmMain& w = *w_;
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  struct Caso {
    const char* caption;
    const char* first;  // the hints of the first and last items of its menu bar
    const char* last;   // (the lists have no menu bar)
  };
  const Caso casos[] = {
      {"&Ganaderías", "Seleccionar una nueva ganadería", "Abandona esta opción"},
      {"Ganaderías de &baja", "Seleccionar una nueva ganadería", "Abandona esta opción"},
      {"&Técnicos", "Seleccionar otro técnico", "Abandona esta opción"},
      {"T&rabajos", nullptr, nullptr},
      {"&Eventos", nullptr, nullptr},
      {"&Festivos", nullptr, nullptr},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.caption);
    Varios(w, c.caption)->trigger();
    QWidget* f = OPENFORMS().last();
    ASSERT_NE(f, &w);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    EXPECT_EQ(f->windowType(), Qt::Dialog);
    ASSERT_NE(f->windowHandle(), nullptr);
    EXPECT_EQ(f->windowHandle()->transientParent(), w.windowHandle());
    EXPECT_FALSE(f->isModal());
    auto* bar = f->findChild<QMenuBar*>();
    if (c.first == nullptr) continue;
    ASSERT_NE(bar, nullptr);
    QStringList hints;
    for (QAction* a : bar->actions()) {
      jtest::Sobre(bar, bar->actionGeometry(a).center());
      hints << w.statusBar()->currentMessage();
    }
    ASSERT_FALSE(hints.isEmpty());
    EXPECT_EQ(hints.first(), QString::fromUtf8(c.first));
    EXPECT_EQ(hints.last(), QString::fromUtf8(c.last));
    EXPECT_EQ(f->findChild<QStatusBar*>(), nullptr) << "no status bar of its own";
    // Closed by a key, with the mouse still over its bar: the hint goes with it.
    QTest::keyClick(f, Qt::Key_Escape);
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(w.statusBar()->currentMessage(), QString());
  }
}

// "Regenerar indices" while a catalogue window holds a table: the message names the
// window to close; once it is closed, the rebuild goes through.
TEST_F(CatalogosMenu, RegenerarIndicesNamesTheWindowThatHoldsATable) {
  TFrmMain& w = *w_;
  w.show();
  Varios(w, "&Ganaderías")->trigger();
  QWidget* farms = OPENFORMS().last();
  ASSERT_TRUE(farms->inherits("TFrmVarGanaderia"));
  {
    stest::Answer answer(Qt::Key_Return);
    Varios(w, "&Regenerar indices")->trigger();
    EXPECT_EQ(answer.count(), 1);
    EXPECT_EQ(answer.text(),
              QString::fromUtf8("Error generando los índices del fichero Ganaderías\n"
                                "El fichero está abierto en la ventana \"Datos de las "
                                "ganaderías\" de este programa: ciérrela y vuelva a regenerar "
                                "los índices."));
  }
  QPointer<QWidget> guard(farms);
  farms->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(guard.isNull());
  stest::Answer answer(Qt::Key_Return);
  Varios(w, "&Regenerar indices")->trigger();
  EXPECT_EQ(answer.count(), 0) << answer.text().toStdString();
}

}  // namespace
