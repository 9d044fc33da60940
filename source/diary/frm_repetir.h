// "Repetir anotación": the days on which an entry repeats, shown with what each would
// need a second look for, before anything is written.
//
//   +--------------------------------------------------------------------+
//   | oEntrada: "Martes, 5 de Marzo de 2024  09:00  AB ..., Inseminación" |
//   | Cada: [oCada] [oUnidad: días / semanas / meses, el mismo día /      |
//   |                meses, el segundo martes]                           |
//   | (o) Hasta el día: [oHasta]     ( ) Número de veces: [oVeces]        |
//   | Domingos y festivos: [oFestivo: pasar al siguiente día laborable /  |
//   |                                 saltar la visita]                  |
//   | oLista: Fecha | Día | Avisos                                        |
//   |                                      &Aceptar   &Cancelar          |
//   +--------------------------------------------------------------------+
//
// "&Aceptar" appends the entries (each a locked append, pending, the note copied) and
// says how many were written.
#pragma once

#include <QDialog>
#include <functional>

#include "diary/jornel_repite.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeWidget;
class TFrmJornel;

class TFrmRepetir : public QDialog {
  Q_OBJECT

 public:
  TFrmRepetir(TFrmJornel* oJornel, uint32_t nRecno, QWidget* oEncima = nullptr);

  bool lValida = false;  // the entry was there to repeat
  QLabel* oEntrada = nullptr;
  QSpinBox* oCada = nullptr;
  QComboBox* oUnidad = nullptr;
  QRadioButton* oPorFecha = nullptr;
  QLineEdit* oHasta = nullptr;
  QRadioButton* oPorVeces = nullptr;
  QSpinBox* oVeces = nullptr;
  QComboBox* oFestivo = nullptr;
  QTreeWidget* oLista = nullptr;
  QPushButton* oAceptar = nullptr;
  QPushButton* oCancelar = nullptr;

  // The rule as the fields give it.
  TRepeticion Regla() const;
  // The days and their warnings, as the list shows them.
  std::vector<TRepiteFecha> aFechas;
  void Calcula();
  void BtnAceptarClick();
  int nEscritas = 0;

  int exec() override;
  static void SetShowHook(std::function<void(TFrmRepetir*)> bHook);

 private:
  TFrmJornel* oJornel_;
  uint32_t nRecno_;
  QDate dInicio_;
};
