/*
 * Sends the error report mail: the settings come through CNCLEE, the password through DECODIFICA,
 * and the exchange runs in SENDMAILENHILO while a local event loop keeps the calling thread
 * painting.
 */
#include "mail/envia_errores.h"

#include <QEventLoop>
#include <QThread>
#include <memory>

#include "lib/config.h"
#include "lib/date_input.h"
#include "lib/qk_messages.h"
#include "mail/cnc_file.h"
#include "mail/cnclee.h"

QString ENVIAERRORESCUERPO(const QString& cTexto, const QDateTime& dAhora) {
  return QStringLiteral("VELMO jornel: envío de errores con fecha ") + DTOC2(dAhora.date()) +
         QStringLiteral("  ") + dAhora.time().toString(QStringLiteral("HH:mm")) +
         QStringLiteral("\r\n\r\n\r\n") + cTexto;
}

TSendMailResultado SENDMAILENHILO(const TSendMail& oMail) {
  TSendMailResultado r;
  // r is written by the thread and read only after wait; the mail is captured by copy.
  std::unique_ptr<QThread> oHilo(QThread::create([&r, oMail] { r = SENDMAILRESULTADO(oMail); }));
  QEventLoop oLoop;
  QObject::connect(oHilo.get(), &QThread::finished, &oLoop, &QEventLoop::quit);
  oHilo->start();
  // A finished that comes before exec still reaches the loop as a queued call.
  oLoop.exec(QEventLoop::ExcludeUserInputEvents);
  // Waits for the thread to end before r is read and the QThread is destroyed.
  oHilo->wait();
  return r;
}

bool ENVIAERRORES(const QString& cTexto) {
  const QString cFichero = QLatin1String(kJornelCni);
  const QStringList a = CNCLEE(cFichero);
  // Empty when CNCLEE has already reported the failure, or when the file holds no entries.
  if (a.isEmpty()) return false;
  if (a.size() < kCncDireccion) {
    ERROR(QStringLiteral("Error de formato de ") + cFichero);
    return false;
  }
  TSendMail o;
  // The entry constants count from 1, hence the minus one.
  o.cServidor = a[kCncServidor - 1];
  o.cDe = a[kCncDireccion - 1];
  o.aPara = QStringList{a[kCncDireccion - 1]};
  o.cCuerpo = ENVIAERRORESCUERPO(cTexto, QDateTime::currentDateTime());
  o.cAsunto = QStringLiteral("Jornel: Envío de errores");
  o.cUsuario = a[kCncUsuario - 1];
  o.cClave = DECODIFICA(a[kCncClave - 1]);
  // The POP log-in goes to the same host on the POP port, whatever port the entry
  // names for SMTP.
  o.cServidorPop = MAILHOST(a[kCncServidor - 1]);
  // A site whose mail server shows a certificate of its own names its authority here.
  o.cCaFichero = LOADCNFPRG(QStringLiteral("CertificadoCorreo"));
  const TSendMailResultado r = SENDMAILENHILO(o);
  if (!r.lOk && r.lSinTls) {
    ERROR(QStringLiteral("El servidor de correo no ofrece una conexión cifrada (TLS) y no acepta el "
                         "mensaje sin identificarse: la contraseña no se envía sin cifrar."));
  }
  return r.lOk;
}
