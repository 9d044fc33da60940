/*
 * A modal editor that adds or changes one holiday directly on the holiday list's dataset. Setup
 * puts that dataset into add or edit mode at once, and TExitChecks runs the date and description
 * checks as focus leaves them. Aceptar reruns the checks, writes the changed fields (every field
 * when adding) and calls Update. Every way out passes through done, which cancels any add or edit
 * still open.
 */
#include "catalogues/frm_var_fiestas_edit.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "catalogues/frm_var_ficha.h"
#include "catalogues/frm_var_lista.h"
#include "dataset/dataset.h"
#include "lib/date_input.h"
#include "lib/exit_checks.h"
#include "lib/form_aspect.h"
#include "lib/qk_messages.h"
#include "lib/show_hook.h"
#include "lib/upper_input.h"
#include "qt/layout_font.h"
#include "qt/text_codec.h"

namespace {

// The Julian day number a FECHA value is built from; 0 for an invalid date.
int32_t Jdn(const QDate& d) { return d.isValid() ? static_cast<int32_t>(d.toJulianDay()) : 0; }

}  // namespace

TFrmVarFiestasEdit::TFrmVarFiestasEdit(TFrmVarLista* oLista, bool lAlta_)
    : QDialog(oLista), lAlta(lAlta_), oDbf(oLista->oDbf.get()) {
  CreateForm();
  FormInitialize();
}

TFrmVarFiestasEdit::~TFrmVarFiestasEdit() {
  if (QWidget* w = focusWidget()) w->clearFocus();
  // A last guard: an editor destroyed without going through done leaves no add or edit open on the
  // list's dataset.
  if (oDbf->Editing()) oDbf->Cancel();
}

void TFrmVarFiestasEdit::CreateForm() {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle(QString::fromUtf8("Edición de días festivos"));
  setFont(xb::qt::LayoutFont(QStringLiteral("MS Sans Serif"), 10));
  setFixedSize(442, 206);

  oPanel = new QFrame(this);
  oPanel->setGeometry(15, 15, 412, 130);
  oPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  auto etiqueta = [this](const char* cTexto, int y) {
    auto* l = new QLabel(QString::fromUtf8(cTexto), oPanel);
    l->setGeometry(15, y, 90, 17);
    return l;
  };

  oFecha = new QLineEdit(oPanel);
  oFecha->setObjectName(QStringLiteral("oFecha"));
  oFecha->setGeometry(110, 18, 75, 20);
  oFecha->setMaxLength(8);
  MAYUSCULAS(oFecha);
  etiqueta("Fecha:", 20)->setBuddy(oFecha);
  oFechaTxt = new QLabel(oPanel);
  oFechaTxt->setObjectName(QStringLiteral("oFechaTxt"));
  oFechaTxt->setGeometry(112, 20, 75, 17);
  oFechaTxt->setProperty("dataLabel", true);

  oNombre = new QLineEdit(oPanel);
  oNombre->setObjectName(QStringLiteral("oNombre"));
  oNombre->setGeometry(110, 53, 280, 20);
  oNombre->setMaxLength(40);
  etiqueta("Descripción:", 55)->setBuddy(oNombre);

  oFestivo = new QComboBox(oPanel);
  oFestivo->setObjectName(QStringLiteral("oFestivo"));
  oFestivo->setGeometry(110, 88, 60, 21);
  oFestivo->addItems({QStringLiteral("Si"), QStringLiteral("No")});
  oFestivo->installEventFilter(this);
  etiqueta("Festivo:", 90)->setBuddy(oFestivo);

  oBtnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
  oBtnAceptar->setGeometry(252, 164, 80, 25);
  connect(oBtnAceptar, &QPushButton::clicked, this, &TFrmVarFiestasEdit::BtnAceptarClick);
  oBtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
  oBtnCancelar->setGeometry(347, 164, 80, 25);
  connect(oBtnCancelar, &QPushButton::clicked, this, &TFrmVarFiestasEdit::BtnCancelarClick);
  // With no auto-default button, Enter in a field presses no button.
  for (QPushButton* b : {oBtnAceptar, oBtnCancelar}) b->setAutoDefault(false);

  QWidget* aOrden[] = {oFecha, oNombre, oFestivo, oBtnAceptar, oBtnCancelar};
  // Tab runs date, description, choice, Aceptar, Cancelar. When changing, the hidden date drops
  // out of it.
  for (size_t i = 1; i < std::size(aOrden); ++i) setTabOrder(aOrden[i - 1], aOrden[i]);

  oChecks_ = new TExitChecks(this);
  const QList<QWidget*> aCancelar{oBtnCancelar};
  // Each check runs when focus leaves its field, except when focus goes to Cancelar, so Cancelar
  // works even with a bad date in the field.
  oChecks_->Add(oFecha, [this](QWidget* w) { return FechaExit(w); }, aCancelar);
  oChecks_->Add(oNombre, [this](QWidget* w) { return NombreExit(w); }, aCancelar);
  oChecks_->SetAceptar(oBtnAceptar);
}

void TFrmVarFiestasEdit::FormInitialize() {
  ASPECTOFORM(this);
  ASPECTODATOS(oPanel);
  SETMODOEDIT(this);
  if (lAlta) {
    // The new record is opened at once. Aceptar stays disabled until FechaExit accepts a date that
    // is not already in the table.
    oDbf->AddNew();
    oFechaTxt->hide();
    oFecha->clear();
    oBtnAceptar->setEnabled(false);
    // An empty value selects the first item.
    oFestivo->setCurrentIndex(0);
    oFecha->setFocus();
  } else {
    // The date is the key. When changing, it is shown only as text and can't be edited.
    oDbf->Edit();
    oFecha->hide();
    oFechaTxt->setText(CAMPOTXT(oDbf, "FECHA"));
    oNombre->setText(CAMPOTXT(oDbf, "NOMBRE"));
    // Anything but "S", a blank included, selects "No".
    oFestivo->setCurrentIndex(CAMPOTXT(oDbf, "FESTIVO") == QLatin1String("S") ? 0 : 1);
    oNombre->setFocus();
  }
  // Graba compares against these, so NOMBRE and FESTIVO are written only when they differ.
  cNombreInicial_ = oNombre->text();
  nFestivoInicial_ = oFestivo->currentIndex();
  setModal(true);
  SETFORMEDIT(this);
}

bool TFrmVarFiestasEdit::FechaExit(QWidget*) {
  if (!EDITFECHA(oFecha)) {
    ERROR(QStringLiteral("Fecha incorrecta"));
    return false;
  }
  const QDate dFecha = TEXTTODATE(oFecha->text());
  if (!dFecha.isValid()) {
    ERROR(QStringLiteral("Ha de indicar la fecha de la festividad"));
    return false;
  }
  // The seek moves the dataset, so its state, with the record being added, is saved and then
  // restored around it.
  const xb::Dataset::State oEstado = oDbf->SaveState();
  // An index seek by the date's Julian day; true when another holiday already has that date.
  const bool lExiste = oDbf->Seek(xb::Value::Date(Jdn(dFecha)));
  oDbf->RestoreState(oEstado);
  if (lExiste) {
    ERROR(QStringLiteral("Fecha ya existente"));
    return false;
  }
  oBtnAceptar->setEnabled(true);
  return true;
}

bool TFrmVarFiestasEdit::NombreExit(QWidget* oSiguiente) {
  // A click on Aceptar from the description is accepting.
  if (oSiguiente == oBtnAceptar && oBtnAceptar->isEnabled()) BtnAceptarClick();
  return true;
}

bool TFrmVarFiestasEdit::FiestaChar(QKeyEvent* oKey) {
  const QString c = oKey->text().toUpper();
  // Other keys return false and reach the combo box as usual.
  if (c != QLatin1String("S") && c != QLatin1String("N")) return false;
  oFestivo->setCurrentIndex(c == QLatin1String("S") ? 0 : 1);
  // Moves on as Tab would, so the choice behaves like a one-key field.
  focusNextChild();
  return true;
}

bool TFrmVarFiestasEdit::eventFilter(QObject* oWatched, QEvent* oEvent) {
  if (oWatched == oFestivo && oEvent->type() == QEvent::KeyPress &&
      FiestaChar(static_cast<QKeyEvent*>(oEvent))) {
    return true;
  }
  return QDialog::eventFilter(oWatched, oEvent);
}

void TFrmVarFiestasEdit::BtnAceptarClick() {
  // Once a result is set, further clicks are ignored.
  if (lHecho_) return;
  if (!oChecks_->Acepta()) return;
  // The description's check accepts by itself when the click left it for this button:
  // the editor may have saved and closed meanwhile, and its result stands.
  if (lHecho_) return;
  // When adding with no date accepted yet, nothing happens and the editor stays open.
  if (lAlta && !oBtnAceptar->isEnabled()) return;
  lHecho_ = true;
  // lHecho_ is set before Graba, so a re-entrant click can't save twice. A failed Update closes
  // the editor as kCancelar with the record not written.
  done(Graba() ? kAceptar : kCancelar);
}

bool TFrmVarFiestasEdit::Graba() {
  // Nothing is written when the add or edit is no longer open.
  if (!oDbf->Editing()) return false;
  if (lAlta) oDbf->FieldPut("FECHA", xb::Value::Date(Jdn(TEXTTODATE(oFecha->text()))));
  if (lAlta || oNombre->text() != cNombreInicial_) {
    oDbf->FieldPut("NOMBRE", xb::Value::Char(xb::qt::ToAnsi(oNombre->text())));
  }
  if (lAlta || oFestivo->currentIndex() != nFestivoInicial_) {
    // "Si" is stored as "S" and "No" as a blank.
    oDbf->FieldPut("FESTIVO", xb::Value::Char(oFestivo->currentIndex() == 0 ? "S" : " "));
  }
  // A lock or an append refused within the time-out has been reported.
  return oDbf->Update();
}

void TFrmVarFiestasEdit::BtnCancelarClick() {
  lHecho_ = true;
  done(kCancelar);
}

void TFrmVarFiestasEdit::reject() {
  // Escape is Cancelar.
  BtnCancelarClick();
}

void TFrmVarFiestasEdit::done(int nResult) {
  // Cancelar, Escape and a failed save all leave the stored record as it was, because any open add
  // or edit is cancelled here.
  if (oDbf->Editing()) oDbf->Cancel();
  if (isVisible()) SETFORMEDIT(this, 2);
  QDialog::done(nResult);
}

int TFrmVarFiestasEdit::exec() {
  TShowHook<TFrmVarFiestasEdit>::Arm(this);
  return QDialog::exec();
}

void TFrmVarFiestasEdit::SetShowHook(std::function<void(TFrmVarFiestasEdit*)> bHook) {
  TShowHook<TFrmVarFiestasEdit>::Set(std::move(bHook));
}

int FIESTASEDIT(TFrmVarLista* oLista, bool lAlta) {
  return EDITALISTA<TFrmVarFiestasEdit>(oLista, lAlta);
}
