// The entry editor: the modal dialog in which one diary entry is edited, added or
// copied, over the day view. It is the only place where the date, time, event, job,
// number, technician and state of an entry are typed; the flags and the note of an
// entry are set elsewhere and never touched here.
//
//   JORNELEDIT(page, true)         edit the day view's current entry
//   JORNELEDIT(page, false)        add an entry
//   JORNELEDIT(page, false, true)  add a copy of the current entry (date, time,
//                                  number, event, technician and job; nothing else)
//
// Layout in client pixels, "MS Sans Serif" 10, no system menu, 501 x 271, caption
// "Editar entrada en jornel" in every mode:
//
//   +----------------------------------------------------------------------+
//   | (15,15) framed panel 470 x 201, a row every 25 pixels from y = 10:   |
//   |   (15) "Fecha:"    (80) oFecha   [F9]                                |
//   |        "Hora:"          oHora                                        |
//   |        "Evento:"        oEvento  [F9][F8]   (190) oEventoTxt         |
//   |        "Trabajo:"       oTrabajo [F9][F8]         oTrabajoTxt        |
//   |        "Número:"        oNumero                                      |
//   |        "Técnico:"       oTecnico [F9][F8]         oTecnicoTxt        |
//   |        "Estado:"        oEstado (Pendiente, Realizado, ...)          |
//   |                            (304,231) &Aceptar 80x25  (404,231) &Cancelar
//   +----------------------------------------------------------------------+
//
// The name labels show, in the data colour, the farmer of a farm code (or of a
// retired farm), the name of an event, of a job and of a technician.
//
// The dialog keeps the entry in the edit buffer of a dataset of its own; no lock is
// held while it is open. Accepting writes the changed fields under a record lock (an
// addition appends, taking a deleted record first); the last seat to accept wins
// field by field. A lock or an append that cannot be had is reported by the table
// layer, nothing is written and the dialog closes all the same.
#pragma once

#include <QDate>
#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "dataset/dataset.h"

class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class TExitChecks;
class TFrmJornel;

class TFrmJornelEdit : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kAceptar = 1;
  static constexpr int kCancelar = 2;
  // The codes of the states of the list, in its order; "Pendiente" stores a blank.
  static constexpr char kCodigosEstado[] = " RCT";

  // Opens the dialog's dataset; the day view gives the catalogues and is the parent.
  explicit TFrmJornelEdit(TFrmJornel* oJornel);
  ~TFrmJornelEdit() override;

  TFrmJornel* oJornel = nullptr;
  bool lAlta = false;  // add and copy modes: accepting creates a record
  // Copy mode: the copied entry's date, time, number, event, technician and job as
  // the dialog first showed them.
  std::optional<QStringList> aCopy;
  std::unique_ptr<xb::Dataset> oDbf;

  QFrame* oPanel = nullptr;
  QLineEdit* oFecha = nullptr;
  QLineEdit* oHora = nullptr;
  QLineEdit* oEvento = nullptr;
  QLineEdit* oTrabajo = nullptr;
  QLineEdit* oNumero = nullptr;
  QLineEdit* oTecnico = nullptr;
  QComboBox* oEstado = nullptr;
  QLabel* oEventoTxt = nullptr;
  QLabel* oTrabajoTxt = nullptr;
  QLabel* oTecnicoTxt = nullptr;
  QPushButton* oBtnAceptar = nullptr;
  QPushButton* oBtnCancelar = nullptr;
  // Accepts, then the entry written is repeated ("Repetir anotación").
  QPushButton* oBtnRepetir = nullptr;
  bool lRepetir = false;

  // --- The three modes; false when the entry cannot be had (the dialog is then not
  // shown). ---
  bool Edita(uint32_t nRecno);
  bool Copia(uint32_t nRecno);
  void Alta();

  // Fills the three name labels from the codes in the fields.
  void Inicializa();

  // Accepting: the empty date and the unchanged copy are refused; otherwise the entry
  // is written and the dialog closes with kAceptar (kCancelar when nothing could be
  // written). nRecnoGrabado is the record written.
  void BtnAceptarClick();
  void BtnCancelarClick();
  uint32_t nRecnoGrabado = 0;

  // --- Exit checks (oSiguiente: the control getting the focus); false keeps the focus
  // in the field. ---
  bool FechaExit(QWidget* oSiguiente);
  bool HoraExit(QWidget* oSiguiente);
  bool EventoExit(QWidget* oSiguiente);
  bool TrabajoExit(QWidget* oSiguiente);
  bool NumeroExit(QWidget* oSiguiente);
  bool TecnicoExit(QWidget* oSiguiente);
  // P, R, C or T in the state list picks that state and moves on.
  bool EstadoChar(QKeyEvent* oKey);

  // The names the labels show for a code; "" for an empty code or one not found.
  QString NombreEvento(const QString& cCodigo, bool* lExiste = nullptr);
  QString NombreTrabajo(const QString& cCodigo, bool* lExiste = nullptr);
  QString NombreTecnico(const QString& cCodigo, bool* lExiste = nullptr);

  int exec() override;

  // Tests type into the dialog through this: the hook runs inside exec, once the
  // dialog is on screen. Pass {} to remove it.
  static void SetShowHook(std::function<void(TFrmJornelEdit*)> bHook);

 public slots:
  void reject() override;

 protected:
  bool eventFilter(QObject* oWatched, QEvent* oEvent) override;

 private:
  void CreateForm();
  void FormInitialize();
  bool DbfOpen();  // attaches "Jornel.ind"
  void DbflPostOpen();  // the shown texts and the conversions of typed ones
  // Puts the converted text of the time (1) or the number (2) into its field.
  void GrabaCampoCalc(int nCampo);
  // The six values the copy is compared on, as the fields show them now.
  QStringList Seis() const;
  // The fields' texts and the state as the dialog first showed them (edit mode).
  void Recuerda();
  void Muestra();  // the fields from oDbf's record
  bool Graba();

  TExitChecks* oChecks_ = nullptr;
  QStringList aInicial_;
  int nEstadoInicial_ = 0;
};

// Opens the entry editor over the day view in one of its three modes. Edit and copy
// act on the day view's current entry and do nothing when there is none. Afterwards
// the day view's list is refreshed: an added entry becomes its current row, shown at
// the top.
void JORNELEDIT(TFrmJornel* oJornel, bool lEditar, bool lCopiar = false);

// The same editor for windows other than the day view (the planning board), which
// still lends its catalogues: the entry nRecno, or with nRecno 0 a new entry with the
// day and the technician given. The dialog stands over oEncima. Returns the record
// written, 0 when nothing was.
uint32_t JORNELEDITREGISTRO(TFrmJornel* oJornel, QWidget* oEncima, uint32_t nRecno,
                            const QDate& dFecha = {}, const QString& cTecnico = {});
// Moves the entry (or adds a copy of it, lCopiar) to another day and technician as if
// both had been typed into the editor and accepted: the editor's checks and messages,
// only the changed fields written under a record lock (a copy appended). Returns the
// record written, 0 when refused or not written (the user has been told).
uint32_t JORNELMUEVE(TFrmJornel* oJornel, uint32_t nRecno, const QDate& dFecha, const QString& cTecnico,
                     bool lCopiar);

// A number as the number field holds it: the thousands dots go, then the leading
// digits count, after an optional sign ("1.234" is 1234, "12a" is 12, "abc" is 0).
double VALNUMERO(const QString& cTexto);
