/*
 * Builds the main window in two steps. CreateForm lays out the widgets. FormInitialize reads the
 * settings and configuration, builds the menus and toolbar from the command ids and gives each
 * command its function. CreaJornel creates the day-view page inside oPages and repoints the grid,
 * the summary label and the page commands at it; after an import, NuevoJornel adds a new page and
 * frees the old one. Quitting by key, by menu or by the window's close button goes through
 * ConfirmaSalir and the shared lSaliendo flag, so the question is asked at most once.
 */
#include "shell/frm_main.h"

#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "catalogues/frm_var_eventos.h"
#include "catalogues/frm_var_fiestas.h"
#include "catalogues/frm_var_gan_baja.h"
#include "catalogues/frm_var_ganaderia.h"
#include "catalogues/frm_var_tecnico.h"
#include "catalogues/frm_var_trabajos.h"
#include "diary/frm_borradas.h"
#include "diary/frm_historial.h"
#include "diary/frm_jornel.h"
#include "diary/frm_jornel_edit.h"
#include "diary/frm_notas.h"
#include "diary/frm_planificacion.h"
#include "diary/her_entradas_blanco.h"
#include "diary/jornel_export.h"
#include "errors/frm_ver_errores_hst.h"
#include "import/frm_her_importar.h"
#include "lib/app_data.h"
#include "lib/config.h"
#include "lib/form_folder.h"
#include "lib/images.h"
#include "lib/qk_messages.h"
#include "qt/browse.h"
#include "reports/frm_inf_general.h"
#include "reports/frm_inf_pte.h"
#include "reports/frm_inf_semana.h"
#include "reports/inf_planificacion.h"
#include "qt/layout_font.h"
#include "shell/commands.h"
#include "shell/global_settings.h"
#include "shell/main_menus.h"
#include "shell/main_toolbar.h"
#include "lib/menu_hints.h"
#include "tools/frm_var_acerca.h"
#include "tools/qk_desarrollo.h"

namespace {

// Fixed height of the debug-mode button bar; its buttons are 25 high and sit at y 0 inside it.
constexpr int kPanelHeight = 30;

// Places a button by absolute geometry inside oParent, which owns it through Qt's parent; the
// panel has no layout, so the rectangles CreateForm passes are final.
QPushButton* NewBoton(QWidget* oParent, const QString& cCaption, const QRect& oRect) {
  auto* oBtn = new QPushButton(cCaption, oParent);
  oBtn->setGeometry(oRect);
  return oBtn;
}

}  // namespace

// oCommands must exist before both steps, because FormInitialize registers the menu actions and
// buttons with it and wires their functions into it.
TFrmMain::TFrmMain(QWidget* oParent) : QMainWindow(oParent) {
  oCommands = new TCommands(this);
  CreateForm();
  FormInitialize();
}

TFrmMain::~TFrmMain() = default;

void TFrmMain::CreateForm() {
  setObjectName(QStringLiteral("FrmMain"));
  setWindowTitle(QStringLiteral("Jornel"));
  setFont(xb::qt::LayoutFont(QStringLiteral("MS Sans Serif"), 8));
  setMinimumSize(570, 250);
  // The window is created at its smallest size; it is maximised (or left so in debug
  // mode) once initialised.
  resize(570, 250);

  // Fixed to the top; hiding its toggle action, refusing its context menu and createPopupMenu
  // returning nullptr leave the user no way to hide, move or float it.
  oToolBar = new QToolBar(this);
  oToolBar->setObjectName(QStringLiteral("oToolBar"));
  oToolBar->setMovable(false);
  oToolBar->setFloatable(false);
  oToolBar->setAllowedAreas(Qt::TopToolBarArea);
  oToolBar->setContextMenuPolicy(Qt::PreventContextMenu);
  oToolBar->toggleViewAction()->setVisible(false);
  addToolBar(Qt::TopToolBarArea, oToolBar);

  auto* oClient = new QWidget(this);
  auto* oLayout = new QVBoxLayout(oClient);
  oLayout->setContentsMargins(0, 0, 0, 0);
  oLayout->setSpacing(0);

  oPages = new QStackedWidget(oClient);
  oPages->setObjectName(QStringLiteral("oPages"));
  // Stretch factor 1: the pages take all spare height, while the panel below keeps its fixed 30
  // pixels.
  oLayout->addWidget(oPages, 1);

  oPanelPrg = new QFrame(oClient);
  oPanelPrg->setObjectName(QStringLiteral("oPanelPrg"));
  oPanelPrg->setFrameShape(QFrame::NoFrame);
  oPanelPrg->setFixedHeight(kPanelHeight);
  oLayout->addWidget(oPanelPrg);

  oBtnActual = NewBoton(oPanelPrg, QStringLiteral("&Actual"), QRect(25, 0, 80, 25));
  oBtnActual->setDefault(true);
  oBtnUtilidades = NewBoton(oPanelPrg, QStringLiteral("Utilidades"), QRect(120, 0, 90, 25));
  oBtnUtilidades->setIcon(JIMAGE(CNFIMG(QStringLiteral("Dbg2"))));
  oBtnSalir = NewBoton(oPanelPrg, QStringLiteral("&Salir"), QRect(350, 0, 80, 25));

  setCentralWidget(oClient);

  oStatusBar = new QStatusBar(this);
  oStatusBar->setObjectName(QStringLiteral("oStatusBar"));
  setStatusBar(oStatusBar);
  // The summary label stretches across the status bar; the status tips of the menu actions replace
  // it while the mouse is over an item.
  oResumen = new QLabel(oStatusBar);
  oResumen->setObjectName(QStringLiteral("oResumen"));
  oStatusBar->addWidget(oResumen, 1);
}

void TFrmMain::FormInitialize() {
  SETGLOBALSETTINGS();
  // SETGLOBALSETTINGS has just read the insemination switch into AppData, so it must run first;
  // the copied flag then decides the title, the menu rows, the drop menus and the extra commands
  // WireJornel wires.
  lInsemina = AppData().lInsemina;
  lDebug = CNFSWITCH(QStringLiteral("Debug"));
  if (lInsemina) setWindowTitle(QStringLiteral("Jornel inseminación"));

  BUILDMENUBAR(menuBar(), lInsemina, oCommands);
  // Drop menus that belong to insemination mode are skipped outside it, so aDrops holds only menus
  // that were built, and the toolbar and the hint loop below see only those.
  for (TDrop nDrop : {TDrop::kEstado, TDrop::kEnvio, TDrop::kTipo, TDrop::kConfirmado}) {
    if (DROPINSEMINA(nDrop) && !lInsemina) continue;
    aDrops[nDrop] = BUILDDROPMENU(nDrop, this, oCommands);
  }
  BUILDTOOLBAR(oToolBar, lInsemina, aDrops, oCommands);
  INSTALLMENUHINTS(this, menuBar());
  for (const auto& [nDrop, oMenu] : aDrops) INSTALLMENUHINTS(this, oMenu);

  // The debug-bar buttons carry command ids like any menu item: "&Actual" runs kTecnicos, which
  // WireCatalogos gives its function just below.
  oCommands->Add(TCmd::kTecnicos, oBtnActual);
  oCommands->Add(TCmd::kUtilidades, oBtnUtilidades);
  oCommands->Add(TCmd::kSalir, oBtnSalir);
  SetCommand(TCmd::kSalir, [this] { MnuSalir(); });
  WireCatalogos();

  // CreaJornel calls WireJornel, so the page commands get their functions here, after BUILDMENUBAR
  // and BUILDTOOLBAR have registered their controls.
  oFrmJornel = CreaJornel();
  // Wired once, here: the import builds the day view again (and WireJornel with it)
  // while this command runs.
  SetCommand(TCmd::kImportar, [this] { MNUHERIMPORTAR(this, Jornel(), [this] { NuevoJornel(); }); });

  // Outside debug mode the developers' bar is hidden and the window is maximised; in debug mode
  // the bar shows and the window keeps the 570 x 250 size set in CreateForm.
  if (lDebug) {
    oPanelPrg->show();
  } else {
    oPanelPrg->hide();
    setWindowState(windowState() | Qt::WindowMaximized);
  }

  // Focus goes to the grid when the page has one, otherwise to the page itself.
  if (oBrowse != nullptr) {
    oBrowse->setFocus();
  } else if (oFrmJornel != nullptr) {
    oFrmJornel->setFocus();
  }
}

// Each call builds a fresh TFrmJornel inside oPages and makes oBrowse, the summary label and the
// page commands point at it.
TFormFolder* TFrmMain::CreaJornel() {
  auto* oPage = new TFrmJornel;
  oPage->New(oPages);
  oBrowse = oPage->oBrowse;
  // The handler looks the page up through Jornel() at each key instead of holding this page, so it
  // keeps working after NuevoJornel swaps pages.
  bBrowseKeyDown = [this](QKeyEvent* oEvent) {
    TFrmJornel* oJornel = Jornel();
    return oJornel != nullptr && oJornel->BrowseKeyDown(oEvent);
  };
  INSTALLMENUHINTS(this, oPage->oPopup);
  // The label is filled at once and then follows the page's ResumenCambiado signal; Qt drops the
  // connection when the page is destroyed.
  oResumen->setText(oPage->cResumen());
  connect(oPage, &TFrmJornel::ResumenCambiado, oResumen, &QLabel::setText);
  WireJornel();
  return oPage;
}

// Runs from the import's completion callback. CreaJornel adds the new page, and the widget at
// index 0 is then taken as the old one. For example, the count goes from 1 to 2 and index 0 is
// freed through TFormFolder::Free, or removed and deleted later when it is not a TFormFolder.
void TFrmMain::NuevoJornel() {
  oFrmJornel = CreaJornel();
  if (oPages->count() > 1) {
    QWidget* oPrimera = oPages->widget(0);
    if (auto* oPagina = qobject_cast<TFormFolder*>(oPrimera)) {
      oPagina->Free();
    } else {
      oPages->removeWidget(oPrimera);
      oPrimera->deleteLater();
    }
  }
  // Refits the new page's columns to the current window size, then puts focus on its grid.
  FormSize();
  if (oBrowse != nullptr) oBrowse->setFocus();
}

// Null when oFrmJornel is null or not a TFrmJornel (qobject_cast).
TFrmJornel* TFrmMain::Jornel() const { return qobject_cast<TFrmJornel*>(oFrmJornel); }

void TFrmMain::WireJornel() {
  // Each command finds the page when it runs: the import replaces the page.
  auto bPage = [this](std::function<void(TFrmJornel*)> bRun) {
    return [this, bRun = std::move(bRun)] {
      if (TFrmJornel* oJornel = Jornel()) bRun(oJornel);
    };
  };
  SetCommand(TCmd::kIrADia, bPage([](TFrmJornel* o) { o->IrADia(); }));
  SetCommand(TCmd::kEditar, bPage([](TFrmJornel* o) { JORNELEDIT(o, true); }));
  SetCommand(TCmd::kAlta, bPage([](TFrmJornel* o) { JORNELEDIT(o, false); }));
  SetCommand(TCmd::kCopiar, bPage([](TFrmJornel* o) { JORNELEDIT(o, false, true); }));
  SetCommand(TCmd::kBaja, bPage([](TFrmJornel* o) { o->MnuBaja(); }));
  SetCommand(TCmd::kNotas, bPage([](TFrmJornel* o) { o->MnuNotas(); }));
  SetCommand(TCmd::kHistorial, bPage([](TFrmJornel* o) { MNUHISTORIAL(o); }));
  SetCommand(TCmd::kBorradas, bPage([](TFrmJornel* o) { MNUENTRADASBORRADAS(o); }));
  // The state codes passed to SetSituacion, a blank being pending; each lambda captures its own
  // QString by value.
  const std::pair<TCmd, const char*> aSituaciones[] = {
      {TCmd::kSituacionRealizada, "R"},
      {TCmd::kSituacionCancelada, "C"},
      {TCmd::kSituacionTraspasada, "T"},
      {TCmd::kSituacionPendiente, " "}};
  for (const auto& [nCmd, cCodigo] : aSituaciones) {
    const QString c = QString::fromLatin1(cCodigo);
    SetCommand(nCmd, bPage([c](TFrmJornel* o) { o->SetSituacion(c); }));
  }
  // Outside insemination mode these ids get no function, and BUILDMENUBAR leaves their menu rows
  // out.
  if (lInsemina) {
    SetCommand(TCmd::kTipoLeche, bPage([](TFrmJornel* o) { o->SetTipoInsem(QStringLiteral(" ")); }));
    SetCommand(TCmd::kTipoCarne, bPage([](TFrmJornel* o) { o->SetTipoInsem(QStringLiteral("C")); }));
    // Dispatch marks 1 to 3: protocol, sponges, data.
    SetCommand(TCmd::kEnvioProtocolo, bPage([](TFrmJornel* o) { o->SetEnvio(1); }));
    SetCommand(TCmd::kEnvioEsponjas, bPage([](TFrmJornel* o) { o->SetEnvio(2); }));
    SetCommand(TCmd::kEnvioDatos, bPage([](TFrmJornel* o) { o->SetEnvio(3); }));
    SetCommand(TCmd::kConfirmado,
               bPage([](TFrmJornel* o) { o->SetConfirmado(QStringLiteral("C")); }));
    SetCommand(TCmd::kConfirmadoPendiente,
               bPage([](TFrmJornel* o) { o->SetConfirmado(QStringLiteral(" ")); }));
  }
  SetCommand(TCmd::kFiltrar, bPage([](TFrmJornel* o) { o->SetFiltro(); }));
  // View modes for MuestraParcial: H today, S this week, P next week, T everything.
  const std::pair<TCmd, const char*> aParciales[] = {
      {TCmd::kHoy, "H"}, {TCmd::kSemana, "S"}, {TCmd::kProxima, "P"}, {TCmd::kTodo, "T"}};
  for (const auto& [nCmd, cModo] : aParciales) {
    const QString c = QString::fromLatin1(cModo);
    SetCommand(nCmd, bPage([c](TFrmJornel* o) { o->MuestraParcial(c); }));
  }
  SetCommand(TCmd::kReindexar, bPage([](TFrmJornel* o) { o->Reindexar(); }));
  SetCommand(TCmd::kEntradasBlanco,
             bPage([this](TFrmJornel* o) { MNUHERENTRADASENBLANCO(this, o); }));
  // These commands do not act on the page under the cursor, so they skip bPage; the planning board
  // receives whatever Jornel() returns when it runs.
  SetCommand(TCmd::kEstadoSistema, [this] { VERERRORESHST(this); });
  SetCommand(TCmd::kTrabajosPendientes, [this] { NOTASCOMUNES(this); });
  SetCommand(TCmd::kPlanificacion, [this] { MNUPLANIFICACION(this, Jornel()); });
  // Installs the callbacks for the planning board's print, which goes to INFPLANIFICACION with a
  // fixed title, and for the calendar export, which opens the weekly sheet for the given
  // technician and day.
  SETIMPRIMEPLANIFICACION(
      [](const TPlanSemana& s) { INFPLANIFICACION(s, QString::fromUtf8("Planificación semanal")); });
  SetCommand(TCmd::kInfPendientes, [this] { MNUINFPTE(this); });
  SetCommand(TCmd::kInfGeneral, [this] { MNUINFGENERAL(this); });
  SetCommand(TCmd::kInfSemana, [this] { MNUINFSEMANA(this); });
  SetCommand(TCmd::kExportaCsv, bPage([](TFrmJornel* o) { MNUEXPORTACSV(o); }));
  SETEXPORTACALENDARIO([](QWidget* o, const QString& cTecnico, const QDate& dDia) { MNUINFSEMANA(o, cTecnico, dDia); });
  SetCommand(TCmd::kAcercaDe, [this] { MNUVARACERCA(this); });
  SetCommand(TCmd::kUtilidades, [this] { QKDESARROLLO(this, QStringLiteral("Jornel")); });
}

void TFrmMain::WireCatalogos() {
  SetCommand(TCmd::kGanaderias, [this] { MNUVARGANADERIA(this); });
  SetCommand(TCmd::kGanBaja, [this] { MNUVARGANBAJA(this); });
  SetCommand(TCmd::kTecnicos, [this] { MNUVARTECNICO(this); });
  SetCommand(TCmd::kTrabajos, [this] { MNUVARTRABAJOS(this); });
  SetCommand(TCmd::kEventos, [this] { MNUVAREVENTOS(this); });
  SetCommand(TCmd::kFestivos, [this] { MNUVARFIESTAS(this); });
}

// Every wiring site goes through here; TCommands stores the function under its id.
void TFrmMain::SetCommand(TCmd nCmd, std::function<void()> bRun) {
  oCommands->Set(nCmd, std::move(bRun));
}

// Debug mode quits without asking; otherwise the answer to MSGNOSI decides.
bool TFrmMain::ConfirmaSalir() {
  return lDebug || MSGNOSI(QStringLiteral("¿Abandonar el programa?"), windowTitle());
}

void TFrmMain::MnuSalir() {
  if (!ConfirmaSalir()) return;
  // Set before close(), so closeEvent accepts without asking a second time.
  lSaliendo = true;
  close();
}

void TFrmMain::BtnActualClick() { oCommands->Run(TCmd::kTecnicos); }

void TFrmMain::BtnSalirClick() { MnuSalir(); }

void TFrmMain::UtilidadesClick() { oCommands->Run(TCmd::kUtilidades); }

// Runs on every resize and after a page swap; with no day-view page it does nothing.
void TFrmMain::FormSize() {
  if (TFrmJornel* oJornel = Jornel()) oJornel->AjustaColumnas();
}

// Escape always goes to MnuSalir. F11 without modifiers opens the planning board, but only once
// that command is wired. Insert, Return, Enter, Delete and F12 are first offered to the day view.
// Any key not taken falls through to QMainWindow.
void TFrmMain::FormKeyDown(QKeyEvent* oEvent) {
  switch (oEvent->key()) {
    case Qt::Key_Escape:
      oEvent->accept();
      MnuSalir();
      return;
    case Qt::Key_F11:
      if (oEvent->modifiers() == Qt::NoModifier && oCommands->IsSet(TCmd::kPlanificacion)) {
        oEvent->accept();
        oCommands->Run(TCmd::kPlanificacion);
        return;
      }
      break;
    case Qt::Key_Insert:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Delete:
    case Qt::Key_F12:
      // bBrowseKeyDown stays empty until the first CreaJornel, so it is tested before it is
      // called.
      if (bBrowseKeyDown && bBrowseKeyDown(oEvent)) {
        oEvent->accept();
        return;
      }
      break;
    default:
      break;
  }
  QMainWindow::keyPressEvent(oEvent);
}

void TFrmMain::keyPressEvent(QKeyEvent* oEvent) { FormKeyDown(oEvent); }

// The close button, Alt+F4 and close() from MnuSalir all end here; only the first two still need
// confirming.
void TFrmMain::closeEvent(QCloseEvent* oEvent) {
  // The window's close button asks the same question as "Salir".
  if (!lSaliendo && !ConfirmaSalir()) {
    oEvent->ignore();
    return;
  }
  // Marked here too, so any later close request passes without the question.
  lSaliendo = true;
  oEvent->accept();
  // Emitted only once the close is accepted; start-up connects it, queued, to quitting the event
  // loop.
  emit Cerrado();
}

// Lets QMainWindow handle the resize, then refits the day view's columns.
void TFrmMain::resizeEvent(QResizeEvent* oEvent) {
  QMainWindow::resizeEvent(oEvent);
  FormSize();
}

// No menu of toolbars on a right click: the toolbar is part of the window's frame.
QMenu* TFrmMain::createPopupMenu() { return nullptr; }
