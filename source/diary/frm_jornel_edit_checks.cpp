// The entry editor's field checks, the names its labels show and the keys of the
// state list.
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "diary/frm_jornel.h"
#include "diary/frm_jornel_edit.h"
#include "diary/jornel_text.h"
#include "lib/date_input.h"
#include "lib/qk_messages.h"
#include "qt/text_codec.h"

// The dots are removed before trimming, then an optional sign and the leading digits are read. For
// example, " -1.234,5" becomes "-1234,5" and reads as -1234.
double VALNUMERO(const QString& cTexto) {
  const QString c = QString(cTexto).remove(QLatin1Char('.')).trimmed();
  qsizetype i = 0;
  bool lNegativo = false;
  if (i < c.size() && (c[i] == QLatin1Char('-') || c[i] == QLatin1Char('+'))) {
    lNegativo = c[i] == QLatin1Char('-');
    ++i;
  }
  double n = 0;
  // Past 15 digits the value is far out of range anyway; stop before it loses sense.
  for (int nDigitos = 0; i < c.size() && c[i].isDigit() && nDigitos < 15; ++i, ++nDigitos) {
    n = n * 10 + c[i].digitValue();
  }
  return lNegativo ? -n : n;
}

namespace {

// Positions the catalogue on the code (two characters, blank padded) and gives the
// field of the record found; false when the code is not there.
bool Busca(xb::Dataset* oDbf, const QString& cCodigo, const char* cCampo, QString* cNombre) {
  // A missing or closed catalogue counts as the code not being found.
  if (oDbf == nullptr || !oDbf->active()) return false;
  // The key is padded or cut to 2 characters: "7" becomes "7 " and "ABC" becomes "AB".
  const std::string cClave = xb::qt::ToAnsi(cCodigo.leftJustified(2, QLatin1Char(' '), true));
  if (!oDbf->Seek(cClave)) return false;
  *cNombre = xb::qt::FromAnsi(oDbf->FieldGet(cCampo).str).trimmed();
  return true;
}

// Writes the found flag through lExiste when one is given. A code that was not found yields an
// empty name, whatever Busca may have left in cNombre.
QString Nombre(bool lEncontrado, const QString& cNombre, bool* lExiste) {
  if (lExiste != nullptr) *lExiste = lEncontrado;
  return lEncontrado ? cNombre : QString();
}

}  // namespace

QString TFrmJornelEdit::NombreEvento(const QString& cCodigo, bool* lExiste) {
  const QString c = cCodigo.trimmed();
  QString cNombre;
  // An empty code searches nothing. Otherwise the farms, the retired farms and the events are
  // tried in that order, and the first match gives the name.
  const bool lEncontrado = !c.isEmpty() &&
                           (Busca(oJornel->oDbfGanaderia.get(), c, "GANADERO", &cNombre) ||
                            Busca(oJornel->oDbfGanBaja.get(), c, "GANADERO", &cNombre) ||
                            Busca(oJornel->oDbfEvento.get(), c, "NOMBRE", &cNombre));
  return Nombre(lEncontrado, cNombre, lExiste);
}

QString TFrmJornelEdit::NombreTrabajo(const QString& cCodigo, bool* lExiste) {
  const QString c = cCodigo.trimmed();
  QString cNombre;
  const bool lEncontrado = !c.isEmpty() && Busca(oJornel->oDbfTrabajo.get(), c, "NOMBRE", &cNombre);
  return Nombre(lEncontrado, cNombre, lExiste);
}

QString TFrmJornelEdit::NombreTecnico(const QString& cCodigo, bool* lExiste) {
  const QString c = cCodigo.trimmed();
  QString cNombre;
  const bool lEncontrado =
      !c.isEmpty() && Busca(oJornel->oDbfControlador.get(), c, "NOMBRE", &cNombre);
  return Nombre(lEncontrado, cNombre, lExiste);
}

// --------------------------------------------------------------- exit checks

bool TFrmJornelEdit::FechaExit(QWidget*) {
  // Both a date EDITFECHA rejects and an empty date keep the focus here. Only a move to Cancelar
  // leaves the field without a date.
  if (!EDITFECHA(oFecha)) {
    ERROR(QStringLiteral("Fecha incorrecta"));
    return false;
  }
  if (oFecha->text().trimmed().isEmpty()) {
    ERROR(QStringLiteral("Ha de indicar la fecha de anotación"));
    return false;
  }
  return true;
}

bool TFrmJornelEdit::HoraExit(QWidget*) {
  if (EDITHORA(oHora)) return true;
  ERROR(QStringLiteral("Hora incorrecta"));
  return false;
}

bool TFrmJornelEdit::EventoExit(QWidget*) {
  const QString c = oEvento->text().trimmed();
  bool lExiste = false;
  oEventoTxt->setText(NombreEvento(c, &lExiste));
  // An empty code is accepted and clears the label. Any code that is not found is refused.
  if (c.isEmpty() || lExiste) return true;
  ERROR(QStringLiteral("Código de evento inexistente"));
  return false;
}

namespace {

// A job or technician code of one significant character takes a leading zero.
QString ConCero(QLineEdit* oCampo) {
  // "5" becomes "05" and is written back, so the field, the label and the stored code all agree.
  // Empty or two-character codes are left as they are.
  QString c = oCampo->text().trimmed();
  if (c.size() == 1) {
    c.prepend(QLatin1Char('0'));
    oCampo->setText(c);
  }
  return c;
}

}  // namespace

bool TFrmJornelEdit::TrabajoExit(QWidget*) {
  const QString c = ConCero(oTrabajo);
  bool lExiste = false;
  oTrabajoTxt->setText(NombreTrabajo(c, &lExiste));
  if (c.isEmpty() || lExiste) return true;
  ERROR(QStringLiteral("Código de trabajo inexistente"));
  return false;
}

bool TFrmJornelEdit::TecnicoExit(QWidget*) {
  const QString c = ConCero(oTecnico);
  bool lExiste = false;
  oTecnicoTxt->setText(NombreTecnico(c, &lExiste));
  if (c.isEmpty() || lExiste) return true;
  ERROR(QStringLiteral("Código de técnico inexistente"));
  return false;
}

bool TFrmJornelEdit::NumeroExit(QWidget*) {
  const double n = VALNUMERO(oNumero->text());
  // Zero covers an empty text and one with no leading digits: the field is simply cleared. For
  // example, "12a" reads as 12 and is shown through NUMEROJORNEL.
  if (n == 0) {
    oNumero->clear();
    return true;
  }
  // Only 1 to 9999 is accepted; "-5" and "10000" are both refused.
  if (n > 9999 || n < 0) {
    ERROR(QStringLiteral("Número incorrecto"));
    return false;
  }
  oNumero->setText(NUMEROJORNEL(n));
  return true;
}

// ---------------------------------------------------------------- state list

bool TFrmJornelEdit::EstadoChar(QKeyEvent* oKey) {
  // Key combinations with Ctrl or Alt go on to the list unhandled.
  if (oKey->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
  const QString c = oKey->text().toUpper();
  // Only P, R, C or T, in either case, are taken. Any other key keeps the list's own handling.
  if (c.size() != 1 || !QStringLiteral("PRCT").contains(c)) return false;
  for (int i = 0; i < oEstado->count(); ++i) {
    // The state is matched by its first letter in kEstados, so "C" picks Cancelado.
    if (oEstado->itemText(i).startsWith(c)) {
      oEstado->setCurrentIndex(i);
      break;
    }
  }
  // A synthetic Tab moves the focus on, as a typed Tab would.
  QKeyEvent oTab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  QApplication::sendEvent(oEstado, &oTab);
  return true;
}

bool TFrmJornelEdit::eventFilter(QObject* oWatched, QEvent* oEvent) {
  // Only key presses in the state list are filtered. A key EstadoChar handles is consumed.
  if (oWatched == oEstado && oEvent->type() == QEvent::KeyPress &&
      EstadoChar(static_cast<QKeyEvent*>(oEvent))) {
    return true;
  }
  return QDialog::eventFilter(oWatched, oEvent);
}
