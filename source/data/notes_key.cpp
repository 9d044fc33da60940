/*
 * Converts note numbers to and from four big-endian bytes and formats the index key the notes
 * store sorts by, registering that formatter for key expressions.
 */
#include "data/notes_key.h"

#include <cstdio>

#include "engine/expression.h"

namespace {
constexpr uint32_t kMaxNote = 999999;
}  // namespace

std::string VALTOSTR(uint32_t n) {
  std::string s(4, '\0');
  for (int i = 3; i >= 0; --i) {
    s[i] = static_cast<char>(n & 0xFF);
    n >>= 8;
  }
  return s;
}

uint32_t STRTOVAL(const std::string& key) {
  uint32_t n = 0;
  // A key shorter than four bytes is read as fewer bytes: two bytes 1 and 2 give 258.
  for (size_t i = 0; i < 4 && i < key.size(); ++i) n = (n << 8) | static_cast<unsigned char>(key[i]);
  return n;
}

std::string DBTINDICE(const std::string& key5) {
  const uint32_t n = STRTOVAL(key5.substr(0, 4));
  char num[16];
  if (n > kMaxNote) {
    std::snprintf(num, sizeof num, "******");
  } else {
    std::snprintf(num, sizeof num, "%6u", n);
  }
  return std::string(num) + (key5.size() > 4 ? key5[4] : ' ');
}

void REGISTERDBTINDICE() {
  if (xb::IsFunctionRegistered("DbtIndice")) return;
  xb::RegisterFunction("DbtIndice", 1, 1, [](const std::vector<xb::Value>& a) {
    // A non-character argument is treated as five blanks.
    return xb::Value::Char(DBTINDICE(a[0].type == xb::Type::kChar ? a[0].str : std::string(5, ' ')));
  });
}

