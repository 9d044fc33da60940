// Real mail servers on loopback for the mail tests: an SMTP server (aiosmtpd, through
// servers/smtp_server.py) and a POP3 server (dovecot with a configuration of the
// test's own). Each lives in a temporary folder and stops with its object. When a
// server cannot start, Start() returns false and why() says why; the test then skips.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <memory>

#include "temp_dir.h"

namespace mtest {

// A self-signed certificate for 127.0.0.1, made with openssl.
struct Certificate {
  QString cert, key;
};
bool MakeCertificate(const QString& dir, Certificate* out, QString* why);

class SmtpServer {
 public:
  struct Options {
    QString mechs = QStringLiteral("LOGIN PLAIN");  // "" offers no AUTH
    QString user, password;
    bool tls = false;
    bool refuse_rcpt = false;
    bool auth_required = false;  // mail without a log-in is refused
  };
  explicit SmtpServer(Options o);
  ~SmtpServer();

  bool Start();
  const QString& why() const { return why_; }
  int port() const { return port_; }
  QString ca() const { return cert_.cert; }
  QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

  // The messages taken so far, as the server parsed them.
  QList<QJsonObject> Messages() const;
  // The session record: events in order ("data" with "tls" and the bytes, "EHLO",
  // "STARTTLS", "AUTH", "auth_result").
  QList<QJsonObject> Events() const;
  // Every byte the client sent while TLS was off.
  QByteArray ClearBytes() const;

 private:
  Options o_;
  jtest::TempDir dir_;
  Certificate cert_;
  std::unique_ptr<QProcess> proc_;
  int port_ = 0;
  QString why_;
};

class PopServer {
 public:
  PopServer(QString user, QString password, bool tls);
  ~PopServer();

  bool Start();
  const QString& why() const { return why_; }
  int port() const { return port_; }
  QString ca() const { return cert_.cert; }
  QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
  // dovecot's log.
  QString Log() const;

 private:
  QString user_, password_;
  bool tls_;
  jtest::TempDir dir_;
  Certificate cert_;
  std::unique_ptr<QProcess> proc_;
  int port_ = 0;
  QString why_;
};

// A loopback port that nothing listens on (just freed).
int FreePort();

}  // namespace mtest
