#include "lib/frm_select.h"

#include <QPushButton>

#include "dataset/dataset.h"
#include "lib/form_aspect.h"
#include "lib/show_hook.h"
#include "qt/browse.h"
#include "qt/layout_font.h"

namespace {

constexpr int kClientWidth = 332;
constexpr int kClientHeight = 265;
constexpr int kAltoCabecera = 20;
constexpr int kAltoFila = 18;

}  // namespace

TFrmSelect::TFrmSelect(QWidget* oParent)
    : TFrmSelect(oParent, QStringLiteral("Seleccionar"),
                 {QString::fromUtf8("Código"), "Codigo", 60, Qt::AlignHCenter},
                 {QStringLiteral("Nombre"), "Nombre", 218, Qt::AlignLeft}) {}

TFrmSelect::TFrmSelect(QWidget* oParent, const QString& cTitulo, const TColumna& oCol1,
                       const TColumna& oCol2)
    : QDialog(oParent) {
  CreateForm(cTitulo, oCol1, oCol2);
  ASPECTOFORM(this);
}

void TFrmSelect::CreateForm(const QString& cTitulo, const TColumna& oCol1,
                            const TColumna& oCol2) {
  setWindowTitle(cTitulo);
  setFont(xb::qt::LayoutFont(QStringLiteral("MS Sans Serif"), 10));
  setFixedSize(kClientWidth, kClientHeight);

  oDBBrowse1 = new TBrowse(this);
  oDBBrowse1->setGeometry(10, 10, 312, 208);
  oDBBrowse1->SetHeaderHeight(kAltoCabecera);
  oDBBrowse1->SetRowHeight(kAltoFila);
  oDBBrowse1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  for (const TColumna* c : {&oCol1, &oCol2}) {
    oDBBrowse1->AddColumn(c->cCabecera, c->nAncho, c->nAlineado)->SetField(c->cCampo);
  }
  connect(oDBBrowse1, &TBrowse::DoubleClicked, this, [this] { BtnAceptarClick(); });

  oBtnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
  oBtnAceptar->setGeometry(76, 228, 80, 25);
  oBtnAceptar->setDefault(true);
  connect(oBtnAceptar, &QPushButton::clicked, this, [this] { BtnAceptarClick(); });

  oBtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
  oBtnCancelar->setGeometry(176, 228, 80, 25);
  connect(oBtnCancelar, &QPushButton::clicked, this, [this] { done(kCancelar); });

  setTabOrder(oDBBrowse1, oBtnAceptar);
  setTabOrder(oBtnAceptar, oBtnCancelar);
  oDBBrowse1->setFocus();
}

void TFrmSelect::SetDbf(xb::Dataset* oDataset) {
  oDbf = oDataset;
  oDBBrowse1->SetDataset(oDataset);
}

bool TFrmSelect::HayRegistro() const {
  return oDbf != nullptr && oDbf->active() && !oDbf->Eof();
}

void TFrmSelect::BtnAceptarClick() {
  // An empty catalogue (or the grid past its end) has no code to give: taking it
  // would blank the field the picker was opened from.
  if (!HayRegistro()) return;
  done(kAceptar);
}

void TFrmSelect::reject() {
  // Escape and closing the window are Cancelar.
  oBtnCancelar->click();
}

int TFrmSelect::exec() {
  oDBBrowse1->setFocus();
  ArmaShowHook();
  return QDialog::exec();
}

void TFrmSelect::ArmaShowHook() {
  TShowHook<TFrmSelect>::Arm(this);
}

void TFrmSelect::SetShowHook(std::function<void(TFrmSelect*)> bHook) {
  TShowHook<TFrmSelect>::Set(std::move(bHook));
}
