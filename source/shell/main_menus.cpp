/*
 * Describes the whole menu bar as a flat table of rows and turns it into Qt menus. Each row names
 * its parent menu by a slash path of captions without '&', so a row must come after the row that
 * creates its parent. BUILDMENUBAR walks the table once. It skips insemination rows outside that
 * mode and any row whose parent was skipped. It registers each command row's action with
 * TCommands, which enables the action once the command is wired.
 */
#include "shell/main_menus.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QMenuBar>

#include "lib/images.h"
#include "shell/commands.h"

namespace {

// Marks insemination-only rows: outside that mode BUILDMENUBAR skips them, and through the path
// lookup it skips their children as well.
constexpr bool kIns = true;  // only in insemination mode

// Used by rows that have no hint or no image; an image name is looked up only when its first
// character is not the terminator.
const char* const kNoHint = "";
const char* const kNoImage = "";

}  // namespace

// A row with a nullptr caption is a separator in its parent menu. A row with TCmd::kNinguno opens
// a submenu, or a top-level menu when its path is empty. A row with any other id is a command
// item. The table is built once, on first call, as a function-local static.
const std::vector<TMenuDef>& MENUDEFS() {
  // The order of the rows is the order on screen. A path must equal its parent's path plus the
  // parent's caption without '&': "En&vío" under "Editar" becomes the key "Editar/Envío", which
  // its three children name.
  static const std::vector<TMenuDef> aDefs = {
      {"", "&Editar", "Altas, bajas, modificaciones, notas, etc de las entradas de la jornel",
       kNoImage, TCmd::kNinguno, false},
      {"Editar", "&Ir a día", "Seleccionar un nuevo día", kNoImage, TCmd::kIrADia, false},
      {"Editar", nullptr, kNoHint, kNoImage, TCmd::kNinguno, false},
      {"Editar", "&Editar", "Modificar los datos de la entrada", kNoImage, TCmd::kEditar, false},
      {"Editar", "&Alta", "Añadir una nueva entrada en la jornel", kNoImage, TCmd::kAlta, false},
      {"Editar", "&Copiar", "Duplicar la entrada en la jornel", kNoImage, TCmd::kCopiar, false},
      {"Editar", "&Baja", "Borrar la entrada de la jornel", kNoImage, TCmd::kBaja, false},
      {"Editar", nullptr, kNoHint, kNoImage, TCmd::kNinguno, false},
      {"Editar", "&Notas", "Notas de la entrada de la jornel", kNoImage, TCmd::kNotas, false},
      {"Editar", "&Historial de la entrada", "Quién ha cambiado la entrada, cuándo y qué", kNoImage,
       TCmd::kHistorial, false},
      {"Editar", "Entradas borra&das", "Las entradas borradas en un periodo, para recuperarlas", kNoImage,
       TCmd::kBorradas, false},
      {"Editar", "E&stado", "Cambiar el estado de la entrada de la jornel", kNoImage,
       TCmd::kNinguno, false},
      {"Editar/Estado", "&Realizada", "Anotación de la jornel realizada", kNoImage,
       TCmd::kSituacionRealizada, false},
      {"Editar/Estado", "&Cancelada", "Anotación de la jornel cancelada", kNoImage,
       TCmd::kSituacionCancelada, false},
      {"Editar/Estado", "&Traspasada", "Anotación de la jornel traspasada", kNoImage,
       TCmd::kSituacionTraspasada, false},
      {"Editar/Estado", "&Pendiente", "Anotación de la jornel en situación pendiente", kNoImage,
       TCmd::kSituacionPendiente, false},
      {"Editar", nullptr, kNoHint, kNoImage, TCmd::kNinguno, kIns},
      {"Editar", "&Tipo", "Cambiar el tipo de ovejas a inseminar (Leche o Carne)", kNoImage,
       TCmd::kNinguno, kIns},
      {"Editar/Tipo", "&Leche", "Inseminación para ovejas de leche", kNoImage, TCmd::kTipoLeche,
       kIns},
      {"Editar/Tipo", "&Carne", "Inseminación para ovejas de carne", kNoImage, TCmd::kTipoCarne,
       kIns},
      {"Editar", "En&vío", "Anotar la situación del protocolo de inseminación", kNoImage,
       TCmd::kNinguno, kIns},
      {"Editar/Envío", "&Protocolo", "Protocolo enviado", kNoImage, TCmd::kEnvioProtocolo, kIns},
      {"Editar/Envío", "&Esponjas", "Esponjas mandadas", kNoImage, TCmd::kEnvioEsponjas, kIns},
      {"Editar/Envío", "&Datos", "Datos del ganaderos enviados por internet", kNoImage,
       TCmd::kEnvioDatos, kIns},
      {"Editar", "C&onfirmado", "Confirmación de la inseminación por parte del inseminador",
       kNoImage, TCmd::kNinguno, kIns},
      {"Editar/Confirmado", "&Confirmado", "Confirmado por parte del inseminador", kNoImage,
       TCmd::kConfirmado, kIns},
      {"Editar/Confirmado", "&Pendiente", "Pendiente de confirmar por el inseminador", kNoImage,
       TCmd::kConfirmadoPendiente, kIns},

      {"", "&Herramientas", "Importar datos,...", kNoImage, TCmd::kNinguno, false},
      {"Herramientas", "&Importar desde Velmo", "Importar Ganaderías y Controladores", kNoImage,
       TCmd::kImportar, false},
      {"Herramientas", nullptr, kNoHint, kNoImage, TCmd::kNinguno, false},
      {"Herramientas", "&Entradas en blanco", "Crear entradas en blanco entre días en la jornel",
       kNoImage, TCmd::kEntradasBlanco, false},

      {"", "&Ver", "Opciones de visualización", kNoImage, TCmd::kNinguno, false},
      {"Ver", "&Filtrar realizado", "Ocultar/Mostrar las anotaciones ya realizadas", kNoImage,
       TCmd::kFiltrar, false},
      {"Ver", nullptr, kNoHint, kNoImage, TCmd::kNinguno, false},
      {"Ver", "&Hoy", "Mostrar únicamente las anotaciones del día de hoy", kNoImage, TCmd::kHoy,
       false},
      {"Ver", "&Semana", "Mostrar únicamente las anotaciones de la semana actual", kNoImage,
       TCmd::kSemana, false},
      {"Ver", "&Próxima", "Mostrar las anotaciones de la próxima semana", kNoImage,
       TCmd::kProxima, false},
      {"Ver", "&Todo", "Mostrar todas las anotaciones de la jornel", kNoImage, TCmd::kTodo, false},
      {"Ver", nullptr, kNoHint, kNoImage, TCmd::kNinguno, false},
      {"Ver", "P&lanificación semanal", "Ver las citas de todos los técnicos en una semana (F11)",
       kNoImage, TCmd::kPlanificacion, false},
      {"Ver", "Trabajos &pendientes", "Editar los trabajos pendientes de asignación", kNoImage,
       TCmd::kTrabajosPendientes, false},

      {"", "&Informes", "Listados e informes de la jornel", kNoImage, TCmd::kNinguno, false},
      {"Informes", "&Eventos pendientes", "Mostrar los eventos pendientes hasta una fecha",
       kNoImage, TCmd::kInfPendientes, false},
      {"Informes", "&Informe general", "Mostrar los distintos informes de la jornel", kNoImage,
       TCmd::kInfGeneral, false},
      {"Informes", "Hoja &semanal del técnico",
       "Imprimir las visitas pendientes de un técnico en una semana, o grabarlas como calendario",
       kNoImage, TCmd::kInfSemana, false},
      {"Informes", nullptr, kNoHint, kNoImage, TCmd::kNinguno, false},
      {"Informes", "E&xportar a CSV...", "Grabar las anotaciones que se ven en un fichero para hoja de cálculo",
       kNoImage, TCmd::kExportaCsv, false},

      {"", "V&arios", "Reindexar...", kNoImage, TCmd::kNinguno, false},
      {"Varios", "&Ganaderías", "Datos de las ganaderías de alta en Velmo", kNoImage,
       TCmd::kGanaderias, false},
      {"Varios", "Ganaderías de &baja", "Datos de las ganaderías de baja en Velmo", kNoImage,
       TCmd::kGanBaja, false},
      {"Varios", "&Técnicos", "Datos de los técnicos de Velmo", kNoImage, TCmd::kTecnicos, false},
      {"Varios", "T&rabajos", "Datos de los trabajos a realizar", kNoImage, TCmd::kTrabajos,
       false},
      {"Varios", "&Eventos", "Datos de otros eventos", kNoImage, TCmd::kEventos, false},
      {"Varios", "&Festivos", "Calendario de fiestas", kNoImage, TCmd::kFestivos, false},
      {"Varios", nullptr, kNoHint, kNoImage, TCmd::kNinguno, false},
      {"Varios", "&Regenerar indices", "Regenerar los índices utilizados por el programa",
       kNoImage, TCmd::kReindexar, false},
      {"Varios", nullptr, kNoHint, kNoImage, TCmd::kNinguno, false},
      {"Varios", "Estado &sistema", "Consultar los errores detectados por el sistema", kNoImage,
       TCmd::kEstadoSistema, false},
      {"Varios", nullptr, kNoHint, kNoImage, TCmd::kNinguno, false},
      {"Varios", "&Acerca de...", kNoHint, kNoImage, TCmd::kAcercaDe, false},

      {"", "&Salir", "Terminar la ejecución del programa", kNoImage, TCmd::kSalir, false},
  };
  return aDefs;
}

void BUILDMENUBAR(QMenuBar* oMenuBar, bool lInsemina, TCommands* oCommands) {
  // Maps each submenu built so far, keyed by its full path, to its QMenu; it only lives for this
  // one build.
  QHash<QString, QMenu*> aMenus;  // by path
  for (const TMenuDef& d : MENUDEFS()) {
    // Insemination rows are dropped outside that mode, and their children follow through the
    // lookup below.
    if (d.lInsemina && !lInsemina) continue;
    const QString cPath = QString::fromUtf8(d.cPath);
    // An empty path means the menu bar itself. Otherwise the parent must already be in aMenus;
    // when it is missing, because it was skipped or comes later in the table, the row is dropped
    // without notice.
    QMenu* oParent = cPath.isEmpty() ? nullptr : aMenus.value(cPath);
    if (!cPath.isEmpty() && oParent == nullptr) continue;  // its menu was left out

    // A separator needs a parent menu; at the top level it is ignored.
    if (d.cCaption == nullptr) {
      if (oParent != nullptr) oParent->addSeparator();
      continue;
    }
    const QString cCaption = QString::fromUtf8(d.cCaption);
    const QString cHint = QString::fromUtf8(d.cHint);
    QAction* oAction = nullptr;
    // A row without a command becomes a menu. Its key strips the '&' so that it matches the paths
    // in the table: top-level "V&arios" is stored as "Varios", and "E&stado" under "Editar" as
    // "Editar/Estado".
    if (d.nCmd == TCmd::kNinguno) {
      QMenu* oMenu = oParent != nullptr ? oParent->addMenu(cCaption) : oMenuBar->addMenu(cCaption);
      QString cKey = QString(cCaption).remove(QLatin1Char('&'));
      if (!cPath.isEmpty()) cKey = cPath + QLatin1Char('/') + cKey;
      aMenus.insert(cKey, oMenu);
      // The submenu's own action receives the hint, so hovering over a submenu entry shows it too.
      oAction = oMenu->menuAction();
    } else {
      // A command row at the top level, such as "&Salir", becomes an action placed directly on the
      // menu bar.
      oAction = oParent != nullptr ? oParent->addAction(cCaption) : oMenuBar->addAction(cCaption);
      // Registered by id; the action is enabled and triggered through TCommands once SetCommand
      // gives that id a function.
      oCommands->Add(d.nCmd, oAction);
    }
    // The hint becomes the action's status tip, which the main window's status bar shows on hover.
    oAction->setStatusTip(cHint);
    // The icon is looked up only for a non-empty image name, resolved through CNFIMG and loaded by
    // JIMAGE.
    if (d.cImage[0] != '\0') oAction->setIcon(JIMAGE(CNFIMG(QString::fromUtf8(d.cImage))));
  }
}
