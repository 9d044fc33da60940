// "Imprimiendo": the document being built and the page being started, with Cancelar.
// The column printer opens it, writes the page numbers, reads lCancelar at every row
// and closes it; a click on Cancelar (or Escape) only raises the flag.
//
// Client area 492 x 146: a group frame at (10,10) 472 x 91 with the printer picture at
// (15,20), "Documento:" at (65,20) and the title at (160,20) 301 x 17, "Página actual:"
// at (65,45) and the page at (160,45) 44 x 17; the button at (206,110) 80 x 25.
#pragma once

#include <QWidget>

class QGroupBox;
class QLabel;
class QPushButton;

class TFrmImprimiendo : public QWidget {
  Q_OBJECT

 public:
  explicit TFrmImprimiendo(QWidget* oParent = nullptr);

  bool lCancelar = false;

  QGroupBox* oGroupBox1 = nullptr;
  QLabel* oImage1 = nullptr;
  QLabel* oLabel1 = nullptr;
  QLabel* oLabel2 = nullptr;
  QLabel* oDocumento = nullptr;
  QLabel* oPagina = nullptr;
  QPushButton* oCancelar = nullptr;

  void CancelarClick();

 protected:
  void keyPressEvent(QKeyEvent* oEvento) override;
  void closeEvent(QCloseEvent* oEvento) override;
};
