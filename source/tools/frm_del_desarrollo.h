// "Borrado de ficheros": the ".BAK" copies that editors leave in the development
// tree's "source" folder, counted, measured and erased on "&Aceptar".
//
// Layout in pixels of the client area, "MS Sans Serif" 10:
//
//   +-----------------------------------------------------------+  442 x 273,
//   | (10,10) bevelled frame 421 x 211:                         |  dialog border
//   |                              "Ficheros"      "Tamaño"     |  (right-aligned)
//   |   (15,30) [x] oBak "Ficheros .BAK"  oFileBak   oSizeBak   |
//   |                     (260,235) "&Aceptar"  (350,235) "&Cancelar"  80 x 25
//   +-----------------------------------------------------------+
#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

class TFrmDelDesarrollo : public QDialog {
  Q_OBJECT

 public:
  explicit TFrmDelDesarrollo(QWidget* oParent = nullptr);

  QFrame* oBevel1 = nullptr;
  QCheckBox* oBak = nullptr;
  QLabel* oLabelFicheros = nullptr;
  QLabel* oLabelTamano = nullptr;
  QLabel* oFileBak = nullptr;  // how many
  QLabel* oSizeBak = nullptr;  // their bytes
  QPushButton* oAceptar = nullptr;
  QPushButton* oCancelar = nullptr;

  QStringList aBak;  // the files found on opening

  void AceptarClick();

  int exec() override;

 private:
  void CreateForm();
  void FormInitialize();
};

// Shows the dialog modally over the active window.
void DELDESARROLLO(QWidget* oParent);
