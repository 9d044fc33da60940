// The day view's commands: moving to a day, narrowing the list, the state of the
// entry under the cursor, deleting it, the grid's keys and its pop-up menu.
#include <QAction>
#include <QKeyEvent>
#include <QMenu>

#include "data/frm_var_reindex.h"
#include "data/jornel_borra.h"
#include "diary/frm_jornel.h"
#include "diary/frm_jornel_edit.h"
#include "diary/frm_historial.h"
#include "diary/frm_notas.h"
#include "diary/jornel_export.h"
#include "diary/jornel_repeticion.h"
#include "diary/jornel_text.h"
#include "lib/date_input.h"
#include "lib/frm_lee_otra_fecha.h"
#include "lib/images.h"
#include "lib/qk_messages.h"
#include "qt/browse.h"

namespace {

bool EnBlanco(const std::string& c) { return c.find_first_not_of(' ') == std::string::npos; }

// The Monday of the day's week (weeks run from Monday to Sunday).
QDate Lunes(const QDate& dFecha) { return dFecha.addDays(1 - dFecha.dayOfWeek()); }

}  // namespace

// ------------------------------------------------------------------ going to a day

void TFrmJornel::IrADia() {
  const QDate dFecha = TFrmLeeOtraFecha::Lee(window());
  if (dFecha.isValid()) IrAFecha(dFecha);
}

void TFrmJornel::HoyClick() { IrAFecha(FECHAHOY()); }

bool TFrmJornel::IrAFecha(const QDate& dFecha) {
  if (!oDbfJornel->active() || !dFecha.isValid()) return false;
  oBrowse->ClearSelection();
  const xb::Dataset::State oAntes = oDbfJornel->SaveState();
  if (!oDbfJornel->Seek(DATETODTOS(dFecha), true)) {
    // Back before telling, so that the grid never shows the place the search left.
    oDbfJornel->RestoreState(oAntes);
    Sincroniza();
    ERROR(QStringLiteral("No existen entradas del día indicado"));
    return false;
  }
  Sincroniza();
  return true;
}

void TFrmJornel::VeEntrada(uint32_t nRecno) {
  if (!oDbfJornel->active()) return;
  oBrowse->ClearSelection();
  const xb::Dataset::State oAntes = oDbfJornel->SaveState();
  oDbfJornel->GoTo(nRecno);
  if (oDbfJornel->Eof() || oDbfJornel->RecNo() != nRecno) oDbfJornel->RestoreState(oAntes);
  Sincroniza();
}

// ------------------------------------------------------------ narrowing the list

void TFrmJornel::SetFiltro() {
  if (!oDbfJornel->active()) return;
  // Another list: a selection made in the old one would act on entries out of sight.
  oBrowse->ClearSelection();
  if (oDbfJornel->Filter().empty()) {
    oDbfJornel->SetFilter(kFiltroRealizado);
  } else {
    oDbfJornel->ClearFilter();
  }
  Sincroniza();
}

TFrmJornel::TLimites TFrmJornel::LimitesParcial(const QString& cModo, const QDate& dHoy) {
  const QString cLetra = cModo.left(1).toUpper();
  QDate dDesde, dHasta;
  if (cLetra == QLatin1String("H")) {
    dDesde = dHasta = dHoy;
  } else if (cLetra == QLatin1String("S")) {
    dDesde = Lunes(dHoy);
    dHasta = dDesde.addDays(6);
  } else if (cLetra == QLatin1String("P")) {
    dDesde = Lunes(dHoy.addDays(7));
    dHasta = dDesde.addDays(6);
  } else {
    return {};
  }
  return LimitesPeriodo(dDesde, dHasta);
}

TFrmJornel::TLimites TFrmJornel::LimitesPeriodo(const QDate& dDesde, const QDate& dHasta) {
  // The keys begin with the date, then the time and the code: blanks sort before any
  // time, "9999Z" after any.
  return {DATETODTOS(dDesde) + "     ", DATETODTOS(dHasta) + "9999Z"};
}

void TFrmJornel::MuestraParcial(const QString& cModo) {
  if (!oDbfJornel->active()) return;
  const QString cLetra = cModo.left(1).toUpper();
  oBrowse->ClearSelection();
  if (cLetra == QLatin1String("T")) {
    oDbfJornel->ClearScope();
    Sincroniza();
    return;
  }
  const TLimites oLimites = LimitesParcial(cModo, FECHAHOY());
  if (oLimites.cDesde.empty()) return;
  oDbfJornel->SetScope(oLimites.cDesde, oLimites.cHasta);
  Sincroniza();
}

// ------------------------------------------------------------ the current entry

bool TFrmJornel::EscribeCampo(const char* cCampo, const std::string& cValor) {
  if (!HayEntrada()) return false;
  oDbfJornel->Edit();
  oDbfJornel->FieldPut(cCampo, xb::Value::Char(cValor));
  const bool lOk = oDbfJornel->Update();
  if (!lOk && oDbfJornel->Editing()) oDbfJornel->Cancel();
  oBrowse->Refresh();
  MuestraFiesta();
  return lOk;
}

void TFrmJornel::SetSituacion(const QString& cCodigo) {
  if (HayVarias()) return CampoEnLote("ESTADO", cCodigo.left(1).toStdString());
  EscribeCampo("ESTADO", cCodigo.left(1).toStdString());
}

void TFrmJornel::SetEnvio(int nCual) {
  static const char* const aCampos[] = {"PROTOCOLO", "ESPONJAS", "ENVIADO"};
  if (nCual < 1 || nCual > 3 || !HayEntrada()) return;
  const char* cCampo = aCampos[nCual - 1];
  // The mark as stored now, not as the grid last read it: another seat may have
  // toggled it meanwhile.
  oDbfJornel->Refresh();
  if (!HayEntrada()) return Sincroniza();
  const std::string cValor = EnBlanco(oDbfJornel->FieldGet(cCampo).str) ? "S" : " ";
  // Several entries all take the value the cursor's entry toggles to: toggling each
  // would leave a mixed selection mixed the other way round.
  if (HayVarias()) return CampoEnLote(cCampo, cValor);
  EscribeCampo(cCampo, cValor);
}

void TFrmJornel::SetTipoInsem(const QString& cCodigo) {
  if (HayVarias()) return CampoEnLote("TIPOINSEM", cCodigo.left(1).toStdString());
  EscribeCampo("TIPOINSEM", cCodigo.left(1).toStdString());
}

void TFrmJornel::SetConfirmado(const QString& cCodigo) {
  if (HayVarias()) return CampoEnLote("CONFIRMADO", cCodigo.left(1).toStdString());
  EscribeCampo("CONFIRMADO", cCodigo.left(1).toStdString());
}

void TFrmJornel::MnuBaja() {
  if (HayVarias()) return BajaEnLote();
  if (!HayEntrada()) return;
  oDbfJornel->Refresh();
  if (!HayEntrada()) return Sincroniza();
  const std::string cEstado = oDbfJornel->FieldGet("ESTADO").str;
  if (!EnBlanco(cEstado) && cEstado != "P") {
    ERROR(QStringLiteral("El estado de la cita no permite el borrado"));
    return;
  }
  if (!MSGBORRAR(QStringLiteral("¿Borrar la anotación seleccionada?"))) return;
  if (BORRAJORNEL(oDbfJornel.get()) && oDbfJornel->Eof()) oDbfJornel->Skip(-1);
  Sincroniza();
}

void TFrmJornel::MnuNotas() {
  if (!HayEntrada()) return;
  NOTASJORNEL(window(), oDbfJornel.get());
  // The note mark follows the entry's key, written or not; another seat may have
  // changed the entry meanwhile too.
  oBrowse->Refresh();
  MuestraFiesta();
}

void TFrmJornel::JornelEdit(bool lEditar, bool lCopiar) { JORNELEDIT(this, lEditar, lCopiar); }

void TFrmJornel::Reindexar() {
  // Rebuilding needs the diary for exclusive use, which this page's second handle
  // would deny it.
  oDbfCruce->Close();
  REINDEXAR(window(), {{"JORNEL", oDbfJornel.get()},
                       {"EVENTO", oDbfEvento.get()},
                       {"FIESTA", oDbfFiesta.get()},
                       {"GANADERIA", oDbfGanaderia.get()},
                       {"GANBAJA", oDbfGanBaja.get()},
                       {"TRABAJO", oDbfTrabajo.get()},
                       {"VET", oDbfControlador.get()}});
  AbreCruce();
  Sincroniza();
}

// --------------------------------------------------------------- keys and mouse

bool TFrmJornel::BrowseKeyDown(QKeyEvent* oEvent) {
  switch (oEvent->key()) {
    case Qt::Key_Insert:
      JornelEdit(false);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      JornelEdit(true);
      return true;
    case Qt::Key_Delete:
      MnuBaja();
      return true;
    case Qt::Key_F12:
      MnuNotas();
      return true;
    default:
      return false;
  }
}

void TFrmJornel::BrowseDblClick() { JornelEdit(true); }

void TFrmJornel::CreaPopup() {
  struct TItem {
    const char* cTitulo;
    const char* cImagen;
    const char* cAyuda;
    std::function<void()> bAccion;
  };
  const TItem aItems[] = {
      {"&Realizada", "Ok16", "Anotación de la jornel realizada",
       [this] { SetSituacion(QStringLiteral("R")); }},
      {"&Cancelada", "Cancelado16", "Anotación de la jornel cancelada",
       [this] { SetSituacion(QStringLiteral("C")); }},
      {"&Traspasada", "Traspasado16", "Anotación de la jornel traspasada",
       [this] { SetSituacion(QStringLiteral("T")); }},
      {"&Pendiente", "", "Anotación de la jornel en situación pendiente",
       [this] { SetSituacion(QStringLiteral(" ")); }},
      {nullptr, "", "", {}},
      {"&Copiar", "Copy16", "Duplicar la entrada en la jornel",
       [this] { JornelEdit(false, true); }},
      {"&Notas", "Nota16", "Anotaciones en formato de texto libre", [this] { MnuNotas(); }},
      {"&Historial de la entrada", "", "Quién ha cambiado la entrada, cuándo y qué",
       [this] { MNUHISTORIAL(this); }},
      {nullptr, "", "", {}},
      {"Exportar a ca&lendario...", "", "Grabar las citas pendientes del técnico como fichero de calendario",
       [this] { MNUEXPORTACALENDARIO(this); }},
      {"E&xportar a CSV...", "", "Grabar las anotaciones que se ven en un fichero para hoja de cálculo",
       [this] { MNUEXPORTACSV(this); }},
  };
  oPopup = new QMenu(this);
  oPopup->setObjectName(QStringLiteral("oPopup"));
  for (const TItem& i : aItems) {
    if (i.cTitulo == nullptr) {
      oPopup->addSeparator();
      continue;
    }
    QAction* oAction = oPopup->addAction(QString::fromUtf8(i.cTitulo));
    if (i.cImagen[0] != '\0') oAction->setIcon(JIMAGE(QString::fromUtf8(i.cImagen)));
    oAction->setStatusTip(QString::fromUtf8(i.cAyuda));
    connect(oAction, &QAction::triggered, this, i.bAccion);
  }
  // The calendar is the reports' work: offered only when the shell has lent it.
  QAction* oCalendario = oPopup->actions().at(oPopup->actions().size() - 2);
  connect(oPopup, &QMenu::aboutToShow, this, [oCalendario] { oCalendario->setVisible(HAYEXPORTACALENDARIO()); });

  // Repeated visits of the entry under the cursor.
  oPopup->addSeparator();
  auto bActual = [this](void (*bHaz)(TFrmJornel*, uint32_t)) {
    return [this, bHaz] {
      if (HayEntrada()) bHaz(this, oDbfJornel->RecNo());
    };
  };
  QAction* oRepetir = oPopup->addAction(QStringLiteral("&Repetir..."));
  oRepetir->setStatusTip(QString::fromUtf8("Repetir la anotación cada cierto número de días, semanas o meses"));
  connect(oRepetir, &QAction::triggered, this, bActual(MNUREPETIR));
  QMenu* oRepeticion = oPopup->addMenu(QString::fromUtf8("Repetició&n"));
  oRepeticion->menuAction()->setStatusTip(
      QString::fromUtf8("Las anotaciones pendientes y sin cambios de la repetición de esta anotación"));
  QAction* oMueve = oRepeticion->addAction(QStringLiteral("&Mover las pendientes..."));
  oMueve->setStatusTip(QString::fromUtf8("Mover unos días las anotaciones pendientes y sin cambios de la repetición"));
  connect(oMueve, &QAction::triggered, this, bActual(MNUREPETICIONMUEVE));
  QAction* oBorra = oRepeticion->addAction(QStringLiteral("&Borrar las pendientes"));
  oBorra->setStatusTip(QString::fromUtf8("Borrar las anotaciones pendientes y sin cambios de la repetición"));
  connect(oBorra, &QAction::triggered, this, bActual(MNUREPETICIONBORRA));
}

void TFrmJornel::BrowseContextMenu(const QPoint& oGlobal, const QPoint& oViewport, int nRow) {
  // Only over a data row: the header row takes the top 22 pixels of the grid.
  const int nY = oBrowse->viewport()->mapTo(oBrowse, oViewport).y();
  if (nRow < 0 || nY <= TBrowse::kHeaderHeight) return;
  oPopup->popup(oGlobal);
}
