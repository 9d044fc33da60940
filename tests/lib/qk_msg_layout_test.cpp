// How the message dialog fits itself around its text and its buttons.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <cmath>
#include <QLabel>
#include <QPushButton>

#include "lib/qk_messages.h"
#include "lib/qk_msg.h"
#include "lib/qk_pictures.h"
#include "msg_answer.h"
#include "qt/layout_font.h"

namespace {

using jtest::Key;
using jtest::MsgAnswer;

// Same font as TextWidth; used here for the line height and line spacing that the label is
// expected to take.
QFontMetrics DialogMetrics() {
  return QFontMetrics(xb::qt::LayoutFont("MS Sans Serif", 10));
}

// The whole pixels a line of text covers in the dialog's font.
int TextWidth(const QString& text) {
  // Rounds the fractional advance up, so a text of 93.4 pixels counts as 94, which is the width
  // the label is expected to get.
  return static_cast<int>(
      std::ceil(QFontMetricsF(xb::qt::LayoutFont("MS Sans Serif", 10)).horizontalAdvance(text)));
}

TEST(QkMsgLayout, ShortNoticeShrinksToItsTextAndCentresTheButton) {
  const QString text = "Fichero copiado.";
  const int w = TextWidth(text);
  MsgAnswer answer(Key(Qt::Key_Return));
  MSGAVISO(text);
  const jtest::SeenMsg& s = answer.seen();
  // The width is the text plus 71: the label starts at 56 and a 15 margin follows it (56 + 15 =
  // 71). The height 95 is the button top 60, its 25 height and a bottom margin of 10.
  EXPECT_EQ(s.client, QSize(w + 71, 95));
  EXPECT_EQ(s.text, QRect(56, 20, w, DialogMetrics().height()));
  ASSERT_EQ(s.buttons.size(), 1);
  // One 80-wide button centred: for a 100-pixel text the client is 171 wide and the button starts
  // at (171 - 80) / 2 = 45.
  EXPECT_EQ(s.buttons[0], QRect((w + 71 - 80) / 2, 60, 80, 25));
}

TEST(QkMsgLayout, LongTextLeavesTwoButtonsCentredUnderIt) {
  const QString text = "¿Desea guardar los cambios hechos en la ficha de la ganadería?";
  const int w = TextWidth(text);
  MsgAnswer answer(Key(Qt::Key_Return));
  MSGSINO(text);
  const jtest::SeenMsg& s = answer.seen();
  // Guards the premise that the text is wider than the two-button row (a 15 margin plus two 95
  // steps of an 80 button and a 15 gap), so the text sets the width.
  ASSERT_GT(w + 71, 2 * 95 + 15);
  EXPECT_EQ(s.client.width(), w + 71);
  // Half the surplus over the 205-wide button row shifts both buttons; the second sits one 95 step
  // right of the first (15 + 95 = 110).
  const int offset = (w + 71 - (2 * 95 + 15)) / 2;
  ASSERT_EQ(s.buttons.size(), 2);
  EXPECT_EQ(s.buttons[0], QRect(offset + 15, 60, 80, 25));
  EXPECT_EQ(s.buttons[1], QRect(offset + 110, 60, 80, 25));
  EXPECT_EQ(s.text_alignment, Qt::AlignLeft | Qt::AlignTop);
}

TEST(QkMsgLayout, ThreeButtonsWidenAShortTextAndCentreIt) {
  MsgAnswer answer(Key(Qt::Key_Escape));
  MSGSINOCANCELAR("¿Salir?");
  const jtest::SeenMsg& s = answer.seen();
  // Three buttons need 3 * 95 + 15 = 300, more than "¿Salir?" plus 71, so the buttons set the
  // width and start at 15, 110 and 205.
  EXPECT_EQ(s.client.width(), 3 * 95 + 15);
  ASSERT_EQ(s.buttons.size(), 3);
  EXPECT_EQ(s.buttons[0].topLeft(), QPoint(15, 60));
  EXPECT_EQ(s.buttons[1].topLeft(), QPoint(110, 60));
  EXPECT_EQ(s.buttons[2].topLeft(), QPoint(205, 60));
  // The label reaches from the picture to the right margin, text centred in it.
  EXPECT_EQ(s.text.left(), 56);
  // right() is inclusive, hence the + 1: the label ends at 300 - 15 = 285.
  EXPECT_EQ(s.text.right() + 1, 3 * 95 + 15 - 15);
  EXPECT_TRUE(s.text_alignment & Qt::AlignHCenter);
}

TEST(QkMsgLayout, WideButtonsCountInTheWidth) {
  MsgAnswer answer(Key(Qt::Key_Escape));
  MSGREEMPLAZARCANCELAR("¿Reemplazar?");
  const jtest::SeenMsg& s = answer.seen();
  // Buttons 100 wide step by 115, so two need 245 and the second starts at 15 + 115 = 130.
  EXPECT_EQ(s.client.width(), 2 * 115 + 15);
  EXPECT_EQ(s.buttons[0], QRect(15, 60, 100, 25));
  EXPECT_EQ(s.buttons[1], QRect(130, 60, 100, 25));
}

TEST(QkMsgLayout, EachLineAfterTheFirstMakesTheDialogTaller) {
  const QStringList lines = {"No se ha podido añadir el registro:", "la tabla está bloqueada",
                             "por otro usuario."};
  const QFontMetrics fm = DialogMetrics();
  int widest = 0;
  for (const QString& l : lines) widest = std::max(widest, TextWidth(l));
  // The label height of a one-line message, which the three-line messages exceed by exactly the
  // growth.
  jtest::SeenMsg one_line;
  {
    MsgAnswer answer(Key(Qt::Key_Return));
    MSGSINO(lines[0]);
    one_line = answer.seen();
  }
  // The list, and one string with Windows line breaks, give the same dialog.
  for (const TQkTexto& text : {TQkTexto(lines), TQkTexto(lines.join("\r\n"))}) {
    MsgAnswer answer(Key(Qt::Key_Return));
    MSGSINO(text);
    const jtest::SeenMsg& s = answer.seen();
    const int grow = s.client.height() - 95;
    // Three lines add two line spacings, because the first line is already inside the base height
    // of 95.
    EXPECT_EQ(grow, 2 * fm.lineSpacing());
    EXPECT_EQ(s.text, QRect(56, 20, widest, one_line.text.height() + grow));
    EXPECT_EQ(s.client.width(), widest + 71);
    ASSERT_EQ(s.buttons.size(), 2);
    EXPECT_EQ(s.buttons[0].top(), 60 + grow);
    EXPECT_EQ(s.buttons[1].top(), 60 + grow);
    // bottom() is inclusive, so this checks that the 10-pixel margin under the buttons stays as
    // the dialog grows.
    EXPECT_EQ(s.client.height() - s.buttons[0].bottom() - 1, 10);
    // Both inputs show their lines joined by a plain line feed.
    EXPECT_EQ(s.text_shown, lines.join("\n"));
  }
}

TEST(QkMsgLayout, TextIsNeverReadAsMarkup) {
  const QString text = "<b>Ganadería</b> & <i>hijos</i>";
  MsgAnswer answer(Key(Qt::Key_Return));
  MSGAVISO(text);
  EXPECT_EQ(answer.seen().text_shown, text);
  // The width comes from the raw string, with its tags counted as characters.
  EXPECT_EQ(answer.seen().client.width(), TextWidth(text) + 71);
}

TEST(QkMsgLayout, ATextNarrowerThanTheButtonKeepsItInside) {
  for (const QString& text : {QString(), QString("Ok")}) {
    MsgAnswer answer(Key(Qt::Key_Return));
    MSGAVISO(text);
    const jtest::SeenMsg& s = answer.seen();
    // An empty text or "Ok" gives w + 71, which is below the 110 that an 80 button and two 15
    // margins need; the button must still keep 15 from each edge.
    EXPECT_GE(s.buttons[0].left(), 15) << text.toStdString();
    EXPECT_LE(s.buttons[0].right() + 1, s.client.width() - 15) << text.toStdString();
  }
}

TEST(QkMsgLayout, IconNamesChooseAPictureByTheirBeginning) {
  const struct {
    const char* name;
    const char* picture;
  } kIcons[] = {
      {"info", "QkInformacion"},      {"INFORMACION", "QkInformacion"},
      {"Informativo", "QkInformacion"}, {"stop", "QkStop"},
      {"STOPPED", "QkStop"},          {"alerta", "QkAlerta"},
      {"Alertas", "QkAlerta"},        {"alert", "QkInterrogacion"},
      {"inf", "QkInterrogacion"},     {"aviso", "QkInterrogacion"},
      {"", "QkInterrogacion"},        {"xstop", "QkInterrogacion"},
  };
  // Names are matched by prefix, ignoring case: "info", "stop" or "alerta" must open the name. So
  // "inf", "alert" and "xstop" match nothing, and a fresh dialog keeps QkInterrogacion.
  for (const auto& c : kIcons) {
    TQkMsg msg;
    msg.SetIcono(c.name);
    EXPECT_EQ(msg.Picture(), c.picture) << c.name;
    // The pixmap shown in oImagen must be the picture that the name selects, not just the recorded
    // name.
    EXPECT_EQ(msg.oImagen->pixmap().toImage(), QKPICTURE(c.picture).toImage()) << c.name;
  }
  // An unknown name leaves a picture chosen before.
  TQkMsg msg;
  msg.SetIcono("stop");
  // A name that matches nothing does not reset the picture to QkInterrogacion.
  msg.SetIcono("nada");
  EXPECT_EQ(msg.Picture(), "QkStop");
}

// Each picture: transparent corners, the colour of its kind inside, no two alike.
TEST(QkMsgLayout, PicturesAreDrawnAndDistinct) {
  const struct {
    const char* name;
    QPoint inside;
    int hue_low, hue_high;  // HSV hue range of the body colour
  } kPictures[] = {
      {"QkInterrogacion", {6, 16}, 200, 230},
      {"QkInformacion", {6, 16}, 200, 230},
      {"QkStop", {5, 16}, -1, 10},
      {"QkAlerta", {8, 26}, 40, 55},
  };
  QList<QImage> seen;
  for (const auto& p : kPictures) {
    const QImage img = QKPICTURE(p.name).toImage();
    // Every picture is 32 by 32, and its two top corners must be fully transparent.
    ASSERT_EQ(img.size(), QSize(32, 32)) << p.name;
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0) << p.name;
    EXPECT_EQ(qAlpha(img.pixel(31, 0)), 0) << p.name;
    // The body is sampled at the row's own point; it must be fully opaque, with its hue inside the
    // row's range.
    const QColor body = img.pixelColor(p.inside);
    EXPECT_EQ(body.alpha(), 255) << p.name;
    EXPECT_GE(body.hsvHue(), p.hue_low) << p.name;
    EXPECT_LE(body.hsvHue(), p.hue_high) << p.name;
    // A white or black glyph at the centre line.
    bool glyph = false;
    for (int y = 8; y < 26; ++y) {
      const QColor c = img.pixelColor(16, y);
      // A saturation below 40 marks a white, grey or black pixel; one such pixel on column 16,
      // between rows 8 and 25, counts as the glyph.
      if (c.saturation() < 40) glyph = true;
    }
    EXPECT_TRUE(glyph) << p.name;
    // QImage compares by pixels, so two pictures drawn alike fail here even when their names
    // differ.
    EXPECT_FALSE(seen.contains(img)) << p.name;
    seen << img;
  }
  // An unknown picture name gives a null pixmap.
  EXPECT_TRUE(QKPICTURE("QkNada").isNull());
}

}  // namespace
