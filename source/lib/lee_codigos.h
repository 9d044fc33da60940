// The catalogue lookups of the code fields: farms (and, with Shift, events), jobs and
// technicians. Each adds to a two-character edit an F9 button ("DOWNVERDE") that opens
// the catalogue's picker and an F8 button ("BtnBuscar") that opens the word search on
// the catalogue's names; the keys F9 and F8 in the edit press them. What the user
// picks goes into the edit; the host form's exit check of the edit then checks the
// code and shows its name: the lookup itself never checks anything.
//
//   function       class          F9 picker                     F8 searches   code
//   LEEGANADERIA   TLeeGanaderia  TFrmSelectGan                 GANADERO      SIGLA
//                                 (Shift: "Seleccionar evento"  (Shift: the   (Shift:
//                                  over the events)              events)       CODIGO)
//   LEETRABAJO     TLeeTrabajo    "Seleccionar trabajo"         NOMBRE        CODIGO
//   LEETECNICO     XLeeLocal      "Seleccionar técnico"         NOMBRE        CODIGO
//
// With an accept button a pick accepts the host form at once (lSalir).
#pragma once

#include <QString>
#include <functional>

#include "lib/xlee.h"

class QAbstractButton;
class QKeyEvent;
class QLineEdit;
class QWidget;

namespace xb {
class Dataset;
}

// The farm lookup: farms (or retired farms, as the dataset is), and the events with
// Shift held down on F9, F8 or a click on their buttons.
class TLeeGanaderia : public XLee {
 public:
  TLeeGanaderia(QLineEdit* oPadre, QWidget* oFrm, xb::Dataset* oDbf, QAbstractButton* oAceptar);
  bool DefKeys(QKeyEvent* oKey) override;
  void Selecciona();  // F9: "Seleccionar ganadería", or Shift: "Seleccionar evento"
  void Busca();       // F8: the word search on the farmers' names, or Shift: the events'

 private:
  // Shift was down with the key that pressed the button or, for a click, with the
  // click.
  bool Eventos() const;
  int nTecla_ = -1;  // while a key presses a button: 1 with Shift, 0 without
};

// The job lookup ("Seleccionar trabajo").
class TLeeTrabajo : public XLee {
 public:
  TLeeTrabajo(QLineEdit* oPadre, QWidget* oFrm, xb::Dataset* oDbf, QAbstractButton* oAceptar);
  void Selecciona();
  void Busca();
};

// The technician lookup ("Seleccionar técnico").
class XLeeLocal : public XLee {
 public:
  XLeeLocal(QLineEdit* oPadre, QWidget* oFrm, xb::Dataset* oDbf, QAbstractButton* oAceptar);
  void Selecciona();
  void Busca();
};

// Attach a lookup to the edit over the catalogue dataset (ordered by its code) and
// return it. The dataset must outlive the edit's form.
XLee* LEEGANADERIA(QLineEdit* oEdit, QWidget* oFrm, xb::Dataset* oDbf,
                   QAbstractButton* oAceptar = nullptr);
XLee* LEETRABAJO(QLineEdit* oEdit, QWidget* oFrm, xb::Dataset* oDbf,
                 QAbstractButton* oAceptar = nullptr);
XLee* LEETECNICO(QLineEdit* oEdit, QWidget* oFrm, xb::Dataset* oDbf,
                 QAbstractButton* oAceptar = nullptr);

// Where the farm lookups find the events for Shift+F9 and Shift+F8: the day view
// registers its events dataset here while it lives ({} when it goes). Without one, the
// Shift variants do nothing.
void SETEVENTOSLEE(std::function<xb::Dataset*()> bEventos);
