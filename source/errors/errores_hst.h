// The error history "Errores.Hst": every "Error.log" left by the run-time error
// handler is appended to it, stamped with the program's title and the date and time
// of the program's own file, and then erased.
//
// Layout of the history, a concatenation of blocks, oldest first:
//
//   CR LF        only when the block was appended to an existing history
//   log text     the log's bytes; a 0x1A ending the log is dropped, any other 0x1A
//                becomes CR LF
//   trailer      title, blank, [label, blank], padded with '=' to 60 characters (cut
//                at 60), blank, DTOC2 date, two blanks, "hh:mm"; then CR LF
//
// File names are looked up without regard to case ("Errores.hst", "error.log").
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// The history's and the log's file names, relative to the working directory.
inline constexpr const char* kErroresHst = "Errores.Hst";
inline constexpr const char* kErrorLog = "Error.log";

// The whole content of a file as text (Windows-1252 bytes); "" when it does not exist
// or cannot be read.
QString FILETOSTR(const QString& cFichero);

// The folder of this user and this program where the run-time error handler leaves
// its log, with a separator at the end: "jornel" in the user's cache folder
// (XDG_CACHE_HOME, ~/.cache) on Linux, in the user's temporary folder on Windows,
// open to its owner only. "" when it cannot be made or is not the user's own. The
// system's shared temporary folder holds other users' and other programs' logs.
QString ERRORLOGCARPETA();
// The log the handler writes: "Error.log" of ERRORLOGCARPETA(), or of the working
// directory when there is no such folder.
QString ERRORLOGFICHERO();

// Appends the log to the history and erases it. On failure shows the message
// ("Error abriendo el histórico de errores", "Error creando el histórico de errores",
// "Error grabando el histórico de errores") and keeps the log for the next attempt;
// returns whether the log was absorbed. A log that does not exist is no failure. A
// log that cannot be erased is remembered (length, time, content) in ERRORLOGCARPETA()
// and never taken in again.
bool TOERRORESHST(const QString& cLog, const QString& cEtiqueta = {});

// Start-up's hand-over: "Error.log" of the working directory, then that of cCarpeta
// (ERRORLOGCARPETA(), ending with a separator; "" for none). Returns when each log
// taken in was written (the time of the error), in that order.
QList<QDateTime> RECOGEERRORLOG(const QString& cCarpeta);

// What the next start tells the user about a log it took in, written at dFecha: that
// the program ended with an error then, and where the report is.
QStringList ERRORLOGAVISO(const QDateTime& dFecha);
// Shows that notice once for each log (MSGALERTA).
void AVISAERRORLOG(const QList<QDateTime>& aFechas);

// The bytes that a log adds to the history: its text with the end-of-file marks
// dealt with, and the trailer line for the program's file as of dPrograma.
QByteArray ERRORESHSTBLOQUE(const QByteArray& cLog, const QString& cEtiqueta,
                            const QDateTime& dPrograma);

// The lines of a text as the printout takes them: each ends at a carriage return and
// the character after it is skipped; the rest after the last one is the last line
// (empty when the text ends with CR LF).
QStringList ERRORESLINEAS(const QString& cTexto);
