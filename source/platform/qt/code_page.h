// A single-byte code page as a 256-entry table: bytes below 0x80 are ASCII, the upper
// half is listed by each code page's source file. Shared by the text codecs.
#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

namespace xb::qt {

class CodePage {
 public:
  // upper[i] is the UTF-16 character of byte 0x80 + i.
  explicit CodePage(const std::array<char16_t, 128>& upper);

  QString Decode(std::string_view bytes) const;
  std::string Encode(QStringView text) const;
  char16_t CharOf(unsigned char byte) const { return table_[byte]; }
  // The byte for a character, or '?' when the code page has none.
  char ByteOf(char16_t ch) const;

 private:
  std::array<char16_t, 256> table_{};
  std::unordered_map<char16_t, unsigned char> reverse_;
};

const CodePage& Ansi1252();
const CodePage& Oem850();

}  // namespace xb::qt
