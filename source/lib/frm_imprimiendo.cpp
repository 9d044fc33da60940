#include "lib/frm_imprimiendo.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "lib/form_aspect.h"
#include "lib/images.h"
#include "qt/layout_font.h"

TFrmImprimiendo::TFrmImprimiendo(QWidget* oParent) : QWidget(oParent) {
  // A dialog border without a close box: the document ends only through Cancelar.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  // Input goes to this window alone while the document is built, so that nothing
  // beneath it starts another command between two rows.
  setWindowModality(Qt::ApplicationModal);
  setWindowTitle(QStringLiteral("Imprimiendo"));
  setFont(xb::qt::LayoutFont(QStringLiteral("MS Sans Serif"), 10));
  setFixedSize(492, 146);

  oGroupBox1 = new QGroupBox(this);
  oGroupBox1->setGeometry(10, 10, 472, 91);

  oImage1 = new QLabel(oGroupBox1);
  oImage1->setGeometry(15, 20, 32, 32);
  oImage1->setPixmap(JPIXMAP(CNFIMG(QStringLiteral("XA_BMP_Printer")), 32));
  oImage1->setFocusPolicy(Qt::NoFocus);

  oLabel1 = new QLabel(QStringLiteral("Documento:"), oGroupBox1);
  oLabel1->move(65, 20);
  oLabel1->adjustSize();
  oLabel2 = new QLabel(QStringLiteral("Página actual:"), oGroupBox1);
  oLabel2->move(65, 45);
  oLabel2->adjustSize();

  oDocumento = new QLabel(QStringLiteral("Documento"), oGroupBox1);
  oDocumento->setGeometry(160, 20, 301, 17);
  oDocumento->setTextFormat(Qt::PlainText);
  oPagina = new QLabel(QStringLiteral("Pagina"), oGroupBox1);
  oPagina->setGeometry(160, 45, 44, 17);

  oCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
  oCancelar->setGeometry(206, 110, 80, 25);
  connect(oCancelar, &QPushButton::clicked, this, &TFrmImprimiendo::CancelarClick);
  CENTRAFORM(this);
}

void TFrmImprimiendo::CancelarClick() { lCancelar = true; }

void TFrmImprimiendo::keyPressEvent(QKeyEvent* oEvento) {
  if (oEvento->key() == Qt::Key_Escape) {
    CancelarClick();
    return;
  }
  QWidget::keyPressEvent(oEvento);
}

void TFrmImprimiendo::closeEvent(QCloseEvent* oEvento) {
  // The window manager's close (Alt+F4) counts as Cancelar; the engine closes it.
  if (!lCancelar && isVisible() && oEvento->spontaneous()) {
    CancelarClick();
    oEvento->ignore();
    return;
  }
  QWidget::closeEvent(oEvento);
}
