/*
 * Builds a 256-entry table from bytes to UTF-16 units, ASCII below 0x80 and the given upper half
 * above, plus a reverse map of the upper half. Decode turns each byte into one unit; Encode turns
 * each unit back into one byte, writing '?' for characters the page lacks.
 */
#include "qt/code_page.h"

namespace xb::qt {

CodePage::CodePage(const std::array<char16_t, 128>& upper) {
  for (int b = 0; b < 0x80; ++b) table_[b] = static_cast<char16_t>(b);
  for (int i = 0; i < 0x80; ++i) table_[0x80 + i] = upper[i];
  // If two upper bytes list the same character, emplace keeps the first, so encoding gives the
  // lower byte.
  for (int b = 0x80; b < 0x100; ++b) reverse_.emplace(table_[b], static_cast<unsigned char>(b));
}

QString CodePage::Decode(std::string_view bytes) const {
  QString out;
  out.resize(static_cast<qsizetype>(bytes.size()));
  QChar* dst = out.data();
  for (unsigned char b : bytes) *dst++ = QChar(table_[b]);
  return out;
}

char CodePage::ByteOf(char16_t ch) const {
  if (ch < 0x80) return static_cast<char>(ch);
  auto it = reverse_.find(ch);
  return it == reverse_.end() ? '?' : static_cast<char>(it->second);
}

std::string CodePage::Encode(QStringView text) const {
  std::string out;
  out.reserve(static_cast<size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    // A surrogate pair becomes a single '?'; a lone surrogate goes through ByteOf and becomes '?'
    // unless the page lists it.
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      ++i;  // one character outside the BMP: one '?'
      out += '?';
      continue;
    }
    out += ByteOf(c.unicode());
  }
  return out;
}

}  // namespace xb::qt
