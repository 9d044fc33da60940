// Sending against real servers on loopback: aiosmtpd for SMTP (with and without AUTH
// LOGIN, with STARTTLS) and dovecot for the POP3 log-in.
#include "mail/send_mail.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QTimer>

#include "lib/qk_msg.h"
#include "mail/cnc_file.h"
#include "mail/envia_errores.h"
#include "mail_servers.h"
#include "mail_fixture.h"
#include "temp_dir.h"

namespace {

// Credentials shared by servers and client. The password is distinctive, so searching bytes, logs,
// traces and errors for it, or for its base64, finds any leak.
const QString kUser = QStringLiteral("tecnico");
const QString kPass = QStringLiteral("Pw-7d3k9-secreta");

// Expands to a bare if statement, so it is used on a line of its own; the test is skipped with the
// server's reason.
#define START_OR_SKIP(server) \
  if (!(server).Start()) GTEST_SKIP() << (server).why().toStdString()

// The recipient has spaces around it, and the server must see it trimmed, both in rcpt_tos and in
// To. The body uses CRLF line ends.
TSendMail Mail(const QString& server) {
  TSendMail o;
  o.cServidor = server;
  o.cDe = QStringLiteral("averias@example.org");
  o.aPara = QStringList{QStringLiteral("  averias@example.org ")};
  o.cCuerpo = QStringLiteral("Primera línea\r\nsegunda");
  o.cAsunto = QStringLiteral("Jornel: Envío de errores");
  o.cUsuario = kUser;
  o.cClave = kPass;
  return o;
}

// Builds a command list from the session record, dropping data and auth_result events. A command
// recorded with tls true gets "+tls", so {"ev":"EHLO","tls":true} gives "EHLO+tls". One with tls
// false, or with no tls field, stays as plain "EHLO".
QStringList Commands(const mtest::SmtpServer& s) {
  QStringList out;
  for (const QJsonObject& e : s.Events()) {
    const QString ev = e["ev"].toString();
    if (ev == "data" || ev == "auth_result") continue;
    out << ev + (e.contains("tls") ? (e["tls"].toBool() ? "+tls" : "") : "");
  }
  return out;
}

// Looks for the password raw and in base64, since an AUTH LOGIN exchange sends it base64-encoded.
void ExpectNoPassword(const QByteArray& bytes) {
  EXPECT_FALSE(bytes.contains(kPass.toUtf8()));
  EXPECT_FALSE(bytes.contains(kPass.toUtf8().toBase64()));
}

// Options are filled in field order: mechanisms, user, password, tls. Giving the server's
// certificate file lets the client trust the self-signed server.
TEST(SendMail, LogsInWithAuthLoginWhenOffered) {
  mtest::SmtpServer smtp({QStringLiteral("LOGIN PLAIN"), kUser, kPass, /*tls=*/true});
  START_OR_SKIP(smtp);
  TSendMail o = Mail(smtp.address());
  o.cCaFichero = smtp.ca();
  const TSendMailResultado r = SENDMAILRESULTADO(o);
  EXPECT_TRUE(r.lOk) << r.cError.toStdString();
  const QList<QJsonObject> m = smtp.Messages();
  ASSERT_EQ(m.size(), 1);
  EXPECT_TRUE(m[0]["authenticated"].toBool());
  EXPECT_EQ(m[0]["helo"].toString(), kUser);  // greeted with the user's name
  EXPECT_EQ(m[0]["subject"].toString(), "Jornel: Envío de errores");
  EXPECT_EQ(m[0]["mail_from"].toString(), "averias@example.org");
  EXPECT_EQ(m[0]["rcpt_tos"].toArray().size(), 1);
  EXPECT_EQ(m[0]["rcpt_tos"][0].toString(), "averias@example.org");
  EXPECT_EQ(m[0]["to"].toString(), "averias@example.org");
  EXPECT_TRUE(m[0]["body"].toString().startsWith("Primera línea")) << m[0]["body"].toString().toStdString();
  // "AUTH+tls" in the list means AUTH was sent only after the switch to TLS.
  EXPECT_TRUE(Commands(smtp).contains("AUTH+tls")) << Commands(smtp).join(' ').toStdString();
}

// A server that offers no STARTTLS (or a network that strips the offer) gets neither
// the user's log-in nor the password: the message goes without them, and a server
// that will not take it so is a failed sending.
TEST(SendMail, WithoutTlsNoCredentialCrosses) {
  // None of these servers offers STARTTLS. sent says whether the server is expected to take the
  // message without a log-in.
  const struct {
    const char* name;
    QString mechs;
    bool auth_required;
    bool sent;
  } cases[] = {
      {"AUTH LOGIN offered in the clear", QStringLiteral("LOGIN PLAIN"), false, true},
      {"log-in required", QStringLiteral("LOGIN PLAIN"), true, false},
      {"only PLAIN, required", QStringLiteral("PLAIN"), true, false},
  };
  for (const auto& c : cases) {
    mtest::SmtpServer::Options opt{c.mechs, kUser, kPass};
    opt.auth_required = c.auth_required;
    mtest::SmtpServer smtp(opt);
    START_OR_SKIP(smtp);
    const TSendMailResultado r = SENDMAILRESULTADO(Mail(smtp.address()));
    EXPECT_EQ(r.lOk, c.sent) << c.name << ": " << r.cError.toStdString();
    // lSinTls is set in every case, including the sending that succeeds.
    EXPECT_TRUE(r.lSinTls) << c.name;
    EXPECT_EQ(smtp.Messages().size(), c.sent ? 1 : 0) << c.name;
    if (c.sent) {
      EXPECT_FALSE(smtp.Messages()[0]["authenticated"].toBool()) << c.name;
    }
    // The server's record of everything it heard: no AUTH command, no password, no
    // user name in base64.
    EXPECT_FALSE(Commands(smtp).contains("AUTH")) << c.name << ": " << Commands(smtp).join(' ').toStdString();
    // A non-empty record proves the server heard the exchange, so the checks for absent
    // credentials below are not passing on an empty log.
    const QByteArray clear = smtp.ClearBytes();
    EXPECT_FALSE(clear.isEmpty()) << c.name;
    ExpectNoPassword(clear);
    EXPECT_FALSE(clear.contains("AUTH")) << c.name;
    EXPECT_FALSE(clear.contains(kUser.toUtf8().toBase64())) << c.name;
    EXPECT_FALSE(r.cError.contains(kPass)) << c.name;
  }
}

// An empty mechanism string makes the server offer no AUTH. Offering only PLAIN gives the same
// result: no credentials are sent and the message still goes.
TEST(SendMail, WithoutLoginOnOfferSendsWithoutCredentials) {
  for (const QString& mechs : {QStringLiteral("PLAIN"), QString()}) {
    mtest::SmtpServer smtp({mechs, kUser, kPass});
    START_OR_SKIP(smtp);
    const TSendMailResultado r = SENDMAILRESULTADO(Mail(smtp.address()));
    EXPECT_TRUE(r.lOk) << mechs.toStdString() << ": " << r.cError.toStdString();
    const QList<QJsonObject> m = smtp.Messages();
    ASSERT_EQ(m.size(), 1) << mechs.toStdString();
    EXPECT_FALSE(m[0]["authenticated"].toBool());
    EXPECT_FALSE(Commands(smtp).contains("AUTH")) << Commands(smtp).join(' ').toStdString();
    ExpectNoPassword(smtp.ClearBytes());
  }
}

// The exact command order: a clear EHLO, STARTTLS, then EHLO and AUTH over TLS, with nothing else
// in between.
TEST(SendMail, StartTlsComesBeforeAnyCredential) {
  mtest::SmtpServer smtp({QStringLiteral("LOGIN PLAIN"), kUser, kPass, /*tls=*/true});
  START_OR_SKIP(smtp);
  TSendMail o = Mail(smtp.address());
  o.cCaFichero = smtp.ca();
  const TSendMailResultado r = SENDMAILRESULTADO(o);
  EXPECT_TRUE(r.lOk) << r.cError.toStdString();
  ASSERT_EQ(smtp.Messages().size(), 1);
  EXPECT_TRUE(smtp.Messages()[0]["authenticated"].toBool());
  // The server offered AUTH in the clear too: the client still went to TLS first.
  EXPECT_EQ(Commands(smtp), (QStringList{"EHLO", "STARTTLS", "EHLO+tls", "AUTH+tls"}));
  const QByteArray clear = smtp.ClearBytes();
  ExpectNoPassword(clear);
  EXPECT_FALSE(clear.contains("AUTH"));
  EXPECT_FALSE(clear.contains(kUser.toUtf8().toBase64()));
}

// Without cCaFichero the self-signed certificate is not trusted, so the sending fails, no message
// is stored and the password is absent from the clear bytes.
TEST(SendMail, AServerWhoseCertificateIsNotTrustedGetsNothing) {
  mtest::SmtpServer smtp({QStringLiteral("LOGIN PLAIN"), kUser, kPass, /*tls=*/true});
  START_OR_SKIP(smtp);
  const TSendMailResultado r = SENDMAILRESULTADO(Mail(smtp.address()));  // system authorities
  EXPECT_FALSE(r.lOk);
  EXPECT_TRUE(smtp.Messages().isEmpty());
  ExpectNoPassword(smtp.ClearBytes());
  EXPECT_FALSE(r.cError.contains(kPass));
}

// Nothing listens on this port. The failure must carry a message, must not reveal the password and
// must arrive within 12 s.
TEST(SendMail, AnUnreachableServerIsAFailure) {
  const int port = mtest::FreePort();
  QElapsedTimer t;
  t.start();
  const TSendMailResultado r = SENDMAILRESULTADO(Mail(QStringLiteral("127.0.0.1:%1").arg(port)));
  EXPECT_FALSE(r.lOk);
  EXPECT_FALSE(r.cError.isEmpty());
  EXPECT_FALSE(r.cError.contains(kPass));
  EXPECT_LT(t.elapsed(), 12000);
}

// The server refuses the recipient, so SENDMAIL must return false and the server must store no
// message.
TEST(SendMail, ARefusedRecipientIsAFailedSending) {
  mtest::SmtpServer::Options o{QStringLiteral("LOGIN"), kUser, kPass};
  o.refuse_rcpt = true;
  mtest::SmtpServer smtp(o);
  START_OR_SKIP(smtp);
  EXPECT_FALSE(SENDMAIL(Mail(smtp.address())));
  EXPECT_TRUE(smtp.Messages().isEmpty());
}

// cServidorPop points at a port where nothing listens, so the POP step cannot succeed; the ASSERT
// on SENDMAIL shows the sending goes on regardless.
TEST(SendMail, TheTraceHoldsTheExchangeButNoCredential) {
  jtest::TempDir dir;
  mtest::SmtpServer smtp({QStringLiteral("LOGIN"), kUser, kPass, /*tls=*/true});
  START_OR_SKIP(smtp);
  TSendMail o = Mail(smtp.address());
  o.cCaFichero = smtp.ca();
  o.lTraza = true;
  o.cFicheroTraza = QString::fromStdString(dir.File("SendMail.log"));
  o.cServidorPop = QStringLiteral("127.0.0.1:%1").arg(mtest::FreePort());
  ASSERT_TRUE(SENDMAIL(o));
  QFile f(o.cFicheroTraza);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray trace = f.readAll();
  // The trace keeps the command names but not the base64 user and password lines that follow AUTH
  // LOGIN.
  EXPECT_TRUE(trace.contains("AUTH LOGIN")) << trace.toStdString();
  EXPECT_TRUE(trace.contains("MAIL FROM")) << trace.toStdString();
  ExpectNoPassword(trace);
  EXPECT_FALSE(trace.contains(kUser.toUtf8().toBase64()));
}

// Only the POP server runs TLS here, and its certificate is the one given in cCaFichero; the SMTP
// server offers no STARTTLS.
TEST(SendMail, PopLogInComesFirstOverTls) {
  mtest::PopServer pop(kUser, kPass, /*tls=*/true);
  START_OR_SKIP(pop);
  mtest::SmtpServer smtp({QStringLiteral("LOGIN"), kUser, kPass});
  START_OR_SKIP(smtp);
  TSendMail o = Mail(smtp.address());
  o.cServidorPop = pop.address();
  o.cCaFichero = pop.ca();
  const TSendMailResultado r = SENDMAILRESULTADO(o);
  EXPECT_TRUE(r.lOk) << r.cError.toStdString();
  EXPECT_TRUE(r.lPopIntentado);
  const QString log = pop.Log();
  // Finds dovecot's log-in line for the user and checks that line alone for ", TLS", which dovecot
  // adds when the session was encrypted.
  const qsizetype at = log.indexOf("Login: user=<" + kUser + ">");
  ASSERT_GE(at, 0) << log.toStdString();
  const QString line = log.mid(at, log.indexOf('\n', at) - at);
  EXPECT_TRUE(line.contains(", TLS")) << line.toStdString();  // after STLS
  EXPECT_FALSE(log.contains(kPass)) << log.toStdString();
  EXPECT_EQ(smtp.Messages().size(), 1);
}

// A POP server without TLS hears no USER and no PASS; the sending goes on, as after
// any POP log-in whose outcome is not examined.
TEST(SendMail, NoPopLogInWithoutTls) {
  mtest::PopServer pop(kUser, kPass, /*tls=*/false);
  START_OR_SKIP(pop);
  mtest::SmtpServer smtp({QStringLiteral("LOGIN"), kUser, kPass});
  START_OR_SKIP(smtp);
  TSendMail o = Mail(smtp.address());
  o.cServidorPop = pop.address();
  const TSendMailResultado r = SENDMAILRESULTADO(o);
  EXPECT_TRUE(r.lOk) << r.cError.toStdString();
  EXPECT_TRUE(r.lPopIntentado);
  EXPECT_TRUE(r.lSinTls);
  const QString log = pop.Log();
  // "no auth attempts" shows the client reached the server and left without trying to log in.
  EXPECT_TRUE(log.contains("no auth attempts")) << log.toStdString();  // it was reached
  EXPECT_FALSE(log.contains("Login: user=")) << log.toStdString();
  EXPECT_FALSE(log.contains("user=<" + kUser)) << log.toStdString();
  EXPECT_FALSE(log.contains("auth failed")) << log.toStdString();
  EXPECT_FALSE(log.contains(kPass)) << log.toStdString();
  EXPECT_EQ(smtp.Messages().size(), 1);
}

// With lPopLogin false, a POP server is still set, but its log must show no log-in at all.
TEST(SendMail, NoPopLogInWhenNotAskedFor) {
  mtest::PopServer pop(kUser, kPass, false);
  START_OR_SKIP(pop);
  mtest::SmtpServer smtp({QStringLiteral("LOGIN"), kUser, kPass});
  START_OR_SKIP(smtp);
  TSendMail o = Mail(smtp.address());
  o.cServidorPop = pop.address();
  o.lPopLogin = false;
  EXPECT_TRUE(SENDMAIL(o));
  EXPECT_FALSE(pop.Log().contains("Login:"));
}

// ENVIAERRORES with the site's settings file.
class EnviaErrores : public MailDirTest {
 protected:
  // Writes the settings file named by kJornelCni into the fixture's temporary working folder.
  void WriteCni(const QStringList& entries) {
    QFile f(kJornelCni);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(CNCESCRIBE(entries));
  }
  // Nine entries: server at index 5, user at 6, the password scrambled by CODIFICA at 7, the
  // address at 8.
  static QStringList Entries(const QString& server) {
    return {"", "", "", "", "", server, kUser, CODIFICA(kPass), "averias@example.org"};
  }
  // The site's authority for its mail server's certificate.
  static void WriteIni(const QString& ca) {
    // Written with CRLF line ends under a [General] section; CertificadoCorreo names the
    // certificate file that the mail connection should trust.
    QFile f("jornel.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("[General]\r\nCertificadoCorreo=" + ca + "\r\n").toUtf8());
  }
};

// A 1 ms timer counts its ticks during ENVIAERRORES; a count above zero shows the event loop kept
// running while the mail went out.
TEST_F(EnviaErrores, SendsTheHistoryWithTheFixedFirstLine) {
  mtest::SmtpServer smtp({QStringLiteral("LOGIN PLAIN"), kUser, kPass, /*tls=*/true});
  START_OR_SKIP(smtp);
  WriteCni(Entries(smtp.address()));
  WriteIni(smtp.ca());
  const QString history = QStringLiteral("Error en Jornel\r\nDescripción: prueba\r\n");

  // The window's thread keeps running its events while the mail goes out.
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
  timer.start(1);
  ASSERT_TRUE(ENVIAERRORES(history));
  timer.stop();
  EXPECT_GT(ticks, 0);
  EXPECT_TRUE(shown_.isEmpty()) << shown_.join('|').toStdString();

  const QList<QJsonObject> m = smtp.Messages();
  ASSERT_EQ(m.size(), 1);
  EXPECT_EQ(m[0]["subject"].toString(), "Jornel: Envío de errores");
  EXPECT_EQ(m[0]["rcpt_tos"].toArray().size(), 1);
  EXPECT_EQ(m[0]["rcpt_tos"][0].toString(), "averias@example.org");
  EXPECT_TRUE(m[0]["authenticated"].toBool());
  // CRLF is turned into LF first, so the layout checks count single newline characters.
  const QString body = m[0]["body"].toString().replace("\r\n", "\n");
  // The first line is the fixed text, the date as dd/MM/yy and two spaces, followed by five
  // characters of hh:mm before the newline. Three newlines then precede the history.
  const QString first = "VELMO jornel: envío de errores con fecha " + QDate::currentDate().toString("dd/MM/yy") + "  ";
  EXPECT_TRUE(body.startsWith(first)) << body.toStdString();
  const qsizetype nl = body.indexOf('\n');
  EXPECT_EQ(nl, first.size() + 5);  // hh:mm
  EXPECT_EQ(body.mid(nl, 3), "\n\n\n");
  EXPECT_EQ(body.mid(nl + 3), "Error en Jornel\nDescripción: prueba\n");
}

// What the user is told when the server offers no TLS: nothing when it took the
// message without the log-in; why, when it would not.
TEST_F(EnviaErrores, AServerWithoutTlsGetsNoPasswordAndTheUserIsToldWhy) {
  // A server without TLS but with LOGIN offered. When it takes unauthenticated mail, nothing is
  // shown. When it requires a log-in, the sending fails and the user is told why.
  const struct {
    bool auth_required;
    bool sent;
    QStringList shown;
  } cases[] = {
      {false, true, {}},
      {true, false, {QStringLiteral("El servidor de correo no ofrece una conexión cifrada (TLS) y no acepta "
                                    "el mensaje sin identificarse: la contraseña no se envía sin cifrar.")}},
  };
  for (const auto& c : cases) {
    mtest::SmtpServer::Options opt{QStringLiteral("LOGIN PLAIN"), kUser, kPass};
    opt.auth_required = c.auth_required;
    mtest::SmtpServer smtp(opt);
    START_OR_SKIP(smtp);
    WriteCni(Entries(smtp.address()));
    shown_.clear();
    EXPECT_EQ(ENVIAERRORES("historial"), c.sent) << c.auth_required;
    EXPECT_EQ(shown_, c.shown) << shown_.join('|').toStdString();
    EXPECT_FALSE(Commands(smtp).contains("AUTH")) << Commands(smtp).join(' ').toStdString();
    ExpectNoPassword(smtp.ClearBytes());
  }
}

// The body's first line has day, month and a two-digit year, then hours and minutes with the
// seconds dropped, and three CRLF pairs come before the text.
TEST_F(EnviaErrores, BodyLayout) {
  const QDateTime when(QDate(2007, 3, 5), QTime(9, 7, 44));
  EXPECT_EQ(ENVIAERRORESCUERPO("T", when), "VELMO jornel: envío de errores con fecha 05/03/07  09:07\r\n\r\n\r\nT");
}

// The fresh folder has no jornel.cni, which gives the read error. A file with eight entries lacks
// the address and fails as a format error.
TEST_F(EnviaErrores, SettingsThatCannotServeAreAFailedSending) {
  EXPECT_FALSE(ENVIAERRORES("x"));
  EXPECT_EQ(shown_, QStringList{"Error de lectura de jornel.cni"});
  shown_.clear();
  // Eight entries: no address to send to.
  QStringList eight = Entries("127.0.0.1:1");
  eight.removeLast();
  WriteCni(eight);
  EXPECT_FALSE(ENVIAERRORES("x"));
  EXPECT_EQ(shown_, QStringList{"Error de formato de jornel.cni"});
}

}  // namespace

namespace {

// Priority 1 must appear as X-Priority: 1 and the read receipt as Disposition-Notification-To with
// the user. The attachment, built with an explicit length of 12, makes the message multipart/mixed
// with base64 transfer encoding. Header matches ignore case.
TEST(SendMail, TheMessageIsMultipartWithItsHeaders) {
  mtest::SmtpServer smtp({QStringLiteral("LOGIN"), kUser, kPass});
  START_OR_SKIP(smtp);
  TSendMail o = Mail(smtp.address());
  o.nPrioridad = 1;
  o.lAcuse = true;
  o.aAdjuntos = {TMailAdjunto{"informe.zip", QByteArray("PK\x03\x04 binario", 12), true}};
  ASSERT_TRUE(SENDMAIL(o));
  ASSERT_EQ(smtp.Messages().size(), 1);
  const QString raw = smtp.Messages()[0]["raw"].toString();
  for (const char* header : {"Date: ", "From: averias@example.org", "To: averias@example.org",
                             "Subject: =?UTF-8?B?", "Mime-Version: 1.0", "X-Priority: 1",
                             "Disposition-Notification-To: tecnico", "Content-Type: multipart/mixed",
                             "Content-Transfer-Encoding: base64", "filename=\"informe.zip\""}) {
    EXPECT_TRUE(raw.contains(QLatin1String(header), Qt::CaseInsensitive)) << header << "\n" << raw.toStdString();
  }
  EXPECT_EQ(smtp.Messages()[0]["content_type"].toString(), "multipart/mixed");
}

// The CR and LF in the subject each become a space: "Errores\r\nBcc: …" arrives as "Errores  Bcc:
// …" with two spaces, and no line of the raw message starts with Bcc:.
TEST(SendMail, ALineBreakInAValueStartsNoHeaderOfItsOwn) {
  mtest::SmtpServer smtp({QStringLiteral("LOGIN"), kUser, kPass});
  START_OR_SKIP(smtp);
  TSendMail o = Mail(smtp.address());
  o.cAsunto = QStringLiteral("Errores\r\nBcc: otro@example.org");
  ASSERT_TRUE(SENDMAIL(o));
  ASSERT_EQ(smtp.Messages().size(), 1);
  const QString raw = smtp.Messages()[0]["raw"].toString();
  EXPECT_FALSE(raw.contains("\nBcc:")) << raw.toStdString();
  EXPECT_EQ(smtp.Messages()[0]["subject"].toString(), "Errores  Bcc: otro@example.org");
}

}  // namespace

namespace {

// When cCuerpo holds the path of an HTML file, the file's content is sent as text/html with an
// ISO-8859-1 charset instead of the path text.
TEST(SendMail, AnHtmlFileIsSentAsItsContent) {
  jtest::TempDir dir;
  const QString page = QString::fromStdString(dir.File("informe.html"));
  {
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html><body><p>Informe de errores</p></body></html>");
  }
  mtest::SmtpServer smtp({QStringLiteral("LOGIN"), kUser, kPass});
  START_OR_SKIP(smtp);
  TSendMail o = Mail(smtp.address());
  o.cCuerpo = page;
  ASSERT_TRUE(SENDMAIL(o));
  ASSERT_EQ(smtp.Messages().size(), 1);
  const QString raw = smtp.Messages()[0]["raw"].toString();
  EXPECT_TRUE(raw.contains("text/html ; charset=ISO-8859-1")) << raw.toStdString();
  EXPECT_TRUE(smtp.Messages()[0]["body"].toString().contains("<p>Informe de errores</p>"));
}

}  // namespace
