/*
 * Prints a technician's week sheet and writes a span of their pending entries as a calendar file,
 * both from one dialog. MNUINFSEMANA opens it and Propone fills the technician and the day.
 * MuestraSemana then shows the week and, when asked, copies its Monday and Sunday into the
 * calendar span. Aceptar runs Comprueba and then INFSEMANA, which gathers the visits through
 * PendientesTecnico before printing. Each of the seven days then gets a heading with its visits,
 * or a line saying there are none. Calendario runs the same checks plus the span's own, asks for a
 * file name and passes everything to EXPORTAICAL.
 */
#include "reports/frm_inf_semana.h"

#include <QFrame>
#include <algorithm>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "data/code_text.h"
#include "diary/frm_jornel.h"
#include "diary/jornel_text.h"
#include "lib/config.h"
#include "lib/date_input.h"
#include "lib/exit_checks.h"
#include "lib/form_aspect.h"
#include "lib/frm_guarda_como.h"
#include "lib/lee_codigos.h"
#include "lib/qk_messages.h"
#include "lib/qk_prn.h"
#include "lib/show_hook.h"
#include "lib/upper_input.h"
#include "qt/layout_font.h"
#include "qt/text_codec.h"
#include "reports/jornel_ical.h"

namespace {

constexpr const char* kTitulo = "Hoja semanal del técnico";

// Hora, Ganadería, Trabajo, Teléfono (mm); the address and the notes take everything
// after the time.
const std::vector<double> kColumnas = {12, 80, 50, 32};
// The first column matches the 12 mm of the time, so a long text in the second lines up with
// Ganadería.
const std::vector<double> kLargo = {12, 171};

// One visit copied out of the diary and the catalogues during the walk, so the printing works from
// these copies after PendientesTecnico has put the diary back in date order.
struct TVisita {
  QDate dFecha;
  QString cHora, cGanaderia, cLugar, cTelefono, cTrabajo, cNota;
};

// Reads the diary's current entry; it is valid only inside the PendientesTecnico callback.
TVisita Visita(TInfTablas& t) {
  TVisita v;
  v.dFecha = JDNTODATE(t.Fecha());
  v.cHora = SHOWHORA(QString::fromStdString(t.Campo("HORA")));
  const TInfTablas::TFicha f = t.Ficha();
  // The code alone when the catalogue gives no name, otherwise code, two blanks and name: "0123"
  // and "López" give "0123  López".
  v.cGanaderia = f.cNombre.isEmpty() ? f.cCodigo : f.cCodigo + QStringLiteral("  ") + f.cNombre;
  QStringList aLugar;
  // Empty parts are dropped before joining: an address "Calle 1" with no town gives "Calle 1", and
  // with town "Villa" gives "Calle 1, Villa".
  for (const QString& s : {f.cDireccion, f.cPoblacion}) {
    if (!s.isEmpty()) aLugar << s;
  }
  v.cLugar = aLugar.join(QStringLiteral(", "));
  v.cTelefono = f.cTelefono;
  // The catalogue's name for the job, or the bare code when it gives none.
  v.cTrabajo = TRABAJOTXT(xb::qt::FromAnsi(t.Campo("TRABAJO")), &t.oDbfTrabajo);
  if (v.cTrabajo.isEmpty()) v.cTrabajo = xb::qt::FromAnsi(t.Campo("TRABAJO"));
  // The note store is read only for entries that point at a note.
  if (t.TieneNotas()) v.cNota = t.Notas();
  return v;
}

// The same save-and-restore of columns and bold as the page titles of the pending report, with
// this sheet's four titles.
void Titulos(TQkPrn& o, const std::vector<std::pair<double, double>>& aPrincipal) {
  const auto aAntes = o.aCols;
  o.aCols = aPrincipal;
  const bool lBold = o.Bold(true);
  o.ColLinea();
  o.ColPrint({QStringLiteral("Hora"), QString::fromUtf8("Ganadería"), QStringLiteral("Trabajo"),
              QString::fromUtf8("Teléfono")});
  o.Bold(lBold);
  o.ColRaya();
  o.aCols = aAntes;
}

// A text across the whole width after the time, on a row of its own.
void Largo(TQkPrn& o, const QString& cTexto) {
  const auto aAntes = o.aCols;
  o.SetCols(kLargo);
  // The text goes in column 2, 171 mm wide, wrapping onto as many rows as it needs.
  o.PrintNota(cTexto, 2, kLargo[1]);
  o.aCols = aAntes;
}

}  // namespace

// dayOfWeek runs from 1 for Monday to 7 for Sunday. A Thursday (4) goes back 3 days, and a Sunday
// (7) goes back 6, so Sunday belongs to the week it ends.
QDate LUNES(const QDate& dDia) { return dDia.addDays(1 - dDia.dayOfWeek()); }

TInfSalida INFSEMANA(TInfTablas& t, const QString& cTecnico, const QString& cTecnicoTxt, const QDate& dDia,
                     const QString& cTitulo) {
  const QDate dLunes = LUNES(dDia);
  const QDate dDomingo = dLunes.addDays(6);
  std::vector<TVisita> aVisitas;
  // The visits are gathered before printing starts and come in date and time order, which the
  // day-by-day walk below relies on.
  t.PendientesTecnico(cTecnico, dLunes, dDomingo, [&] { aVisitas.push_back(Visita(t)); });
  const QStringList aCabecera{
      QString::fromUtf8("Técnico: ") + cTecnico.trimmed() + QStringLiteral("  ") + cTecnicoTxt,
      QStringLiteral("Semana del lunes ") + DTOC2(dLunes) + QStringLiteral(" al domingo ") + DTOC2(dDomingo)};
  return INFEJECUTA(false, [&](TQkPrn& o) {
    const auto aPrincipal = o.SetCols(kColumnas);
    o.AbrePrint(cTitulo, aCabecera, [&o, aPrincipal] { Titulos(o, aPrincipal); });
    // A week with no visits is cancelled as having no data before any day heading prints.
    if (aVisitas.empty()) o.CancelPrint(kSinDatos);
    // it only moves forward, taking each day's run of visits in turn.
    auto it = aVisitas.begin();
    for (QDate d = dLunes; d <= dDomingo; d = d.addDays(1)) {
      // itFin is the first visit not on day d. Because the visits are sorted and all fall in the
      // week, it to itFin is that day's run, and it is empty when the day has none.
      const auto itFin = std::find_if(it, aVisitas.end(), [d](const TVisita& v) { return v.dFecha != d; });
      // A day's heading never stands alone at the foot of a page.
      if (o.lHayDatos && !o.CabenLineas(it == itFin ? 2 : 3)) o.SaltaPagina();
      // The row first: a page it starts has its heading, whose fonts would undo the bold.
      o.ColLinea();
      const bool lBold = o.Bold(true);
      o.PrintCont(TFrmJornel::FechaLarga(d));
      o.Bold(lBold);
      if (it == itFin) {
        const bool lCursiva = o.Cursiva(true);
        o.ColLinea();
        // The placeholder goes in column 2, under Ganadería, in italics.
        o.nCol = 2;
        o.ColPrint(QStringLiteral("Sin visitas pendientes"));
        o.Cursiva(lCursiva);
      }
      for (; it != itFin; ++it) {
        o.ColLinea();
        o.ColPrint({it->cHora, it->cGanaderia, it->cTrabajo, it->cTelefono});
        // The address and then the note each take a full-width row of their own under the visit
        // row; the note is in italics.
        if (!it->cLugar.isEmpty()) Largo(o, it->cLugar);
        if (!it->cNota.isEmpty()) {
          const bool lCursiva = o.Cursiva(true);
          Largo(o, it->cNota);
          o.Cursiva(lCursiva);
        }
      }
      o.ColRaya(15);
    }
    return o.ClosePrint();
  });
}

// ------------------------------------------------------------------ the dialog

TFrmInfSemana::TFrmInfSemana(QWidget* oParent) : TFrmInfDialogo(oParent) {
  CreateForm();
  FormInitialize();
}

void TFrmInfSemana::CreateForm() {
  CreaVentana(kTitulo, 501, 201);

  // Labels sit 2 px lower than their 20 px fields so the text lines up. Fields start at x 140 and
  // the read-only texts at x 240.
  auto bEtiqueta = [this](const char* cTexto, int nTop, QWidget* oCampo) {
    auto* l = new QLabel(QString::fromUtf8(cTexto), oBevel1);
    l->setGeometry(10, nTop + 2, 125, 17);
    l->setBuddy(oCampo);
  };
  auto bCampo = [this](const char* cNombre, int nTop, int nAncho, int nMax) {
    auto* e = new QLineEdit(oBevel1);
    e->setObjectName(QString::fromLatin1(cNombre));
    e->setGeometry(140, nTop, nAncho, 20);
    e->setMaxLength(nMax);
    return e;
  };
  auto bTexto = [this](const char* cNombre, int nTop) {
    auto* l = new QLabel(oBevel1);
    l->setObjectName(QString::fromLatin1(cNombre));
    l->setGeometry(240, nTop + 2, 220, 17);
    l->setProperty("dataLabel", true);
    return l;
  };
  // Two characters at most, matching PendientesTecnico, which takes no code longer than two.
  oTecnico = bCampo("oTecnico", 10, 35, 2);
  MAYUSCULAS(oTecnico);
  oTecnicoTxt = bTexto("oTecnicoTxt", 10);
  oDia = bCampo("oDia", 35, 80, 10);
  oSemanaTxt = bTexto("oSemanaTxt", 35);
  oDesde = bCampo("oDesde", 75, 80, 10);
  oHasta = bCampo("oHasta", 100, 80, 10);
  // The labels are made after the fields because each becomes the buddy of its field.
  bEtiqueta("Técnico:", 10, oTecnico);
  bEtiqueta("Semana del día:", 35, oDia);
  bEtiqueta("Calendario desde:", 75, oDesde);
  bEtiqueta("Calendario hasta:", 100, oHasta);
  auto* oRaya = new QFrame(oBevel1);
  oRaya->setGeometry(10, 63, 450, 2);
  oRaya->setFrameStyle(QFrame::HLine | QFrame::Sunken);

  oCalendario = new QPushButton(QStringLiteral("Calen&dario"), this);
  oCalendario->setGeometry(204, 161, 80, 25);
  oCalendario->setToolTip(QString::fromUtf8("Grabar las visitas pendientes como fichero de calendario (.ics)"));
  connect(oCalendario, &QPushButton::clicked, this, &TFrmInfSemana::BtnCalendarioClick);
  CreaBotones(304, 404, 161, [this] { BtnAceptarClick(); });
  // With autoDefault off, Calendario is not pressed by Enter just because it has focus.
  oCalendario->setAutoDefault(false);

  setTabOrder(oTecnico, oDia);
  setTabOrder(oDia, oDesde);
  setTabOrder(oDesde, oHasta);
  setTabOrder(oHasta, oCalendario);
  setTabOrder(oCalendario, oAceptar);
  setTabOrder(oAceptar, oCancelar);

  // Calendario checks every field itself, as Aceptar does.
  oChecks_ = new TExitChecks(this);
  // Leaving a field towards Cancelar or Calendario skips that field's check.
  const QList<QWidget*> aExcepto{oCancelar, oCalendario};
  oChecks_->Add(oTecnico, [this](QWidget* w) { return TecnicoExit(w); }, aExcepto);
  oChecks_->Add(oDia, [this](QWidget* w) { return DiaExit(w); }, aExcepto);
  oChecks_->Add(oDesde, [this](QWidget* w) { return DesdeExit(w); }, aExcepto);
  oChecks_->Add(oHasta, [this](QWidget* w) { return HastaExit(w); }, aExcepto);
  oChecks_->SetAceptar(oAceptar);
}

void TFrmInfSemana::FormInitialize() {
  CENTRAFORM(this);
  ASPECTOFORM(this);
  ASPECTODATOS(oBevel1);
  SETMODOEDIT(this);
  LEETECNICO(oTecnico, this, &oTablas.oDbfControlador);
  oTecnico->setFocus();
}

namespace {

// An invalid QDate when the text is not a date, including an empty field.
QDate FechaDe(QLineEdit* e) { return TEXTTODATE(e->text().trimmed()); }

}  // namespace

void TFrmInfSemana::Propone(const QString& cTecnico, const QDate& dDia) {
  oTecnico->setText(cTecnico.trimmed());
  // Only the name is used here; the check's message is not shown while the dialog opens.
  if (!cTecnico.trimmed().isEmpty()) {
    QString cCodigo = oTecnico->text();
    QString cNombre;
    COMPRUEBATECNICO(oTablas, &cCodigo, &cNombre);
    oTecnicoTxt->setText(cNombre);
  }
  // An invalid day proposes today.
  oDia->setText(DTOC2(dDia.isValid() ? dDia : FECHAHOY()));
  // The span is set too, so the calendar starts as the proposed week.
  MuestraSemana(true);
}

void TFrmInfSemana::MuestraSemana(bool lPeriodo) {
  const QDate d = FechaDe(oDia);
  // A day that does not read as a date clears the week text and leaves the calendar span as it is.
  if (!d.isValid()) {
    oSemanaTxt->clear();
    return;
  }
  const QDate dLunes = LUNES(d);
  oSemanaTxt->setText(QStringLiteral("Del ") + DTOC2(dLunes) + QStringLiteral(" al ") + DTOC2(dLunes.addDays(6)));
  if (lPeriodo) {
    oDesde->setText(DTOC2(dLunes));
    oHasta->setText(DTOC2(dLunes.addDays(6)));
  }
}

bool TFrmInfSemana::TecnicoExit(QWidget*) {
  QString cCodigo = oTecnico->text();
  QString cNombre;
  QString cError = COMPRUEBATECNICO(oTablas, &cCodigo, &cNombre);
  // The checked code is written back only when it changed, for example "5" becoming "05".
  if (cCodigo != oTecnico->text()) oTecnico->setText(cCodigo);
  oTecnicoTxt->setText(cNombre);
  // An empty code passes COMPRUEBATECNICO without a message, so the requirement is added here.
  if (cError.isEmpty() && cCodigo.trimmed().isEmpty()) cError = QString::fromUtf8("Ha de indicar el técnico");
  if (cError.isEmpty()) return true;
  ERROR(cError);
  return false;
}

bool TFrmInfSemana::DiaExit(QWidget*) {
  // The day is read before FECHACAMPO rewrites it, so the old and new weeks can be compared.
  const QDate dAntes = FechaDe(oDia);
  // On a wrong day neither the week text nor the span changes.
  if (!FECHACAMPO(oDia)) return false;
  // A new week brings its own span for the calendar.
  MuestraSemana(!dAntes.isValid() || LUNES(dAntes) != LUNES(FechaDe(oDia)) || oDesde->text().trimmed().isEmpty());
  return true;
}

bool TFrmInfSemana::DesdeExit(QWidget*) { return FECHACAMPO(oDesde); }

bool TFrmInfSemana::HastaExit(QWidget*) {
  if (!FECHACAMPO(oHasta)) return false;
  const QDate dDesde = FechaDe(oDesde);
  // An end before the start is reported, but the field can still be left. BtnCalendarioClick
  // checks the range again.
  if (dDesde.isValid() && FechaDe(oHasta) < dDesde) {
    ERROR(QStringLiteral("La fecha final no puede ser anterior a la inicial"));
  }
  return true;
}

// Only the diary, the technician and the day are checked. The calendar span is checked by
// BtnCalendarioClick alone, so it never blocks the week sheet.
bool TFrmInfSemana::Comprueba() {
  if (!oTablas.oDbfJornel.active()) {
    ERROR(oTablas.cError);
    return false;
  }
  // The checks get nullptr as the next widget, since none of them uses it.
  const std::pair<QLineEdit*, std::function<bool()>> aCampos[] = {
      {oTecnico, [this] { return TecnicoExit(nullptr); }},
      {oDia, [this] { return DiaExit(nullptr); }},
  };
  for (const auto& [oCampo, bCheck] : aCampos) {
    if (!bCheck()) {
      oChecks_->Enfoca(oCampo);
      return false;
    }
  }
  return true;
}

void TFrmInfSemana::BtnAceptarClick() {
  // The pending exit checks run first; Comprueba then checks every field again, whatever has
  // focus.
  if (!oChecks_->Acepta() || !Comprueba()) return;
  oUltima = INFSEMANA(oTablas, oTecnico->text(), oTecnicoTxt->text(), FechaDe(oDia), windowTitle());
}

void TFrmInfSemana::BtnCalendarioClick() {
  if (!Comprueba()) return;
  for (QLineEdit* e : {oDesde, oHasta}) {
    if (!FECHACAMPO(e)) {
      oChecks_->Enfoca(e);
      return;
    }
  }
  const QDate dDesde = FechaDe(oDesde), dHasta = FechaDe(oHasta);
  // Equal days pass and give a one-day span.
  if (dHasta < dDesde) {
    ERROR(QStringLiteral("La fecha final no puede ser anterior a la inicial"));
    oChecks_->Enfoca(oDesde);
    return;
  }
  // The proposed name is "Jornel-", the trimmed code, "-", the start as yyyyMMdd and ".ics".
  const QString cPropuesto = QStringLiteral("Jornel-%1-%2.ics")
                                 .arg(oTecnico->text().trimmed(), dDesde.toString(QStringLiteral("yyyyMMdd")));
  const QString cFichero = TFrmGuardaComo::Pide(this, QStringLiteral("Grabar el calendario"),
                                                QStringLiteral("Calendarios (*.ics)"), QStringLiteral("ics"),
                                                cPropuesto);
  // An empty name means the save dialog was cancelled, and nothing is written.
  if (cFichero.isEmpty()) return;
  oUltima = EXPORTAICAL(oTablas, oTecnico->text(), dDesde, dHasta, cFichero);
  switch (oUltima.nResultado) {
    case TInfResultado::kImpreso:
      // The count that EXPORTAICAL leaves in nPaginas is shown as the number of appointments,
      // singular for exactly one.
      MSGAVISO(QStringList{QStringLiteral("Calendario grabado con %1 %2 en").arg(oUltima.nPaginas).arg(
                               oUltima.nPaginas == 1 ? QStringLiteral("cita") : QStringLiteral("citas")),
                           cFichero});
      break;
    // Any other result shows the message that came with it.
    default:
      ERROR(oUltima.cMensaje);
      break;
  }
}

int TFrmInfSemana::exec() {
  TShowHook<TFrmInfSemana>::Arm(this);
  return QDialog::exec();
}

void TFrmInfSemana::SetShowHook(std::function<void(TFrmInfSemana*)> bHook) {
  TShowHook<TFrmInfSemana>::Set(std::move(bHook));
}

void MNUINFSEMANA(QWidget* oParent, const QString& cTecnico, const QDate& dDia) {
  TFrmInfSemana oForm(oParent);
  oForm.Propone(cTecnico, dDia);
  // With a technician already given, the cursor starts on the day.
  if (!cTecnico.trimmed().isEmpty()) oForm.oDia->setFocus();
  oForm.exec();
}
