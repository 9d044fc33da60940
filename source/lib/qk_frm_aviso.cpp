/*
 * Opens a small notice window while the caller keeps working on the same thread, and closes it
 * again. AVISO builds the window over the active form, sets its text, shows it and lets pending
 * paints through so that it appears before the caller resumes. Msg changes the text the same way.
 * ARESTORE closes and frees the window, and does nothing when the QPointer has already cleared.
 */
#include "lib/qk_frm_aviso.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>

#include "lib/form_aspect.h"
#include "lib/qk_active_form.h"
#include "qt/layout_font.h"

namespace {

// Paints what is pending without taking user input: the notice must show while the
// caller works, but a click must not start another command in the middle of it.
void Paint() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

}  // namespace

TQkFrmAviso::TQkFrmAviso(QWidget* oParent, const QString& cTitulo) : QWidget(oParent) {
  // An empty title gives a borderless tool window. A non-empty title gives a dialog frame with
  // only a caption.
  if (cTitulo.isEmpty()) {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Avisos"));
  } else {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(cTitulo);
  }
  setFont(xb::qt::LayoutFont(QStringLiteral("MS Sans Serif"), 10));
  // The fixed 440 x 70 matches the panel set up below, which covers the whole client area.
  setFixedSize(440, 70);

  oPanel1 = new QFrame(this);
  oPanel1->setGeometry(0, 0, 440, 70);
  oPanel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  oPanel1->setAutoFillBackground(true);

  oBevel1 = new QFrame(oPanel1);
  oBevel1->setGeometry(15, 16, 410, 40);
  oBevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);

  oTexto = new QLabel(QStringLiteral("Procesando..."), oBevel1);
  oTexto->setGeometry(5, 10, 394, 20);
  oTexto->setTextFormat(Qt::PlainText);
  oTexto->setAlignment(Qt::AlignCenter);
  oTexto->setWordWrap(true);
  // Centring comes after setFixedSize so that it uses the final size.
  Centra();
}

void TQkFrmAviso::Centra() {
  CENTRAFORM(this);
}

void TQkFrmAviso::Msg(const TQkTexto& oText) {
  oTexto->setText(oText.Unido());
  Paint();
}

QPointer<TQkFrmAviso> AVISO(const TQkTexto& oTexto, const QString& cTitulo) {
  auto* oAviso = new TQkFrmAviso(QKGETACTIVEFORM(), cTitulo);
  oAviso->oTexto->setText(oTexto.Unido());
  oAviso->show();
  // Called after show, so the notice is on screen before the caller goes back to its work.
  Paint();
  return oAviso;
}

void ARESTORE(const QPointer<TQkFrmAviso>& oAviso) {
  // The pointer is null when the window was destroyed elsewhere, for example together with its
  // parent.
  if (oAviso.isNull()) return;
  oAviso->close();
  // close() alone only hides the window, because no delete-on-close attribute is set here; this
  // delete frees it.
  delete oAviso.data();
}
