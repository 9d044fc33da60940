// The record-at-a-time view of a farm table: the active farms ("Ganaderi.dat") and the
// retired ones ("GanBaja.dat") share it; the retired farms show their date of leaving
// beside the date of joining. The layout of the association's file is not ours: any
// field it holds is shown as text, and a field it lacks shows blank.
//
// Layout in pixels, "MS Sans Serif" 10, client area 472 x 526 (tool bar included):
//
//   +------------------------------------------------------------+
//   | (8,6) group box 456 x 62, no caption                       |
//   |   "Sigla:" SIGLA   ALTA [BAJA]          "N.I.F.:" CIF      |
//   |   "Ganadero:" GANADERO                                     |
//   | (8,74) "Ubicación" 456 x 112                               |
//   |   "Dirección:" DIRECCION / "Población:" POBLACION /        |
//   |   "Provincia:" (CPROVINCIA) CPOSTAL PROVINCIA /            |
//   |   "Teléfono:" TELEFONO                                     |
//   | (8,192) "Postal" 456 x 134                                 |
//   |   "Nombre:" NOMPOSTAL / "Dirección:" DIRPOSTAL1,           |
//   |   DIRPOSTAL2 below / "Población:" POBPOSTAL /              |
//   |   "Provincia:" CODPOSTAL PROVPOSTAL                        |
//   | (8,332) "Explotación" 456 x 112                            |
//   |   "Explotación:" EXPLOTAC / "Número:" NUMEXPLOT            |
//   |   "Código explotación:" CODEXPLOT / "Núcleo:" NUCLEO /     |
//   |   "Controlador:" CONTROLADO and the technician's name      |
//   +------------------------------------------------------------+
#pragma once

#include <memory>
#include <string>

#include "catalogues/frm_var_ficha.h"

class QGroupBox;

class TFrmVarGanFicha : public TFrmVarFicha {
  Q_OBJECT

 public:
  // The technicians, only to name the one in charge of the farm.
  std::unique_ptr<xb::Dataset> oDbfVet;

  QGroupBox* oGrupo1 = nullptr;
  QGroupBox* oUbicacion = nullptr;
  QGroupBox* oPostal = nullptr;
  QGroupBox* oExplotacion = nullptr;

  // The stored code followed, when that technician exists, by two blanks and the
  // technician's name.
  QString ControladoTxt();

 protected:
  struct TDef {
    QString cTitulo;
    std::string cAlias;  // of the table catalogue
    bool lBaja;  // the retired farms: BAJA beside ALTA
  };
  TFrmVarGanFicha(QWidget* oParent, const TDef& oDef);

  std::unique_ptr<xb::Dataset> oDbfGan;

 private:
  void CreateForm(bool lBaja);
};
