/*
 * Starts real mail servers as child processes for the tests and reads back what they record.
 * SmtpServer runs a Python script that writes the port it chose into the object's temporary
 * folder, along with one JSON file per message and a JSON-lines session record; Messages, Events
 * and ClearBytes read those afterwards. PopServer writes a users file and a dovecot configuration
 * into its own folder, takes a free port and runs dovecot in the foreground. Both end their
 * process through Stop in the destructor. Start returns false with the reason in why_ when a tool,
 * root rights or the startup is lacking.
 */
#include "mail_servers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <filesystem>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace mtest {

namespace {

// Fixed absolute paths. Start looks for these files before anything else and names the package to
// install when one is absent.
constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kDovecot = "/usr/sbin/dovecot";

// JORNEL_SOURCE_DIR is a string-literal macro for the source tree; the script's relative path is
// joined to it at compile time.
QString Script() {
  return QStringLiteral(JORNEL_SOURCE_DIR "/tests/mail/servers/smtp_server.py");
}

// A file that cannot be opened gives an empty list, and blank lines are skipped. A line that does
// not parse as a JSON object becomes an empty object instead of ending the read.
QList<QJsonObject> JsonLines(const QString& file) {
  QList<QJsonObject> out;
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return out;
  for (const QByteArray& line : f.readAll().split('\n')) {
    if (!line.trimmed().isEmpty()) out << QJsonDocument::fromJson(line).object();
  }
  return out;
}

bool WaitPort(int port, int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    if (s.waitForConnected(200)) return true;
    QThread::msleep(50);
  }
  return false;
}

// Closing stdin lets a child that reads its input see end of file. The process then gets 5 s to
// end before it is killed and given 2 s more. A null pointer returns at once, and the reset makes
// a second call a no-op, so a failed Start followed by the destructor is harmless.
void Stop(std::unique_ptr<QProcess>& p) {
  if (!p) return;
  p->closeWriteChannel();
  p->terminate();
  if (!p->waitForFinished(5000)) {
    p->kill();
    p->waitForFinished(2000);
  }
  p.reset();
}

}  // namespace

// Port 0 lets the system pick an unused port. The listener closes when s goes out of scope, so the
// number comes back free with nothing listening on it.
int FreePort() {
  QTcpServer s;
  s.listen(QHostAddress::LocalHost, 0);
  return s.serverPort();
}

bool MakeCertificate(const QString& dir, Certificate* out, QString* why) {
  out->cert = dir + QStringLiteral("/cert.pem");
  out->key = dir + QStringLiteral("/key.pem");
  QProcess p;
  p.start(QStringLiteral("openssl"),
          {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
           QStringLiteral("-nodes"), QStringLiteral("-keyout"), out->key, QStringLiteral("-out"), out->cert,
           QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
           QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
  // When openssl cannot be started at all, waitForFinished also returns false, so a missing tool
  // and a failed run give the same reason.
  if (!p.waitForFinished(30000) || p.exitCode() != 0) {
    *why = QStringLiteral("openssl could not make a certificate (package openssl)");
    return false;
  }
  return true;
}

SmtpServer::SmtpServer(Options o) : o_(std::move(o)) {}
SmtpServer::~SmtpServer() { Stop(proc_); }

// The script chooses its own port and announces it in the file "port". Polling ends after 15 s or
// as soon as the process exits, whichever comes first.
bool SmtpServer::Start() {
  if (!QFileInfo::exists(QLatin1String(kPython))) {
    why_ = QStringLiteral("no /usr/bin/python3 for the SMTP server (package python3-aiosmtpd)");
    return false;
  }
  const QString out = QString::fromStdString(dir_.path());
  QStringList args{Script(), QStringLiteral("--out"), out, QStringLiteral("--mechs"), o_.mechs,
                   QStringLiteral("--user"), o_.user, QStringLiteral("--password"), o_.password};
  // The certificate and key go into the same folder as the records; ca() later returns the
  // certificate path so that clients can trust it.
  if (o_.tls) {
    if (!MakeCertificate(out, &cert_, &why_)) return false;
    args << QStringLiteral("--cert") << cert_.cert << QStringLiteral("--key") << cert_.key;
  }
  if (o_.refuse_rcpt) args << QStringLiteral("--refuse-rcpt");
  if (o_.auth_required) args << QStringLiteral("--auth-required");
  proc_ = std::make_unique<QProcess>();
  // The script's standard error reaches the test's output; its standard output stays with the
  // QProcess.
  proc_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  proc_->start(QLatin1String(kPython), args);
  QElapsedTimer t;
  t.start();
  const QString port_file = out + QStringLiteral("/port");
  while (t.elapsed() < 15000 && proc_->state() != QProcess::NotRunning) {
    QFile f(port_file);
    // The file can appear before the listener accepts connections, so the port is still confirmed
    // with WaitPort. Content that is not a positive number fails at once.
    if (f.open(QIODevice::ReadOnly)) {
      port_ = f.readAll().trimmed().toInt();
      return port_ > 0 && WaitPort(port_, 5000);
    }
    // Serves as a 50 ms pause that also notices the process ending early.
    proc_->waitForFinished(50);
  }
  why_ = QStringLiteral("the SMTP server (aiosmtpd) did not start; is python3-aiosmtpd installed?");
  return false;
}

// Message files are numbered from 1, and reading stops at the first number with no file, so a gap
// hides every later message.
QList<QJsonObject> SmtpServer::Messages() const {
  QList<QJsonObject> out;
  for (int i = 1;; ++i) {
    QFile f(QString::fromStdString(dir_.File("msg-" + std::to_string(i) + ".json")));
    if (!f.open(QIODevice::ReadOnly)) break;
    out << QJsonDocument::fromJson(f.readAll()).object();
  }
  return out;
}

QList<QJsonObject> SmtpServer::Events() const {
  return JsonLines(QString::fromStdString(dir_.File("session.jsonl")));
}

// Events are walked in session order. An event with no "tls" field counts as clear, since toBool()
// gives false for a missing value.
QByteArray SmtpServer::ClearBytes() const {
  QByteArray out;
  for (const QJsonObject& e : Events()) {
    if (e[QStringLiteral("ev")].toString() == QLatin1String("data") && !e[QStringLiteral("tls")].toBool())
      out += QByteArray::fromBase64(e[QStringLiteral("bytes")].toString().toLatin1());
  }
  return out;
}

PopServer::PopServer(QString user, QString password, bool tls)
    : user_(std::move(user)), password_(std::move(password)), tls_(tls) {}
PopServer::~PopServer() { Stop(proc_); }

// Checks run in this order: the binary must exist, the platform must not be Windows, and the
// process must run as root.
bool PopServer::Start() {
  if (!QFileInfo::exists(QLatin1String(kDovecot))) {
    why_ = QStringLiteral("no dovecot for the POP3 server (package dovecot-pop3d)");
    return false;
  }
#ifdef _WIN32
  why_ = QStringLiteral("dovecot is a Linux daemon that must run as root: a Windows test cannot "
                        "start it; the POP3 log-in is not tried");
  return false;
#else
  if (::geteuid() != 0) {
    why_ = QStringLiteral("dovecot runs only as root; the POP3 log-in is not tried");
    return false;
  }
#endif
  const QString d = QString::fromStdString(dir_.path());
  // dovecot's login processes run as other users: they must reach the folder.
  std::filesystem::permissions(dir_.path(), std::filesystem::perms(0755));
  // base_dir, state_dir and mail_location in the configuration below point into these three
  // folders.
  QDir().mkpath(d + QStringLiteral("/run"));
  QDir().mkpath(d + QStringLiteral("/state"));
  QDir().mkpath(d + QStringLiteral("/mail"));
  // The userdb maps every user to uid and gid 65534, with a home under mail, so that folder must
  // be writable by that user.
  std::filesystem::permissions(dir_.path() + "/mail", std::filesystem::perms(0777));
  if (tls_ && !MakeCertificate(d, &cert_, &why_)) return false;
  {
    // A passwd-file with a {PLAIN} password for the single user. The block closes the file before
    // dovecot is started.
    QFile users(d + QStringLiteral("/users"));
    users.open(QIODevice::WriteOnly);
    users.write((user_ + QStringLiteral(":{PLAIN}") + password_ + QStringLiteral("\n")).toUtf8());
  }
  // The port is chosen here because it has to be written into the configuration before dovecot
  // starts.
  port_ = FreePort();
  // %1 is the folder and %2 the port. The pop3s and imap listeners get port 0, so only plain POP3
  // listens, on the chosen port. disable_plaintext_auth = no means the server would accept USER
  // and PASS without TLS, so whether credentials cross in the clear depends only on the client.
  QString conf = QStringLiteral(
                     "base_dir = %1/run\nstate_dir = %1/state\nlog_path = %1/dovecot.log\n"
                     "protocols = pop3\nlisten = 127.0.0.1\ndisable_plaintext_auth = no\n"
                     "auth_mechanisms = plain login\nauth_verbose = yes\nfirst_valid_uid = 1\n"
                     "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN username_format=%u %1/users\n}\n"
                     "userdb {\n  driver = static\n  args = uid=65534 gid=65534 home=%1/mail/%u\n}\n"
                     "mail_location = maildir:%1/mail/%u\n"
                     "service pop3-login {\n  inet_listener pop3 {\n    port = %2\n  }\n"
                     "  inet_listener pop3s {\n    port = 0\n  }\n}\n"
                     "service imap-login {\n  inet_listener imap {\n    port = 0\n  }\n}\n")
                     .arg(d)
                     .arg(port_);
  // The leading "<" makes dovecot read the certificate and key from those files instead of taking
  // the paths as their content.
  conf += tls_ ? QStringLiteral("ssl = yes\nssl_cert = <%1\nssl_key = <%2\n").arg(cert_.cert, cert_.key)
               : QStringLiteral("ssl = no\n");
  {
    QFile f(d + QStringLiteral("/dovecot.conf"));
    f.open(QIODevice::WriteOnly);
    f.write(conf.toUtf8());
  }
  proc_ = std::make_unique<QProcess>();
  // Both of dovecot's output streams go to the test's output.
  proc_->setProcessChannelMode(QProcess::ForwardedChannels);
  // -F keeps dovecot in the foreground, so proc_ follows the daemon itself and Stop can end it.
  proc_->start(QLatin1String(kDovecot), {QStringLiteral("-F"), QStringLiteral("-c"), d + QStringLiteral("/dovecot.conf")});
  // The log is appended to the reason so that a failed startup can be diagnosed from the skip
  // message.
  if (!proc_->waitForStarted(5000) || !WaitPort(port_, 10000)) {
    why_ = QStringLiteral("dovecot did not start (it runs as root); log: ") + Log();
    return false;
  }
  return true;
}

// Gives an empty string while dovecot has not written a log yet.
QString PopServer::Log() const {
  QFile f(QString::fromStdString(dir_.File("dovecot.log")));
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace mtest
