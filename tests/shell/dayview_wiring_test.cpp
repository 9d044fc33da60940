// The main window with the real day view on a demo data directory: the page and its
// grid, the commands that reach it from the menus, the toolbar and the keys, and the
// refitting of its columns when the window changes size.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include <algorithm>

#include "diary/frm_jornel.h"
#include "diary/frm_jornel_edit.h"
#include "diary/frm_notas.h"
#include "diary/her_entradas_blanco.h"
#include "lib/date_input.h"
#include "qt/browse.h"
#include "reports/frm_inf_general.h"
#include "reports/frm_inf_pte.h"
#include "reports/frm_inf_semana.h"
#include "shell/demo/demo_maker.h"
#include "shell/frm_main.h"
#include "shell_test_util.h"
#include "tools/frm_var_acerca.h"

namespace {

// The day the demo is built around, which each Demo also makes the program's today; its long form
// is what the header test expects.
const QDate kHoy(2024, 3, 6);

// A demo directory made around kHoy, which is also today for the program.
class Demo {
 public:
  // The dir_ member is constructed before this body runs, so the demo is written into "." after it
  // exists. Today is set before MAKEDEMO, so the diary is built around kHoy. The ini lines are
  // written after the demo, so the given options are the ones in effect.
  explicit Demo(const QStringList& ini = {}) {
    SetFechaHoyParaPruebas(kHoy);
    QString error;
    EXPECT_TRUE(MAKEDEMO(".", kHoy, &error)) << error.toStdString();
    dir_.WriteIni(ini);
  }
  // Resets the program's today to a null date, so later tests see the real date; this body runs
  // before dir_ is destroyed.
  ~Demo() { SetFechaHoyParaPruebas(QDate()); }

 private:
  stest::InTempDir dir_;
};

// Walks the menus one '/'-separated caption at a time, starting at the menu bar. Each caption must
// match exactly, mnemonic '&' included. For "&Ver/&Semana" it finds "&Ver" on the bar, then
// "&Semana" among that menu's actions. Returns nullptr as soon as one level has no match.
QAction* MenuItem(TFrmMain& w, const QString& path) {
  QList<QAction*> actions = w.menuBar()->actions();
  QAction* found = nullptr;
  for (const QString& caption : path.split('/')) {
    found = nullptr;
    for (QAction* a : actions) {
      // If two actions share a caption, the last one wins.
      if (a->text() == caption) found = a;
    }
    if (found == nullptr) return nullptr;
    if (found->menu() != nullptr) actions = found->menu()->actions();
  }
  return found;
}

// Returns the first toolbar action whose tooltip matches exactly, or nullptr.
QAction* Tool(TFrmMain& w, const QString& tooltip) {
  for (QAction* a : w.oToolBar->actions()) {
    if (a->toolTip() == tooltip) return a;
  }
  return nullptr;
}

// Puts the day view's cursor on the first entry in the given state.
uint32_t EntradaEnEstado(TFrmJornel* page, const std::string& estado) {
  xb::Dataset& ds = *page->oDbfJornel;
  // Scans the whole table from the top in dataset order; ESTADO is compared unpadded, so " " means
  // pending.
  for (ds.GoTop(); !ds.Eof(); ds.Skip(1)) {
    if (ds.FieldGet("ESTADO").str == estado) {
      // The dataset is already on the match; Sync brings the grid's cursor to it as well.
      page->oBrowse->Sync();
      return ds.RecNo();
    }
  }
  // No match returns 0, which callers assert against, and leaves the dataset at Eof.
  return 0;
}

// The main window reaches the day view's grid through its own oBrowse, so both pointers must be
// the same widget.
TEST(DayViewWiring, TheDayViewIsThePageAndItsGridHasTheFocus) {
  Demo demo;
  TFrmMain w;
  auto* page = qobject_cast<TFrmJornel*>(w.oFrmJornel);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(w.oBrowse, page->oBrowse);
  EXPECT_EQ(w.oPages->currentWidget(), page);
  EXPECT_TRUE(page->oDbfJornel->active());
  EXPECT_EQ(w.focusWidget(), w.oBrowse);
  // Today's long date in the page's header.
  EXPECT_EQ(page->oHoy->text(), QString::fromUtf8("Miércoles, 6 de Marzo de 2024"));
}

TEST(DayViewWiring, ViewCommandsReachThePage) {
  Demo demo;
  TFrmMain w;
  auto* page = qobject_cast<TFrmJornel*>(w.oFrmJornel);
  ASSERT_NE(page, nullptr);
  struct Case {
    QAction* action;
    bool scoped;
    bool filtered;
  };
  const Case cases[] = {
      {MenuItem(w, "&Ver/&Semana"), true, false},
      {Tool(w, "Filtrar realizado"), true, true},
      {MenuItem(w, "&Ver/&Todo"), false, true},
      {MenuItem(w, "&Ver/&Filtrar realizado"), false, false},
      {Tool(w, "Hoy"), true, false},
      {Tool(w, "Ver todo"), false, false},
      {MenuItem(w, QString::fromUtf8("&Ver/&Próxima")), true, false},
      {MenuItem(w, "&Ver/&Todo"), false, false},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.action, nullptr);
    SCOPED_TRACE(c.action->text().toStdString());
    c.action->trigger();
    EXPECT_EQ(page->oDbfJornel->HasScope(), c.scoped);
    // An empty filter string means no filter, hence the negation.
    EXPECT_EQ(page->oDbfJornel->Filter().empty(), !c.filtered);
  }
}

TEST(DayViewWiring, StateCommandsFromTheMenuAndTheDropDowns) {
  Demo demo({"Inseminacion=1"});
  TFrmMain w;
  auto* page = qobject_cast<TFrmJornel*>(w.oFrmJornel);
  ASSERT_NE(page, nullptr);
  // A pending entry, whose record number is kept so each command can be checked to leave the
  // cursor on it.
  const uint32_t recno = EntradaEnEstado(page, " ");
  ASSERT_NE(recno, 0u);
  struct Case {
    QAction* action;
    const char* field;
    const char* stored;
  };
  // Finds an action by caption in the drop-down menu for d; aDrops.at throws if the window has no
  // menu for d.
  auto drop = [&w](TDrop d, const char* caption) -> QAction* {
    for (QAction* a : w.aDrops.at(d)->actions()) {
      if (a->text() == QString::fromUtf8(caption)) return a;
    }
    return nullptr;
  };
  // For each field, one case sets a value and the next resets it, through the menu and the
  // drop-down in turn. A command that did nothing would therefore fail on at least one of the
  // pair.
  const Case cases[] = {
      {MenuItem(w, "&Editar/E&stado/&Realizada"), "ESTADO", "R"},
      {drop(TDrop::kEstado, "&Pendiente"), "ESTADO", " "},
      {MenuItem(w, "&Editar/&Tipo/&Carne"), "TIPOINSEM", "C"},
      {drop(TDrop::kTipo, "&Leche"), "TIPOINSEM", " "},
      {MenuItem(w, QString::fromUtf8("&Editar/En&vío/&Esponjas")), "ESPONJAS", "S"},
      {drop(TDrop::kEnvio, "&Esponjas"), "ESPONJAS", " "},
      {drop(TDrop::kConfirmado, "&Confirmado"), "CONFIRMADO", "C"},
      {MenuItem(w, "&Editar/C&onfirmado/&Pendiente"), "CONFIRMADO", " "},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.action, nullptr);
    SCOPED_TRACE(c.action->text().toStdString());
    c.action->trigger();
    // The record is refreshed before reading back, so the check sees it as it stands after the
    // command.
    page->oDbfJornel->Refresh();
    EXPECT_EQ(page->oDbfJornel->RecNo(), recno);
    EXPECT_EQ(page->oDbfJornel->FieldGet(c.field).str, c.stored);
  }
}

// The keys of the grid that reach the window go to the day view: Delete asks before
// deleting a pending entry.
TEST(DayViewWiring, DeleteKeyOnTheWindowAsksTheDayView) {
  Demo demo;
  TFrmMain w;
  auto* page = qobject_cast<TFrmJornel*>(w.oFrmJornel);
  ASSERT_NE(page, nullptr);
  const uint32_t recno = EntradaEnEstado(page, " ");
  ASSERT_NE(recno, 0u);
  // Answers every question with N, so nothing is deleted, and keeps the count and text of what was
  // asked.
  stest::Answer answer(Qt::Key_N);
  QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  // Calls the window's key handler directly, not through the grid.
  w.FormKeyDown(&key);
  EXPECT_EQ(answer.count(), 1);
  EXPECT_EQ(answer.text(), QString::fromUtf8("¿Borrar la anotación seleccionada?"));
  EXPECT_EQ(page->oDbfJornel->RecNo(), recno);
  EXPECT_FALSE(page->oDbfJornel->Deleted());
  // The toolbar's delete asks the same question, giving a second count.
  Tool(w, "Baja")->trigger();
  EXPECT_EQ(answer.count(), 2);
}

TEST(DayViewWiring, ResizingTheWindowRefitsTheColumns) {
  Demo demo({"Inseminacion=1", "Debug=1"});
  TFrmMain w;
  auto* page = qobject_cast<TFrmJornel*>(w.oFrmJornel);
  ASSERT_NE(page, nullptr);
  w.show();
  // The widths go down to 570 so that the narrowest grid may reach the floor of the formula below.
  for (int width : {1100, 800, 570}) {
    w.resize(width, 500);
    QApplication::processEvents();
    const int grid = w.oBrowse->width();
    // The grid keeps 410 pixels for the other columns and splits the rest into five units, two for
    // the event, one for the job and two for the technician. A 1000-pixel grid gives (1000 - 410)
    // / 5 = 118, that is 236, 118 and 236. A 500-pixel grid would give 18, raised to the floor of
    // 25.
    const int unit = std::max(25, (grid - 410) / 5);
    EXPECT_EQ(page->Columna(TFrmJornel::kColEvento)->width(), 2 * unit) << width;
    EXPECT_EQ(page->Columna(TFrmJornel::kColTrabajo)->width(), unit) << width;
    EXPECT_EQ(page->Columna(TFrmJornel::kColTecnico)->width(), 2 * unit) << width;
  }
}

TEST(DayViewWiring, AcercaDeAndRegenerarIndices) {
  Demo demo;
  TFrmMain w;
  auto* page = qobject_cast<TFrmJornel*>(w.oFrmJornel);
  ASSERT_NE(page, nullptr);
  QString shown;
  // The about box runs its own modal loop, so this zero-time timer fires inside it; with no such
  // box, shown stays empty and the check fails.
  QTimer::singleShot(0, [&shown] {
    if (auto* box = qobject_cast<TFrmVarAcerca*>(QApplication::activeModalWidget())) {
      shown = box->windowTitle();
      box->reject();
    }
  });
  MenuItem(w, "V&arios/&Acerca de...")->trigger();
  EXPECT_EQ(shown, "Acerca de...");

  const uint32_t recno = page->oDbfJornel->RecNo();
  // Return would accept any question, but regenerating the indexes must ask none; the text is
  // streamed to show what was asked if one appears.
  stest::Answer answer(Qt::Key_Return);
  MenuItem(w, "V&arios/&Regenerar indices")->trigger();
  EXPECT_EQ(answer.count(), 0) << answer.text().toStdString();
  EXPECT_TRUE(page->oDbfJornel->active());
  // Regenerating must leave the table open and the cursor on the same record.
  EXPECT_EQ(page->oDbfJornel->RecNo(), recno);
}

// The entry editor opens from the menu, the toolbar, the grid's keys, a double click
// and the grid's pop-up menu, each in its mode; the blank-entry tool from its menu
// item, over the main window.
TEST(DayViewWiring, TheEntryEditorAndTheBlankEntries) {
  Demo demo;
  TFrmMain w;
  // The window is shown and exposed because the key presses and mouse clicks below need a visible,
  // active window.
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  auto* page = qobject_cast<TFrmJornel*>(w.oFrmJornel);
  ASSERT_NE(page, nullptr);
  ASSERT_FALSE(page->oDbfJornel->Eof());
  QStringList opened;
  TFrmJornelEdit::SetShowHook([&opened](TFrmJornelEdit* f) {
    // The mode is read from the editor itself: not lAlta means editing, lAlta with a copy source
    // means copying, otherwise a new entry. Cancelling closes it without storing anything.
    opened << (!f->lAlta ? "editar" : f->aCopy.has_value() ? "copiar" : "alta");
    f->oBtnCancelar->click();
  });
  // Builds the closure now, so the action is looked up when the cases are declared and triggered
  // later; an ASSERT inside only leaves the closure.
  auto trigger = [](QAction* a) {
    return [a] {
      ASSERT_NE(a, nullptr);
      EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
      a->trigger();
    };
  };
  // Clicks the toolbar's button widget rather than triggering the action, so the button's own
  // enabled state is what is checked.
  auto tool = [&w](const char* tip) {
    return [&w, tip] {
      QAction* a = Tool(w, QString::fromUtf8(tip));
      ASSERT_NE(a, nullptr) << tip;
      QWidget* button = w.oToolBar->widgetForAction(a);
      EXPECT_TRUE(button->isEnabled()) << tip;
      QTest::mouseClick(button, Qt::LeftButton);
    };
  };
  auto key = [&w](Qt::Key k) {
    return [&w, k] {
      // The keys of the focused grid of the active window, as the program's own Enter
      // rule sees them.
      w.activateWindow();
      // Focus and key events go astray until the window is really active, so the test waits for
      // that first.
      ASSERT_TRUE(QTest::qWaitFor([&w] { return QApplication::activeWindow() == &w; }));
      w.oBrowse->setFocus();
      ASSERT_EQ(QApplication::focusWidget(), w.oBrowse);
      QTest::keyClick(w.oBrowse, k);
    };
  };
  struct Case {
    const char* name;
    std::function<void()> run;
    const char* mode;
  };
  const Case cases[] = {
      {"menu Editar", trigger(MenuItem(w, "&Editar/&Editar")), "editar"},
      {"menu Alta", trigger(MenuItem(w, "&Editar/&Alta")), "alta"},
      {"menu Copiar", trigger(MenuItem(w, "&Editar/&Copiar")), "copiar"},
      {"toolbar Editar", tool("Editar"), "editar"},
      {"toolbar Alta", tool("Alta"), "alta"},
      {"toolbar Copiar", tool("Copiar"), "copiar"},
      {"Insert on the grid", key(Qt::Key_Insert), "alta"},
      {"Enter on the grid", key(Qt::Key_Return), "editar"},
      {"double click on a row",
       [&w] {
         // Twenty pixels in and half a row below the header is the middle of the first row.
         QTest::mouseDClick(w.oBrowse->viewport(), Qt::LeftButton, {},
                            QPoint(20, TBrowse::kHeaderHeight + w.oBrowse->RowHeight() / 2));
       },
       "editar"},
      {"the grid's pop-up menu", trigger(page->oPopup->actions().at(5)), "copiar"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    opened.clear();
    c.run();
    // Each way in must open exactly one editor, in the expected mode.
    EXPECT_EQ(opened, QStringList{c.mode});
  }
  // The hook is cleared so later tests open real editors.
  TFrmJornelEdit::SetShowHook({});

  QWidget* owner = nullptr;
  QString title;
  // Records the tool's parent and title, then cancels so nothing is created.
  TMnuHerEntradasEnBlanco::SetShowHook([&](TMnuHerEntradasEnBlanco* f) {
    owner = f->parentWidget();
    title = f->windowTitle();
    f->oBtnCancelar->click();
  });
  trigger(MenuItem(w, "&Herramientas/&Entradas en blanco"))();
  TMnuHerEntradasEnBlanco::SetShowHook({});
  EXPECT_EQ(owner, &w);
  EXPECT_EQ(title, QStringLiteral("Crear entradas en blanco"));
}

// The notes editor opens on the current entry from the menu, the toolbar, F12 on the
// grid and the grid's pop-up menu; "Trabajos pendientes" opens the common note from
// its menu item and its button. Each over the main window.
TEST(DayViewWiring, TheNotesEditorAndTheCommonNote) {
  // The window is shown because F12 and the toolbar clicks need it visible.
  Demo demo;
  TFrmMain w;
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  auto* page = qobject_cast<TFrmJornel*>(w.oFrmJornel);
  ASSERT_NE(page, nullptr);
  ASSERT_FALSE(page->oDbfJornel->Eof());
  QStringList captions;
  QList<QWidget*> owners;
  // Each opening is recorded by title and parent, then closed at once.
  TFrmNotas::SetShowHook([&](TFrmNotas* f) {
    captions << f->windowTitle();
    owners << f->parentWidget();
    f->close();
  });
  // Uses EXPECT and an early return rather than ASSERT, so a missing tool fails the case but lets
  // the count check below report too.
  auto tool = [&w](const char* tip) {
    QAction* a = Tool(w, QString::fromUtf8(tip));
    EXPECT_NE(a, nullptr) << tip;
    if (a == nullptr) return;
    QWidget* button = w.oToolBar->widgetForAction(a);
    EXPECT_TRUE(button->isEnabled()) << tip;
    QTest::mouseClick(button, Qt::LeftButton);
  };
  // Entry notes have titles starting with this prefix; the common note has its own title.
  const QString entry = QStringLiteral("Notas ");
  MenuItem(w, "&Editar/&Notas")->trigger();
  tool("Notas");
  w.activateWindow();
  w.oBrowse->setFocus();
  QTest::keyClick(w.oBrowse, Qt::Key_F12);
  page->oPopup->actions().at(6)->trigger();
  // Checks that position seven in the pop-up menu really is the notes item.
  EXPECT_EQ(page->oPopup->actions().at(6)->text(), "&Notas");
  MenuItem(w, "&Ver/Trabajos &pendientes")->trigger();
  tool("Trabajos pendientes");
  TFrmNotas::SetShowHook({});
  // Four openings on the current entry (menu, toolbar, F12, pop-up menu) and two of the common
  // note (menu, button).
  ASSERT_EQ(captions.size(), 6);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(captions[i].startsWith(entry)) << captions[i].toStdString();
  EXPECT_EQ(captions[4], "Trabajos pendientes");
  EXPECT_EQ(captions[5], "Trabajos pendientes");
  for (QWidget* owner : owners) EXPECT_EQ(owner, &w);
}

// The two reports open their dialogs from the "Informes" menu, over the main window.
TEST(DayViewWiring, TheReportsFromTheirMenu) {
  Demo demo;
  TFrmMain w;
  QStringList shown;
  QList<QWidget*> owners;
  // One hook per report dialog: each records title and parent, then rejects so no report runs.
  TFrmInfPte::SetShowHook([&](TFrmInfPte* f) {
    shown << f->windowTitle();
    owners << f->parentWidget();
    f->reject();
  });
  TFrmInfGeneral::SetShowHook([&](TFrmInfGeneral* f) {
    shown << f->windowTitle();
    owners << f->parentWidget();
    f->reject();
  });
  TFrmInfSemana::SetShowHook([&](TFrmInfSemana* f) {
    shown << f->windowTitle();
    owners << f->parentWidget();
    f->reject();
  });
  MenuItem(w, "&Informes/&Eventos pendientes")->trigger();
  MenuItem(w, "&Informes/&Informe general")->trigger();
  MenuItem(w, "&Informes/Hoja &semanal del técnico")->trigger();
  TFrmInfPte::SetShowHook({});
  TFrmInfGeneral::SetShowHook({});
  TFrmInfSemana::SetShowHook({});
  // The titles come back in the order of the three triggers above.
  EXPECT_EQ(shown, (QStringList{"Informe anotaciones pendientes", "Informe general",
                                QString::fromUtf8("Hoja semanal del técnico")}));
  for (QWidget* owner : owners) EXPECT_EQ(owner, &w);
}

}  // namespace
