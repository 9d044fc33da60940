// "Buscar" and "Reemplazar" over a plain text box: the find and replace dialogs of the
// text windows (the notes editor). The dialog stays open beside its text, not modal,
// and acts on the text at each button:
//
//   "Buscar siguiente"   selects the next occurrence after the cursor (before it when
//                        "Arriba" is chosen); "No se encuentra ..." when there is none
//   "Reemplazar"         replaces the selection when it is the text looked for, then
//                        looks for the next one
//   "Reemplazar todo"    replaces every occurrence, as one step of the text's undo
//
// Layout in client pixels, "MS Sans Serif" 10:
//
//   +---------------------------------------------------------------+  Buscar: 400 x 140
//   | (10,12) "Buscar:"          (105,10) oBuscar 165 x 20  [Buscar siguiente] | Reemplazar:
//   | (10,39) "Reemplazar por:"  (105,37) oReemplazar (replace only) [Reemplazar] |  400 x 140
//   | [ ] Sólo palabras completas                           [Reemplazar todo] |
//   | [ ] Coincidir mayúsculas y minúsculas                 [Cancelar]        |
//   | (find only) Dirección: (o) Arriba (o) Abajo                             |
//   +---------------------------------------------------------------+
#pragma once

#include <QDialog>
#include <QPointer>
#include <QTextDocument>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class TQkBuscarTexto : public QDialog {
  Q_OBJECT

 public:
  // lReemplazar: the replace dialog; otherwise the find dialog.
  TQkBuscarTexto(QPlainTextEdit* oTexto, bool lReemplazar, QWidget* oParent = nullptr);

  QLineEdit* oBuscar = nullptr;
  QLineEdit* oReemplazar = nullptr;  // replace dialog only
  QCheckBox* oPalabras = nullptr;
  QCheckBox* oMayusculas = nullptr;
  QRadioButton* oArriba = nullptr;   // find dialog only
  QRadioButton* oAbajo = nullptr;
  QPushButton* oBtnSiguiente = nullptr;
  QPushButton* oBtnReemplazar = nullptr;
  QPushButton* oBtnTodo = nullptr;
  QPushButton* oBtnCancelar = nullptr;

  // True when an occurrence was found and selected; tells the user otherwise.
  bool BuscarSiguiente();
  // Replaces the selected occurrence (when the selection is one) and finds the next.
  bool Reemplazar();
  // The number of occurrences replaced.
  int ReemplazarTodo();

 private:
  QTextDocument::FindFlags Opciones(bool lHaciaAtras) const;
  bool Busca(bool lHaciaAtras, bool lAvisa);
  bool SeleccionEsBuscado() const;

  QPointer<QPlainTextEdit> oTexto_;
  bool lReemplazar_ = false;
};
