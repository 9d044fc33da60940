/*
 * Shows the program's error history in a read-only dialog and carries out its five menu commands:
 * delete, save a copy, print, send and leave. The constructor builds the menu, toolbar and text
 * box, then loads the history once into cTexto, which later commands use rather than reading the
 * file again. Each toolbar button is a separate action that forwards to its menu item and follows
 * that item's enabled state, so the menu items are the only place where commands and their enabled
 * state are set. The sender and the save dialog are kept in function-local statics that the
 * program and tests fill in. VERERRORESHST opens the dialog only when there is something to show.
 */
#include "errors/frm_ver_errores_hst.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QToolBar>
#include <QVBoxLayout>
#include <filesystem>

#include "errors/errores_hst.h"
#include "lib/config.h"
#include "lib/form_aspect.h"
#include "lib/images.h"
#include "lib/menu_hints.h"
#include "lib/qk_frm_aviso.h"
#include "lib/qk_messages.h"
#include "lib/qk_prn.h"
#include "lib/show_hook.h"
#include "port/path.h"

namespace {

// The fixed size of the client widget, which sits below the menu bar; the toolbar width and the
// text box's position are laid out inside it.
constexpr int kClientWidth = 639;
constexpr int kClientHeight = 347;

// One sender for the whole program; an empty function means none has been handed in, which leaves
// Enviar disabled.
std::function<bool(const QString&)>& Envia() {
  static std::function<bool(const QString&)> b;
  return b;
}

// When set, this replaces QFileDialog in MnuGrabar; when empty, the real file dialog is used.
std::function<QString(QWidget*, const QString&)>& SaveDialog() {
  static std::function<QString(QWidget*, const QString&)> b;
  return b;
}

// The history's path with its case resolved to the name the system actually uses; delete, save and
// the same-file check all use this.
QString Hst() { return QString::fromStdString(xb::port::ResolveCase(kErroresHst)); }

// One file under two names: the same name in another case or form ("./", "..", an
// absolute path), a symbolic or hard link. Compared by what the system says the files
// are, not by their names.
bool MismoFichero(const QString& cUno, const QString& cOtro) {
  std::error_code e;
  // equivalent reports an error when either path does not exist, so a destination that is not
  // there yet counts as a different file and the copy goes ahead.
  return std::filesystem::equivalent(std::filesystem::path(QFile::encodeName(cUno).toStdString()),
                                     std::filesystem::path(QFile::encodeName(cOtro).toStdString()), e) &&
         !e;
}

// The copy goes to a temporary file beside the target, which takes the target's name
// only once it is whole: a failure leaves an earlier file of that name as it was.
bool CopiaFichero(const QString& cOrigen, const QString& cDestino) {
  QFile oOrigen(cOrigen);
  if (!oOrigen.open(QIODevice::ReadOnly)) return false;
  QSaveFile oDestino(cDestino);
  if (!oDestino.open(QIODevice::WriteOnly)) return false;
  const QByteArray c = oOrigen.readAll();
  // A read error or a short write discards the temporary file; the previous target stays as it
  // was.
  if (oOrigen.error() != QFileDevice::NoError || oDestino.write(c) != c.size()) {
    oDestino.cancelWriting();
    return false;
  }
  return oDestino.commit();
}

}  // namespace

// Replaces any earlier sender; passing {} removes it, and dialogs opened later show Enviar
// disabled.
void SETENVIAERRORES(std::function<bool(const QString&)> bEnvia) { Envia() = std::move(bEnvia); }

TFrmVerErroresHst::TFrmVerErroresHst(QWidget* oParent) : QDialog(oParent) {
  CreateForm();
  FormInitialize();
}

QAction* TFrmVerErroresHst::AddComando(const QString& cCaption, const QString& cHint,
                                        void (TFrmVerErroresHst::*pMnu)()) {
  // The hint goes to the status tip, which INSTALLMENUHINTS shows for the menu.
  QAction* a = oMenu->addAction(cCaption);
  a->setStatusTip(cHint);
  connect(a, &QAction::triggered, this, pMnu);
  return a;
}

void TFrmVerErroresHst::CreateForm() {
  QVBoxLayout* oLayout = nullptr;
  oMenu = VENTANAMENU(this, QStringLiteral("Consulta errores del programa"), &oLayout);
  oMnuBorrar = AddComando(QStringLiteral("&Borrar"), QStringLiteral("Borra el fichero de errores del programa"),
                          &TFrmVerErroresHst::MnuBorrar);
  oMnuGrabar = AddComando(QStringLiteral("&Grabar"),
                          QStringLiteral("Graba el fichero de errores en un dispositivo externo"),
                          &TFrmVerErroresHst::MnuGrabar);
  oMnuImprimir = AddComando(QStringLiteral("&Imprimir"), QStringLiteral("Imprime el fichero de errores del programa"),
                            &TFrmVerErroresHst::MnuImprimir);
  oMnuEnviar = AddComando(QStringLiteral("&Enviar"),
                          QStringLiteral("Envía el fichero de errores por correo electrónico a los "
                                         "encargados del programa"),
                          &TFrmVerErroresHst::MnuEnviar);
  oMnuSalir = AddComando(QStringLiteral("&Salir"), QStringLiteral("Abandona este proceso"),
                         &TFrmVerErroresHst::MnuSalir);
  INSTALLMENUHINTS(oMenu);

  auto* oClient = new QWidget(this);
  oClient->setFixedSize(kClientWidth, kClientHeight);
  oLayout->addWidget(oClient);

  const TReBar oBar = NEWREBAR(oClient, kClientWidth, 24);
  oReBar1 = oBar.oReBar1;
  oRebarBand = oBar.oRebarBand;
  oToolBar = oBar.oToolBar;
  // Icon only, because each button gets both a picture and a caption.
  oToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // The buttons are actions of their own: a menu bar shows an action's picture
  // instead of its caption. Each follows the enabled state of its menu item.
  const auto bBoton = [this](QAction* oMenuItem, const char* cImagen, const char* cTip) {
    QAction* oAction = oToolBar->addAction(JIMAGE(CNFIMG(QString::fromLatin1(cImagen))), QString::fromLatin1(cTip));
    oAction->setToolTip(QString::fromLatin1(cTip));
    // The button triggers the menu item rather than the slot, so each command runs through one
    // path.
    connect(oAction, &QAction::triggered, oMenuItem, &QAction::trigger);
    // This must be connected before FormInitialize changes the Enviar item, so the button is
    // disabled along with it.
    connect(oMenuItem, &QAction::enabledChanged, oAction, &QAction::setEnabled);
  };
  bBoton(oMnuBorrar, "Borrar", "Borrar");
  oToolBar->addSeparator();
  bBoton(oMnuGrabar, "Grabar", "Grabar");
  bBoton(oMnuImprimir, "Print", "Imprimir");
  bBoton(oMnuEnviar, "Enviar", "Enviar");
  oToolBar->addSeparator();
  bBoton(oMnuSalir, "SALIR", "Salir");
  oToolBar->adjustSize();

  oMemo = new QPlainTextEdit(oClient);
  oMemo->setGeometry(15, 50, 610, 280);
  oMemo->setReadOnly(true);
  oMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  // The dialog keeps the size of the menu bar plus the fixed client area, and the user cannot
  // resize it.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void TFrmVerErroresHst::FormInitialize() {
  ASPECTOFORM(this);
  // Enabled only when SETENVIAERRORES has given a sender.
  oMnuEnviar->setEnabled(static_cast<bool>(Envia()));
  // Runs before the history is read, so anything it adds to the history is included in the text
  // shown.
  RECOGEERRORLOG(ERRORLOGCARPETA());
  cTexto = FILETOSTR(QLatin1String(kErroresHst));
  // cTexto keeps its CR LF line ends for printing and sending; only the displayed copy is changed
  // to LF.
  oMemo->setPlainText(QString(cTexto).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  adjustSize();
  CENTRAFORM(this);
}

int TFrmVerErroresHst::exec() {
  // The hook is armed before the modal loop starts, because QDialog::exec does not return until
  // the dialog closes.
  TShowHook<TFrmVerErroresHst>::Arm(this);
  return QDialog::exec();
}

void TFrmVerErroresHst::SetShowHook(std::function<void(TFrmVerErroresHst*)> bHook) {
  TShowHook<TFrmVerErroresHst>::Set(std::move(bHook));
}

void TFrmVerErroresHst::SetSaveDialog(std::function<QString(QWidget*, const QString&)> bDialog) {
  SaveDialog() = std::move(bDialog);
}

void TFrmVerErroresHst::MnuBorrar() {
  // If the user declines, nothing is touched.
  if (!MSGBORRAR(QStringLiteral("¿Borrar el fichero de errores?"), QStringLiteral("Jornel"))) return;
  oMemo->clear();
  cTexto.clear();
  // The file is removed under its case-resolved name; the dialog then closes, since there is
  // nothing left to show.
  QFile::remove(Hst());
  accept();
}

void TFrmVerErroresHst::MnuGrabar() {
  // Only the first save proposes the configured "Unidad" prefix plus the history's name; later
  // saves propose the name chosen last time.
  if (cFileSave.isEmpty()) cFileSave = LOADCNFPRG(QStringLiteral("Unidad")) + QLatin1String(kErroresHst);
  const QString cPropuesto = QString::fromStdString(xb::port::NativePath(cFileSave.toStdString()));
  const QString cElegido =
      SaveDialog() ? SaveDialog()(this, cPropuesto)
                   : QFileDialog::getSaveFileName(this, QStringLiteral("Grabar el fichero de errores"),
                                                  cPropuesto);
  // An empty name means the dialog was cancelled.
  if (cElegido.isEmpty()) return;
  // The name is remembered before the copy, so after a failure it is proposed again.
  cFileSave = cElegido;
  // The name the system means, whatever its case: a copy must not make a second file
  // beside one that differs only in case.
  const QString cDestino = QString::fromStdString(xb::port::ResolveCase(cElegido.toStdString()));
  // Copying the history onto itself through QSaveFile would replace it, so this case is refused
  // with a message.
  if (MismoFichero(Hst(), cDestino)) {
    ERROR(QStringLiteral("El fichero elegido es el propio fichero de errores: elija otro nombre o "
                         "dispositivo para la copia."));
    return;
  }
  if (!CopiaFichero(Hst(), cDestino)) {
    // The message shows the name as the user chose it, not the case-resolved one.
    ERROR(QStringList{QStringLiteral("No se ha podido grabar el fichero de errores en"), cElegido});
  }
}

void TFrmVerErroresHst::MnuImprimir() {
  PRNBLOQUE([this] {
    TQkPrn oPrn;
    SETPRNDEF(oPrn);
    // The text printed is the one read when the dialog opened, not the file as it is now.
    IMPRIMEERRORES(oPrn, cTexto);
  });
}

void TFrmVerErroresHst::MnuEnviar() {
  if (!Envia()) return;
  // The window stays on screen and keeps painting while the mail goes out, but takes
  // no command until it is done.
  setEnabled(false);
  // A QPointer becomes null if the notice is destroyed while the mail is being sent.
  QPointer<TQkFrmAviso> oAviso = AVISO(QStringLiteral("Enviando errores por correo electrónico"));
  // The call is synchronous; the window stays disabled until it returns.
  const bool lOk = Envia()(cTexto);
  ARESTORE(oAviso);
  setEnabled(true);
  if (!lOk) ERROR(QStringLiteral("Se ha producido un error enviando los errores por correo electrónico"));
}

void TFrmVerErroresHst::MnuSalir() { reject(); }

bool IMPRIMEERRORES(TQkPrn& oPrn, const QString& cTexto) {
  oPrn.AbrePrint(QStringLiteral("Fichero de errores del programa: ") + QCoreApplication::applicationName());
  oPrn.nMargen = 10;
  for (const QString& cLinea : ERRORESLINEAS(cTexto)) oPrn.PrintLinea(cLinea);
  // The result is whatever ClosePrint returns.
  return oPrn.ClosePrint();
}

void VERERRORESHST(QWidget* oParent) {
  const QString cCarpeta = ERRORLOGCARPETA();
  // The viewer opens if any one of these exists: the history, the log in the working folder, or
  // the log in the error log folder when that folder is set.
  if (!xb::port::Exists(kErroresHst) && !xb::port::Exists(kErrorLog) &&
      (cCarpeta.isEmpty() || !xb::port::Exists((cCarpeta + QLatin1String(kErrorLog)).toStdString()))) {
    ERROR(QStringLiteral("No existe fichero de errores del programa"));
    return;
  }
  TFrmVerErroresHst oForm(oParent);
  oForm.exec();
}
