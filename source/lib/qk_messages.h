// Every question and message the program puts to the user. Each function opens a
// TQkMsg over the active window (QKGETACTIVEFORM), waits for an answer and returns it.
//
// cTitulo is the caption (empty: the application's title); cIcono names the picture
// for TQkMsg::SetIcono ("stop", "info", "alerta"; empty: the question mark). Closing a
// dialog that has no cancel button with Escape is never an affirmative answer.
//
//   function               buttons (result)                        Enter        Escape
//   MSGAVISO/STOP/ALERTA   Aceptar (1)                              Aceptar      closes
//   MSGACEPTARCANCELAR     Aceptar (1)  Cancelar (2)                Aceptar      Cancelar
//   MSGCANCELARACEPTAR     Aceptar (1)  Cancelar (2)                Cancelar     Cancelar
//   MSGBORRAR              Si (1)       No (7)                      No           No
//   MSGREINTENTARCANCELAR  Reintentar (1)  Cancelar (7)             Reintentar   closes
//   MSGSINOCANCELAR        Si (1)  No (7)  Cancelar (2)             Si           Cancelar
//   MSGSINO                Si (1)       No (7)                      Si           closes
//   MSGNOSI                Si (1)       No (7)                      No           No
//   MSGREEMPLAZARCANCELAR  Reemplazar (1)  Cancelar (7), 100 px     Reemplazar   closes
//   MSGDEFNUM              one per caption (1, 2, 3...)             the first    closes (0)
//   MSGDEFLOG              first (1)    second (7)                  the first    closes
//
// Every button also answers to its underlined letter, in either case.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "lib/qk_texto.h"

#if defined(ERROR)
#undef ERROR  // the Windows headers define it as a constant
#endif

// A program without a user (jornel-report) hands every message to bConsola instead of
// a dialog; a question then gets the answer of Escape. {} gives the dialogs back.
void SETMENSAJESCONSOLA(std::function<void(const QString&)> bConsola);

// The standard report of a wrong input or a failure (MSGAVISO).
void ERROR(const TQkTexto& oTexto);

void MSGAVISO(const TQkTexto& oTexto);
void MSGSTOP(const TQkTexto& oTexto);
void MSGALERTA(const TQkTexto& oTexto);

bool MSGACEPTARCANCELAR(const TQkTexto& oTexto, const QString& cTitulo = {},
                        const QString& cIcono = {});
bool MSGCANCELARACEPTAR(const TQkTexto& oTexto, const QString& cTitulo = {},
                        const QString& cIcono = {});
bool MSGBORRAR(const TQkTexto& oTexto, const QString& cTitulo = {});
bool MSGREINTENTARCANCELAR(const TQkTexto& oTexto, const QString& cTitulo = {},
                           const QString& cIcono = {});
// 1 (Si), 7 (No) or 2 (Cancelar, also Escape).
int MSGSINOCANCELAR(const TQkTexto& oTexto, const QString& cTitulo = {},
                    const QString& cIcono = {});
bool MSGSINO(const TQkTexto& oTexto, const QString& cTitulo = {}, const QString& cIcono = {});
bool MSGNOSI(const TQkTexto& oTexto, const QString& cTitulo = {}, const QString& cIcono = {});
bool MSGREEMPLAZARCANCELAR(const TQkTexto& oTexto, const QString& cTitulo = {},
                           const QString& cIcono = {});

// Button i (from 1) shows aCaptions[i - 1] and answers i; 0 when closed with Escape.
// nWidth > 0 sets the width of every button.
int MSGDEFNUM(const TQkTexto& oTexto, const QString& cTitulo, const QStringList& aCaptions,
              int nWidth = 0);
// True when the first of the two buttons was pressed.
bool MSGDEFLOG(const TQkTexto& oTexto, const QString& cTitulo, const QString& cCaption1,
               const QString& cCaption2);
