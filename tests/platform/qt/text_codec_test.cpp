/*
 * Checks the conversions between QString and the two single-byte code pages, called ANSI and OEM,
 * and the direct OEM-to-ANSI conversion. Each of the 256 bytes must decode to one character and
 * encode back to itself, and no two bytes of a page may share a character, so each page is a
 * one-to-one map. Listed characters must map to their bytes, and each character a page lacks
 * becomes one '?'. Zero bytes inside a string are kept.
 */
#include "qt/text_codec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using xb::qt::FromAnsi;
using xb::qt::FromOem;
using xb::qt::OemToAnsi;
using xb::qt::ToAnsi;
using xb::qt::ToOem;

// The cast through char carries bytes 128 to 255 into the string.
std::string Byte(int b) { return std::string(1, static_cast<char>(b)); }

TEST(TextCodec, EveryAnsiByteSurvivesARoundTrip) {
  for (int b = 0; b < 256; ++b) {
    const QString s = FromAnsi(Byte(b));
    ASSERT_EQ(s.size(), 1) << "byte " << b;
    EXPECT_EQ(ToAnsi(s), Byte(b)) << "byte " << b;
  }
}

TEST(TextCodec, EveryOemByteSurvivesARoundTrip) {
  for (int b = 0; b < 256; ++b) {
    const QString s = FromOem(Byte(b));
    ASSERT_EQ(s.size(), 1) << "byte " << b;
    EXPECT_EQ(ToOem(s), Byte(b)) << "byte " << b;
  }
}

// Each decoded character is checked against all earlier ones before it is appended, so a repeat is
// reported at the second byte that produces it.
TEST(TextCodec, NoTwoBytesShareACharacter) {
  for (auto decode : {&FromAnsi, &FromOem}) {
    QString all;
    for (int b = 0; b < 256; ++b) {
      const QString c = decode(Byte(b));
      EXPECT_FALSE(all.contains(c)) << "byte " << b;
      all += c;
    }
  }
}

// A -1 in either column means the page lacks the character: it must encode to '?' and is not
// decoded back.
struct CharCase {
  char16_t ch;
  int ansi;  // -1: '?' expected
  int oem;
};

// The letters of Spanish names, the box characters of the association's screens, and
// characters that only one of the two code pages has.
const CharCase kChars[] = {
    {u'ñ', 0xF1, 0xA4}, {u'Ñ', 0xD1, 0xA5}, {u'á', 0xE1, 0xA0}, {u'é', 0xE9, 0x82},
    {u'í', 0xED, 0xA1}, {u'ó', 0xF3, 0xA2}, {u'ú', 0xFA, 0xA3}, {u'ü', 0xFC, 0x81},
    {u'Á', 0xC1, 0xB5}, {u'É', 0xC9, 0x90}, {u'Ü', 0xDC, 0x9A}, {u'ç', 0xE7, 0x87},
    {u'º', 0xBA, 0xA7}, {u'ª', 0xAA, 0xA6}, {u'¿', 0xBF, 0xA8}, {u'¡', 0xA1, 0xAD},
    {u'─', -1, 0xC4},   {u'│', -1, 0xB3},   {u'┌', -1, 0xDA},   {u'┐', -1, 0xBF},
    {u'└', -1, 0xC0},   {u'┘', -1, 0xD9},   {u'═', -1, 0xCD},   {u'║', -1, 0xBA},
    {u'╬', -1, 0xCE},   {u'░', -1, 0xB0},   {u'█', -1, 0xDB},   {u'€', 0x80, -1},
    {u'“', 0x93, -1},   {u'”', 0x94, -1},   {u'–', 0x96, -1},   {u'Ÿ', 0x9F, -1},
    {u'Ω', -1, -1},     {u'ı', -1, 0xD5},   {u'ƒ', 0x83, 0x9F}, {u'A', 'A', 'A'},
};

// Mapped columns are also decoded back from the byte; unmapped ones only check the '?'.
TEST(TextCodec, CharactersMapToTheirCodePageBytes) {
  for (const CharCase& c : kChars) {
    const QString s(QChar(c.ch));
    const std::string ansi = c.ansi < 0 ? "?" : Byte(c.ansi);
    const std::string oem = c.oem < 0 ? "?" : Byte(c.oem);
    EXPECT_EQ(ToAnsi(s), ansi) << "U+" << std::hex << int(c.ch);
    EXPECT_EQ(ToOem(s), oem) << "U+" << std::hex << int(c.ch);
    if (c.ansi >= 0) {
      EXPECT_EQ(FromAnsi(ansi), s) << "U+" << std::hex << int(c.ch);
    }
    if (c.oem >= 0) {
      EXPECT_EQ(FromOem(oem), s) << "U+" << std::hex << int(c.ch);
    }
  }
}

// Each OEM byte in the table must give the ANSI byte of the same character, or '?' where ANSI
// lacks it, as for the box characters.
TEST(TextCodec, OemTextBecomesAnsiText) {
  for (const CharCase& c : kChars) {
    if (c.oem < 0) continue;
    const std::string ansi = c.ansi < 0 ? "?" : Byte(c.ansi);
    EXPECT_EQ(OemToAnsi(Byte(c.oem)), ansi) << "OEM byte " << std::hex << c.oem;
  }
  // "PEÑA ÁLVAREZ, José" as the association stores it.
  EXPECT_EQ(OemToAnsi("PE\xA5" "A \xB5LVAREZ, Jos\x82"), "PE\xD1" "A \xC1LVAREZ, Jos\xE9");
}

// The character outside the BMP is two UTF-16 units but must still give a single '?'.
TEST(TextCodec, OneQuestionMarkPerUnmappableCharacter) {
  const QString text = QStringLiteral("a😀b\u4E2Dc");  // a character outside the BMP, then CJK
  EXPECT_EQ(ToAnsi(text), "a?b?c");
  EXPECT_EQ(ToOem(text), "a?b?c");
  // A lone surrogate is unmappable too, and does not swallow the next character.
  const QString lone = QString(QChar(0xD800)) + QLatin1Char('x');
  EXPECT_EQ(ToAnsi(lone), "?x");
}

TEST(TextCodec, EmbeddedZeroBytesAreKept) {
  // Built with an explicit length of 3, so the zero byte is part of the string and decoding must
  // not stop at it.
  const std::string bytes("a\0b", 3);
  EXPECT_EQ(FromAnsi(bytes).size(), 3);
  EXPECT_EQ(ToAnsi(FromAnsi(bytes)), bytes);
}

}  // namespace
