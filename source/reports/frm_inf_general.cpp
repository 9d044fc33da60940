/*
 * Builds and prints the general diary report. The dialog gathers dates, codes, a state and the
 * notes choice. BtnAceptarClick checks them, fills a TInfGeneralFiltro and calls INFGENERAL.
 * INFGENERAL picks a layout from VARIANTESGENERAL by which codes are given, walks the diary table
 * from the first day and filters each entry by state and code prefixes. It prints columns through
 * TQkPrn, with PS_SUBCAB as the page header and PS_PRNTOTAL as the closing total. Layouts, state
 * names, state codes and combo items share one order, so positions index them directly.
 */
#include "reports/frm_inf_general.h"

#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "diary/jornel_text.h"
#include "lib/app_data.h"
#include "lib/config.h"
#include "lib/date_input.h"
#include "lib/exit_checks.h"
#include "lib/form_aspect.h"
#include "lib/lee_codigos.h"
#include "lib/qk_messages.h"
#include "lib/qk_prn.h"
#include "lib/show_hook.h"
#include "lib/upper_input.h"
#include "qt/layout_font.h"
#include "qt/text_codec.h"

namespace {

using C = TInfColumna;

constexpr const char* kTitulo = "Informe general";
// Same order as the oEstado items and the nEstado numbers, so nEstado 1 is kEstados[0].
const char* const kEstados[] = {"Pendiente", "Realizado", "Cancelado", "Traspasado", " (Todos)"};
// State code for each nEstado, by position: nEstado 2 gives 'R' and 1 gives a blank. The last
// character is never compared, since all states skip the test.
const char kCodigosEstado[] = " RCT*";

}  // namespace

// Each row gives its name, the event, job and technician flags that choose it, landscape, margin,
// widths with and without the state column, the columns after date and time, nTipo (its position
// from 1), note columns and total cells. aTodos holds one width more than aUno for the state
// column: InfDefecto has 15, 9, 19, then 63 for event, 63 for job, 14 for the number and 63 for
// the technician.
const std::vector<TInfVariante>& VARIANTESGENERAL() {
  static const std::vector<TInfVariante> aVariantes = {
      {"InfDefecto", false, false, false, true, 7, {15, 9, 19, 63, 63, 14, 63},
       {16, 10, 70, 70, 14, 70}, {C::kEvento, C::kTrabajo, C::kNumero, C::kTecnico}, 1,
       {27, 230}, {29, 228}, {5, 3}, {4, 3}},
      {"InfFiltroTrabajo", false, true, false, false, 0, {15, 9, 19, 56, 14, 56},
       {16, 10, 66, 14, 66}, {C::kEvento, C::kNumero, C::kTecnico}, 2,
       {27, 150}, {29, 148}, {4, 3}, {3, 3}},
      {"InfFiltroEvento", true, false, false, false, 0, {15, 9, 19, 56, 14, 56},
       {16, 10, 66, 14, 66}, {C::kTrabajo, C::kNumero, C::kTecnico}, 3,
       {27, 150}, {29, 148}, {4, 3}, {3, 3}},
      {"InfFiltroTecnico", false, false, true, false, 0, {15, 9, 19, 56, 56, 14},
       {16, 10, 66, 66, 14}, {C::kEvento, C::kTrabajo, C::kNumero}, 4,
       {27, 150}, {29, 148}, {5, 4}, {4, 3}},
      {"InfFiltroTrabajoTecnico", false, true, true, false, 10, {15, 9, 19, 105, 14},
       {16, 10, 125, 14}, {C::kEvento, C::kNumero}, 5, {27, 145}, {29, 143}, {4, 3}, {3, 3}},
      {"InfFiltroEventoTrabajo", true, true, false, false, 10, {15, 9, 19, 14, 105},
       {16, 10, 14, 125}, {C::kNumero, C::kTecnico}, 6, {27, 145}, {29, 143}, {3, 2}, {2, 2}},
      {"InfFiltroEventoTecnico", true, false, true, false, 10, {15, 9, 19, 105, 14},
       {16, 10, 125, 14}, {C::kTrabajo, C::kNumero}, 7, {27, 145}, {29, 143}, {4, 3}, {3, 3}},
  };
  return aVariantes;
}

// Every combination of the three flags matches a row once the triple case is folded, so the
// front() fallback is reached only if the table loses a row.
const TInfVariante& VARIANTEGENERAL(bool lEvento, bool lTrabajo, bool lTecnico) {
  // All three codes: the event-and-technician layout, which the job limits too.
  if (lEvento && lTrabajo && lTecnico) lTrabajo = false;
  for (const TInfVariante& v : VARIANTESGENERAL()) {
    if (v.lEvento == lEvento && v.lTrabajo == lTrabajo && v.lTecnico == lTecnico) return v;
  }
  return VARIANTESGENERAL().front();
}

QString ESTADOGENERAL(int nEstado) {
  // Outside 1 to 5 the name is empty.
  return nEstado >= 1 && nEstado <= 5 ? QString::fromLatin1(kEstados[nEstado - 1]) : QString();
}

QStringList INFGENERALCABECERA(const TInfGeneralFiltro& f) {
  QStringList a;
  // Equal dates make a one-day heading; otherwise the heading gives the span.
  if (f.dDesde == f.dHasta) {
    a << QString::fromUtf8("Trabajos del día: ") + DTOC2(f.dDesde);
  } else {
    a << QString::fromUtf8("Trabajos desde el día: ") + DTOC2(f.dDesde) +
             QString::fromUtf8(" hasta el día: ") + DTOC2(f.dHasta);
  }
  if (!f.cEvento.isEmpty()) a << QStringLiteral("Con evento: ") + f.cEvento + QStringLiteral("  ") + f.cEventoTxt;
  CABLST(7, a, f.cTrabajo, f.cTrabajo, QStringLiteral("trabajo"), f.cTrabajoTxt);
  CABLST(7, a, f.cTecnico, f.cTecnico, QString::fromUtf8("técnico"), f.cTecnicoTxt);
  if (f.nEstado != 5) a << QStringLiteral("Con estado: ") + ESTADOGENERAL(f.nEstado);
  return a;
}

void PS_SUBCAB(TQkPrn& o, int nTipo, bool lTodos, const std::vector<std::pair<double, double>>& aPrincipal) {
  // The page header may run while other columns are set, so it prints with the main layout and
  // then restores both the columns and the bold state.
  const auto aAntes = o.aCols;
  o.aCols = aPrincipal;
  const bool lBold = o.Bold(true);
  o.ColLinea();
  o.ColPrint({QStringLiteral("Fecha"), QStringLiteral("Hora")});
  if (lTodos) o.ColPrint(QStringLiteral("Estado"));
  // nTipo is a layout's position from 1, so nTipo - 1 finds its row and its columns in print
  // order.
  for (const TInfColumna c : VARIANTESGENERAL().at(nTipo - 1).aColumnas) {
    switch (c) {
      case C::kEvento:
        o.ColPrint(QStringLiteral("Evento"));
        break;
      case C::kTrabajo:
        o.ColPrint(QStringLiteral("Trabajo"));
        break;
      case C::kNumero:
        o.Right();
        o.ColPrint(QString::fromUtf8("Número"));
        o.Left();
        break;
      case C::kTecnico:
        // The title of the event-and-job layout has always been written so.
        o.ColPrint(nTipo == 6 ? QStringLiteral("Tecnico") : QString::fromUtf8("Técnico"));
        break;
    }
  }
  o.Bold(lBold);
  o.ColRaya();
  o.aCols = aAntes;
}

// Prints nCeldas leading cells with "Total" in cell nColumna, then the sum right-aligned in the
// next cell. InfDefecto with all states has {5, 3}, so "Total" falls under the state column and
// the sum under the sixth column, the number.
void PS_PRNTOTAL(TQkPrn& o, int nCeldas, int nColumna, double nTotal) {
  o.ColLinea();
  o.Bold(true);
  for (int i = 1; i <= nCeldas; ++i) o.ColPrint(i == nColumna ? QStringLiteral("Total") : QString());
  o.Right();
  o.ColPrint(NTRIM0(nTotal));
  o.Left();
  o.Bold(false);
}

namespace {

// Prefix match on the Windows-1252 bytes of the field. An empty code matches every entry, and a
// field shorter than the code never matches.
bool Empieza(const std::string& cCampo, const QString& cCodigo) {
  if (cCodigo.isEmpty()) return true;
  const std::string c = xb::qt::ToAnsi(cCodigo);
  return cCampo.compare(0, c.size(), c) == 0;
}

void PrnNotas(TQkPrn& o, TInfTablas& t, double a, double b) {
  // An entry without note text prints nothing. Otherwise the note prints with the columns set to a
  // and b, and the report's columns come back afterwards.
  const QString cTexto = t.Notas();
  if (cTexto.isEmpty()) return;
  const auto aAntes = o.aCols;
  o.SetCols({a, b});
  o.PrintNota(cTexto, 2, b);
  o.aCols = aAntes;
}

}  // namespace

TInfSalida INFGENERAL(TInfTablas& t, const TInfGeneralFiltro& f, const QString& cTitulo) {
  const TInfVariante& v = VARIANTEGENERAL(!f.cEvento.isEmpty(), !f.cTrabajo.isEmpty(), !f.cTecnico.isEmpty());
  const bool lTodos = f.nEstado == 5;
  // qBound keeps the index within kCodigosEstado: nEstado 3 gives 'C'.
  const std::string cEstado(1, kCodigosEstado[qBound(1, f.nEstado, 5) - 1]);
  const QStringList aCabecera = INFGENERALCABECERA(f);
  const int32_t nDesde = DATETOJDN(f.dDesde);
  const int32_t nHasta = f.dHasta.isValid() ? DATETOJDN(f.dHasta) : 0;
  return INFEJECUTA(v.lApaisado, [&](TQkPrn& o) {
    o.nMargen = v.nMargen;
    // aPrincipal is captured by value in the header callback, so page titles keep the main layout
    // even when PrnNotas changes o.aCols.
    const auto aPrincipal = o.SetCols(lTodos ? v.aTodos : v.aUno);
    o.AbrePrint(cTitulo, aCabecera, [&o, &v, lTodos, aPrincipal] {
      PS_SUBCAB(o, v.nTipo, lTodos, aPrincipal);
    });
    // The note columns and total cells follow the same choice between the all-states and one-state
    // widths.
    const double* aNotas = lTodos ? v.aNotasTodos : v.aNotasUno;
    int nEntradas = 0;
    double nTotal = 0;
    xb::Dataset& d = t.oDbfJornel;
    // VeAlDia places the diary at the first day, and the loop stops at the first entry past
    // nHasta, so it relies on the entries running in date order. A zero nDesde prints nothing.
    for (t.VeAlDia(f.dDesde); nDesde != 0 && !d.Eof() && t.Fecha() <= nHasta; d.Skip(1)) {
      const std::string cSuEstado = d.FieldGet("ESTADO").str;
      // An empty ESTADO counts as a blank, the Pendiente code.
      if (!lTodos && (cSuEstado.empty() ? std::string(" ") : cSuEstado.substr(0, 1)) != cEstado) continue;
      // All three code filters are prefix tests on the raw fields. The job filter applies even in
      // the event-and-technician layout chosen when all three codes are given.
      if (!Empieza(d.FieldGet("EVENTO").str, f.cEvento) || !Empieza(d.FieldGet("TRABAJO").str, f.cTrabajo) ||
          !Empieza(d.FieldGet("CONTROLA").str, f.cTecnico)) {
        continue;
      }
      o.ColLinea();
      o.ColPrint({DTOC2(JDNTODATE(t.Fecha())), SHOWHORA(QString::fromStdString(t.Campo("HORA")))});
      if (lTodos) o.ColPrint(ESTADO(xb::qt::FromAnsi(cSuEstado)));
      for (const TInfColumna c : v.aColumnas) {
        switch (c) {
          case C::kEvento:
            o.ColPrint(t.Evento());
            break;
          case C::kTrabajo:
            o.ColPrint(t.Trabajo());
            break;
          case C::kNumero:
            o.Right();
            o.ColPrint(t.Numero());
            o.Left();
            break;
          case C::kTecnico:
            o.ColPrint(t.Tecnico());
            break;
        }
      }
      if (f.lNotas && t.TieneNotas()) PrnNotas(o, t, aNotas[0], aNotas[1]);
      ++nEntradas;
      // NUMERO is summed for every printed entry; the total is printed only in insemination mode.
      nTotal += d.FieldGet("NUMERO").num;
    }
    if (nEntradas == 0) o.CancelPrint(kSinDatos);
    o.ColRaya();
    if (f.lInsemina) {
      const int* aTotal = lTodos ? v.aTotalTodos : v.aTotalUno;
      PS_PRNTOTAL(o, aTotal[0], aTotal[1], nTotal);
    }
    return o.ClosePrint();
  });
}

// ------------------------------------------------------------------ the dialog

TFrmInfGeneral::TFrmInfGeneral(QWidget* oParent) : TFrmInfDialogo(oParent) {
  CreateForm();
  FormInitialize();
}

void TFrmInfGeneral::CreateForm() {
  CreaVentana(kTitulo, 501, 271);

  // Labels and names sit 2 pixels lower than their fields, so their text lines up with the
  // field's.
  auto bEtiqueta = [this](const char* cTexto, int nTop, QWidget* oCampo) {
    auto* l = new QLabel(QString::fromUtf8(cTexto), oBevel1);
    l->setGeometry(10, nTop + 2, 105, 17);
    l->setBuddy(oCampo);
  };
  auto bCampo = [this](const char* cNombre, int nTop, int nAncho, int nMax) {
    auto* e = new QLineEdit(oBevel1);
    e->setObjectName(QString::fromLatin1(cNombre));
    e->setGeometry(120, nTop, nAncho, 20);
    e->setMaxLength(nMax);
    return e;
  };
  auto bNombre = [this](const char* cNombre, int nTop) {
    auto* l = new QLabel(oBevel1);
    l->setObjectName(QString::fromLatin1(cNombre));
    l->setGeometry(230, nTop + 2, 225, 17);
    l->setProperty("dataLabel", true);
    return l;
  };
  // The dates take the longest form they are typed in, 05/03/2024.
  oFechaIni = bCampo("oFechaIni", 10, 80, 10);
  oFechaFin = bCampo("oFechaFin", 35, 80, 10);
  oEvento = bCampo("oEvento", 60, 35, 2);
  oTrabajo = bCampo("oTrabajo", 85, 35, 2);
  oTecnico = bCampo("oTecnico", 110, 35, 2);
  // Typed text goes to upper case in the end date and the three code fields.
  for (QLineEdit* e : {oFechaFin, oEvento, oTrabajo, oTecnico}) MAYUSCULAS(e);
  oEventoTxt = bNombre("oEventoTxt", 60);
  oTrabajoTxt = bNombre("oTrabajoTxt", 85);
  oTecnicoTxt = bNombre("oTecnicoTxt", 110);
  oEstado = new QComboBox(oBevel1);
  oEstado->setObjectName(QStringLiteral("oEstado"));
  oEstado->setGeometry(120, 135, 100, 24);
  // The items follow kEstados order, so currentIndex() + 1 is nEstado.
  for (const char* c : kEstados) oEstado->addItem(QString::fromLatin1(c));
  oNotas = new QComboBox(oBevel1);
  oNotas->setObjectName(QStringLiteral("oNotas"));
  oNotas->setGeometry(120, 161, 50, 24);
  oNotas->addItems({QStringLiteral("Si"), QStringLiteral("No")});
  // The dialog filters key presses on both combos so a letter can pick an item.
  for (QComboBox* c : {oEstado, oNotas}) c->installEventFilter(this);
  bEtiqueta("Desde la fecha:", 10, oFechaIni);
  bEtiqueta("Hasta la fecha:", 35, oFechaFin);
  bEtiqueta("Sólo evento:", 60, oEvento);
  bEtiqueta("Sólo trabajo:", 85, oTrabajo);
  bEtiqueta("Sólo técnico:", 110, oTecnico);
  bEtiqueta("Con estado:", 135, oEstado);
  bEtiqueta("Imprimir notas:", 161, oNotas);

  CreaBotones(304, 404, 231, [this] { BtnAceptarClick(); });

  // Tab runs down the fields in screen order, then to the buttons.
  setTabOrder(oFechaIni, oFechaFin);
  setTabOrder(oFechaFin, oEvento);
  setTabOrder(oEvento, oTrabajo);
  setTabOrder(oTrabajo, oTecnico);
  setTabOrder(oTecnico, oEstado);
  setTabOrder(oEstado, oNotas);
  setTabOrder(oNotas, oAceptar);
  setTabOrder(oAceptar, oCancelar);

  // Only the five line edits get exit checks; the combos can hold no value other than their items.
  oChecks_ = new TExitChecks(this);
  const QList<QWidget*> aCancelar{oCancelar};
  oChecks_->Add(oFechaIni, [this](QWidget* w) { return FechaExit(w); }, aCancelar);
  oChecks_->Add(oFechaFin, [this](QWidget* w) { return FechaFinExit(w); }, aCancelar);
  oChecks_->Add(oEvento, [this](QWidget* w) { return EventoExit(w); }, aCancelar);
  oChecks_->Add(oTrabajo, [this](QWidget* w) { return TrabajoExit(w); }, aCancelar);
  oChecks_->Add(oTecnico, [this](QWidget* w) { return TecnicoExit(w); }, aCancelar);
  oChecks_->SetAceptar(oAceptar);
}

void TFrmInfGeneral::FormInitialize() {
  CENTRAFORM(this);
  ASPECTOFORM(this);
  ASPECTODATOS(oBevel1);
  SETMODOEDIT(this);
  oEstado->setCurrentIndex(4);
  LEEGANADERIA(oEvento, this, &oTablas.oDbfGanaderia);
  LEETRABAJO(oTrabajo, this, &oTablas.oDbfTrabajo);
  LEETECNICO(oTecnico, this, &oTablas.oDbfControlador);
  oFechaIni->setFocus();
}

namespace {

// The check may rewrite the code and gives the name. The field is set again only when the code
// changed, and the label shows the name even when an error is returned and reported.
bool Codigo(QLineEdit* e, QLabel* oTxt, const std::function<QString(QString*, QString*)>& bComprueba) {
  QString cCodigo = e->text();
  QString cNombre;
  const QString cError = bComprueba(&cCodigo, &cNombre);
  if (cCodigo != e->text()) e->setText(cCodigo);
  oTxt->setText(cNombre);
  if (cError.isEmpty()) return true;
  ERROR(cError);
  return false;
}

}  // namespace

bool TFrmInfGeneral::FechaExit(QWidget*) { return FECHACAMPO(oFechaIni); }

bool TFrmInfGeneral::FechaFinExit(QWidget*) {
  if (!FECHACAMPO(oFechaFin)) return false;
  const QDate dIni = TEXTTODATE(oFechaIni->text().trimmed());
  // The order of the dates is tested only when the start date parses.
  if (dIni.isValid() && TEXTTODATE(oFechaFin->text().trimmed()) < dIni) {
    // Told, but the focus moves on: Aceptar stops on it.
    ERROR(QStringLiteral("La fecha final no puede ser anterior a la inicial"));
  }
  return true;
}

bool TFrmInfGeneral::EventoExit(QWidget*) {
  return Codigo(oEvento, oEventoTxt, [this](QString* c, QString* n) { return COMPRUEBAEVENTO(oTablas, *c, n); });
}

bool TFrmInfGeneral::TrabajoExit(QWidget*) {
  return Codigo(oTrabajo, oTrabajoTxt, [this](QString* c, QString* n) { return COMPRUEBATRABAJO(oTablas, c, n); });
}

bool TFrmInfGeneral::TecnicoExit(QWidget*) {
  return Codigo(oTecnico, oTecnicoTxt, [this](QString* c, QString* n) { return COMPRUEBATECNICO(oTablas, c, n); });
}

bool TFrmInfGeneral::eventFilter(QObject* oWatched, QEvent* oEvent) {
  // A letter picks the item at its position in cLetras and moves the focus on. For oEstado, P, R,
  // C and T give 0 to 3, and '(' or a space give 4 (the space's 5 is cut to the last index). For
  // oNotas, S gives Si and N gives No. Other keys go to the combo.
  if (oEvent->type() == QEvent::KeyPress && (oWatched == oEstado || oWatched == oNotas)) {
    const QString cTecla = static_cast<QKeyEvent*>(oEvent)->text().toUpper();
    const QString cLetras = oWatched == oEstado ? QStringLiteral("PRCT( ") : QStringLiteral("SN");
    const int nPos = cTecla.size() == 1 ? cLetras.indexOf(cTecla) : -1;
    if (nPos >= 0) {
      auto* oCombo = static_cast<QComboBox*>(oWatched);
      oCombo->setCurrentIndex(qMin(nPos, oCombo->count() - 1));
      focusNextChild();
      return true;
    }
  }
  return QDialog::eventFilter(oWatched, oEvent);
}

void TFrmInfGeneral::BtnAceptarClick() {
  // The checks run in order: the field checks, the diary table (with the open error kept from the
  // constructor), both dates again, then their order.
  if (!oChecks_->Acepta()) return;
  if (!oTablas.oDbfJornel.active()) {
    ERROR(oTablas.cError);
    return;
  }
  // Both days as their fields read them, whichever field was left last: a wrong one is
  // "Fecha incorrecta", an empty one asked for.
  for (QLineEdit* e : {oFechaIni, oFechaFin}) {
    if (!FECHACAMPO(e)) {
      oChecks_->Enfoca(e);
      return;
    }
  }
  TInfGeneralFiltro f;
  f.dDesde = TEXTTODATE(oFechaIni->text());
  f.dHasta = TEXTTODATE(oFechaFin->text());
  // Checked again here because FechaFinExit only warns and lets the focus leave.
  if (f.dHasta < f.dDesde) {
    ERROR(QStringLiteral("La fecha final no puede ser anterior a la inicial"));
    oChecks_->Enfoca(oFechaIni);
    return;
  }
  f.cEvento = oEvento->text().trimmed();
  f.cTrabajo = oTrabajo->text().trimmed();
  f.cTecnico = oTecnico->text().trimmed();
  f.cEventoTxt = oEventoTxt->text();
  f.cTrabajoTxt = oTrabajoTxt->text();
  f.cTecnicoTxt = oTecnicoTxt->text();
  // nEstado runs 1 to 5 in item order. Item 0 is Si, so notes print unless No is chosen.
  f.nEstado = oEstado->currentIndex() + 1;
  f.lNotas = oNotas->currentIndex() == 0;
  f.lInsemina = AppData().lInsemina;
  // The outcome is kept in oUltima, and the dialog stays open for another report.
  oUltima = INFGENERAL(oTablas, f, windowTitle());
}

int TFrmInfGeneral::exec() {
  // Arms the show hook for this dialog before the modal loop starts.
  TShowHook<TFrmInfGeneral>::Arm(this);
  return QDialog::exec();
}

void TFrmInfGeneral::SetShowHook(std::function<void(TFrmInfGeneral*)> bHook) {
  TShowHook<TFrmInfGeneral>::Set(std::move(bHook));
}

void MNUINFGENERAL(QWidget* oParent) {
  TFrmInfGeneral oForm(oParent);
  // The dates are filled in before exec: today less 30 days up to today.
  oForm.oFechaIni->setText(DTOC2(FECHAHOY().addDays(-30)));
  oForm.oFechaFin->setText(DTOC2(FECHAHOY()));
  oForm.exec();
}
