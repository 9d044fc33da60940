#include "lib/frm_select.h"

#include <QPushButton>
#include <algorithm>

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

void TFrmSelect::showEvent(QShowEvent* oEvent) {
  QDialog::showEvent(oEvent);
  // The grid knows its rows once it has its size.
  Coloca();
}

void TFrmSelect::Coloca() {
  if (oDbf == nullptr || !oDbf->active()) return;
  // The dataset is the caller's: another look-up may have left it anywhere.
  if (oDbf->Eof()) oDbf->GoTop();
  if (oDbf->Eof()) return;
  const uint32_t nActual = oDbf->RecNo();
  const long nFilas = std::max(1, oDBBrowse1->RowCapacity());
  const long nDebajo = oDbf->Skip(nFilas - 1);
  oDbf->GoTo(nActual);
  // The rows the records after it leave empty go to the records before it.
  const long nArriba = -oDbf->Skip(-(nFilas - 1 - nDebajo));
  oDBBrowse1->SetCurrentAsTop();
  oDBBrowse1->GoRow(static_cast<int>(nArriba));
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
