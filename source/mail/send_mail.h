// One e-mail through an SMTP server, after an optional POP3 log-in that opens the way
// for sending from the address (libcurl speaks the protocols, builds the MIME message
// and encodes it).
//
// The exchange:
//   1. POP3 log-in, when a POP server is given and asked for: port 110 (995 with TLS
//      from the start when the server's name contains "gmail"), ten seconds to
//      connect; its outcome is not examined.
//   2. SMTP on the given port (five seconds to connect), greeted with the user's name.
//      When the server offers AUTH LOGIN over TLS, the user logs in with it; when it
//      does not, or the log-in is refused, a new connection sends the message without
//      credentials.
//   3. MAIL FROM, RCPT TO for each recipient, DATA, QUIT.
//
// A credential travels only over TLS (STARTTLS, STLS, or POP3 over TLS from the
// start): a server that offers no TLS, or whose offer a network strips, gets no
// POP3 log-in and no AUTH, only the sending without credentials. Connections without
// credentials switch to TLS too whenever the server offers it. The server's
// certificate is checked against the system's authorities (or cCaFichero). A server
// name may end in ":port", which then replaces the default port.
//
// The password never leaves this module except towards the server: not in the trace,
// not in the error text.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct TMailAdjunto {
  QString cNombre;     // a file name; or, with lContenido, the name shown
  QByteArray cContenido;
  bool lContenido = false;
};

struct TSendMail {
  QString cServidor;
  int nPuerto = 25;
  QString cDe;
  QStringList aPara;  // one string (trimmed) or several addresses (joined with commas)
  // The body, or the name of an existing file whose name contains ".htm" or ".html",
  // whose content is then sent as HTML.
  QString cCuerpo;
  QString cAsunto;
  QList<TMailAdjunto> aAdjuntos;
  QString cUsuario;
  QString cClave;
  QString cServidorPop;  // "" = no POP log-in
  int nPrioridad = 3;
  bool lAcuse = false;   // ask for a read receipt (to the user's name)
  bool lTraza = false;   // write the exchange, without credentials, to cFicheroTraza
  bool lPopLogin = true;
  QString cFicheroTraza = QStringLiteral("SendMail.log");
  QString cCaFichero;    // authorities for the server's certificate ("" = the system's)
};

// What became of a sending, for callers and tests.
struct TSendMailResultado {
  bool lOk = false;
  bool lPopIntentado = false;
  // A log-in was left out because the server offered no TLS to carry it.
  bool lSinTls = false;
  QString cError;  // libcurl's description of the last failure; never a credential
};

TSendMailResultado SENDMAILRESULTADO(const TSendMail& oMail);
// True when a connection with the server was made and the server took the message.
bool SENDMAIL(const TSendMail& oMail);

// The host of a server name, without a ":port" ending.
QString MAILHOST(const QString& cServidor);

// The comma-joined recipients as the message's To header shows them.
QString MAILDESTINATARIOS(const QStringList& aPara);
