// Sending the error history to the maintainers with the settings of "jornel.cni".
#pragma once

#include <QDateTime>
#include <QString>

#include "mail/send_mail.h"

// The settings file's name, in the working directory.
inline constexpr const char* kJornelCni = "jornel.cni";

// The message's body: the fixed first line with the date and time of sending, three
// line breaks, and the history.
QString ENVIAERRORESCUERPO(const QString& cTexto, const QDateTime& dAhora);

// Reads the settings (CNCLEE) and sends the text. The exchange runs on a thread of its
// own while this one keeps painting its windows (user input waits); returns false
// when the settings cannot be read, lack an entry, or the server could not be reached
// or refused the message. A server that offers no TLS gets no password; when it then
// refuses the message sent without a log-in, the user is told so.
bool ENVIAERRORES(const QString& cTexto);

// Runs SENDMAIL off the calling thread, letting that thread's windows paint meanwhile.
TSendMailResultado SENDMAILENHILO(const TSendMail& oMail);
