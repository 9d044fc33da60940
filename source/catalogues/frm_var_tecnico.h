// "Editar Técnicos": the technicians, one at a time, with their editor for adding,
// changing and deleting them (TECNICOSEDIT). The import replaces the whole table with
// the association's, so what is changed here lasts until the next import. Deleted
// technicians are only marked: their records are never taken again.
//
// Layout in pixels, "MS Sans Serif" 10, client area 472 x 281 (tool bar included), no
// system menu (Esc or "Salir" close it):
//
//   +------------------------------------------------------------+
//   | (8,6) group box 456 x 68: "Código:" CODIGO   "N.I.F.:" CIF |
//   |                          "Nombre:" NOMBRE                  |
//   | (8,80) group box 456 x 112: "Dirección:" DIRECCION         |
//   |   "Población:" POBLACION / "Provincia:" CPOSTAL PROVINCIA  |
//   |   "Teléfono:" TELEFONO                                     |
//   +------------------------------------------------------------+
//
// Besides the navigation of the record-at-a-time view: Insert adds, Enter edits and
// Delete deletes (after asking); edit and delete do nothing while the view stands past
// the end.
#pragma once

#include <memory>

#include "catalogues/frm_var_ficha.h"

class QGroupBox;

class TFrmVarTecnico : public TFrmVarFicha {
  Q_OBJECT

 public:
  explicit TFrmVarTecnico(QWidget* oParent = nullptr);

  std::unique_ptr<xb::Dataset> oDbfControlador;  // "Controla.dat", in code order
  QGroupBox* oGrupo1 = nullptr;
  QGroupBox* oGrupo2 = nullptr;

  void MnuOtro() { MnuOtra(); }
  // lAlta true: add; false: change the technician shown.
  void MnuEditar(bool lAlta);
  void MnuBorrar();

 protected:
  // "Otro técnico".
  QString PideCodigo() override;
  bool FormKeyDown(QKeyEvent* oEvent) override;

 private:
  void CreateForm();
};

// Brings the open technician window to the front, or opens one owned by oParent.
// Returns the window opened, or nullptr.
TFrmVarTecnico* MNUVARTECNICO(QWidget* oParent);
