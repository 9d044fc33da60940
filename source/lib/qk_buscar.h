// "Buscar": the word search of the code lookups. The user types words of a name; the
// dialog scans the caller's dataset, in its order, for the records whose name holds
// every word (as part of a word too, in any order), and leaves the code of the one
// found or chosen in Cargo.
//
//   one match      the dataset stays on it and the dialog closes with kAceptar
//   several        a chooser (PS_AELIGE) lists them in scan order; a row taken
//                  closes the dialog as one match does; none taken leaves it open
//   none           the notice cTxtNoFound; the dialog stays open with the text
//   blank text     the dialog closes with kCancelar, without a word
// Whenever nothing is taken, the dataset is back where it was.
//
// Names compare as ESPUPPER makes them: a lower-case accented vowel matches the plain
// capital (í is I), an accented capital only itself (Í is not I). Words are cut at
// blanks; a run of blanks is one cut, so "juan  perez" finds what "juan perez" finds.
//
// Layout in pixels of the client area, "MS Sans Serif" 10:
//
//   +------------------------------------------+  304 x 126, caption "Buscar",
//   | (10,6) oGrupo 284 x 62                   |  no system menu, centred
//   |    (20,24) oTexto 244 x 20               |
//   |                                          |
//   |   (62,84) Aceptar 80x25  (162,84) Cancelar 80x25
//   +------------------------------------------+
//
// Aceptar is the default button (Enter in the text); Cancelar and Escape cancel.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace xb {
class Dataset;
}

class TFrmQkBuscar : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kAceptar = 1;
  static constexpr int kCancelar = 2;

  explicit TFrmQkBuscar(QWidget* oParent = nullptr);

  // Set by the caller before exec. The closures read the dataset's current record.
  xb::Dataset* oDbf = nullptr;
  std::function<QString(xb::Dataset&)> bEvalField;   // the name searched in
  std::function<QStringList(xb::Dataset&)> bEvalShow;  // the chooser's row: code, name
  std::function<QString(xb::Dataset&)> bCodigo;      // the code taken
  QString cTxtNoFound = QStringLiteral("No existen datos con las condiciones indicadas");
  QStringList aCab;       // the chooser's headers; empty: its own
  QList<int> aAnchoCab;   // the chooser's column widths; empty: its own

  std::vector<uint32_t> aJals;  // records of the last search's matches, in scan order
  QString Cargo;                // the code found or chosen; empty when none

  QGroupBox* oGrupo = nullptr;
  QLineEdit* oTexto = nullptr;
  QPushButton* oBtnAceptar = nullptr;
  QPushButton* oBtnCancelar = nullptr;

  // Searches for the words of cTexto (already in ESPUPPER's capitals). True when a
  // record was found or chosen: the dataset stands on it and Cargo holds its code.
  bool Busqueda(const QString& cTexto);
  void BtnAceptarClick();

  // Shows the dialog modally; kAceptar, kCancelar, or 0 when closed otherwise.
  int exec() override;
  void done(int nResult) override;

  // Tests answer the dialog through this: the hook runs inside exec, once the dialog
  // is on screen. Pass {} to remove it.
  static void SetShowHook(std::function<void(TFrmQkBuscar*)> bHook);

 public slots:
  void reject() override;

 private:
  void CreateForm();
  void FormInitialize();
  // The records whose name holds every word, in scan order.
  std::vector<uint32_t> Coincidencias(const QStringList& aPalabras);
  void Toma(uint32_t nRecno);

  bool lTerminado_ = false;
};
