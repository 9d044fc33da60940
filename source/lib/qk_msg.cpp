#include "lib/qk_msg.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "lib/qk_pictures.h"
#include "lib/show_hook.h"
#include "qt/layout_font.h"

namespace {

constexpr int kClientWidth = 442;
constexpr int kClientHeight = 95;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 25;
constexpr int kButtonTop = 60;
constexpr int kTextLeft = 56;  // right of the picture
constexpr int kTextTop = 20;
constexpr int kGap = 15;       // between buttons and at the edges
constexpr char kResult[] = "nResult";

// The size a label takes when it sizes itself to its text.
QSize TextSize(const QFontMetrics& fm, const QString& cTexto) {
  return fm.boundingRect(QRect(0, 0, 32000, 32000), Qt::AlignLeft | Qt::AlignTop, cTexto).size();
}

}  // namespace

TQkMsg::TQkMsg(QWidget* oParent) : QDialog(oParent) {
  // A dialog border and a caption, but no system menu and so no close box.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle(QStringLiteral("Avisos"));
  setFont(xb::qt::LayoutFont(QStringLiteral("MS Sans Serif"), 10));
  setFixedSize(kClientWidth, kClientHeight);

  oImagen = new QLabel(this);
  oImagen->setGeometry(10, 10, 36, 36);
  oImagen->setAlignment(Qt::AlignCenter);
  oImagen->setFocusPolicy(Qt::NoFocus);
  cPicture = QStringLiteral("QkInterrogacion");
  oImagen->setPixmap(QKPICTURE(cPicture));

  oTexto = new QLabel(this);
  oTexto->setGeometry(85, kTextTop, 33, 14);
  // Messages quote user data: never read it as markup.
  oTexto->setTextFormat(Qt::PlainText);
  oTexto->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  oTexto->setAutoFillBackground(true);

  oBtn1 = new QPushButton(QStringLiteral("&Aceptar"), this);
  oBtn1->setGeometry(10, kButtonTop, kButtonWidth, kButtonHeight);
  oBtn1->setProperty(kResult, 1);
  connect(oBtn1, &QPushButton::clicked, this, [this] { done(1); });
  aBotones << oBtn1;
  SetDefaultBoton(oBtn1);

  FormInitialize();
}

void TQkMsg::FormInitialize() {
  // The application's title (Jornel); Qt centres a dialog over its parent, or on the
  // screen without one, when it is first shown.
  setWindowTitle(QGuiApplication::applicationDisplayName());
}

void TQkMsg::SetClientSize(int nWidth, int nHeight) {
  // The buttons are anchored to the bottom edge.
  const int dy = nHeight - height();
  for (QPushButton* oBtn : aBotones) oBtn->move(oBtn->x(), oBtn->y() + dy);
  setFixedSize(nWidth, nHeight);
}

void TQkMsg::SetTexto(const TQkTexto& oText, const QString& cTitulo) {
  if (!cTitulo.isEmpty()) setWindowTitle(cTitulo);
  const QFontMetrics fm(oTexto->font());
  const QStringList& aLineas = oText.Lineas();
  int nWidth = 0;
  for (const QString& cLinea : aLineas) nWidth = std::max(nWidth, TextSize(fm, cLinea).width());
  const QString cTexto = oText.Unido();
  oTexto->setText(cTexto);
  const int nLine = fm.height();
  const int nHeight = aLineas.size() > 1 ? TextSize(fm, cTexto).height() : nLine;
  // Every line after the first makes the dialog taller by its height.
  SetClientSize(width(), height() + nHeight - nLine);
  oTexto->setGeometry(kTextLeft, kTextTop, nWidth, nHeight);
  SetClientSize(nWidth + kTextLeft + kGap, height());
}

QPushButton* TQkMsg::AddBoton(const QString& cCaption, int nResult) {
  auto* oBtn = new QPushButton(cCaption, this);
  oBtn->setGeometry(90, kButtonTop, kButtonWidth, kButtonHeight);
  oBtn->setProperty(kResult, nResult);
  connect(oBtn, &QPushButton::clicked, this, [this, nResult] { done(nResult); });
  aBotones << oBtn;
  return oBtn;
}

QList<QPushButton*> TQkMsg::SetBotones(const QStringList& aCaptions, int nWidth) {
  QList<QPushButton*> aList;
  for (int i = 0; i < aCaptions.size(); ++i) {
    if (i == 0) {
      oBtn1->setText(aCaptions[0]);
      aList << oBtn1;
    } else {
      aList << AddBoton(aCaptions[i], i + 1);
    }
  }
  if (aList.isEmpty()) aList << oBtn1;
  if (nWidth > 0) {
    for (QPushButton* oBtn : aList) oBtn->resize(nWidth, oBtn->height());
  }
  return aList;
}

void TQkMsg::AjustaBotones(const QList<QPushButton*>& aList) {
  if (aList.isEmpty()) return;
  const int n = static_cast<int>(aList.size());
  const int b = aList.front()->width();
  const int nNeeded = n * (b + kGap) + kGap;
  int nOffset = 0;
  if (nNeeded < width()) {
    nOffset = (width() - nNeeded) / 2;
  } else {
    // The buttons set the width; the text is centred over them.
    oTexto->resize(oTexto->width() + nNeeded - width(), oTexto->height());
    oTexto->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    SetClientSize(nNeeded, height());
  }
  const int nTop = oBtn1->y();
  for (int i = 0; i < n; ++i) aList[i]->move(nOffset + kGap + (b + kGap) * i, nTop);

  cKeys.clear();
  for (QPushButton* oBtn : aList) {
    const QString cCaption = oBtn->text();
    const qsizetype nAmp = cCaption.indexOf(QLatin1Char('&'));
    if (nAmp >= 0 && nAmp + 1 < cCaption.size()) {
      cKeys += cCaption[nAmp + 1].toUpper();
    } else if (!cCaption.isEmpty()) {
      cKeys += cCaption[0].toUpper();
    }
  }
}

void TQkMsg::CentraBoton() {
  // A text narrower than the button would leave it hanging over the edges: the
  // dialog then keeps the margins it gives to a row of buttons.
  const int nNeeded = oBtn1->width() + 2 * kGap;
  if (width() < nNeeded) {
    oTexto->resize(oTexto->width() + nNeeded - width(), oTexto->height());
    oTexto->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    SetClientSize(nNeeded, height());
  }
  oBtn1->move((width() - oBtn1->width()) / 2, oBtn1->y());
}

void TQkMsg::SetIcono(const QString& cNombre) {
  const QString cName = cNombre.trimmed().toUpper();
  QString cNew;
  if (cName.startsWith(QLatin1String("STOP"))) cNew = QStringLiteral("QkStop");
  if (cName.startsWith(QLatin1String("INFO"))) cNew = QStringLiteral("QkInformacion");
  if (cName.startsWith(QLatin1String("ALERTA"))) cNew = QStringLiteral("QkAlerta");
  if (cNew.isEmpty()) return;
  cPicture = cNew;
  oImagen->setPixmap(QKPICTURE(cPicture));
}

void TQkMsg::SetCancelBoton(QPushButton* oBtn) { oCancel = oBtn; }

void TQkMsg::SetDefaultBoton(QPushButton* oBtn) {
  for (QPushButton* oOther : aBotones) oOther->setDefault(oOther == oBtn);
  oBtn->setFocus();
}

int TQkMsg::Result(const QPushButton* oBtn) const {
  return oBtn ? oBtn->property(kResult).toInt() : 0;
}

int TQkMsg::exec() {
  TShowHook<TQkMsg>::Arm(this);
  return QDialog::exec();
}

void TQkMsg::SetShowHook(std::function<void(TQkMsg*)> bHook) {
  TShowHook<TQkMsg>::Set(std::move(bHook));
}

void TQkMsg::reject() {
  // Escape and closing the window press the cancel button when there is one.
  if (oCancel != nullptr) {
    oCancel->click();
  } else {
    done(0);
  }
}

bool TQkMsg::FormChar(const QString& cChar) {
  if (cChar.size() != 1) return false;
  const QChar cKey = cChar[0].toUpper();
  if (!cKey.isLetterOrNumber() || !cKeys.contains(cKey)) return false;
  const QString cAccess = QLatin1Char('&') + cKey;
  for (QPushButton* oBtn : aBotones) {
    // Pressing closes the dialog, so the first button with the letter answers.
    if (oBtn->isVisible() && oBtn->isEnabled() &&
        oBtn->text().contains(cAccess, Qt::CaseInsensitive)) {
      oBtn->click();
      return true;
    }
  }
  return false;
}

void TQkMsg::keyPressEvent(QKeyEvent* oEvent) {
  const auto kChords = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
  if (!(oEvent->modifiers() & kChords) && FormChar(oEvent->text())) {
    oEvent->accept();
    return;
  }
  QDialog::keyPressEvent(oEvent);
}
