/*
 * Carries one stored field value from one field definition to another. ConvertField first handles
 * blank values and identical definitions. Then it branches on the target type: text is trimmed and
 * padded, numbers are parsed and re-encoded, dates and logicals are accepted only from text in a
 * strict form. The helpers treat blanks and NULs alike as padding, and ParseNumber counts
 * significant decimals so that no digits are lost.
 */
#include "data/field_convert.h"

#include <cstdlib>

#include "engine/value.h"

namespace maint {

namespace {

// NUL bytes count as padding just as blanks do.
bool IsPad(char c) { return c == ' ' || c == '\0'; }

bool IsBlank(std::string_view s) {
  for (char c : s) {
    if (!IsPad(c)) return false;
  }
  return true;
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && IsPad(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view Trim(std::string_view s) {
  s = TrimRight(s);
  while (!s.empty() && IsPad(s.front())) s.remove_prefix(1);
  return s;
}

// A plain decimal number: optional sign, digits, at most one point. *decimals gets the
// significant digits after the point (trailing zeros do not count).
bool ParseNumber(std::string_view text, double* value, int* decimals) {
  // Walks the text once. For example, "12.50" gives digits 4, after 2 and last_significant 1, so
  // decimals is 1. "-", "." and "1e5" are refused.
  size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  int digits = 0;
  int after = 0;
  int last_significant = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      ++digits;
      if (point) {
        ++after;
        if (c != '0') last_significant = after;
      }
    } else {
      return false;
    }
  }
  // A string is built because strtod needs a terminated buffer, which a string_view does not
  // promise.
  if (digits == 0) return false;
  *value = std::strtod(std::string(text).c_str(), nullptr);
  *decimals = last_significant;
  return true;
}

}  // namespace

bool ConvertField(const xb::FieldDef& from, std::string_view raw, const xb::FieldDef& to,
                  std::string* out) {
  // A blank value stays blank whatever the types; the target's own blank bytes are written.
  if (IsBlank(raw)) {
    *out = xb::BlankField(to);
    return true;
  }
  // Identical definitions copy the bytes unchanged, with no parsing.
  if (from.type == to.type && from.width == to.width && from.decimals == to.decimals) {
    out->assign(raw);
    return true;
  }
  switch (to.type) {
    case 'C': {
      // Text keeps its leading blanks; other types are right-aligned and lose them.
      const std::string_view text = from.type == 'C' ? TrimRight(raw) : Trim(raw);
      // Text is never cut: "ABC" into a width of 2 is refused.
      if (text.size() > to.width) return false;
      out->assign(text);
      out->append(to.width - text.size(), ' ');
      return true;
    }
    case 'N':
    case 'F': {
      double value = 0;
      int decimals = 0;
      // Dates and logicals never turn into numbers.
      if (from.type == 'D' || from.type == 'L') return false;
      // A target with 1 decimal refuses "3.25" but takes "3.20". Whether the value fits the
      // target's width is left to EncodeField's status.
      if (!ParseNumber(Trim(raw), &value, &decimals) || decimals > to.decimals) return false;
      return xb::EncodeField(to, xb::Value::Num(value), out).ok();
    }
    case 'D': {
      if (from.type != 'C') return false;
      const std::string_view text = Trim(raw);
      int32_t jdn = 0;
      // Only eight characters that ParseDtos accepts are taken, and they are copied as they are.
      if (text.size() != 8 || !xb::ParseDtos(text, &jdn)) return false;
      out->assign(text);
      return true;
    }
    case 'L': {
      if (from.type != 'C') return false;
      const std::string_view text = Trim(raw);
      if (text.size() != 1) return false;
      const char c = text[0];
      if (c == 'T' || c == 't' || c == 'Y' || c == 'y') {
        *out = "T";
      } else if (c == 'F' || c == 'f' || c == 'N' || c == 'n') {
        *out = "F";
      } else {
        return false;
      }
      // Pads the one letter out to the target width.
      out->append(to.width > 1 ? to.width - 1 : 0, ' ');
      return true;
    }
    default:
      // Types this system does not write: only the same bytes in the same room.
      return false;
  }
}

}  // namespace maint
