/*
 * Runs a modal dialog that asks for a start and an end date and then writes a blank diary entry,
 * holding only its date, for each day in that range that the day view's dataset has no entry for.
 * CreateForm builds the widgets and registers each date field's exit check with TExitChecks, and
 * FormInitialize then centres and styles the form and puts the focus on the start date.
 * AceptarClick reads both fields, requires two valid dates, runs the pending checks and calls
 * Genera. Genera seeks each day by date and adds the missing ones, then puts the dataset back as
 * it found it. MNUHERENTRADASENBLANCO opens the dialog and refreshes the grid only when it closes
 * with kAceptar.
 */
#include "diary/her_entradas_blanco.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "diary/frm_jornel.h"
#include "diary/jornel_text.h"
#include "lib/date_input.h"
#include "lib/exit_checks.h"
#include "lib/form_aspect.h"
#include "lib/qk_messages.h"
#include "lib/show_hook.h"
#include "qt/browse.h"
#include "qt/layout_font.h"

namespace {

// The fixed client size: the panel at (15,15), 470 x 230, and the buttons on row 260 are placed to
// fit inside it.
constexpr int kClientWidth = 500;
constexpr int kClientHeight = 300;

// Surrounding blanks are dropped before TEXTTODATE reads the text; every caller tests isValid on
// the result.
QDate Fecha(const QLineEdit* oCampo) { return TEXTTODATE(oCampo->text().trimmed()); }

}  // namespace

TMnuHerEntradasEnBlanco::TMnuHerEntradasEnBlanco(QWidget* oOwner, TFrmJornel* oJornel_)
    : QDialog(oOwner), oJornel(oJornel_) {
  // CreateForm must come first, because FormInitialize styles oPanel and focuses oFechaIni, which
  // CreateForm creates.
  CreateForm();
  FormInitialize();
}

TMnuHerEntradasEnBlanco::~TMnuHerEntradasEnBlanco() {
  // While the fields are whole: the focus leaving them runs their event filters.
  if (QWidget* w = focusWidget()) w->clearFocus();
}

void TMnuHerEntradasEnBlanco::CreateForm() {
  // With only the title hint there is no close button, so closing goes through Escape, which
  // reaches reject below.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle(QStringLiteral("Crear entradas en blanco"));
  setFont(xb::qt::LayoutFont(QStringLiteral("MS Sans Serif"), 10));
  setFixedSize(kClientWidth, kClientHeight);

  oPanel = new QFrame(this);
  oPanel->setGeometry(15, 15, 470, 230);
  oPanel->setFrameStyle(QFrame::Box | QFrame::Sunken);

  oLabel1 = new QLabel(QStringLiteral("Desde la fecha:"), oPanel);
  oLabel1->setGeometry(15, 17, 100, 17);
  oFechaIni = new QLineEdit(oPanel);
  oFechaIni->setObjectName(QStringLiteral("oFechaIni"));
  oFechaIni->setGeometry(120, 15, 80, 20);
  oLabel1->setBuddy(oFechaIni);

  oLabel2 = new QLabel(QStringLiteral("Hasta la fecha:"), oPanel);
  oLabel2->setGeometry(15, 47, 100, 17);
  oFechaFin = new QLineEdit(oPanel);
  oFechaFin->setObjectName(QStringLiteral("oFechaFin"));
  oFechaFin->setGeometry(120, 45, 80, 20);
  oLabel2->setBuddy(oFechaFin);
  // The longest form a date is typed in: 05/03/2024.
  for (QLineEdit* e : {oFechaIni, oFechaFin}) e->setMaxLength(10);

  oBtnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
  oBtnAceptar->setGeometry(315, 260, 80, 25);
  connect(oBtnAceptar, &QPushButton::clicked, this, &TMnuHerEntradasEnBlanco::AceptarClick);
  oBtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
  oBtnCancelar->setGeometry(405, 260, 80, 25);
  // Cancelling returns kCancelar rather than QDialog's Rejected, so callers compare the result
  // with kAceptar.
  connect(oBtnCancelar, &QPushButton::clicked, this, [this] { done(kCancelar); });
  // Neither button becomes the default on taking focus, so Enter in a field does not press one.
  for (QPushButton* b : {oBtnAceptar, oBtnCancelar}) b->setAutoDefault(false);

  setTabOrder(oFechaIni, oFechaFin);
  setTabOrder(oFechaFin, oBtnAceptar);
  setTabOrder(oBtnAceptar, oBtnCancelar);

  oChecks_ = new TExitChecks(this);
  oChecks_->Add(oFechaIni, [this](QWidget* w) { return FechaExit(w); }, {oBtnCancelar});
  oChecks_->Add(oFechaFin, [this](QWidget* w) { return FechaFinExit(w); }, {oBtnCancelar});
  oChecks_->SetAceptar(oBtnAceptar);
}

void TMnuHerEntradasEnBlanco::FormInitialize() {
  CENTRAFORM(this);
  ASPECTOFORM(this);
  ASPECTODATOS(oPanel);
  SETMODOEDIT(this);
  // The start date is the first stop of the tab order set in CreateForm.
  oFechaIni->setFocus();
}

bool TMnuHerEntradasEnBlanco::FechaExit(QWidget*) {
  // A bad date is reported before a blank field is; either failure returns false, which keeps the
  // focus here.
  if (!EDITFECHA(oFechaIni)) {
    ERROR(QStringLiteral("Fecha incorrecta"));
    return false;
  }
  if (oFechaIni->text().trimmed().isEmpty()) {
    ERROR(QStringLiteral("Ha de indicar la fecha inicial de la anotación"));
    return false;
  }
  return true;
}

bool TMnuHerEntradasEnBlanco::FechaFinExit(QWidget*) {
  if (!EDITFECHA(oFechaFin)) {
    ERROR(QStringLiteral("Fecha incorrecta"));
    return false;
  }
  if (oFechaFin->text().trimmed().isEmpty()) {
    ERROR(QStringLiteral("Ha de indicar la fecha final de la anotación"));
    return false;
  }
  // The order is tested only once the start parses. For example, a start of 10/03/2024 with an end
  // of 05/03/2024 is refused.
  const QDate dIni = Fecha(oFechaIni);
  if (dIni.isValid() && Fecha(oFechaFin) < dIni) {
    ERROR(QStringLiteral("La fecha final no puede ser anterior a la inicial"));
    return false;
  }
  return true;
}

void TMnuHerEntradasEnBlanco::AceptarClick() {
  // A date typed in a short form counts as the date it stands for.
  EDITFECHA(oFechaIni);
  EDITFECHA(oFechaFin);
  const QDate dDesde = Fecha(oFechaIni);
  const QDate dHasta = Fecha(oFechaFin);
  // A missing date sends the focus back to its field through oChecks_ before Acepta runs any exit
  // check.
  if (!dDesde.isValid()) {
    ERROR(QStringLiteral("Ha de indicar desde que fecha se generan las entradas"));
    oChecks_->Enfoca(oFechaIni);
    return;
  }
  if (!dHasta.isValid()) {
    ERROR(QStringLiteral("Ha de indicar hasta que fecha se generan las entradas"));
    oChecks_->Enfoca(oFechaFin);
    return;
  }
  // A failing check leaves the dialog open and writes nothing.
  if (!oChecks_->Acepta()) return;
  // If dHasta comes before dDesde, Genera's loop runs zero times, and the dialog still closes with
  // kAceptar.
  Genera(dDesde, dHasta);
  done(kAceptar);
}

int TMnuHerEntradasEnBlanco::Genera(const QDate& dDesde, const QDate& dHasta) {
  // With no diary, or a diary that is not open, nothing is written and the count is 0.
  if (oJornel == nullptr || !oJornel->oDbfJornel->active()) return 0;
  xb::Dataset& d = *oJornel->oDbfJornel;
  // The dataset's state is saved here and restored at the end, so the seeks, the order change and
  // the additions leave the day view where it was.
  const xb::Dataset::State oAntes = d.SaveState();
  // The search is by day: the date order, whose keys begin with the date.
  if (QString::fromStdString(d.OrderName()).compare(QLatin1String("Fecha"), Qt::CaseInsensitive) != 0) {
    d.SetOrder("Fecha");
  }
  int nHechas = 0;
  // isValid stops addDays from running past QDate's range. A range from 01/03 to 03/03 visits
  // three days.
  for (QDate dDia = dDesde; dDia.isValid() && dDia <= dHasta; dDia = dDia.addDays(1)) {
    // A day whose DTOS key the seek finds already has an entry and is skipped.
    if (d.Seek(DATETODTOS(dDia), true)) continue;
    d.AddNew();
    d.FieldPut("FECHA", xb::Value::Date(DATETOJDN(dDia)));
    // Only an addition that Update accepts is counted.
    if (d.Update()) ++nHechas;
  }
  d.RestoreState(oAntes);
  return nHechas;
}

// Escape ends the dialog the way that button does, with done(kCancelar).
void TMnuHerEntradasEnBlanco::reject() { oBtnCancelar->click(); }

int TMnuHerEntradasEnBlanco::exec() {
  // Arms the hook given to SetShowHook before the modal loop starts.
  TShowHook<TMnuHerEntradasEnBlanco>::Arm(this);
  return QDialog::exec();
}

void TMnuHerEntradasEnBlanco::SetShowHook(std::function<void(TMnuHerEntradasEnBlanco*)> bHook) {
  TShowHook<TMnuHerEntradasEnBlanco>::Set(std::move(bHook));
}

void MNUHERENTRADASENBLANCO(QWidget* oMain, TFrmJornel* oJornel) {
  // The same guard as in Genera, checked before any dialog is built.
  if (oJornel == nullptr || !oJornel->oDbfJornel->active()) return;
  TMnuHerEntradasEnBlanco oForm(oMain, oJornel);
  if (oForm.exec() == TMnuHerEntradasEnBlanco::kAceptar) oJornel->oBrowse->Refresh();
}
