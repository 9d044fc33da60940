/*
 * Prints the pending-entries report and runs the one-field dialog that asks for its last day.
 * MNUINFPTE proposes the day 30 days from today. Enter, a click or the accelerator all go through
 * AceptarClick. It passes the exit checks, rewrites the day with FECHACAMPO, refuses when the
 * diary is not open, and hands the parsed day to INFPTE. INFPTE runs inside INFEJECUTA in
 * landscape and walks the diary in date order from today's first entry until an entry's day passes
 * the limit. It prints one row for each entry that has no state and has an event or a job, with
 * its note under it.
 */
#include "reports/frm_inf_pte.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "diary/jornel_text.h"
#include "lib/config.h"
#include "lib/date_input.h"
#include "lib/exit_checks.h"
#include "lib/form_aspect.h"
#include "lib/qk_messages.h"
#include "lib/qk_prn.h"
#include "lib/show_hook.h"
#include "qt/layout_font.h"

namespace {

constexpr const char* kTitulo = "Informe anotaciones pendientes";

}  // namespace

// ------------------------------------------------------------------ the report

void PS_SUBCAB(TQkPrn& o, const std::vector<std::pair<double, double>>& aPrincipal) {
  // Whatever columns are current when the titles print are swapped for the main layout and put
  // back afterwards, so a page started inside a note's layout keeps that layout for the note.
  const auto aAntes = o.aCols;
  o.aCols = aPrincipal;
  // Bold returns the state it replaces, which is restored once the titles are printed.
  const bool lBold = o.Bold(true);
  o.ColLinea();
  o.ColPrint({QStringLiteral("Fecha"), QStringLiteral("Hora"), QStringLiteral("Evento"),
              QStringLiteral("Trabajo")});
  // Número is right-aligned like the numbers under it; Left sets the alignment back before
  // Técnico.
  o.Right();
  o.ColPrint(QString::fromUtf8("Número"));
  o.Left();
  o.ColPrint(QString::fromUtf8("Técnico"));
  o.Bold(lBold);
  o.ColRaya();
  o.aCols = aAntes;
}

namespace {

void PS_PRNNOTAS(TQkPrn& o, TInfTablas& t) {
  const QString cTexto = t.Notas();
  // An entry whose note reads empty prints no extra row.
  if (cTexto.isEmpty()) return;
  const auto aAntes = o.aCols;
  // 16 and 10 cover Fecha and Hora, so the third column starts where Evento does and is 230 wide
  // for the note.
  o.SetCols({16, 10, 230});
  o.PrintNota(cTexto, 3, 230);
  o.aCols = aAntes;
}

}  // namespace

TInfSalida INFPTE(TInfTablas& t, const QDate& dHasta, const QString& cTitulo) {
  const QStringList aCabecera{QString::fromUtf8("Trabajos pendientes hasta el día: ") + DTOC2(dHasta)};
  // A day that does not convert reads as the empty date: nothing is printed.
  const int32_t nHasta = dHasta.isValid() ? DATETOJDN(dHasta) : 0;
  return INFEJECUTA(true, [&](TQkPrn& o) {
    o.nMargen = 7;
    // The layout SetCols returns is captured by value, so the heading callback can reapply it on
    // every page.
    const auto aPrincipal = o.SetCols({16, 10, 70, 70, 14, 70});
    o.AbrePrint(cTitulo, aCabecera, [&o, aPrincipal] { PS_SUBCAB(o, aPrincipal); });
    int nEntradas = 0;
    xb::Dataset& d = t.oDbfJornel;
    // The walk starts at today's first entry, so past days never print. The diary is in date
    // order, so the loop stops at the first entry after nHasta.
    for (t.VeAlDia(FECHAHOY()); !d.Eof() && t.Fecha() <= nHasta; d.Skip(1)) {
      // An entry with any state is no longer pending.
      if (!t.Campo("ESTADO").empty()) continue;
      // Blank entries, with neither an event nor a job, are skipped.
      if (t.Campo("EVENTO").empty() && t.Campo("TRABAJO").empty()) continue;
      o.ColLinea();
      o.ColPrint({DTOC2(JDNTODATE(t.Fecha())), SHOWHORA(QString::fromStdString(t.Campo("HORA"))),
                  t.Evento(), t.Trabajo()});
      o.Right();
      o.ColPrint(t.Numero());
      o.Left();
      o.ColPrint(t.Tecnico());
      if (t.TieneNotas()) PS_PRNNOTAS(o, t);
      ++nEntradas;
    }
    // CancelPrint with kSinDatos ends the body, and INFEJECUTA reports that message as kSinDatos.
    if (nEntradas == 0) o.CancelPrint(kSinDatos);
    o.ColRaya();
    // What ClosePrint returns tells INFEJECUTA whether the document was finished.
    return o.ClosePrint();
  });
}

// ------------------------------------------------------------------ the dialog

TFrmInfPte::TFrmInfPte(QWidget* oParent) : TFrmInfDialogo(oParent) {
  CreateForm();
  FormInitialize();
}

void TFrmInfPte::CreateForm() {
  CreaVentana(kTitulo, 500, 300);
  oLabel1 = new QLabel(QString::fromUtf8("Hasta el día:"), oBevel1);
  oLabel1->setGeometry(10, 20, 80, 17);
  oDia = new QLineEdit(oBevel1);
  oDia->setObjectName(QStringLiteral("oDia"));
  oDia->setGeometry(95, 15, 70, 20);
  oDia->setMaxLength(10);
  oDia->installEventFilter(this);
  oDia->setProperty("wantsEnter", true);
  oLabel1->setBuddy(oDia);

  CreaBotones(315, 405, 260, [this] { AceptarClick(); });

  oChecks_ = new TExitChecks(this);
  // The day is checked when focus leaves oDia, except towards Cancelar, so a wrong day never stops
  // the dialog from closing.
  oChecks_->Add(oDia, [this](QWidget* w) { return DiaExit(w); }, {oCancelar});
  oChecks_->SetAceptar(oAceptar);
}

void TFrmInfPte::FormInitialize() {
  CENTRAFORM(this);
  ASPECTOFORM(this);
  ASPECTODATOS(oBevel1);
  SETMODOEDIT(this);
  oDia->setFocus();
}

bool TFrmInfPte::DiaExit(QWidget*) { return FECHACAMPO(oDia); }

bool TFrmInfPte::eventFilter(QObject* oWatched, QEvent* oEvent) {
  // Enter prints at once; AceptarClick checks the date first.
  if (oWatched == oDia && oEvent->type() == QEvent::KeyPress) {
    const int nKey = static_cast<QKeyEvent*>(oEvent)->key();
    if (nKey == Qt::Key_Return || nKey == Qt::Key_Enter) {
      AceptarClick();
      // Consuming the key keeps Enter from reaching the dialog as well.
      return true;
    }
  }
  return QDialog::eventFilter(oWatched, oEvent);
}

void TFrmInfPte::AceptarClick() {
  // However the dialog is sent on (a click, Alt+A, Enter), the day is read as the field
  // reads it: "15/4" is this year's, and a day that is no date is said, not taken for
  // the empty date and reported as an empty result.
  if (!oChecks_->Acepta()) return;
  if (!DiaExit(oAceptar)) {
    oChecks_->Enfoca(oDia);
    return;
  }
  if (!oTablas.oDbfJornel.active()) {
    ERROR(oTablas.cError);
    return;
  }
  // The result is kept in oUltima and the dialog stays open for another day.
  oUltima = INFPTE(oTablas, TEXTTODATE(oDia->text().trimmed()), windowTitle());
}

int TFrmInfPte::exec() {
  TShowHook<TFrmInfPte>::Arm(this);
  return QDialog::exec();
}

void TFrmInfPte::SetShowHook(std::function<void(TFrmInfPte*)> bHook) {
  TShowHook<TFrmInfPte>::Set(std::move(bHook));
}

void MNUINFPTE(QWidget* oParent) {
  TFrmInfPte oForm(oParent);
  // The proposed day is written as text, so it goes through the same date checks as a typed one.
  oForm.oDia->setText(DTOC2(FECHAHOY().addDays(30)));
  oForm.exec();
}
