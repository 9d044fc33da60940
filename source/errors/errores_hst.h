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
#include <QString>

// The history's and the log's file names, relative to the working directory.
inline constexpr const char* kErroresHst = "Errores.Hst";
inline constexpr const char* kErrorLog = "Error.log";

// The whole content of a file as text (Windows-1252 bytes); "" when it does not exist
// or cannot be read.
QString FILETOSTR(const QString& cFichero);

// Appends the log to the history and erases it. On failure shows the message
// ("Error abriendo el histórico de errores", "Error creando el histórico de errores",
// "Error grabando el histórico de errores") and keeps the log for the next attempt;
// returns whether the log was absorbed. A log that does not exist is no failure.
bool TOERRORESHST(const QString& cLog, const QString& cEtiqueta = {});

// Start-up's hand-over: "Error.log" of the working directory, then that of the
// temporary folder cTmp (ending with a separator).
void RECOGEERRORLOG(const QString& cTmp);

// The bytes that a log adds to the history: its text with the end-of-file marks
// dealt with, and the trailer line for the program's file as of dPrograma.
QByteArray ERRORESHSTBLOQUE(const QByteArray& cLog, const QString& cEtiqueta,
                            const QDateTime& dPrograma);

// The lines of a text as the printout takes them: each ends at a carriage return and
// the character after it is skipped; the rest after the last one is the last line
// (empty when the text ends with CR LF).
QStringList ERRORESLINEAS(const QString& cTexto);
