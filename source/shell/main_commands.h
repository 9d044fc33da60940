// The commands of the main window. Menu items, toolbar buttons, drop-down menu items
// and the buttons of the developers' bar carry one of these ids; a command is wired
// once (TFrmMain::SetCommand) and every control that carries it follows.
#pragma once

enum class TCmd {
  kNinguno,  // a menu that only holds other rows, or a drop-down button

  // The entry under the day view's cursor.
  kIrADia,
  kEditar,
  kAlta,
  kCopiar,
  kBaja,
  kNotas,
  kSituacionRealizada,   // state "R"
  kSituacionCancelada,   // state "C"
  kSituacionTraspasada,  // state "T"
  kSituacionPendiente,   // state " "
  kTipoLeche,            // flock type " "
  kTipoCarne,            // flock type "C"
  kEnvioProtocolo,       // dispatch mark 1
  kEnvioEsponjas,        // dispatch mark 2
  kEnvioDatos,           // dispatch mark 3
  kConfirmado,           // confirmation "C"
  kConfirmadoPendiente,  // confirmation " "
  kHistorial,            // the entry's change history
  kBorradas,             // the deleted entries, to bring one back

  // Tools.
  kImportar,
  kEntradasBlanco,

  // What the day view shows.
  kFiltrar,
  kHoy,
  kSemana,
  kProxima,
  kTodo,
  kTrabajosPendientes,
  kPlanificacion,  // the planning board of a week (F11)

  // Reports.
  kInfPendientes,
  kInfGeneral,
  kInfSemana,
  kExportaCsv,

  // Catalogues and maintenance.
  kGanaderias,
  kGanBaja,
  kTecnicos,
  kTrabajos,
  kEventos,
  kFestivos,
  kReindexar,
  kEstadoSistema,
  kAcercaDe,

  kSalir,

  // The developers' bar of debug mode ("&Actual" opens the technicians, kTecnicos).
  kUtilidades,
};

// The drop-down menus of the toolbar.
enum class TDrop { kNinguno, kEstado, kEnvio, kTipo, kConfirmado };
