/*
 * Builds the technician editor over the view's own dataset. The constructor lays out two panels
 * and hooks exit checks on the code and the postal code. FormInitialize then starts AddNew or Edit
 * and loads the fields, keeping their text as loaded. Leaving the code pads it and looks it up in
 * the table. Aceptar runs the pending checks and refuses an addition without a fixed code; Graba
 * then writes the code and the changed fields, and Update commits them. Aceptar, Cancelar and
 * Escape all end in done, which, like the destructor, cancels an edit still open.
 */
#include "catalogues/frm_var_tecnicos_edit.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "catalogues/frm_var_ficha.h"
#include "catalogues/frm_var_tecnico.h"
#include "catalogues/provincia.h"
#include "dataset/dataset.h"
#include "lib/exit_checks.h"
#include "lib/form_aspect.h"
#include "lib/qk_messages.h"
#include "lib/show_hook.h"
#include "lib/upper_input.h"
#include "qt/layout_font.h"
#include "qt/text_codec.h"

namespace {

constexpr int kAncho = 472;
constexpr int kAlto = 281;
// Row step inside a panel: panel() makes n rows 12 + 25n pixels high, 112 for four.
constexpr int kFila = 25;
// Most characters the user may type as a province; FormInitialize and CpostalExit raise it for a
// longer stored or looked-up name.
constexpr int kProvinciaTecleo = 19;

// The seven fields the editor writes, in the order of TFrmVarTecnicosEdit::Campos().
const char* const kCampos[] = {"CIF",       "NOMBRE",    "DIRECCION", "POBLACION",
                               "CPOSTAL",   "PROVINCIA", "TELEFONO"};

// Text goes into the table converted with ToAnsi, as a character value for FieldPut.
xb::Value Ansi(const QString& c) { return xb::Value::Char(xb::qt::ToAnsi(c)); }

}  // namespace

TFrmVarTecnicosEdit::TFrmVarTecnicosEdit(TFrmVarTecnico* oView, bool lAlta_)
    : QDialog(oView), lAlta(lAlta_), oDbf(oView->oDbfControlador.get()) {
  CreateForm();
  FormInitialize();
}

TFrmVarTecnicosEdit::~TFrmVarTecnicosEdit() {
  // While the fields are whole: the focus leaving them runs their event filters.
  if (QWidget* w = focusWidget()) w->clearFocus();
  // An edit left open when the dialog is destroyed without passing through done is dropped.
  if (oDbf->Editing()) oDbf->Cancel();
}

void TFrmVarTecnicosEdit::CreateForm() {
  // Title bar without a system menu, so no close box; Escape still reaches reject.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle(QString::fromUtf8("Edición de técnicos"));
  setFont(xb::qt::LayoutFont(QStringLiteral("MS Sans Serif"), 10));
  setFixedSize(kAncho, kAlto);

  auto panel = [this](int y, int nFilas) {
    auto* p = new QFrame(this);
    p->setGeometry(8, y, kAncho - 16, 12 + nFilas * kFila);
    p->setFrameStyle(QFrame::Panel | QFrame::Raised);
    return p;
  };
  auto etiqueta = [](QFrame* p, const char* cTexto, int x, int nFila, int nAncho = 76) {
    auto* l = new QLabel(QString::fromUtf8(cTexto), p);
    // Labels sit 2 pixels below their row's edit so the texts line up.
    l->setGeometry(x, 8 + nFila * kFila + 2, nAncho, 17);
    return l;
  };
  auto edit = [](QFrame* p, const char* cNombre, int x, int nFila, int nAncho, int nLargo) {
    auto* e = new QLineEdit(p);
    e->setObjectName(QString::fromLatin1(cNombre));
    e->setGeometry(x, 8 + nFila * kFila, nAncho, 20);
    e->setMaxLength(nLargo);
    return e;
  };

  oPanel1 = panel(8, 2);
  // The code takes at most two characters; CodigoExit pads a shorter one to two.
  etiqueta(oPanel1, "Código:", 10, 0)->setBuddy(oCodigo = edit(oPanel1, "oCodigo", 90, 0, 30, 2));
  MAYUSCULAS(oCodigo);
  // oCodigoTxt takes the code edit's place once the code is fixed or when changing; 2 pixels in
  // from the edit's corner, the swap does not move the text.
  oCodigoTxt = new QLabel(oPanel1);
  oCodigoTxt->setObjectName(QStringLiteral("oCodigoTxt"));
  oCodigoTxt->setGeometry(92, 10, 30, 17);
  oCodigoTxt->setProperty("dataLabel", true);
  etiqueta(oPanel1, "N.I.F.:", 270, 0, 50)->setBuddy(oCif = edit(oPanel1, "oCif", 330, 0, 100, 9));
  etiqueta(oPanel1, "Nombre:", 10, 1)->setBuddy(oNombre = edit(oPanel1, "oNombre", 90, 1, 280, 35));

  // The second panel starts 8 pixels below the first, whatever height the first got.
  oPanel2 = panel(8 + oPanel1->height() + 8, 4);
  etiqueta(oPanel2, "Dirección:", 10, 0)
      ->setBuddy(oDireccion = edit(oPanel2, "oDireccion", 90, 0, 250, 30));
  etiqueta(oPanel2, "Población:", 10, 1)
      ->setBuddy(oPoblacion = edit(oPanel2, "oPoblacion", 90, 1, 250, 30));
  etiqueta(oPanel2, "Provincia:", 10, 2)->setBuddy(oCpostal = edit(oPanel2, "oCpostal", 90, 2, 50, 5));
  // The province has no label of its own; it shares the Provincia row with the postal code.
  oProvincia = edit(oPanel2, "oProvincia", 146, 2, 194, kProvinciaTecleo);
  etiqueta(oPanel2, "Teléfono:", 10, 3)
      ->setBuddy(oTelefono = edit(oPanel2, "oTelefono", 90, 3, 100, 9));

  oBtnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
  oBtnAceptar->setGeometry(282, 246, 80, 25);
  connect(oBtnAceptar, &QPushButton::clicked, this, &TFrmVarTecnicosEdit::BtnAceptarClick);
  oBtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
  oBtnCancelar->setGeometry(376, 246, 80, 25);
  connect(oBtnCancelar, &QPushButton::clicked, this, &TFrmVarTecnicosEdit::BtnCancelarClick);
  // Enter moves between the fields; no button takes it unless it has the focus.
  for (QPushButton* b : {oBtnAceptar, oBtnCancelar}) b->setAutoDefault(false);

  // Tab order follows the screen, field by field, then the two buttons; the loop chains each
  // widget to the next.
  QWidget* aOrden[] = {oCodigo,  oCif,       oNombre,   oDireccion,  oPoblacion,
                       oCpostal, oProvincia, oTelefono, oBtnAceptar, oBtnCancelar};
  for (size_t i = 1; i < std::size(aOrden); ++i) setTabOrder(aOrden[i - 1], aOrden[i]);

  oChecks_ = new TExitChecks(this);
  // Both checks get Cancelar in their list; SetAceptar ties the pending checks to Aceptar, which
  // BtnAceptarClick runs through Acepta.
  const QList<QWidget*> aCancelar{oBtnCancelar};
  oChecks_->Add(oCodigo, [this](QWidget* w) { return CodigoExit(w); }, aCancelar);
  oChecks_->Add(oCpostal, [this](QWidget* w) { return CpostalExit(w); }, aCancelar);
  oChecks_->SetAceptar(oBtnAceptar);
}

void TFrmVarTecnicosEdit::FormInitialize() {
  ASPECTOFORM(this);
  ASPECTODATOS(oPanel1);
  SETMODOEDIT(this);
  QLineEdit* const aEdits[] = {oCif, oNombre, oDireccion, oPoblacion, oCpostal, oProvincia, oTelefono};
  // Adding starts a blank record and shows the editable code; changing opens the current record,
  // hides the code edit and shows the code as text that cannot be changed.
  if (lAlta) {
    oDbf->AddNew();
    oCodigoTxt->hide();
    oCodigo->show();
    oCodigo->setFocus();
  } else {
    oDbf->Edit();
    oCodigo->hide();
    oCodigoTxt->setText(CAMPOTXT(oDbf, "CODIGO"));
    for (size_t i = 0; i < std::size(aEdits); ++i) {
      QString c = CAMPOTXT(oDbf, kCampos[i]);
      // A value longer than may be typed (a province filled in) is shown whole.
      if (c.length() > aEdits[i]->maxLength()) aEdits[i]->setMaxLength(static_cast<int>(c.length()));
      aEdits[i]->setText(c);
    }
    oCif->setFocus();
  }
  // The loaded texts (empty when adding) let Graba tell which fields the user changed.
  for (QLineEdit* e : aEdits) aInicial_ << e->text();
  // Shown in the view's place, modal all the same.
  setModal(true);
  SETFORMEDIT(this);
}

bool TFrmVarTecnicosEdit::CodigoExit(QWidget*) {
  const QString cEntrada = oCodigo->text().trimmed();
  // An empty code keeps the focus in the field.
  if (cEntrada.isEmpty()) return false;
  // Pads on the left to two characters: "7" becomes "07", and a code typed with two stays as it
  // is.
  const QString cCodigo = cEntrada.rightJustified(2, QLatin1Char('0'));
  oCodigo->setText(cCodigo);
  // The view stands where it stood: its position, order and filter come back.
  const xb::Dataset::State oEstado = oDbf->SaveState();
  // Seek looks for the padded code in the dataset's index; true means a technician already has it.
  const bool lExiste = oDbf->Seek(xb::qt::ToAnsi(cCodigo));
  oDbf->RestoreState(oEstado);
  if (lExiste) {
    ERROR(QString::fromUtf8("Código de técnico ya existente"));
    return false;
  }
  // The code is fixed: the edit is hidden and the label shown, so this addition cannot change it
  // again.
  cCodigo_ = cCodigo;
  oCodigoTxt->setText(cCodigo);
  oCodigoTxt->show();
  oCodigo->hide();
  return true;
}

bool TFrmVarTecnicosEdit::CpostalExit(QWidget*) {
  const QString cPostal = oCpostal->text().trimmed();
  // With no postal code there is nothing to look up, and a province already there, typed or
  // loaded, is kept; both let the focus go on.
  if (cPostal.isEmpty() || !oProvincia->text().trimmed().isEmpty()) return true;
  // PROVINCIA reads the first two digits: "28001" gives "Madrid", and an unknown code gives an
  // empty name.
  const QString cProvincia = PROVINCIA(cPostal);
  // A name longer than the edit lets the user type still goes in whole; the table
  // keeps what its field holds.
  oProvincia->setMaxLength(std::max(kProvinciaTecleo, static_cast<int>(cProvincia.length())));
  oProvincia->setText(cProvincia);
  return true;
}

void TFrmVarTecnicosEdit::BtnAceptarClick() {
  // When a pending check fails, the dialog stays open.
  if (!oChecks_->Acepta()) return;
  // An addition needs the code CodigoExit fixed; without it the focus goes back to the code edit.
  if (lAlta && cCodigo_.isEmpty()) {
    oChecks_->Enfoca(oCodigo);
    return;
  }
  // A failed write closes the dialog all the same, answering kCancelar.
  done(Graba() ? kAceptar : kCancelar);
}

bool TFrmVarTecnicosEdit::Graba() {
  // No edit is open, so there is nothing to write and the caller gets kCancelar.
  if (!oDbf->Editing()) return false;
  // The code is written only when adding; a changed record keeps its own.
  if (lAlta) oDbf->FieldPut("CODIGO", Ansi(cCodigo_));
  const QLineEdit* const aEdits[] = {oCif, oNombre, oDireccion, oPoblacion, oCpostal, oProvincia, oTelefono};
  for (size_t i = 0; i < std::size(aEdits); ++i) {
    // What the user left as it was stays as the table holds it, another seat's
    // change included.
    if (lAlta || aEdits[i]->text() != aInicial_.value(static_cast<int>(i))) {
      oDbf->FieldPut(kCampos[i], Ansi(aEdits[i]->text()));
    }
  }
  // A lock or an append refused within the time-out has been reported.
  return oDbf->Update();
}

void TFrmVarTecnicosEdit::BtnCancelarClick() {
  if (oDbf->Editing()) oDbf->Cancel();
  done(kCancelar);
}

void TFrmVarTecnicosEdit::reject() {
  // Escape is Cancelar.
  BtnCancelarClick();
}

void TFrmVarTecnicosEdit::done(int nResult) {
  // Any edit still open is dropped before the dialog closes, whichever way it was closed.
  if (oDbf->Editing()) oDbf->Cancel();
  SETFORMEDIT(this, 2);
  QDialog::done(nResult);
}

int TFrmVarTecnicosEdit::exec() {
  // Arm must come before QDialog::exec, which returns only when the dialog closes.
  TShowHook<TFrmVarTecnicosEdit>::Arm(this);
  return QDialog::exec();
}

void TFrmVarTecnicosEdit::SetShowHook(std::function<void(TFrmVarTecnicosEdit*)> bHook) {
  TShowHook<TFrmVarTecnicosEdit>::Set(std::move(bHook));
}

// The dialog lives on the stack, so its destructor runs as soon as exec returns.
int TECNICOSEDIT(TFrmVarTecnico* oView, bool lAlta) {
  TFrmVarTecnicosEdit oForm(oView, lAlta);
  return oForm.exec();
}
