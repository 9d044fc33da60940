/*
 * Splits a text into lines at \r\n, \n or \r, keeping inner empty lines but adding none for a
 * final break. A list has each element split the same way, and Unido joins the lines with a plain
 * line feed.
 */
#include "lib/qk_texto.h"

#include <gtest/gtest.h>

namespace {

TEST(QkTexto, LineBreaksOfEveryKindSplitTheText) {
  const struct {
    QString text;
    QStringList lines;
  } kCases[] = {
      {"", {""}},
      {"una", {"una"}},
      {"una\r\ndos", {"una", "dos"}},
      {"una\ndos\rtres", {"una", "dos", "tres"}},
      {"una\r\n", {"una"}},                  // a final break adds no empty line
      {"una\r\n\r\ndos", {"una", "", "dos"}},  // an empty line inside stays
  };
  for (const auto& c : kCases) EXPECT_EQ(TQkTexto(c.text).Lineas(), c.lines) << c.text.toStdString();
  EXPECT_EQ(TQkTexto(QStringList{"a\nb", "", "c"}).Lineas(), (QStringList{"a", "b", "", "c"}));
  EXPECT_EQ(TQkTexto("a\r\nb").Unido(), "a\nb");
}

}  // namespace
