#include "lib/lee_codigos.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

#include "dataset/dataset.h"
#include "lib/config.h"
#include "lib/frm_select.h"
#include "lib/frm_select_gan.h"
#include "lib/images.h"
#include "lib/qk_buscar.h"
#include "qt/text_codec.h"

namespace {

std::function<xb::Dataset*()>& EventosLee() {
  static std::function<xb::Dataset*()> bEventos;
  return bEventos;
}

xb::Dataset* DatasetEventos() { return EventosLee() ? EventosLee()() : nullptr; }

QString Campo(xb::Dataset& oDbf, const char* cCampo) {
  return xb::qt::FromAnsi(oDbf.FieldGet(cCampo).str);
}

QString SinBlancos(QString c) {
  while (c.endsWith(QLatin1Char(' '))) c.chop(1);
  return c;
}

// What a search or a picker reads of a catalogue: its name field, its code field and
// the headers of the search's chooser.
struct TCatalogo {
  const char* cCodigo;
  const char* cNombre;
  QStringList aCab;
};

const TCatalogo kGanaderias{"SIGLA", "GANADERO",
                            {QStringLiteral("Sigla"), QString::fromUtf8("Ganadería")}};
const TCatalogo kCodigos{"CODIGO", "NOMBRE",
                         {QString::fromUtf8("Cód."), QStringLiteral("Nombre")}};

// The picker and the search end the same way: the code into the edit, or the focus
// back to it. The lookup may be gone with its form while the dialog was open.
void Termina(const QPointer<XLee>& oLee, bool lElegido, const QString& cCodigo) {
  if (oLee == nullptr) return;
  if (lElegido) {
    oLee->Elige(cCodigo);
  } else {
    oLee->Cancela();
  }
}

// F9 over a code/name catalogue: the code is the dataset's own after the pick.
void SeleccionaCodigo(XLee* oLee, xb::Dataset* oDbf, const QString& cTitulo) {
  QPointer<XLee> oGuard(oLee);
  if (oDbf == nullptr) {
    oLee->Cancela();
    return;
  }
  TFrmSelect oForm(oLee->oFrm);
  oForm.setWindowTitle(cTitulo);
  oForm.SetDbf(oDbf);
  const bool lElegido = oForm.exec() == TFrmSelect::kAceptar;
  Termina(oGuard, lElegido, lElegido ? Campo(*oDbf, kCodigos.cCodigo) : QString());
}

// F8: the word search on the catalogue's names.
void BuscaNombre(XLee* oLee, xb::Dataset* oDbf, const TCatalogo& oCat) {
  QPointer<XLee> oGuard(oLee);
  if (oDbf == nullptr) {
    oLee->Cancela();
    return;
  }
  TFrmQkBuscar oForm(oLee->oFrm);
  oForm.oDbf = oDbf;
  const char* cNombre = oCat.cNombre;
  const char* cCodigo = oCat.cCodigo;
  oForm.bEvalField = [cNombre](xb::Dataset& d) { return ESPUPPER(Campo(d, cNombre)); };
  oForm.bEvalShow = [cNombre, cCodigo](xb::Dataset& d) {
    return QStringList{SinBlancos(Campo(d, cCodigo)), SinBlancos(Campo(d, cNombre))};
  };
  oForm.bCodigo = [cCodigo](xb::Dataset& d) { return Campo(d, cCodigo); };
  oForm.aCab = oCat.aCab;
  oForm.aAnchoCab = {50, 200};
  const bool lElegido = oForm.exec() == TFrmQkBuscar::kAceptar;
  Termina(oGuard, lElegido, oForm.Cargo);
}

template <typename TLee>
TLee* Adjunta(QLineEdit* oEdit, QWidget* oFrm, xb::Dataset* oDbf, QAbstractButton* oAceptar) {
  if (oEdit == nullptr) return nullptr;
  delete XLee::Of(oEdit);  // an edit has one lookup
  auto* oLee = new TLee(oEdit, oFrm != nullptr ? oFrm : oEdit->window(), oDbf, oAceptar);
  // The buttons go with their lookup, so the actions never outlive it.
  oLee->SetBtnF9(CNFIMG(QStringLiteral("DOWNVERDE")), [oLee] { oLee->Selecciona(); });
  oLee->SetBtnF8(CNFIMG(QStringLiteral("BtnBuscar")), [oLee] { oLee->Busca(); });
  return oLee;
}

}  // namespace

// ------------------------------------------------------------------- farms

TLeeGanaderia::TLeeGanaderia(QLineEdit* oPadre_, QWidget* oFrm_, xb::Dataset* oDbf_,
                             QAbstractButton* oAceptar_)
    : XLee(oPadre_, oFrm_, oDbf_, oAceptar_) {}

bool TLeeGanaderia::DefKeys(QKeyEvent* oKey) {
  nTecla_ = oKey->modifiers().testFlag(Qt::ShiftModifier) ? 1 : 0;
  const bool lUsada = XLee::DefKeys(oKey);
  nTecla_ = -1;
  return lUsada;
}

bool TLeeGanaderia::Eventos() const {
  if (nTecla_ >= 0) return nTecla_ == 1;
  // A click: the modifiers of the mouse event that made it.
  return QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
}

void TLeeGanaderia::Selecciona() {
  if (Eventos()) {
    SeleccionaCodigo(this, DatasetEventos(), QStringLiteral("Seleccionar evento"));
    return;
  }
  QPointer<XLee> oGuard(this);
  if (oDbf == nullptr) {
    Cancela();
    return;
  }
  TFrmSelectGan oForm(oFrm);
  oForm.SetDbf(oDbf);
  const bool lElegido = oForm.exec() == TFrmSelectGan::kAceptar;
  Termina(oGuard, lElegido, oForm.Cargo);
}

void TLeeGanaderia::Busca() {
  if (Eventos()) {
    BuscaNombre(this, DatasetEventos(), kCodigos);
  } else {
    BuscaNombre(this, oDbf, kGanaderias);
  }
}

// ------------------------------------------------------------------- jobs

TLeeTrabajo::TLeeTrabajo(QLineEdit* oPadre_, QWidget* oFrm_, xb::Dataset* oDbf_,
                         QAbstractButton* oAceptar_)
    : XLee(oPadre_, oFrm_, oDbf_, oAceptar_) {}

void TLeeTrabajo::Selecciona() {
  SeleccionaCodigo(this, oDbf, QStringLiteral("Seleccionar trabajo"));
}

void TLeeTrabajo::Busca() { BuscaNombre(this, oDbf, kCodigos); }

// ------------------------------------------------------------------- technicians

XLeeLocal::XLeeLocal(QLineEdit* oPadre_, QWidget* oFrm_, xb::Dataset* oDbf_,
                     QAbstractButton* oAceptar_)
    : XLee(oPadre_, oFrm_, oDbf_, oAceptar_) {}

void XLeeLocal::Selecciona() {
  SeleccionaCodigo(this, oDbf, QString::fromUtf8("Seleccionar técnico"));
}

void XLeeLocal::Busca() { BuscaNombre(this, oDbf, kCodigos); }

// ------------------------------------------------------------------- attaching

XLee* LEEGANADERIA(QLineEdit* oEdit, QWidget* oFrm, xb::Dataset* oDbf, QAbstractButton* oAceptar) {
  return Adjunta<TLeeGanaderia>(oEdit, oFrm, oDbf, oAceptar);
}

XLee* LEETRABAJO(QLineEdit* oEdit, QWidget* oFrm, xb::Dataset* oDbf, QAbstractButton* oAceptar) {
  return Adjunta<TLeeTrabajo>(oEdit, oFrm, oDbf, oAceptar);
}

XLee* LEETECNICO(QLineEdit* oEdit, QWidget* oFrm, xb::Dataset* oDbf, QAbstractButton* oAceptar) {
  return Adjunta<XLeeLocal>(oEdit, oFrm, oDbf, oAceptar);
}

void SETEVENTOSLEE(std::function<xb::Dataset*()> bEventos) {
  EventosLee() = std::move(bEventos);
}
