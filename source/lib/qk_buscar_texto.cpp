/*
 * A find dialog, or a find-and-replace dialog, over a QPlainTextEdit. The constructor builds one
 * of the two layouts from lReemplazar. Each search goes through Busca, which calls the editor's
 * own find with the flags Opciones reads from the checkboxes. Reemplazar changes the current
 * selection only when it equals the searched text, then moves to the next match. ReemplazarTodo
 * walks the document from its start inside one edit block. The dialog deletes itself when closed.
 */
#include "lib/qk_buscar_texto.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>

#include "lib/qk_messages.h"
#include "qt/layout_font.h"

namespace {

// Every button sits in the right-hand column at x 280; auto-default is off, so only the button set
// as default answers Enter.
QPushButton* Boton(QWidget* oParent, const QString& cCaption, int nY) {
  auto* b = new QPushButton(cCaption, oParent);
  b->setGeometry(280, nY, 110, 25);
  b->setAutoDefault(false);
  return b;
}

}  // namespace

TQkBuscarTexto::TQkBuscarTexto(QPlainTextEdit* oTexto, bool lReemplazar, QWidget* oParent)
    : QDialog(oParent), oTexto_(oTexto), lReemplazar_(lReemplazar) {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(lReemplazar ? QStringLiteral("Reemplazar") : QStringLiteral("Buscar"));
  setFont(xb::qt::LayoutFont(QStringLiteral("MS Sans Serif"), 10));
  // The replace layout is 140 high; the find layout starts at 110 and grows to 140 below, once its
  // direction row is added.
  setFixedSize(400, lReemplazar ? 140 : 110);
  setAttribute(Qt::WA_DeleteOnClose);

  auto* oLabel = new QLabel(QStringLiteral("&Buscar:"), this);
  oLabel->setGeometry(10, 12, 90, 17);
  oBuscar = new QLineEdit(this);
  oBuscar->setObjectName(QStringLiteral("oBuscar"));
  oBuscar->setGeometry(105, 10, 165, 20);
  oLabel->setBuddy(oBuscar);
  // nY is the top of the checkbox rows: 37 under the search field alone, 67 when the replacement
  // row takes y 37.
  int nY = 37;
  if (lReemplazar) {
    auto* oLabel2 = new QLabel(QStringLiteral("Reem&plazar por:"), this);
    oLabel2->setGeometry(10, 39, 95, 17);
    oReemplazar = new QLineEdit(this);
    oReemplazar->setObjectName(QStringLiteral("oReemplazar"));
    oReemplazar->setGeometry(105, 37, 165, 20);
    oLabel2->setBuddy(oReemplazar);
    nY = 67;
  }
  oPalabras = new QCheckBox(QStringLiteral("Sólo &palabras completas"), this);
  oPalabras->setGeometry(10, nY, 260, 20);
  oMayusculas = new QCheckBox(QStringLiteral("&Coincidir mayúsculas y minúsculas"), this);
  oMayusculas->setGeometry(10, nY + 22, 260, 20);
  // Only the find dialog offers a direction; in the replace dialog BuscarSiguiente searches
  // forward.
  if (!lReemplazar) {
    auto* oLabel3 = new QLabel(QStringLiteral("Dirección:"), this);
    oLabel3->setGeometry(10, nY + 47, 70, 17);
    oArriba = new QRadioButton(QStringLiteral("&Arriba"), this);
    oArriba->setGeometry(85, nY + 45, 70, 20);
    oAbajo = new QRadioButton(QStringLiteral("Aba&jo"), this);
    oAbajo->setGeometry(160, nY + 45, 70, 20);
    oAbajo->setChecked(true);
    setFixedSize(400, 140);
  }

  oBtnSiguiente = Boton(this, QStringLiteral("Buscar &siguiente"), 8);
  oBtnSiguiente->setDefault(true);
  connect(oBtnSiguiente, &QPushButton::clicked, this, [this] { BuscarSiguiente(); });
  int nBoton = 38;
  if (lReemplazar) {
    oBtnReemplazar = Boton(this, QStringLiteral("&Reemplazar"), nBoton);
    connect(oBtnReemplazar, &QPushButton::clicked, this, [this] { Reemplazar(); });
    oBtnTodo = Boton(this, QStringLiteral("Reemplazar &todo"), nBoton + 30);
    connect(oBtnTodo, &QPushButton::clicked, this, [this] { ReemplazarTodo(); });
    nBoton += 60;
  }
  oBtnCancelar = Boton(this, QStringLiteral("Cancelar"), nBoton);
  connect(oBtnCancelar, &QPushButton::clicked, this, &QDialog::close);

  // The selected text is what the user most likely looks for.
  if (oTexto_ != nullptr) {
    const QString cSel = oTexto_->textCursor().selectedText();
    // A selection across a paragraph break holds QChar::ParagraphSeparator and cannot be one line
    // of the field, so it is not used.
    if (!cSel.isEmpty() && !cSel.contains(QChar::ParagraphSeparator)) oBuscar->setText(cSel);
  }
  // The null check skips the replace buttons that the find dialog never creates.
  auto bHabilita = [this] {
    const bool lHay = !oBuscar->text().isEmpty();
    for (QPushButton* b : {oBtnSiguiente, oBtnReemplazar, oBtnTodo}) {
      if (b != nullptr) b->setEnabled(lHay);
    }
  };
  connect(oBuscar, &QLineEdit::textChanged, this, bHabilita);
  bHabilita();
  oBuscar->selectAll();
  oBuscar->setFocus();
}

QTextDocument::FindFlags TQkBuscarTexto::Opciones(bool lHaciaAtras) const {
  QTextDocument::FindFlags nFlags;
  if (oPalabras->isChecked()) nFlags |= QTextDocument::FindWholeWords;
  if (oMayusculas->isChecked()) nFlags |= QTextDocument::FindCaseSensitively;
  if (lHaciaAtras) nFlags |= QTextDocument::FindBackward;
  return nFlags;
}

// QPlainTextEdit::find starts at the editor's cursor and selects the match it finds. Without the
// editor or a text, or with no match, this returns false; the notice appears only when lAvisa is
// set.
bool TQkBuscarTexto::Busca(bool lHaciaAtras, bool lAvisa) {
  if (oTexto_ == nullptr || oBuscar->text().isEmpty()) return false;
  if (oTexto_->find(oBuscar->text(), Opciones(lHaciaAtras))) return true;
  if (lAvisa) MSGAVISO(QStringLiteral("No se encuentra \"%1\"").arg(oBuscar->text()));
  return false;
}

bool TQkBuscarTexto::BuscarSiguiente() {
  return Busca(oArriba != nullptr && oArriba->isChecked(), true);
}

// Matches the case checkbox but not the whole-word one; callers check oTexto_ first.
bool TQkBuscarTexto::SeleccionEsBuscado() const {
  const QString cSel = oTexto_->textCursor().selectedText();
  const Qt::CaseSensitivity cs = oMayusculas->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
  return !cSel.isEmpty() && cSel.compare(oBuscar->text(), cs) == 0;
}

// The first press only finds, because nothing is selected yet. Each later press replaces the
// selected match and then selects the next one, searching forward.
bool TQkBuscarTexto::Reemplazar() {
  if (oTexto_ == nullptr || oBuscar->text().isEmpty()) return false;
  if (SeleccionEsBuscado()) oTexto_->textCursor().insertText(oReemplazar->text());
  return Busca(false, true);
}

// oEdicion groups every replacement into one undo step. Each find starts after the previous
// replacement, because insertText leaves oHallado at the end of the new text; a replacement that
// contains the searched text is not matched again. Returns the count; when it is zero, the notice
// is shown.
int TQkBuscarTexto::ReemplazarTodo() {
  if (oTexto_ == nullptr || oBuscar->text().isEmpty()) return 0;
  QTextDocument* oDoc = oTexto_->document();
  QTextCursor oEdicion(oDoc);
  oEdicion.beginEditBlock();
  int nVeces = 0;
  QTextCursor oHallado(oDoc);
  for (;;) {
    oHallado = oDoc->find(oBuscar->text(), oHallado, Opciones(false));
    if (oHallado.isNull()) break;
    oHallado.insertText(oReemplazar->text());
    ++nVeces;
  }
  oEdicion.endEditBlock();
  if (nVeces == 0) MSGAVISO(QStringLiteral("No se encuentra \"%1\"").arg(oBuscar->text()));
  return nVeces;
}
