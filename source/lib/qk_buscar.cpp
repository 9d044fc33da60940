#include "lib/qk_buscar.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "dataset/dataset.h"
#include "lib/config.h"
#include "lib/form_aspect.h"
#include "lib/frm_a_elige.h"
#include "lib/qk_messages.h"
#include "lib/show_hook.h"
#include "qt/layout_font.h"

namespace {

constexpr int kClientWidth = 304;
constexpr int kClientHeight = 126;

}  // namespace

TFrmQkBuscar::TFrmQkBuscar(QWidget* oParent) : QDialog(oParent) {
  CreateForm();
  FormInitialize();
}

void TFrmQkBuscar::CreateForm() {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle(QStringLiteral("Buscar"));
  setFont(xb::qt::LayoutFont(QStringLiteral("MS Sans Serif"), 10));
  setFixedSize(kClientWidth, kClientHeight);

  oGrupo = new QGroupBox(this);
  oGrupo->setGeometry(10, 6, 284, 62);

  oTexto = new QLineEdit(oGrupo);
  oTexto->setGeometry(20, 24, 244, 20);

  oBtnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
  oBtnAceptar->setGeometry(62, 84, 80, 25);
  oBtnAceptar->setDefault(true);
  connect(oBtnAceptar, &QPushButton::clicked, this, &TFrmQkBuscar::BtnAceptarClick);

  oBtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
  oBtnCancelar->setGeometry(162, 84, 80, 25);
  connect(oBtnCancelar, &QPushButton::clicked, this, [this] { done(kCancelar); });

  setTabOrder(oTexto, oBtnAceptar);
  setTabOrder(oBtnAceptar, oBtnCancelar);
}

void TFrmQkBuscar::FormInitialize() {
  ASPECTOFORM(this);
  SETMODOEDIT(this);
  CENTRAFORM(this);
  oTexto->setFocus();
}

void TFrmQkBuscar::BtnAceptarClick() {
  const QString cTexto = ESPUPPER(oTexto->text()).trimmed();
  if (cTexto.isEmpty()) {
    done(kCancelar);
    return;
  }
  if (Busqueda(cTexto)) done(kAceptar);
}

bool TFrmQkBuscar::Busqueda(const QString& cTexto) {
  aJals.clear();
  Cargo.clear();
  // A run of blanks is one cut: an empty word would be held by no name, and a search
  // typed with a double blank would find nothing for no visible reason.
  const QStringList aPalabras = cTexto.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (aPalabras.isEmpty()) return false;

  if (oDbf != nullptr && oDbf->active()) aJals = Coincidencias(aPalabras);
  if (aJals.size() == 1) {
    Toma(aJals.front());
    return true;
  }
  if (aJals.empty()) {
    MSGAVISO(cTxtNoFound);
    oTexto->setFocus();
    return false;
  }

  const xb::Dataset::State oAntes = oDbf->SaveState();
  QList<QStringList> aFilas;
  for (uint32_t nRecno : aJals) {
    oDbf->GoTo(nRecno);
    aFilas << (bEvalShow ? bEvalShow(*oDbf) : QStringList());
  }
  oDbf->RestoreState(oAntes);

  const QString cEtiqueta = aPalabras.join(QStringLiteral(" + "));
  const int nFila = PS_AELIGE(this, QStringLiteral("Seleccionar por 'Nombre = %1'").arg(cEtiqueta),
                              aFilas, aCab, aAnchoCab);
  if (nFila >= 1 && nFila <= static_cast<int>(aJals.size())) {
    Toma(aJals[static_cast<size_t>(nFila - 1)]);
    return true;
  }
  oTexto->setFocus();
  return false;
}

std::vector<uint32_t> TFrmQkBuscar::Coincidencias(const QStringList& aPalabras) {
  std::vector<uint32_t> aRecnos;
  const xb::Dataset::State oAntes = oDbf->SaveState();
  for (oDbf->GoTop(); !oDbf->Eof(); oDbf->Skip(1)) {
    // ESPUPPER again: a closure that forgot it still compares by the same rule, and
    // a name it already folded stays as it is.
    const QString cNombre = bEvalField ? ESPUPPER(bEvalField(*oDbf)) : QString();
    bool lTodas = true;
    for (const QString& cPalabra : aPalabras) {
      if (!cNombre.contains(cPalabra)) {
        lTodas = false;
        break;
      }
    }
    if (lTodas) aRecnos.push_back(oDbf->RecNo());
  }
  oDbf->RestoreState(oAntes);
  return aRecnos;
}

void TFrmQkBuscar::Toma(uint32_t nRecno) {
  oDbf->GoTo(nRecno);
  Cargo = bCodigo ? bCodigo(*oDbf) : QString();
}

void TFrmQkBuscar::reject() {
  // Escape and closing the window are Cancelar.
  oBtnCancelar->click();
}

void TFrmQkBuscar::done(int nResult) {
  lTerminado_ = true;
  QDialog::done(nResult);
}

int TFrmQkBuscar::exec() {
  lTerminado_ = false;
  TShowHook<TFrmQkBuscar>::Arm(this);
  int nResult = QDialog::exec();
  // The chooser hides this dialog while it is open, and hiding a dialog ends its
  // modal loop; a chooser cancelled shows it again for another try, so the loop goes
  // on until the dialog itself is done.
  while (!lTerminado_ && isVisible()) nResult = QDialog::exec();
  return nResult;
}

void TFrmQkBuscar::SetShowHook(std::function<void(TFrmQkBuscar*)> bHook) {
  TShowHook<TFrmQkBuscar>::Set(std::move(bHook));
}
