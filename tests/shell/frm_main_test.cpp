// The main window as the user meets it: the menu tree, the toolbar and its drop-down
// menus in both modes, the developers' bar of debug mode, and quitting.
#include "shell/frm_main.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "lib/app_data.h"
#include "lib/form_folder.h"
#include "lib/show_hook.h"
#include "qt/layout_font.h"
#include "shell_test_util.h"
#include "tools/qk_desarrollo.h"

namespace {

using stest::Answer;
using stest::InTempDir;

// The menu bar as lines: two blanks per level, the caption, " | " and the hint;
// "---" for a separator.
void DumpMenu(const QList<QAction*>& actions, int level, QStringList* out) {
  // level 0 gets no indent, level 1 gets two blanks, and so on.
  const QString indent(level * 2, QLatin1Char(' '));
  for (QAction* a : actions) {
    if (a->isSeparator()) {
      *out << indent + "---";
      continue;
    }
    *out << indent + a->text() + " | " + a->statusTip();
    // A submenu's items are listed right after their parent, one level deeper.
    if (a->menu() != nullptr) DumpMenu(a->menu()->actions(), level + 1, out);
  }
}

QStringList MenuTree(TFrmMain& w) {
  QStringList out;
  DumpMenu(w.menuBar()->actions(), 0, &out);
  return out;
}

// The literals are UTF-8, so accented captions such as "Ganaderías" compare equal to the window's
// strings.
QStringList Lines(std::initializer_list<const char*> lines) {
  QStringList out;
  for (const char* l : lines) out << QString::fromUtf8(l);
  return out;
}

// Shared first part of the expected tree. In insemination mode kEditarInsemina follows it, and
// kOtrosMenus always comes last.
const QStringList kEditarHead = Lines({
    "&Editar | Altas, bajas, modificaciones, notas, etc de las entradas de la jornel",
    "  &Ir a día | Seleccionar un nuevo día",
    "  ---",
    "  &Editar | Modificar los datos de la entrada",
    "  &Alta | Añadir una nueva entrada en la jornel",
    "  &Copiar | Duplicar la entrada en la jornel",
    "  &Baja | Borrar la entrada de la jornel",
    "  ---",
    "  &Notas | Notas de la entrada de la jornel",
    "  &Historial de la entrada | Quién ha cambiado la entrada, cuándo y qué",
    "  Entradas borra&das | Las entradas borradas en un periodo, para recuperarlas",
    "  E&stado | Cambiar el estado de la entrada de la jornel",
    "    &Realizada | Anotación de la jornel realizada",
    "    &Cancelada | Anotación de la jornel cancelada",
    "    &Traspasada | Anotación de la jornel traspasada",
    "    &Pendiente | Anotación de la jornel en situación pendiente",
});

// The insemination items are appended to the Editar menu after a separator, so they follow the
// Estado submenu.
const QStringList kEditarInsemina = Lines({
    "  ---",
    "  &Tipo | Cambiar el tipo de ovejas a inseminar (Leche o Carne)",
    "    &Leche | Inseminación para ovejas de leche",
    "    &Carne | Inseminación para ovejas de carne",
    "  En&vío | Anotar la situación del protocolo de inseminación",
    "    &Protocolo | Protocolo enviado",
    "    &Esponjas | Esponjas mandadas",
    "    &Datos | Datos del ganaderos enviados por internet",
    "  C&onfirmado | Confirmación de la inseminación por parte del inseminador",
    "    &Confirmado | Confirmado por parte del inseminador",
    "    &Pendiente | Pendiente de confirmar por el inseminador",
});

// "&Acerca de... | " ends in a blank because that item has an empty hint. "&Salir" is a top-level
// item with no submenu.
const QStringList kOtrosMenus = Lines({
    "&Herramientas | Importar datos,...",
    "  &Importar desde Velmo | Importar Ganaderías y Controladores",
    "  ---",
    "  &Entradas en blanco | Crear entradas en blanco entre días en la jornel",
    "&Ver | Opciones de visualización",
    "  &Filtrar realizado | Ocultar/Mostrar las anotaciones ya realizadas",
    "  ---",
    "  &Hoy | Mostrar únicamente las anotaciones del día de hoy",
    "  &Semana | Mostrar únicamente las anotaciones de la semana actual",
    "  &Próxima | Mostrar las anotaciones de la próxima semana",
    "  &Todo | Mostrar todas las anotaciones de la jornel",
    "  ---",
    "  P&lanificación semanal | Ver las citas de todos los técnicos en una semana (F11)",
    "  Trabajos &pendientes | Editar los trabajos pendientes de asignación",
    "&Informes | Listados e informes de la jornel",
    "  &Eventos pendientes | Mostrar los eventos pendientes hasta una fecha",
    "  &Informe general | Mostrar los distintos informes de la jornel",
    "  Hoja &semanal del técnico | Imprimir las visitas pendientes de un técnico en una semana, o grabarlas como calendario",
    "  ---",
    "  E&xportar a CSV... | Grabar las anotaciones que se ven en un fichero para hoja de cálculo",
    "V&arios | Reindexar...",
    "  &Ganaderías | Datos de las ganaderías de alta en Velmo",
    "  Ganaderías de &baja | Datos de las ganaderías de baja en Velmo",
    "  &Técnicos | Datos de los técnicos de Velmo",
    "  T&rabajos | Datos de los trabajos a realizar",
    "  &Eventos | Datos de otros eventos",
    "  &Festivos | Calendario de fiestas",
    "  ---",
    "  &Regenerar indices | Regenerar los índices utilizados por el programa",
    "  ---",
    "  Estado &sistema | Consultar los errores detectados por el sistema",
    "  ---",
    "  &Acerca de... | ",
    "&Salir | Terminar la ejecución del programa",
});

// The toolbar as its tooltips, "|" for a separator.
QStringList ToolTips(TFrmMain& w) {
  // Only the actions' tooltips are compared, not the widgets that show them.
  QStringList out;
  for (QAction* a : w.oToolBar->actions()) out << (a->isSeparator() ? QString("|") : a->toolTip());
  return out;
}

// The toolbar is built like the menu tree: kToolHead, then kToolInsemina only in insemination
// mode, then kToolTail.
const QStringList kToolHead = Lines({"Calendario", "|", "Editar", "Alta", "Copiar", "Baja", "|",
                                     "Notas", "Estado"});
const QStringList kToolInsemina = Lines({"Tipo Inseminación", "Envío", "Confirmado"});
const QStringList kToolTail = Lines({"|", "Filtrar realizado", "Hoy", "Semana", "Próxima",
                                     "Ver todo", "Planificación semanal", "|", "Trabajos pendientes", "|",
                                     "Salir"});

// ini is written before the window is built. caption is the expected window title, and insemina is
// the mode both AppData and the window must report.
struct ModeCase {
  const char* name;
  QStringList ini;
  QString caption;
  bool insemina;
};

// Inseminacion=1 and Inseminacion=10 both give insemination mode. Inseminacion=0 and a missing key
// both give the normal mode.
const ModeCase kModes[] = {
    {"normal", {}, "Jornel", false},
    {"insemination", {"Inseminacion=1"}, QString::fromUtf8("Jornel inseminación"), true},
    {"insemination value 10", {"Inseminacion=10"}, QString::fromUtf8("Jornel inseminación"), true},
    {"insemination off", {"Inseminacion=0"}, "Jornel", false},
};

TEST(FrmMain, MenuTreeToolbarAndCaptionFollowTheMode) {
  for (const ModeCase& m : kModes) {
    SCOPED_TRACE(m.name);
    InTempDir dir;
    dir.WriteIni(m.ini);
    TFrmMain w;
    EXPECT_EQ(w.windowTitle(), m.caption);
    // The mode read from the ini must reach both the global AppData and the window's own flag.
    EXPECT_EQ(AppData().lInsemina, m.insemina);
    EXPECT_EQ(w.lInsemina, m.insemina);

    QStringList menus = kEditarHead;
    if (m.insemina) menus += kEditarInsemina;
    menus += kOtrosMenus;
    EXPECT_EQ(MenuTree(w), menus);

    QStringList tools = kToolHead;
    if (m.insemina) tools += kToolInsemina;
    tools += kToolTail;
    EXPECT_EQ(ToolTips(w), tools);

    // aDrops holds the drop-down menus: four in insemination mode (Estado, Tipo, Envío,
    // Confirmado, as in DropDownMenus), one otherwise.
    EXPECT_EQ(w.aDrops.size(), m.insemina ? 4u : 1u);
  }
}

// Without an ini, the Editar menu's last item is the Estado submenu, so no insemination items
// follow it.
TEST(FrmMain, EditarMenuEndsWithEstadoOutsideInsemination) {
  InTempDir dir;
  TFrmMain w;
  QMenu* editar = w.menuBar()->actions().first()->menu();
  ASSERT_NE(editar, nullptr);
  EXPECT_EQ(editar->actions().last()->text(), "E&stado");
}

// Every drop-down button opens its menu at once, shows its image and has the items
// with their images.
struct DropCase {
  const char* tooltip;
  TDrop drop;
  // The second element says whether that item must show an image; for example, Estado's
  // "&Pendiente" has none.
  std::vector<std::pair<const char*, bool>> items;  // caption, has an image
};

TEST(FrmMain, DropDownMenus) {
  const DropCase cases[] = {
      {"Estado", TDrop::kEstado,
       {{"&Pendiente", false}, {"&Realizado", true}, {"&Cancelado", true}, {"&Traspasado", true}}},
      {"Tipo Inseminación", TDrop::kTipo, {{"&Leche", false}, {"&Carne", false}}},
      {"Envío", TDrop::kEnvio, {{"&Protocolo", true}, {"&Esponjas", true}, {"&Datos", true}}},
      {"Confirmado", TDrop::kConfirmado, {{"&Confirmado", true}, {"&Pendiente", false}}},
  };
  InTempDir dir;
  dir.WriteIni({"Inseminacion=1"});
  TFrmMain w;
  for (const DropCase& c : cases) {
    SCOPED_TRACE(c.tooltip);
    QToolButton* button = nullptr;
    // The button is found through its action's tooltip; if two actions share a tooltip, the last
    // one wins.
    for (QAction* a : w.oToolBar->actions()) {
      if (a->toolTip() == QString::fromUtf8(c.tooltip)) {
        button = qobject_cast<QToolButton*>(w.oToolBar->widgetForAction(a));
      }
    }
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->popupMode(), QToolButton::InstantPopup);
    EXPECT_FALSE(button->icon().isNull());
    // The button's menu must be the very object stored in aDrops under that key, not a copy.
    ASSERT_EQ(button->menu(), w.aDrops.at(c.drop));
    const QList<QAction*> items = button->menu()->actions();
    ASSERT_EQ(items.size(), static_cast<qsizetype>(c.items.size()));
    for (size_t i = 0; i < c.items.size(); ++i) {
      EXPECT_EQ(items[i]->text(), QString::fromUtf8(c.items[i].first));
      EXPECT_EQ(!items[i]->icon().isNull(), c.items[i].second) << c.items[i].first;
      // Drop-down items carry no status hint, unlike the menu bar's items.
      EXPECT_TRUE(items[i]->statusTip().isEmpty());
    }
  }
}

TEST(FrmMain, ToolbarIsAFixedBandOfImagesWithoutText) {
  InTempDir dir;
  TFrmMain w;
  EXPECT_FALSE(w.oToolBar->isMovable());
  EXPECT_FALSE(w.oToolBar->isFloatable());
  EXPECT_EQ(w.oToolBar->iconSize(), QSize(24, 24));
  EXPECT_EQ(w.oToolBar->toolButtonStyle(), Qt::ToolButtonIconOnly);
  EXPECT_EQ(w.toolBarArea(w.oToolBar), Qt::TopToolBarArea);
  for (QAction* a : w.oToolBar->actions()) {
    if (a->isSeparator()) continue;
    // widgetForAction returns a plain QWidget, so the button's image is read through its "icon"
    // property.
    const QIcon icon = w.oToolBar->widgetForAction(a)->property("icon").value<QIcon>();
    EXPECT_FALSE(icon.isNull()) << a->toolTip().toStdString();
  }
}

// The day view provides the commands that act on its list and its entries, the
// catalogue windows and the about box are there; the rest stay disabled until their windows exist, never
// pretending to work.
QStringList Enabled(std::initializer_list<const char*> items) { return Lines(items); }

// "&Pendiente" is listed twice because it is a leaf of both the Estado and the Confirmado
// submenus. Duplicates count when the sorted lists are compared.
const QStringList kMenusEnabled = Enabled({
    "&Ir a día", "&Editar", "&Alta", "&Copiar", "&Baja", "&Notas", "&Historial de la entrada",
    "Entradas borra&das", "&Realizada", "&Cancelada", "&Traspasada", "&Pendiente", "&Leche",
    "&Carne", "&Protocolo", "&Esponjas", "&Datos", "&Confirmado", "&Pendiente",
    "&Filtrar realizado", "&Hoy", "&Semana", "&Próxima", "&Todo", "P&lanificación semanal",
    "Trabajos &pendientes", "&Eventos pendientes", "&Informe general", "Hoja &semanal del técnico", "E&xportar a CSV...",
    "&Regenerar indices",
    "&Importar desde Velmo", "&Entradas en blanco", "Estado &sistema", "&Acerca de...", "&Salir",
    "&Ganaderías", "Ganaderías de &baja", "&Técnicos", "T&rabajos", "&Eventos", "&Festivos",
});
// Kept in toolbar order, because the toolbar's list is compared without sorting.
const QStringList kToolsEnabled = Enabled({
    "Calendario", "Editar", "Alta", "Copiar", "Baja", "Notas", "Estado", "Tipo Inseminación", "Envío", "Confirmado",
    "Filtrar realizado", "Hoy", "Semana", "Próxima", "Ver todo", "Planificación semanal",
    "Trabajos pendientes", "Salir",
});

// Both inis set Debug=1, so the developers' bar buttons exist and are checked at the end.
TEST(FrmMain, DayViewAndCatalogueCommandsAreEnabledTheRestDisabled) {
  for (const QStringList& ini : {QStringList{"Inseminacion=1", "Debug=1"}, QStringList{"Debug=1"}}) {
    SCOPED_TRACE(ini.join(' ').toStdString());
    InTempDir dir;
    dir.WriteIni(ini);
    TFrmMain w;
    QStringList enabled;
    // Walks the menus breadth-first: a submenu's items are queued, and only leaf items are
    // recorded.
    QList<QAction*> pending = w.menuBar()->actions();
    while (!pending.isEmpty()) {
      QAction* a = pending.takeFirst();
      if (a->isSeparator()) continue;
      if (a->menu() != nullptr) {
        pending += a->menu()->actions();
        continue;
      }
      if (a->isEnabled()) enabled << a->text();
    }
    QStringList expected = kMenusEnabled;
    // Outside insemination mode, the submenu items that only exist in that mode are dropped.
    // "&Pendiente" is removed only once, because Estado's own "&Pendiente" stays.
    if (!w.lInsemina) {
      for (const char* c : {"&Leche", "&Carne", "&Protocolo", "&Esponjas", "&Datos", "&Confirmado"}) {
        expected.removeOne(QString::fromUtf8(c));
      }
      expected.removeOne("&Pendiente");
    }
    // Both lists are sorted because the breadth-first walk does not follow kMenusEnabled's order.
    enabled.sort();
    expected.sort();
    EXPECT_EQ(enabled, expected);

    QStringList tools;
    for (QAction* a : w.oToolBar->actions()) {
      if (!a->isSeparator() && w.oToolBar->widgetForAction(a)->isEnabled()) tools << a->toolTip();
    }
    QStringList expected_tools = kToolsEnabled;
    if (!w.lInsemina) {
      for (const char* c : {"Tipo Inseminación", "Envío", "Confirmado"}) {
        expected_tools.removeOne(QString::fromUtf8(c));
      }
    }
    EXPECT_EQ(tools, expected_tools);
    // Each item of each drop-down menu must be enabled.
    for (const auto& [drop, menu] : w.aDrops) {
      for (QAction* a : menu->actions()) EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    }
    EXPECT_TRUE(w.oBtnActual->isEnabled());  // the technicians
    EXPECT_TRUE(w.oBtnUtilidades->isEnabled());
    EXPECT_TRUE(w.oBtnSalir->isEnabled());
  }
}

// Wiring a command by id enables and runs every control that carries it; a drop-down
// button follows its items.
TEST(FrmMain, SetCommandWiresEveryControlOfTheCommand) {
  InTempDir dir;
  dir.WriteIni({"Debug=1"});
  TFrmMain w;
  int runs = 0;
  // The two commands add 1 and 10, so runs shows which ones ran: 1 after the click, 11 after the
  // trigger.
  w.SetCommand(TCmd::kTecnicos, [&] { ++runs; });
  w.SetCommand(TCmd::kSituacionRealizada, [&] { runs += 10; });
  EXPECT_TRUE(w.oBtnActual->isEnabled());
  QTest::mouseClick(w.oBtnActual, Qt::LeftButton);
  EXPECT_EQ(runs, 1);
  QMenu* estado = w.aDrops.at(TDrop::kEstado);
  for (QAction* a : estado->actions()) {
    // The drop-down item is "&Realizado", while the menu item for the same command,
    // kSituacionRealizada, is "&Realizada".
    if (a->text() == "&Realizado") {
      EXPECT_TRUE(a->isEnabled());
      a->trigger();
    }
  }
  EXPECT_EQ(runs, 11);
  QWidget* estado_button = nullptr;
  for (QAction* a : w.oToolBar->actions()) {
    if (a->toolTip() == "Estado") estado_button = w.oToolBar->widgetForAction(a);
  }
  ASSERT_NE(estado_button, nullptr);
  EXPECT_TRUE(estado_button->isEnabled());
  // The button stays usable while any of its items is.
  w.SetCommand(TCmd::kSituacionRealizada, {});
  EXPECT_TRUE(estado_button->isEnabled());
  for (TCmd c : {TCmd::kSituacionCancelada, TCmd::kSituacionTraspasada, TCmd::kSituacionPendiente}) {
    w.SetCommand(c, {});
  }
  EXPECT_FALSE(estado_button->isEnabled());
}

TEST(FrmMain, LayoutAndSizes) {
  InTempDir dir;
  TFrmMain w;
  // The minimum size of 570x250 is checked again below through a resize.
  EXPECT_EQ(w.minimumSize(), QSize(570, 250));
  EXPECT_EQ(w.font().family(), xb::qt::LayoutFamily("MS Sans Serif"));
  EXPECT_EQ(w.font().pixelSize(), xb::qt::LayoutPixelSize(8));
  // Outside debug mode the window starts maximised.
  EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
  ASSERT_NE(w.oFrmJornel, nullptr);
  EXPECT_EQ(w.oPages->count(), 1);
  EXPECT_EQ(w.oPages->currentWidget(), w.oFrmJornel);
  // The developers' bar is hidden outside debug mode.
  EXPECT_TRUE(w.oPanelPrg->isHidden());

  // A request smaller than the minimum is clamped to 570x250.
  w.resize(100, 100);
  EXPECT_EQ(w.size(), QSize(570, 250));
}

TEST(FrmMain, DebugModeKeepsTheDevelopersBarAndNormalSize) {
  InTempDir dir;
  dir.WriteIni({"Debug=1"});
  TFrmMain w;
  w.show();
  // Debug mode is the opposite of the plain case: not maximised, and the bar shown.
  EXPECT_FALSE(w.windowState() & Qt::WindowMaximized);
  EXPECT_FALSE(w.oPanelPrg->isHidden());
  EXPECT_EQ(w.oPanelPrg->height(), 30);
  struct Button {
    QPushButton* button;
    const char* caption;
    QRect rect;
  };
  // Geometries are relative to the bar, which is 30 pixels high.
  for (const Button& b : {Button{w.oBtnActual, "&Actual", {25, 0, 80, 25}},
                          Button{w.oBtnUtilidades, "Utilidades", {120, 0, 90, 25}},
                          Button{w.oBtnSalir, "&Salir", {350, 0, 80, 25}}}) {
    EXPECT_EQ(b.button->text(), b.caption);
    EXPECT_EQ(b.button->geometry(), b.rect) << b.caption;
    EXPECT_TRUE(b.button->isVisible()) << b.caption;
  }
  EXPECT_TRUE(w.oBtnActual->isDefault());
  EXPECT_FALSE(w.oBtnUtilidades->icon().isNull());
}

// "Utilidades" opens the developers' tools for the application "Jornel".
TEST(FrmMain, UtilidadesOpensTheDevelopersToolsWindow) {
  InTempDir dir;
  dir.WriteIni({"Debug=1"});
  TFrmMain w;
  w.show();
  QString aplicacion;
  QWidget* parent = nullptr;
  TShowHook<TQkDesarrollo>::Set([&](TQkDesarrollo* f) {
    aplicacion = f->cAplicacion;
    parent = f->parentWidget();
    // Escape closes the tools window, so the click that opened it returns and the hook is cleared.
    QTest::keyClick(f, Qt::Key_Escape);
  });
  QTest::mouseClick(w.oBtnUtilidades, Qt::LeftButton);
  TShowHook<TQkDesarrollo>::Set({});
  EXPECT_EQ(aplicacion, QStringLiteral("Jornel"));
  // The tools window must be a child of the main window.
  EXPECT_EQ(parent, &w);
}

// Quitting: in debug mode at once; otherwise only after "Si" to the question, whether
// it comes from Escape, "Salir" or the window's close button.
struct QuitCase {
  const char* name;
  QStringList ini;
  std::function<void(TFrmMain&)> gesture;
  int answer_key;  // the key that answers the question
  // questions is how many times the quit question must be asked (0 in debug mode). closes says
  // whether the window must end hidden, with Cerrado emitted once.
  int questions;
  bool closes;
};

void PressEscape(TFrmMain& w) { QTest::keyClick(&w, Qt::Key_Escape); }
void EscapeOnThePage(TFrmMain& w) { QTest::keyClick(w.oFrmJornel, Qt::Key_Escape); }
// The menu bar's last action is the top-level "&Salir" from kOtrosMenus.
void MenuSalir(TFrmMain& w) { w.menuBar()->actions().last()->trigger(); }
void CloseButton(TFrmMain& w) { w.close(); }
void BarSalir(TFrmMain& w) { QTest::mouseClick(w.oBtnSalir, Qt::LeftButton); }
// The toolbar's last action is "Salir" from kToolTail.
void ToolSalir(TFrmMain& w) { w.oToolBar->actions().last()->trigger(); }

TEST(FrmMain, Quitting) {
  const QuitCase cases[] = {
      {"Escape, answered No", {}, PressEscape, Qt::Key_N, 1, false},
      {"Escape, answered Escape", {}, PressEscape, Qt::Key_Escape, 1, false},
      {"Escape, answered Enter (No is the default)", {}, PressEscape, Qt::Key_Return, 1, false},
      {"Escape, answered Si", {}, PressEscape, Qt::Key_S, 1, true},
      {"Escape on the day-view page, answered No", {}, EscapeOnThePage, Qt::Key_N, 1, false},
      {"Escape on the day-view page, answered Si", {}, EscapeOnThePage, Qt::Key_S, 1, true},
      {"menu Salir, answered No", {}, MenuSalir, Qt::Key_N, 1, false},
      {"menu Salir, answered Si", {}, MenuSalir, Qt::Key_S, 1, true},
      {"toolbar Salir, answered Si", {}, ToolSalir, Qt::Key_S, 1, true},
      {"close button, answered No", {}, CloseButton, Qt::Key_N, 1, false},
      {"close button, answered Si", {}, CloseButton, Qt::Key_S, 1, true},
      {"debug, bar Salir", {"Debug=1"}, BarSalir, Qt::Key_N, 0, true},
      {"debug, Escape", {"Debug=1"}, PressEscape, Qt::Key_N, 0, true},
      {"debug, close button", {"Debug=1"}, CloseButton, Qt::Key_N, 0, true},
  };
  for (const QuitCase& c : cases) {
    SCOPED_TRACE(c.name);
    InTempDir dir;
    dir.WriteIni(c.ini);
    TFrmMain w;
    w.show();
    QSignalSpy closed(&w, &TFrmMain::Cerrado);
    // answer_key is the key stest::Answer presses at the question. Its count, text, title and
    // focused button are checked below.
    Answer answer(c.answer_key);
    c.gesture(w);
    EXPECT_EQ(answer.count(), c.questions);
    if (c.questions > 0) {
      EXPECT_EQ(answer.text(), QString::fromUtf8("¿Abandonar el programa?"));
      EXPECT_EQ(answer.title(), "Jornel");
      // "&No" is the focused button, which is why Enter in the third case keeps the program open.
      EXPECT_EQ(answer.focused(), "&No");
    }
    // Both visibility and the Cerrado signal are checked, so a hidden window without the signal
    // fails.
    EXPECT_EQ(w.isVisible(), !c.closes);
    EXPECT_EQ(closed.count(), c.closes ? 1 : 0);
  }
}

TEST(FrmMain, QuestionTitleIsTheCaptionInInseminationMode) {
  InTempDir dir;
  dir.WriteIni({"Inseminacion=1"});
  TFrmMain w;
  // The question is answered with Escape, so the window stays open and only the title is checked.
  Answer answer(Qt::Key_Escape);
  w.MnuSalir();
  EXPECT_EQ(answer.title(), QString::fromUtf8("Jornel inseminación"));
}

// The keys meant for the day view's grid reach the window without asking anything
// or closing it while the diary is empty; Ctrl+F4 leaves the only page in place.
TEST(FrmMain, DayViewKeysDoNotQuit) {
  InTempDir dir;
  TFrmMain w;
  w.show();
  Answer answer(Qt::Key_S);
  // Insert, Enter, Delete and F12 are sent to the window itself with an empty diary. If any of
  // them reached the quit path, the question would be counted.
  for (Qt::Key key : {Qt::Key_Insert, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Delete, Qt::Key_F12}) {
    QTest::keyClick(&w, key);
  }
  // Ctrl+F4 goes to the page. The page count must still be 1 afterwards.
  QTest::keyClick(w.oFrmJornel, Qt::Key_F4, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_EQ(answer.count(), 0);
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.oPages->count(), 1);
}

// The status bar shows the hint of the menu item under the mouse, also of the items
// that are disabled; a separator shows nothing.
TEST(FrmMain, StatusBarShowsTheHintOfTheItemUnderTheMouse) {
  InTempDir dir;
  TFrmMain w;
  // Leaves the maximised state before showing, so the menus are measured on a normal window.
  w.setWindowState(Qt::WindowNoState);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

  for (QAction* a : w.menuBar()->actions()) {
    // Each top-level item's hint is compared after the mouse moves to the centre of its geometry.
    QTest::mouseMove(w.menuBar(), w.menuBar()->actionGeometry(a).center());
    EXPECT_EQ(w.statusBar()->currentMessage(), a->statusTip()) << a->text().toStdString();
  }

  // Index 2 is "&Ver": the menu bar holds Editar, Herramientas, Ver, in kOtrosMenus order.
  QMenu* ver = w.menuBar()->actions().at(2)->menu();
  ASSERT_NE(ver, nullptr);
  ver->popup(w.mapToGlobal(QPoint(0, 0)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(ver));
  int separators = 0;
  for (QAction* a : ver->actions()) {
    QTest::mouseMove(ver, ver->actionGeometry(a).center());
    if (a->isSeparator()) {
      ++separators;
      EXPECT_EQ(w.statusBar()->currentMessage(), QString());
    } else {
      EXPECT_FALSE(a->statusTip().isEmpty());
      EXPECT_EQ(w.statusBar()->currentMessage(), a->statusTip()) << a->text().toStdString();
    }
  }
  // Ver has exactly two separators, as kOtrosMenus lists.
  EXPECT_EQ(separators, 2);
  ver->close();
  // Closing the menu must clear the status message.
  EXPECT_EQ(w.statusBar()->currentMessage(), QString());
}

}  // namespace
