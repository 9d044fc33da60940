#include "qt/layout_font.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStringList>

namespace {

using xb::qt::LayoutFont;
using xb::qt::LayoutPixelSize;

TEST(LayoutFont, PointsBecomeTheCharacterHeightOfA96DpiScreen) {
  const struct {
    int points;
    int pixels;
  } kSizes[] = {{8, 11}, {9, 12}, {10, 13}, {11, 15}, {12, 16}, {14, 19}, {18, 24}};
  for (const auto& s : kSizes) EXPECT_EQ(LayoutPixelSize(s.points), s.pixels) << s.points;
}

TEST(LayoutFont, LayoutNamesResolveToLiberationSans) {
  if (!QFontDatabase::families().contains("Liberation Sans"))
    GTEST_SKIP() << "fonts-liberation is not installed";
  xb::qt::InstallFontSubstitutions();
  for (const char* name : {"MS Sans Serif", "ms sans serif", "Arial"}) {
    const QFont font = LayoutFont(name, 8);
    EXPECT_EQ(font.pixelSize(), 11) << name;
    EXPECT_EQ(QFontInfo(font).family(), "Liberation Sans") << name;
    // A font made from the bare name anywhere else lands on the same face.
    EXPECT_EQ(QFontInfo(QFont(name)).family(), "Liberation Sans") << name;
  }
  EXPECT_EQ(xb::qt::PrintFont("Arial", 9).pointSizeF(), 9.0);
}

TEST(LayoutFont, TextKeepsArialWidths) {
  if (!QFontDatabase::families().contains("Liberation Sans"))
    GTEST_SKIP() << "fonts-liberation is not installed";
  // Arial at 13 px: "Aceptar" is 45 px wide on Windows; metric compatibility keeps
  // the layouts' label widths.
  QFontMetrics fm(LayoutFont("Arial", 10));
  EXPECT_NEAR(fm.horizontalAdvance("Aceptar"), 45, 2);
}

}  // namespace
