#include "lib/qk_messages.h"

#include <QList>
#include <QPointer>
#include <QPushButton>
#include <functional>

#include "lib/qk_active_form.h"
#include "lib/qk_msg.h"

namespace {

struct Boton {
  QString cCaption;
  int nResult;
};

// What a question function asks for; the dialog does the rest.
struct Pregunta {
  QString cPicture;        // picture before the caller's icon (empty: question mark)
  QList<Boton> aBotones;   // left to right
  int nDefault = 0;        // index of the button Enter presses (it has the focus)
  int nCancel = -1;        // index of the button Escape presses; -1: Escape closes
  int nWidth = 0;          // width of every button (0: 80 px)
};

const QString kAceptar = QStringLiteral("&Aceptar");
const QString kCancelar = QStringLiteral("&Cancelar");
const QString kSi = QStringLiteral("&Si");
const QString kNo = QStringLiteral("&No");

// A dialog over the active window with the text and the picture. Owned by that window
// too: the QPointer notices if the window takes it along.
QPointer<TQkMsg> NewMsg(const TQkTexto& oTexto, const QString& cTitulo, const QString& cPicture,
                        const QString& cIcono) {
  QPointer<TQkMsg> oMsg = new TQkMsg(QKGETACTIVEFORM());
  oMsg->SetTexto(oTexto, cTitulo);
  if (!cPicture.isEmpty()) oMsg->SetIcono(cPicture);
  if (!cIcono.isEmpty()) oMsg->SetIcono(cIcono);
  return oMsg;
}

// Places the buttons, sets the keys, shows the dialog and returns the answer.
int Run(QPointer<TQkMsg> oMsg, const QList<QPushButton*>& aList, int nDefault, int nCancel) {
  if (aList.size() == 1) {
    oMsg->CentraBoton();
  } else {
    oMsg->AjustaBotones(aList);
  }
  oMsg->SetDefaultBoton(aList[nDefault]);
  if (nCancel >= 0) oMsg->SetCancelBoton(aList[nCancel]);
  const int nResult = oMsg->exec();
  if (oMsg.isNull()) return 0;
  delete oMsg;
  return nResult;
}

std::function<void(const QString&)>& Consola() {
  static std::function<void(const QString&)> bConsola;
  return bConsola;
}

// Without a user (a command-line tool) the text goes to the console and the answer is
// the one Escape gives: never an affirmative one.
bool EnConsola(const TQkTexto& oTexto) {
  if (!Consola()) return false;
  Consola()(oTexto.Unido());
  return true;
}

int Ask(const TQkTexto& oTexto, const QString& cTitulo, const QString& cIcono, const Pregunta& p) {
  if (EnConsola(oTexto)) return p.nCancel >= 0 ? p.aBotones[p.nCancel].nResult : 0;
  QPointer<TQkMsg> oMsg = NewMsg(oTexto, cTitulo, p.cPicture, cIcono);
  QList<QPushButton*> aList;
  for (const Boton& b : p.aBotones) {
    if (aList.isEmpty()) {
      oMsg->oBtn1->setText(b.cCaption);  // always the affirmative button, result 1
      aList << oMsg->oBtn1;
    } else {
      aList << oMsg->AddBoton(b.cCaption, b.nResult);
    }
  }
  if (p.nWidth > 0) {
    for (QPushButton* oBtn : aList) oBtn->resize(p.nWidth, oBtn->height());
  }
  return Run(oMsg, aList, p.nDefault, p.nCancel);
}

void Aviso(const TQkTexto& oTexto, const QString& cPicture) {
  Ask(oTexto, {}, {}, {cPicture, {{kAceptar, 1}}});
}

}  // namespace

void SETMENSAJESCONSOLA(std::function<void(const QString&)> bConsola) { Consola() = std::move(bConsola); }

void ERROR(const TQkTexto& oTexto) { MSGAVISO(oTexto); }

void MSGAVISO(const TQkTexto& oTexto) { Aviso(oTexto, QStringLiteral("INFO")); }

void MSGSTOP(const TQkTexto& oTexto) { Aviso(oTexto, QStringLiteral("STOP")); }

void MSGALERTA(const TQkTexto& oTexto) { Aviso(oTexto, QStringLiteral("ALERTA")); }

bool MSGACEPTARCANCELAR(const TQkTexto& oTexto, const QString& cTitulo, const QString& cIcono) {
  return Ask(oTexto, cTitulo, cIcono, {{}, {{kAceptar, 1}, {kCancelar, 2}}, 0, 1}) == 1;
}

bool MSGCANCELARACEPTAR(const TQkTexto& oTexto, const QString& cTitulo, const QString& cIcono) {
  return Ask(oTexto, cTitulo, cIcono, {{}, {{kAceptar, 1}, {kCancelar, 2}}, 1, 1}) == 1;
}

bool MSGBORRAR(const TQkTexto& oTexto, const QString& cTitulo) {
  return Ask(oTexto, cTitulo, {}, {QStringLiteral("STOP"), {{kSi, 1}, {kNo, 7}}, 1, 1}) == 1;
}

bool MSGREINTENTARCANCELAR(const TQkTexto& oTexto, const QString& cTitulo, const QString& cIcono) {
  const Pregunta p{{}, {{QStringLiteral("&Reintentar"), 1}, {kCancelar, 7}}};
  return Ask(oTexto, cTitulo, cIcono, p) == 1;
}

int MSGSINOCANCELAR(const TQkTexto& oTexto, const QString& cTitulo, const QString& cIcono) {
  return Ask(oTexto, cTitulo, cIcono, {{}, {{kSi, 1}, {kNo, 7}, {kCancelar, 2}}, 0, 2});
}

bool MSGSINO(const TQkTexto& oTexto, const QString& cTitulo, const QString& cIcono) {
  return Ask(oTexto, cTitulo, cIcono, {{}, {{kSi, 1}, {kNo, 7}}}) == 1;
}

bool MSGNOSI(const TQkTexto& oTexto, const QString& cTitulo, const QString& cIcono) {
  return Ask(oTexto, cTitulo, cIcono, {{}, {{kSi, 1}, {kNo, 7}}, 1, 1}) == 1;
}

bool MSGREEMPLAZARCANCELAR(const TQkTexto& oTexto, const QString& cTitulo, const QString& cIcono) {
  const Pregunta p{{}, {{QStringLiteral("&Reemplazar"), 1}, {kCancelar, 7}}, 0, -1, 100};
  return Ask(oTexto, cTitulo, cIcono, p) == 1;
}

int MSGDEFNUM(const TQkTexto& oTexto, const QString& cTitulo, const QStringList& aCaptions,
              int nWidth) {
  if (EnConsola(oTexto)) return 0;
  QPointer<TQkMsg> oMsg = NewMsg(oTexto, cTitulo, {}, {});
  return Run(oMsg, oMsg->SetBotones(aCaptions, nWidth), 0, -1);
}

bool MSGDEFLOG(const TQkTexto& oTexto, const QString& cTitulo, const QString& cCaption1,
               const QString& cCaption2) {
  return Ask(oTexto, cTitulo, {}, {{}, {{cCaption1, 1}, {cCaption2, 7}}}) == 1;
}
