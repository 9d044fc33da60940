/*
 * Builds the main window's toolbar and its drop-down menus from two static tables. DROPDEFS lists
 * menu items grouped by the TDrop they belong to. BUILDDROPMENU takes the rows of one group,
 * creates a QMenu under the given parent and registers each item's action with TCommands under its
 * command. TOOLDEFS lists the toolbar in display order: separators, plain buttons and drop-down
 * buttons. BUILDTOOLBAR walks that table and attaches each drop-down button to a menu the caller
 * has already built and passed in aDrops, so BUILDDROPMENU must run first for every menu wanted.
 */
#include "shell/main_toolbar.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include "lib/images.h"
#include "shell/commands.h"

namespace {

// Marks the TOOLDEFS rows that are shown only in insemination mode.
constexpr bool kIns = true;
// One size for both plain and drop-down buttons, so they line up on the bar.
const QSize kImageSize(24, 24);

// Resolves an image name through CNFIMG and loads it with JIMAGE.
QIcon Imagen(const char* cImage) { return JIMAGE(CNFIMG(QString::fromUtf8(cImage))); }

}  // namespace

// BUILDDROPMENU keeps table order within each TDrop, so a menu's rows appear in the order written
// here. The vector is a function-local static: it is built on the first call and shared
// afterwards.
const std::vector<TDropDef>& DROPDEFS() {
  static const std::vector<TDropDef> aDefs = {
      {TDrop::kEstado, "&Pendiente", "", TCmd::kSituacionPendiente},
      {TDrop::kEstado, "&Realizado", "Ok16", TCmd::kSituacionRealizada},
      {TDrop::kEstado, "&Cancelado", "Cancelado16", TCmd::kSituacionCancelada},
      {TDrop::kEstado, "&Traspasado", "Traspasado16", TCmd::kSituacionTraspasada},

      {TDrop::kEnvio, "&Protocolo", "B3", TCmd::kEnvioProtocolo},
      {TDrop::kEnvio, "&Esponjas", "B1", TCmd::kEnvioEsponjas},
      {TDrop::kEnvio, "&Datos", "B2", TCmd::kEnvioDatos},

      {TDrop::kTipo, "&Leche", "", TCmd::kTipoLeche},
      {TDrop::kTipo, "&Carne", "", TCmd::kTipoCarne},

      {TDrop::kConfirmado, "&Confirmado", "Confirma16", TCmd::kConfirmado},
      {TDrop::kConfirmado, "&Pendiente", "", TCmd::kConfirmadoPendiente},
  };
  return aDefs;
}

bool DROPINSEMINA(TDrop nDrop) { return nDrop != TDrop::kEstado; }

// For example, kEnvio yields a three-item menu. The caller must delete nothing: the menu's
// lifetime follows oParent.
QMenu* BUILDDROPMENU(TDrop nDrop, QWidget* oParent, TCommands* oCommands) {
  auto* oMenu = new QMenu(oParent);
  for (const TDropDef& d : DROPDEFS()) {
    if (d.nDrop != nDrop) continue;
    QAction* oAction = oMenu->addAction(QString::fromUtf8(d.cCaption));
    // An empty image name means the item has no icon.
    if (d.cImage[0] != '\0') oAction->setIcon(Imagen(d.cImage));
    oCommands->Add(d.nCmd, oAction);
  }
  return oMenu;
}

const std::vector<TToolDef>& TOOLDEFS() {
  static const std::vector<TToolDef> aDefs = {
      {"IraDia", "Calendario", TCmd::kIrADia, TDrop::kNinguno, false},
      {nullptr, "", TCmd::kNinguno, TDrop::kNinguno, false},
      {"Editar", "Editar", TCmd::kEditar, TDrop::kNinguno, false},
      {"Nuevo", "Alta", TCmd::kAlta, TDrop::kNinguno, false},
      {"Copiar", "Copiar", TCmd::kCopiar, TDrop::kNinguno, false},
      {"Borrar", "Baja", TCmd::kBaja, TDrop::kNinguno, false},
      {nullptr, "", TCmd::kNinguno, TDrop::kNinguno, false},
      {"Notas", "Notas", TCmd::kNotas, TDrop::kNinguno, false},
      {"Ok", "Estado", TCmd::kNinguno, TDrop::kEstado, false},
      {"T", "Tipo Inseminación", TCmd::kNinguno, TDrop::kTipo, kIns},
      {"B1_24", "Envío", TCmd::kNinguno, TDrop::kEnvio, kIns},
      {"Confirma", "Confirmado", TCmd::kNinguno, TDrop::kConfirmado, kIns},
      {nullptr, "", TCmd::kNinguno, TDrop::kNinguno, false},
      {"VerFiltro", "Filtrar realizado", TCmd::kFiltrar, TDrop::kNinguno, false},
      {"VerHoy", "Hoy", TCmd::kHoy, TDrop::kNinguno, false},
      {"VerSemana", "Semana", TCmd::kSemana, TDrop::kNinguno, false},
      {"VerProxima", "Próxima", TCmd::kProxima, TDrop::kNinguno, false},
      {"VerTodo", "Ver todo", TCmd::kTodo, TDrop::kNinguno, false},
      {"Planificacion", "Planificación semanal", TCmd::kPlanificacion, TDrop::kNinguno, false},
      {nullptr, "", TCmd::kNinguno, TDrop::kNinguno, false},
      {"Pendiente", "Trabajos pendientes", TCmd::kTrabajosPendientes, TDrop::kNinguno, false},
      {nullptr, "", TCmd::kNinguno, TDrop::kNinguno, false},
      {"SALIR", "Salir", TCmd::kSalir, TDrop::kNinguno, false},
  };
  return aDefs;
}

void BUILDTOOLBAR(QToolBar* oToolBar, bool lInsemina, const std::map<TDrop, QMenu*>& aDrops,
                  TCommands* oCommands) {
  oToolBar->setIconSize(kImageSize);
  oToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // Table order is toolbar order. Every separator row has lInsemina false, so separators appear in
  // both modes.
  for (const TToolDef& d : TOOLDEFS()) {
    // Outside insemination mode the three rows after "Estado" are dropped, so that button is
    // followed directly by a separator.
    if (d.lInsemina && !lInsemina) continue;
    if (d.cImage == nullptr) {
      oToolBar->addSeparator();
      continue;
    }
    const QString cHint = QString::fromUtf8(d.cHint);
    if (d.nDrop == TDrop::kNinguno) {
      // With Qt::ToolButtonIconOnly the hint is never drawn as text, so it is also set explicitly
      // as the tooltip.
      QAction* oAction = oToolBar->addAction(Imagen(d.cImage), cHint);
      oAction->setToolTip(cHint);
      oCommands->Add(d.nCmd, oAction);
      continue;
    }
    auto it = aDrops.find(d.nDrop);
    // The button is skipped when its menu is absent from the map or null.
    if (it == aDrops.end() || it->second == nullptr) continue;
    auto* oButton = new QToolButton(oToolBar);
    oButton->setIcon(Imagen(d.cImage));
    oButton->setIconSize(kImageSize);
    oButton->setToolTip(cHint);
    oButton->setAutoRaise(true);
    // NoFocus keeps the keyboard focus where it was when the button is clicked.
    oButton->setFocusPolicy(Qt::NoFocus);
    oButton->setMenu(it->second);
    // InstantPopup opens the menu on any click; the button has no action of its own.
    oButton->setPopupMode(QToolButton::InstantPopup);
    // addWidget returns the QWidgetAction that wraps the button, and the hint becomes its text.
    oToolBar->addWidget(oButton)->setText(cHint);
    // The button and its menu are registered together; the button itself has no TCmd.
    oCommands->AddDrop(oButton, it->second);
  }
}
