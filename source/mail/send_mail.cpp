/*
 * Sends one message with libcurl: SENDMAILRESULTADO may first log in to POP3, then builds the
 * recipient list and headers once into a Mensaje. It then runs one or two SMTP connections through
 * Smtp, each of which sets the shared options in Comun and builds its MIME parts in Partes. When a
 * trace is asked for, one Traza is handed to every connection through the libcurl debug callback.
 * Its lEnAuth flag carries the masking state from line to line, so the caller resets it after each
 * connection.
 */
#include "mail/send_mail.h"

#include <curl/curl.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>
#include <memory>
#include <mutex>

#include "qt/text_codec.h"

namespace {

// Connection limits in milliseconds, given to CURLOPT_CONNECTTIMEOUT_MS. Once connected, only the
// stall limit below bounds the exchange.
constexpr long kSmtpConnectMs = 5000;
constexpr long kPopConnectMs = 10000;
// A server that stops answering in the middle of the exchange must not hold the
// sending for ever.
constexpr long kLowSpeedSeconds = 30;

// libcurl's global set-up must run once before any handle is made; call_once keeps a second or
// concurrent sending from repeating it.
void CurlInit() {
  static std::once_flag oOnce;
  std::call_once(oOnce, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

using CurlPtr = std::unique_ptr<CURL, void (*)(CURL*)>;
using ListPtr = std::unique_ptr<curl_slist, void (*)(curl_slist*)>;
using MimePtr = std::unique_ptr<curl_mime, void (*)(curl_mime*)>;

// "host:port" gives its own port; a bare name takes the default.
void HostPort(const QString& cServidor, int nDefecto, QString* pHost, int* pPuerto) {
  *pHost = cServidor.trimmed();
  *pPuerto = nDefecto;
  // Only a single colon after the first character counts as a port separator: "host:587" gives
  // host "host" and port 587. A bracketed IPv6 literal with several colons, a leading colon, or a
  // non-numeric or out-of-range tail keeps the whole trimmed text and the default port.
  const qsizetype n = pHost->lastIndexOf(QLatin1Char(':'));
  if (n > 0 && pHost->count(QLatin1Char(':')) == 1) {
    bool lOk = false;
    const int p = pHost->mid(n + 1).toInt(&lOk);
    if (lOk && p > 0 && p < 65536) {
      *pPuerto = p;
      pHost->truncate(n);
    }
  }
}

// Host and path are percent-encoded; the host keeps dots, dashes, underscores, brackets and colons
// so names and IPv6 literals pass. For SMTP the path is the user name, which libcurl sends as the
// greeting's domain; POP passes an empty path.
QByteArray Url(const char* cEsquema, const QString& cHost, int nPuerto, const QString& cRuta) {
  return QByteArray(cEsquema) + "://" + QUrl::toPercentEncoding(cHost, ".-_[]:") + ':' +
         QByteArray::number(nPuerto) + '/' + QUrl::toPercentEncoding(cRuta);
}

// The protocol trace: what the two sides said, with every credential replaced.
struct Traza {
  // Null when no trace file is open; Comun installs OnDebug only when it is set.
  QFile* oFile = nullptr;
  // The password as sent, plus the base64 forms of password and user that AUTH LOGIN puts on the
  // wire; an empty one is skipped when masking.
  QByteArray cClave;
  QByteArray cClave64;
  QByteArray cUsuario64;
  // Set by an outgoing AUTH line and kept while the server answers with continuation replies (334
  // for SMTP, "+ " for POP3), so every client line in between is masked.
  bool lEnAuth = false;

  // For outgoing lines, a PASS line becomes "PASS ****" and any line inside an AUTH exchange
  // becomes "****". For "AUTH PLAIN token" the space search starts after the command, finds the
  // space before the token and keeps "AUTH PLAIN ****". For "AUTH LOGIN" there is no later space,
  // so the line is kept whole and only the flag is set.
  QByteArray Limpia(QByteArray c, bool lSalida) {
    if (lSalida) {
      const QByteArray cUp = c.toUpper();
      if (lEnAuth || cUp.startsWith("PASS ")) return c.startsWith("PASS ") ? "PASS ****\r\n" : "****\r\n";
      if (cUp.startsWith("AUTH ")) {
        lEnAuth = true;
        const qsizetype n = c.indexOf(' ', 5);
        return n < 0 ? c : c.left(n) + " ****\r\n";
      }
    } else if (lEnAuth && !c.startsWith("334") && !c.startsWith("+ ")) {
      lEnAuth = false;
    }
    // Whatever still holds a known credential, in either direction, has each copy replaced.
    for (const QByteArray& s : {cClave, cClave64, cUsuario64}) {
      if (!s.isEmpty()) c.replace(s, "****");
    }
    return c;
  }
};

// libcurl's debug callback. Informational text and server lines are cleaned as incoming and client
// lines as outgoing, each behind a marker that shows who spoke.
int OnDebug(CURL*, curl_infotype nTipo, char* cData, size_t nSize, void* pTraza) {
  auto* t = static_cast<Traza*>(pTraza);
  const QByteArray c(cData, qsizetype(nSize));
  switch (nTipo) {
    case CURLINFO_TEXT: t->oFile->write("* " + t->Limpia(c, false)); break;
    case CURLINFO_HEADER_IN: t->oFile->write("< " + t->Limpia(c, false)); break;
    case CURLINFO_HEADER_OUT: t->oFile->write("> " + t->Limpia(c, true)); break;
    default: break;  // the message itself and TLS records stay out
  }
  // libcurl requires the debug callback to return 0.
  return 0;
}

// Settings common to both protocols. A connection that carries a credential must be
// encrypted (lCredencial): a server that offers no STARTTLS, or a network that strips
// the offer, ends the exchange before the log-in (POP3 USER and PASS, SMTP AUTH). One
// that carries none still goes to TLS when it can.
void Comun(CURL* h, const TSendMail& o, long nConnectMs, bool lCredencial, Traza* pTraza, char* cError) {
  // Keeps libcurl from using signals for its time-outs and name resolution.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, nConnectMs);
  // Together with the next line, a transfer that stays below one byte per second for
  // kLowSpeedSeconds is abandoned with a time-out.
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
  // CURLUSESSL_ALL makes the transfer fail with CURLE_USE_SSL_FAILED when TLS cannot be set up;
  // CURLUSESSL_TRY goes on in plain text.
  curl_easy_setopt(h, CURLOPT_USE_SSL, long(lCredencial ? CURLUSESSL_ALL : CURLUSESSL_TRY));
  // cError belongs to the caller and must stay alive until curl_easy_perform returns; both callers
  // keep it on their stack for that call.
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, cError);
  if (!o.cCaFichero.isEmpty())
    curl_easy_setopt(h, CURLOPT_CAINFO, QFile::encodeName(o.cCaFichero).constData());
  // Because the callback is set together with CURLOPT_VERBOSE, verbose output goes to OnDebug
  // instead of stderr.
  if (pTraza != nullptr && pTraza->oFile != nullptr) {
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, &OnDebug);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, pTraza);
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
  }
}

// Prefers the detailed text libcurl wrote into the error buffer; an empty buffer falls back to the
// generic text for the code.
QString Describe(CURLcode n, const char* cError) {
  const QString c = QString::fromUtf8(cError);
  return c.isEmpty() ? QString::fromUtf8(curl_easy_strerror(n)) : c;
}

// The log-in's outcome is not examined, but whether it was refused for want of TLS is
// told to the caller.
CURLcode PopLogin(const TSendMail& o, Traza* pTraza) {
  QString cHost;
  int nPuerto = 0;
  // A server name containing that text gets port 995 and the pop3s scheme (TLS from the start).
  // Any other name gets 110 and plain pop3, on which Comun demands STLS. A ":port" in the name
  // overrides either default.
  const bool lGmail = o.cServidorPop.contains(QLatin1String("gmail"), Qt::CaseInsensitive);
  HostPort(o.cServidorPop, lGmail ? 995 : 110, &cHost, &nPuerto);
  CurlPtr h(curl_easy_init(), curl_easy_cleanup);
  if (!h) return CURLE_FAILED_INIT;
  char cError[CURL_ERROR_SIZE] = {};
  const QByteArray cUrl = Url(lGmail ? "pop3s" : "pop3", cHost, nPuerto, QString());
  curl_easy_setopt(h.get(), CURLOPT_URL, cUrl.constData());
  // true: a POP connection always carries the user and password, so TLS is demanded.
  Comun(h.get(), o, kPopConnectMs, true, pTraza, cError);
  const QByteArray cUser = o.cUsuario.toUtf8(), cPass = o.cClave.toUtf8();
  curl_easy_setopt(h.get(), CURLOPT_USERNAME, cUser.constData());
  curl_easy_setopt(h.get(), CURLOPT_PASSWORD, cPass.constData());
  // Log in and out: no listing, no message fetched.
  curl_easy_setopt(h.get(), CURLOPT_NOBODY, 1L);
  // The raw libcurl code is returned; the caller looks only for CURLE_USE_SSL_FAILED.
  return curl_easy_perform(h.get());
}

// A line break inside a value would start a header (or a command) of its own.
QString UnaLinea(QString c) {
  // Example: "Hola\r\nBcc: x" becomes "Hola  Bcc: x", one space per break character.
  c.replace(QLatin1Char('\r'), QLatin1Char(' '));
  c.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return c;
}

QByteArray Cabecera(const QString& cNombre, const QString& cValor) {
  // Name and value are joined as UTF-8 after line breaks are removed from the value. Non-ASCII
  // text is encoded only when the caller passes it through Palabra first.
  return cNombre.toUtf8() + ": " + UnaLinea(cValor).toUtf8();
}

// A header text in 7-bit form (RFC 2047) when it is not plain ASCII.
QString Palabra(const QString& c) {
  // One character below 32 or above 126 is enough to encode the whole text as a single base64 word
  // in UTF-8; printable ASCII is returned unchanged.
  for (QChar ch : c) {
    if (ch.unicode() > 126 || ch.unicode() < 32)
      return QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(c.toUtf8().toBase64()) + QStringLiteral("?=");
  }
  return c;
}

QString TipoPorExtension(const QString& cNombre, bool* lTexto) {
  static const struct {
    const char* cExt;
    const char* cTipo;
    bool lTexto;
  } aTipos[] = {
      {"txt", "text/plain", true},  {"log", "text/plain", true},   {"hst", "text/plain", true},
      {"csv", "text/csv", true},    {"htm", "text/html", true},    {"html", "text/html", true},
      {"xml", "text/xml", true},    {"pdf", "application/pdf", false},
      {"zip", "application/zip", false}, {"jpg", "image/jpeg", false}, {"jpeg", "image/jpeg", false},
      {"png", "image/png", false},  {"gif", "image/gif", false},   {"bmp", "image/bmp", false},
      {"doc", "application/msword", false}, {"xls", "application/vnd.ms-excel", false},
  };
  // suffix() is the text after the last dot, lowered, so "Informe.PDF" gives pdf. "copia.tar.gz"
  // gives gz, which is not listed, so it falls to application/octet-stream with lTexto false.
  const QString cExt = QFileInfo(cNombre).suffix().toLower();
  for (const auto& t : aTipos) {
    if (cExt == QLatin1String(t.cExt)) {
      *lTexto = t.lTexto;
      return QString::fromLatin1(t.cTipo);
    }
  }
  *lTexto = false;
  return QStringLiteral("application/octet-stream");
}

bool EsHtml(const QString& cCuerpo) {
  // All three tests must pass: the text names .htm somewhere, is a single line and is an existing
  // file. A one-line body such as "see page.html" that is no file stays plain text.
  return (cCuerpo.contains(QLatin1String(".htm"), Qt::CaseInsensitive)) && !cCuerpo.contains(QLatin1Char('\n')) &&
         QFileInfo(cCuerpo).isFile();
}

// The message's parts; returns false when an attachment cannot be read.
bool Partes(CURL* h, curl_mime* m, const TSendMail& o) {
  // The body is always the first part, followed by one part per attachment in list order.
  curl_mimepart* p = curl_mime_addpart(m);
  if (EsHtml(o.cCuerpo)) {
    QFile f(o.cCuerpo);
    // An HTML file that cannot be opened fails the whole sending, as an unreadable attachment
    // does.
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray c = f.readAll();
    curl_mime_data(p, c.constData(), size_t(c.size()));
    curl_mime_type(p, "text/html ; charset=ISO-8859-1");
  } else {
    const QByteArray c = o.cCuerpo.toUtf8();
    curl_mime_data(p, c.constData(), size_t(c.size()));
    curl_mime_type(p, "text/plain; charset=UTF-8");
  }
  // The body may hold accented letters, which 7-bit lines cannot carry as they are.
  curl_mime_encoder(p, "quoted-printable");
  for (const TMailAdjunto& a : o.aAdjuntos) {
    bool lTexto = false;
    const QString cTipo = TipoPorExtension(a.cNombre, &lTexto);
    curl_mimepart* q = curl_mime_addpart(m);
    // Only the base name goes into the part's file name, so the local folder is not shown.
    const QByteArray cNombre = QFileInfo(a.cNombre).fileName().toUtf8();
    if (a.lContenido) {
      curl_mime_data(q, a.cContenido.constData(), size_t(a.cContenido.size()));
    } else if (curl_mime_filedata(q, QFile::encodeName(a.cNombre).constData()) != CURLE_OK) {
      return false;
    }
    curl_mime_filename(q, cNombre.constData());
    curl_mime_type(q, cTipo.toLatin1().constData());
    // Listed text types go as quoted-printable, everything else as base64.
    curl_mime_encoder(q, lTexto ? "quoted-printable" : "base64");
  }
  Q_UNUSED(h);
  return true;
}

// Everything about the message but the credentials.
struct Mensaje {
  // Built once and shared by both SMTP attempts. The lists are owned here and freed with
  // curl_slist_free_all, so a Mensaje must outlive every curl_easy_perform that uses it.
  QByteArray cFrom;
  ListPtr oRcpt{nullptr, curl_slist_free_all};
  ListPtr oHeaders{nullptr, curl_slist_free_all};
};

void Cabeceras(const TSendMail& o, Mensaje* pMsg) {
  const QString cPara = UnaLinea(MAILDESTINATARIOS(o.aPara));
  curl_slist* r = nullptr;
  // Each comma-separated piece is trimmed and wrapped in angle brackets for RCPT TO. Empty pieces
  // are dropped, so "a, ,b" gives two recipients.
  for (const QString& c : cPara.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const QString t = c.trimmed();
    if (!t.isEmpty()) r = curl_slist_append(r, ("<" + t + ">").toUtf8().constData());
  }
  pMsg->oRcpt.reset(r);
  pMsg->cFrom = ("<" + UnaLinea(o.cDe).trimmed() + ">").toUtf8();
  // Offset in minutes, turned into a signed HHMM zone: -150 gives "-0230", 60 gives "+0100".
  const int nOffset = QDateTime::currentDateTime().offsetFromUtc() / 60;
  const QString cZona = QStringLiteral("%1%2%3")
                            .arg(nOffset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                            .arg(qAbs(nOffset) / 60, 2, 10, QLatin1Char('0'))
                            .arg(qAbs(nOffset) % 60, 2, 10, QLatin1Char('0'));
  // The C locale keeps day and month names in English, whatever the system language.
  const QString cFecha = QLocale::c().toString(QDateTime::currentDateTime(),
                                               QStringLiteral("ddd, dd MMM yyyy HH:mm:ss "));
  curl_slist* hd = nullptr;
  hd = curl_slist_append(hd, Cabecera(QStringLiteral("Date"), cFecha + cZona).constData());
  hd = curl_slist_append(hd, Cabecera(QStringLiteral("From"), o.cDe.trimmed()).constData());
  hd = curl_slist_append(hd, Cabecera(QStringLiteral("To"), cPara).constData());
  hd = curl_slist_append(hd, Cabecera(QStringLiteral("Subject"), Palabra(UnaLinea(o.cAsunto))).constData());
  if (o.lAcuse)
    hd = curl_slist_append(hd, Cabecera(QStringLiteral("Disposition-Notification-To"), o.cUsuario).constData());
  // 3 adds no header; any other value is written as given.
  if (o.nPrioridad != 3)
    hd = curl_slist_append(hd, Cabecera(QStringLiteral("X-Priority"), QString::number(o.nPrioridad)).constData());
  pMsg->oHeaders.reset(hd);
}

// One SMTP connection; with lLogin the user logs in with AUTH LOGIN.
CURLcode Smtp(const TSendMail& o, const Mensaje& oMsg, bool lLogin, Traza* pTraza, QString* pError) {
  CurlPtr h(curl_easy_init(), curl_easy_cleanup);
  if (!h) return CURLE_FAILED_INIT;
  char cError[CURL_ERROR_SIZE] = {};
  QString cHost;
  int nPuerto = 0;
  HostPort(o.cServidor, o.nPuerto, &cHost, &nPuerto);
  // The scheme is always plain smtp; TLS comes through STARTTLS as Comun asks for it.
  const QByteArray cUrl = Url("smtp", cHost, nPuerto, o.cUsuario);
  curl_easy_setopt(h.get(), CURLOPT_URL, cUrl.constData());
  // lLogin doubles as lCredencial: only the attempt that logs in demands TLS.
  Comun(h.get(), o, kSmtpConnectMs, lLogin, pTraza, cError);
  const QByteArray cUser = o.cUsuario.toUtf8(), cPass = o.cClave.toUtf8();
  if (lLogin) {
    curl_easy_setopt(h.get(), CURLOPT_USERNAME, cUser.constData());
    curl_easy_setopt(h.get(), CURLOPT_PASSWORD, cPass.constData());
    curl_easy_setopt(h.get(), CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
  }
  curl_easy_setopt(h.get(), CURLOPT_MAIL_FROM, oMsg.cFrom.constData());
  curl_easy_setopt(h.get(), CURLOPT_MAIL_RCPT, oMsg.oRcpt.get());
  curl_easy_setopt(h.get(), CURLOPT_HTTPHEADER, oMsg.oHeaders.get());
  // The MIME tree is tied to this handle and rebuilt on each attempt. Being declared after h, it
  // is freed before the handle is cleaned up.
  MimePtr m(curl_mime_init(h.get()), curl_mime_free);
  if (!Partes(h.get(), m.get(), o)) {
    *pError = QStringLiteral("No se puede leer un fichero del mensaje");
    // This code is not among those that trigger the second attempt, so an unreadable file ends the
    // sending.
    return CURLE_READ_ERROR;
  }
  curl_easy_setopt(h.get(), CURLOPT_MIMEPOST, m.get());
  const CURLcode n = curl_easy_perform(h.get());
  // On success *pError is left as it was; the caller clears it.
  if (n != CURLE_OK) *pError = Describe(n, cError);
  return n;
}

// Codes meaning no session was held with the server, for which a second attempt may still get
// through.
bool SinConexion(CURLcode n) {
  return n == CURLE_COULDNT_CONNECT || n == CURLE_COULDNT_RESOLVE_HOST ||
         n == CURLE_OPERATION_TIMEDOUT;
}

}  // namespace

QString MAILHOST(const QString& cServidor) {
  QString cHost;
  int nPuerto = 0;
  // The default port 0 is thrown away; only the host is returned.
  HostPort(cServidor, 0, &cHost, &nPuerto);
  return cHost;
}

QString MAILDESTINATARIOS(const QStringList& aPara) {
  // A single entry is trimmed and may itself hold several comma-separated addresses. Several
  // entries are joined untouched, and trimming is left to Cabeceras.
  if (aPara.size() == 1) return aPara.first().trimmed();
  return aPara.join(QLatin1Char(','));
}

TSendMailResultado SENDMAILRESULTADO(const TSendMail& o) {
  CurlInit();
  TSendMailResultado r;
  QFile oTraza(o.cFicheroTraza);
  Traza t;
  // A trace file that cannot be opened leaves tracing off. The file is appended to, never
  // truncated.
  if (o.lTraza && oTraza.open(QIODevice::WriteOnly | QIODevice::Append)) {
    t.oFile = &oTraza;
    // Masking needs each form the credentials take on the wire, computed once for all connections.
    t.cClave = o.cClave.toUtf8();
    t.cClave64 = t.cClave.toBase64();
    t.cUsuario64 = o.cUsuario.toUtf8().toBase64();
  }
  Traza* pTraza = t.oFile != nullptr ? &t : nullptr;

  // POP runs before any SMTP connection, and only a TLS failure from it is recorded.
  if (!o.cServidorPop.trimmed().isEmpty() && o.lPopLogin) {
    r.lPopIntentado = true;
    if (PopLogin(o, pTraza) == CURLE_USE_SSL_FAILED) r.lSinTls = true;
    // Resets masking in case the connection ended mid-AUTH, so the next connection's lines are not
    // hidden.
    t.lEnAuth = false;
  }

  Mensaje oMsg;
  Cabeceras(o, &oMsg);
  // Starting at CURLE_LOGIN_DENIED sends an empty user straight to the sending without credentials
  // below.
  CURLcode n = CURLE_LOGIN_DENIED;
  if (!o.cUsuario.isEmpty()) {
    n = Smtp(o, oMsg, true, pTraza, &r.cError);
    t.lEnAuth = false;
    if (n == CURLE_USE_SSL_FAILED) r.lSinTls = true;
  }
  // No AUTH LOGIN on offer, a refused log-in, no TLS to log in over, or no
  // connection: once more, without credentials.
  if (n == CURLE_LOGIN_DENIED || n == CURLE_USE_SSL_FAILED || SinConexion(n))
    n = Smtp(o, oMsg, false, pTraza, &r.cError);
  // The second attempt's error overwrites the first one's; lSinTls stays set from any attempt.
  r.lOk = n == CURLE_OK;
  // Drops a first attempt's error text when the message got through.
  if (r.lOk) r.cError.clear();
  return r;
}

// Keeps only the success flag.
bool SENDMAIL(const TSendMail& oMail) { return SENDMAILRESULTADO(oMail).lOk; }
