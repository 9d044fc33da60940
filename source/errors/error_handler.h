// The run-time error handler: what the program does not handle itself ends here and
// leaves a report in "Error.log" of the user's own folder for the program
// (ERRORLOGCARPETA; the working directory when there is none), replacing an older
// one; the next start moves it into the error history and tells the user.
//
// The report is free text in Windows-1252:
//
//   Error en Jornel
//   Fecha: 14/12/2026
//   Hora: 10:31:07
//   Descripción: <what went wrong, one or more lines>
//
//   Pila de llamadas:
//     <one frame a line, with the function's name where the system knows it>
//
//   Tablas abiertas:
//     Área 1: JORNEL  /datos/Jornel.dat  registro 12  orden FECHA
//
// Where an error reaches it:
//   - an exception that reaches the event loop (TJornelApp::notify): the log is
//     written and the user chooses between ending the program and going on;
//   - a failed table write that no caller could foresee (a damaged index, a full
//     disk): the same, through the table layer's reporter;
//   - an exception nobody catches outside the event loop (std::terminate) and a fatal
//     signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT): the log is written and the
//     program ends. In a signal only async-signal-safe calls write it.
#pragma once

#include <QString>
#include <QStringList>

// Installs the handlers for std::terminate, the fatal signals and the table layer's
// unexpected failures. Call once, after INSTALLDATAMESSAGES, with the working
// directory already the data directory.
void INSTALLERRORHANDLER();

// The report for a description (lines) with the current call stack and open tables.
QString ERRORLOGTEXT(const QStringList& aDescripcion);
// Writes the report into ERRORLOGFICHERO(); false when the file cannot be written.
bool ESCRIBEERRORLOG(const QStringList& aDescripcion);

// Reports an error: writes the log and, when the program can go on, asks the user
// whether to end it. Returns when the user chose to go on; otherwise the process
// ends at once with exit code 1 (nothing of the broken state is run again).
void ERRORHANDLER(const QStringList& aDescripcion, bool lPuedeSeguir);

// The description of the exception being handled (call inside a catch block).
QStringList DESCRIBEEXCEPCION();

// The current call stack, one frame a line, without the handler's own frames.
QStringList PILALLAMADAS();
// One line per open work area: area, alias, table file, record number, order.
QStringList TABLASABIERTAS();

// Signals (error_signal.cpp).
void INSTALLSIGNALHANDLERS();
// Tells the signal handler that a report was just written (std::terminate), so that
// the SIGABRT that follows does not replace it.
void ERRORLOGESCRITO();
