/*
 * Builds the frame the report dialogs share. The constructor opens the tables and reports a
 * failure at once. A derived dialog then calls CreaVentana, which makes oBevel1, and then
 * CreaBotones, which puts the buttons on the dialog below it.
 */
#include "reports/frm_inf_dialogo.h"

#include <QFrame>
#include <QPushButton>

#include "lib/qk_messages.h"
#include "qt/layout_font.h"

TFrmInfDialogo::TFrmInfDialogo(QWidget* oParent) : QDialog(oParent) {
  if (!oTablas.Abre()) ERROR(oTablas.cError);
}

TFrmInfDialogo::~TFrmInfDialogo() {
  // No exit check may run for a field of a dialog being destroyed.
  if (QWidget* w = focusWidget()) w->clearFocus();
}

void TFrmInfDialogo::CreaVentana(const char* cTitulo, int nAncho, int nAlto) {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle(QString::fromUtf8(cTitulo));
  setFont(xb::qt::LayoutFont(QStringLiteral("MS Sans Serif"), 10));
  setFixedSize(nAncho, nAlto);

  oBevel1 = new QFrame(this);
  // The frame leaves 70 pixels of the window's height: 15 above it and the rest below it for the
  // buttons. With nAlto 271 the frame is 201 high.
  oBevel1->setGeometry(15, 15, 470, nAlto - 70);
  oBevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
}

void TFrmInfDialogo::CreaBotones(int nAceptarX, int nCancelarX, int nY, const std::function<void()>& bAceptar) {
  oAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
  oAceptar->setGeometry(nAceptarX, nY, 80, 25);
  connect(oAceptar, &QPushButton::clicked, this, bAceptar);
  oCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
  oCancelar->setGeometry(nCancelarX, nY, 80, 25);
  connect(oCancelar, &QPushButton::clicked, this, &QDialog::reject);
  for (QPushButton* b : {oAceptar, oCancelar}) b->setAutoDefault(false);
}
