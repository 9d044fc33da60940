// "Seleccionar": the picker of a code/name catalogue (jobs, events, technicians). Its
// grid is the caller's dataset itself: it opens on the dataset's current record, and
// moving in it moves the dataset, so that after kAceptar the record taken is the
// dataset's current one and the caller reads the code from it.
//
// Layout in pixels of the client area, "MS Sans Serif" 10:
//
//   +--------------------------------------+  332 x 265, caption "Seleccionar"
//   | (10,10) oDBBrowse1  312 x 208        |  unless the caller sets another
//   |   "Código" 60, centred | "Nombre" 218|
//   |   header 20, rows 18, no horizontal  |
//   |   scroll bar                         |
//   | (76,228) Aceptar 80x25  (176,228) Cancelar 80x25
//   +--------------------------------------+
//
// The list opens on the dataset's current record with the rows filling the grid: near
// the end of the order the records before it fill the screen above it, and a dataset
// past its end opens on the first record.
//
// Aceptar is the default button (Enter); a double click on a row accepts as well.
// Cancelar and Escape cancel. With no record to take, Aceptar leaves it open.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QPushButton;
class TBrowse;

namespace xb {
class Dataset;
}

class TFrmSelect : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kAceptar = 1;
  static constexpr int kCancelar = 2;

  explicit TFrmSelect(QWidget* oParent = nullptr);

  xb::Dataset* oDbf = nullptr;
  TBrowse* oDBBrowse1 = nullptr;
  QPushButton* oBtnAceptar = nullptr;
  QPushButton* oBtnCancelar = nullptr;

  // The caller's dataset, for oDbf and the grid at once.
  void SetDbf(xb::Dataset* oDataset);

  virtual void BtnAceptarClick();

  // Shows the dialog modally; kAceptar, kCancelar, or 0 when closed otherwise.
  int exec() override;

  // Tests answer the picker through this: the hook runs inside exec, once the picker
  // is on screen. Pass {} to remove it.
  static void SetShowHook(std::function<void(TFrmSelect*)> bHook);

 public slots:
  void reject() override;

 protected:
  struct TColumna {
    QString cCabecera;
    std::string cCampo;
    int nAncho;
    Qt::Alignment nAlineado;
  };
  // For the variants: their own caption and columns.
  TFrmSelect(QWidget* oParent, const QString& cTitulo, const TColumna& oCol1,
             const TColumna& oCol2);
  // True when the dataset stands on a record that can be taken.
  bool HayRegistro() const;
  // Arms the show hook of the dialog's own class.
  virtual void ArmaShowHook();

  void showEvent(QShowEvent* oEvent) override;

 private:
  void CreateForm(const QString& cTitulo, const TColumna& oCol1, const TColumna& oCol2);
  // Places the grid's rows around the current record (see above).
  void Coloca();
};
