/*
 * Runs the modal editor over the list window's dataset. FormInitialize starts an append or an edit
 * of the current record, and the exit checks validate the code and description as focus leaves
 * them. BtnAceptarClick writes the fields and updates, and done cancels any edit still pending
 * before closing. lHecho_ stops a second accept or cancel once one has run, and the destructor
 * cancels again when the dialog goes without done.
 */
#include "catalogues/frm_var_codigo_edit.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "catalogues/frm_var_ficha.h"
#include "catalogues/frm_var_lista.h"
#include "dataset/dataset.h"
#include "lib/exit_checks.h"
#include "lib/form_aspect.h"
#include "lib/qk_messages.h"
#include "lib/upper_input.h"
#include "qt/layout_font.h"
#include "qt/text_codec.h"

namespace {

// The text is converted to the table's code page before it becomes a character value.
xb::Value Ansi(const QString& c) { return xb::Value::Char(xb::qt::ToAnsi(c)); }

}  // namespace

QString CODIGONUMERICO(const QString& cEntrada) {
  // Trimming first lets " 7 " pass as "07", and any non-digit, a sign included, gives "".
  // Examples: "7" gives "07" and "00" stays "00".
  const QString c = cEntrada.trimmed();
  if (c.isEmpty()) return {};
  for (const QChar ch : c) {
    if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return {};
  }
  return c.rightJustified(2, QLatin1Char('0'));
}

TFrmVarCodigoEdit::TFrmVarCodigoEdit(TFrmVarLista* oLista, bool lAlta_, const QString& cTitulo,
                                     const QString& cDuplicado)
    : QDialog(oLista), lAlta(lAlta_), oDbf(oLista->oDbf.get()), cDuplicado_(cDuplicado) {
  CreateForm(cTitulo);
  FormInitialize();
}

TFrmVarCodigoEdit::~TFrmVarCodigoEdit() {
  if (QWidget* w = focusWidget()) w->clearFocus();
  // An edit still open at destruction is cancelled, so the list's dataset is not left halfway
  // through an append or change.
  if (oDbf->Editing()) oDbf->Cancel();
}

void TFrmVarCodigoEdit::CreateForm(const QString& cTitulo) {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle(cTitulo);
  setFont(xb::qt::LayoutFont(QStringLiteral("MS Sans Serif"), 10));
  setFixedSize(442, 170);

  oPanel = new QFrame(this);
  oPanel->setGeometry(15, 15, 412, 95);
  oPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);

  auto* l1 = new QLabel(QString::fromUtf8("Código:"), oPanel);
  l1->setGeometry(15, 20, 90, 17);
  oCodigo = new QLineEdit(oPanel);
  oCodigo->setObjectName(QStringLiteral("oCodigo"));
  oCodigo->setGeometry(110, 18, 30, 20);
  oCodigo->setMaxLength(2);
  MAYUSCULAS(oCodigo);
  l1->setBuddy(oCodigo);
  oCodigoTxt = new QLabel(oPanel);
  oCodigoTxt->setObjectName(QStringLiteral("oCodigoTxt"));
  oCodigoTxt->setGeometry(112, 20, 30, 17);
  oCodigoTxt->setProperty("dataLabel", true);

  auto* l2 = new QLabel(QString::fromUtf8("Descripción:"), oPanel);
  l2->setGeometry(15, 55, 90, 17);
  oNombre = new QLineEdit(oPanel);
  oNombre->setObjectName(QStringLiteral("oNombre"));
  oNombre->setGeometry(110, 53, 280, 20);
  oNombre->setMaxLength(40);
  l2->setBuddy(oNombre);

  oBtnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
  oBtnAceptar->setGeometry(252, 128, 80, 25);
  connect(oBtnAceptar, &QPushButton::clicked, this, &TFrmVarCodigoEdit::BtnAceptarClick);
  oBtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
  oBtnCancelar->setGeometry(347, 128, 80, 25);
  connect(oBtnCancelar, &QPushButton::clicked, this, &TFrmVarCodigoEdit::BtnCancelarClick);
  // Since neither button is auto-default, Enter in a field does not press Aceptar past the exit
  // checks.
  for (QPushButton* b : {oBtnAceptar, oBtnCancelar}) b->setAutoDefault(false);

  setTabOrder(oCodigo, oNombre);
  setTabOrder(oNombre, oBtnAceptar);
  setTabOrder(oBtnAceptar, oBtnCancelar);

  oChecks_ = new TExitChecks(this);
  const QList<QWidget*> aCancelar{oBtnCancelar};
  // Each check runs when focus leaves its field, except when it goes to Cancelar, so cancelling
  // never trips the code rule.
  oChecks_->Add(oCodigo, [this](QWidget* w) { return CodigoExit(w); }, aCancelar);
  oChecks_->Add(oNombre, [this](QWidget* w) { return NombreExit(w); }, aCancelar);
  oChecks_->SetAceptar(oBtnAceptar);
}

void TFrmVarCodigoEdit::FormInitialize() {
  ASPECTOFORM(this);
  ASPECTODATOS(oPanel);
  SETMODOEDIT(this);
  // When adding, an empty record is appended and Aceptar waits for CodigoExit. When changing, the
  // code is fixed and shown only as a label.
  if (lAlta) {
    oDbf->AddNew();
    oCodigoTxt->hide();
    oBtnAceptar->setEnabled(false);
    oCodigo->setFocus();
  } else {
    oDbf->Edit();
    oCodigo->hide();
    oCodigoTxt->setText(CAMPOTXT(oDbf, "CODIGO"));
    oNombre->setText(CAMPOTXT(oDbf, "NOMBRE"));
    oNombre->setFocus();
  }
  // The starting description is kept so that Graba rewrites NOMBRE only when it changed.
  cNombreInicial_ = oNombre->text();
  setModal(true);
  SETFORMEDIT(this);
}

bool TFrmVarCodigoEdit::CodigoExit(QWidget*) {
  // An empty code keeps the focus without a message.
  if (oCodigo->text().trimmed().isEmpty()) return false;
  const QString cCodigo = CODIGONUMERICO(oCodigo->text());
  if (cCodigo.isEmpty()) {
    ERROR(QString::fromUtf8("Caracteres no válidos en el código"));
    return false;
  }
  oCodigo->setText(cCodigo);
  // The seek moves the list's cursor, so the saved state is put back to keep the pending record
  // current.
  const xb::Dataset::State oEstado = oDbf->SaveState();
  // The padded code is what is sought: typing "7" looks up "07".
  const bool lExiste = oDbf->Seek(xb::qt::ToAnsi(cCodigo));
  oDbf->RestoreState(oEstado);
  if (lExiste) {
    ERROR(cDuplicado_);
    return false;
  }
  oBtnAceptar->setEnabled(true);
  return true;
}

bool TFrmVarCodigoEdit::NombreExit(QWidget* oSiguiente) {
  // Leaving the description for Aceptar is accepting: the click that may follow finds
  // the editor closed.
  if (oSiguiente == oBtnAceptar && oBtnAceptar->isEnabled()) BtnAceptarClick();
  return true;
}

void TFrmVarCodigoEdit::BtnAceptarClick() {
  // Once saved or cancelled, further clicks do nothing.
  if (lHecho_) return;
  if (!oChecks_->Acepta()) return;
  // The description's check accepts by itself when the click left it for this button:
  // the editor may have saved and closed meanwhile, and its result stands.
  if (lHecho_) return;
  // While adding, a code that never passed its check leaves Aceptar without effect.
  if (lAlta && !oBtnAceptar->isEnabled()) return;
  lHecho_ = true;
  // A failed write still closes the editor, with kCancelar.
  done(Graba() ? kAceptar : kCancelar);
}

bool TFrmVarCodigoEdit::Graba() {
  // With no edit pending, nothing is written and the result is a failure.
  if (!oDbf->Editing()) return false;
  if (lAlta) oDbf->FieldPut("CODIGO", Ansi(oCodigo->text()));
  // When changing with the description unchanged, NOMBRE is left untouched.
  if (lAlta || oNombre->text() != cNombreInicial_) oDbf->FieldPut("NOMBRE", Ansi(oNombre->text()));
  // A lock or an append refused within the time-out has been reported.
  return oDbf->Update();
}

void TFrmVarCodigoEdit::BtnCancelarClick() {
  // Marking it done first makes any later Aceptar click a no-op.
  lHecho_ = true;
  done(kCancelar);
}

void TFrmVarCodigoEdit::reject() {
  // Escape is Cancelar.
  BtnCancelarClick();
}

void TFrmVarCodigoEdit::done(int nResult) {
  // An edit still pending when the dialog closes, as after Cancelar, is cancelled here.
  if (oDbf->Editing()) oDbf->Cancel();
  if (isVisible()) SETFORMEDIT(this, 2);
  QDialog::done(nResult);
}
