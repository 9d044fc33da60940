// The entry editor's three modes: what the dialog shows when it opens, and what the
// day view shows once it closes.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "diary/frm_jornel.h"
#include "diary/frm_jornel_edit.h"
#include "diary/jornel_repeticion.h"
#include "diary/jornel_text.h"
#include "lib/config.h"
#include "lib/date_input.h"
#include "qt/browse.h"
#include "qt/text_codec.h"

namespace {

QString Texto(const xb::Value& v) { return xb::qt::FromAnsi(v.str); }

// An empty, blank or unknown code gives 0, Pendiente. For example, "C" finds index 2. The loop
// starts at 1 because index 0 is the blank default.
int IndiceEstado(const std::string& cCodigo) {
  const char c = cCodigo.empty() ? ' ' : cCodigo[0];
  for (int i = 1; i < 4; ++i) {
    if (TFrmJornelEdit::kCodigosEstado[i] == c) return i;
  }
  return 0;
}

}  // namespace

// ----------------------------------------------------------------------- modes

void TFrmJornelEdit::Muestra() {
  // The date, time and number come from the calculated display fields; the codes come from the
  // stored fields, trimmed.
  oFecha->setText(Texto(oDbf->FieldGet("TxtFecha")));
  oHora->setText(Texto(oDbf->FieldGet("HoraTxt")));
  oNumero->setText(Texto(oDbf->FieldGet("NumeroTxt")));
  oEvento->setText(Texto(oDbf->FieldGet("EVENTO")).trimmed());
  oTrabajo->setText(Texto(oDbf->FieldGet("TRABAJO")).trimmed());
  oTecnico->setText(Texto(oDbf->FieldGet("CONTROLA")).trimmed());
  oEstado->setCurrentIndex(IndiceEstado(oDbf->FieldGet("ESTADO").str));
}

void TFrmJornelEdit::Recuerda() {
  // Taken after Muestra and Edit, in Seis's order. Graba compares against it to write only the
  // fields the user changed.
  aInicial_ = {oFecha->text(), oHora->text(),     oNumero->text(),
               oEvento->text(), oTecnico->text(), oTrabajo->text()};
  nEstadoInicial_ = oEstado->currentIndex();
}

bool TFrmJornelEdit::Edita(uint32_t nRecno) {
  if (!oDbf->active()) return false;
  // The entry may have been deleted since the day view showed it; an end-of-file or deleted record
  // gives false.
  oDbf->GoTo(nRecno);
  // Another seat may have deleted the entry since the day view showed it.
  if (oDbf->Eof() || oDbf->Deleted()) return false;
  // The fields and labels are filled before Edit. If Edit leaves no edit buffer open, the function
  // gives false and Recuerda never runs.
  Muestra();
  Inicializa();
  oDbf->Edit();
  if (!oDbf->Editing()) return false;
  Recuerda();
  return true;
}

void TFrmJornelEdit::Alta() {
  // lAlta is set even when the dataset is closed; the buffer and the fields are then left as they
  // are.
  lAlta = true;
  if (!oDbf->active()) return;
  oDbf->AddNew();
  for (QLineEdit* e : {oFecha, oHora, oNumero, oEvento, oTrabajo, oTecnico}) e->clear();
  oEstado->setCurrentIndex(0);
  Inicializa();
}

bool TFrmJornelEdit::Copia(uint32_t nRecno) {
  lAlta = true;
  if (!oDbf->active()) return false;
  oDbf->GoTo(nRecno);
  if (oDbf->Eof() || oDbf->Deleted()) return false;
  // The copy is read from the stored record through the formatters the fields use. The state is
  // not copied: the new entry starts as Pendiente.
  aCopy = QStringList{Texto(oDbf->FieldGet("TxtFecha")),
                      SHOWHORA(Texto(oDbf->FieldGet("HORA"))),
                      NUMEROJORNEL(oDbf->FieldGet("NUMERO").num),
                      Texto(oDbf->FieldGet("EVENTO")).trimmed(),
                      Texto(oDbf->FieldGet("CONTROLA")).trimmed(),
                      Texto(oDbf->FieldGet("TRABAJO")).trimmed()};
  // AddNew comes only after everything is read, because it replaces the record in the buffer.
  oDbf->AddNew();
  oFecha->setText(aCopy->at(0));
  oHora->setText(aCopy->at(1));
  oNumero->setText(aCopy->at(2));
  oEvento->setText(aCopy->at(3));
  oTecnico->setText(aCopy->at(4));
  oTrabajo->setText(aCopy->at(5));
  oEstado->setCurrentIndex(0);
  Inicializa();
  return true;
}

void TFrmJornelEdit::Inicializa() {
  oEventoTxt->setText(NombreEvento(oEvento->text()));
  oTrabajoTxt->setText(NombreTrabajo(oTrabajo->text()));
  oTecnicoTxt->setText(NombreTecnico(oTecnico->text()));
}

// ------------------------------------------------------------------- opening

namespace {

// Whether the day view's list shows the record (its scope and filter may hide it).
bool SeVe(xb::Dataset& d, uint32_t nRecno) {
  // After GoTo, a step forward and back leaves the cursor on a record the list's scope and filter
  // allow. If that record is still nRecno, the list shows it; a hidden record lands on a neighbour
  // with another number.
  d.GoTo(nRecno);
  if (d.Eof() || d.Deleted()) return false;
  d.Skip(1);
  d.Skip(-1);
  return !d.Eof() && d.RecNo() == nRecno;
}

}  // namespace

void JORNELEDIT(TFrmJornel* oJornel, bool lEditar, bool lCopiar) {
  if (oJornel == nullptr || !oJornel->oDbfJornel->active()) return;
  xb::Dataset& oLista = *oJornel->oDbfJornel;
  // End of file on the list means there is no current entry, so editing and copying are refused.
  const bool lHayEntrada = !oLista.Eof();
  if ((lEditar || lCopiar) && !lHayEntrada) return;
  const uint32_t nActual = lHayEntrada ? oLista.RecNo() : 0;

  TFrmJornelEdit oForm(oJornel);
  if (!oForm.oDbf->active()) return;
  if (lEditar) {
    // Edita failing skips exec, but the list is refreshed either way so a deleted entry
    // disappears.
    const bool lAceptado = oForm.Edita(nActual) && oForm.exec() == TFrmJornelEdit::kAceptar;
    oJornel->oBrowse->Refresh();
    if (lAceptado && oForm.lRepetir) MNUREPETIR(oJornel, oForm.nRecnoGrabado);
    return;
  }
  if (lCopiar) {
    if (!oForm.Copia(nActual)) {
      oJornel->oBrowse->Refresh();
      return;
    }
  } else {
    oForm.Alta();
  }
  // A cancelled addition or copy leaves the list untouched.
  if (oForm.exec() != TFrmJornelEdit::kAceptar) return;
  if (oForm.lRepetir) MNUREPETIR(oJornel, oForm.nRecnoGrabado);
  // SeVe has moved the list's cursor. If the new record is visible, the list stays on it and shows
  // it at the top.
  if (SeVe(oLista, oForm.nRecnoGrabado)) {
    oLista.Refresh();
    oJornel->oBrowse->SetCurrentAsTop();
    return;
  }
  // A new entry the list hides (another day than a partial view shows) is not made
  // its current row: the list stays where it was.
  if (lHayEntrada) {
    // Otherwise the cursor returns to the entry that was current before.
    oLista.GoTo(nActual);
  } else {
    oLista.GoTo(0);
  }
  oJornel->oBrowse->Refresh();
}

namespace {

// What the day view shows after a write from another window: the same row, redrawn.
void RefrescaJornel(TFrmJornel* oJornel) {
  if (oJornel->oBrowse != nullptr) oJornel->oBrowse->Refresh();
}

}  // namespace

uint32_t JORNELEDITREGISTRO(TFrmJornel* oJornel, QWidget* oEncima, uint32_t nRecno, const QDate& dFecha,
                            const QString& cTecnico) {
  if (oJornel == nullptr || !oJornel->oDbfJornel->active()) return 0;
  TFrmJornelEdit oForm(oJornel);
  if (!oForm.oDbf->active()) return 0;
  // The dialog is re-parented with its own flags kept, so it stays a dialog over oEncima.
  if (oEncima != nullptr) oForm.setParent(oEncima, oForm.windowFlags());
  if (nRecno != 0) {
    if (!oForm.Edita(nRecno)) return 0;
  } else {
    oForm.Alta();
    // An invalid date leaves the field empty, so the user must type one. Inicializa then runs
    // again so the technician's label shows the given code.
    if (dFecha.isValid()) oForm.oFecha->setText(DTOC2(dFecha));
    oForm.oTecnico->setText(cTecnico.trimmed());
    oForm.Inicializa();
  }
  const bool lAceptado = oForm.exec() == TFrmJornelEdit::kAceptar;
  RefrescaJornel(oJornel);
  if (lAceptado && oForm.lRepetir) MNUREPETIR(oJornel, oForm.nRecnoGrabado);
  return lAceptado ? oForm.nRecnoGrabado : 0;
}

// Runs the editor without ever showing it. The date and technician are typed in, their exit checks
// run, and BtnAceptarClick decides.
uint32_t JORNELMUEVE(TFrmJornel* oJornel, uint32_t nRecno, const QDate& dFecha, const QString& cTecnico,
                     bool lCopiar) {
  if (oJornel == nullptr || !oJornel->oDbfJornel->active() || !dFecha.isValid()) return 0;
  TFrmJornelEdit oForm(oJornel);
  if (!oForm.oDbf->active()) return 0;
  if (!(lCopiar ? oForm.Copia(nRecno) : oForm.Edita(nRecno))) return 0;
  oForm.oFecha->setText(DTOC2(dFecha));
  oForm.oTecnico->setText(cTecnico.trimmed());
  // The checks the fields run when the user leaves them, then Aceptar's own.
  if (!oForm.FechaExit(nullptr) || !oForm.TecnicoExit(nullptr)) {
    oForm.BtnCancelarClick();
    return 0;
  }
  oForm.BtnAceptarClick();
  // A refused accept never calls done, so result() is not kAceptar. A failed write calls done with
  // kCancelar.
  const bool lEscrito = oForm.result() == TFrmJornelEdit::kAceptar;
  // A refused accept leaves the edit buffer open, so it is cancelled here before the dialog goes.
  if (!lEscrito && oForm.oDbf->Editing()) oForm.oDbf->Cancel();
  RefrescaJornel(oJornel);
  return lEscrito ? oForm.nRecnoGrabado : 0;
}
