// Stored field bytes <-> values. Numbers are read and written as text without the C
// locale (a Spanish desktop would otherwise turn the decimal point into a comma).
#include "engine/field_codec.h"

#include <charconv>
#include <cmath>

namespace xb {

namespace {

// Strips leading blanks and trailing blanks or NULs, so a field padded with either reads the same.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

double ParseNumber(std::string_view raw) {
  std::string_view s = TrimBlanks(raw);
  // std::from_chars rejects a leading '+', so it is dropped here; a leading '-' is read by
  // from_chars itself.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0;
  // Anything unreadable ("*****" left by an overflow elsewhere) counts as zero; a
  // readable prefix is taken as the value.
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // A field of only blanks trims to empty, fails here too and reads as 0.
  if (r.ec != std::errc()) return 0;
  return v;
}

// Cuts to width or pads with blanks, e.g. "AB" at width 4 gives "AB  ".
std::string Fit(std::string_view bytes, size_t width) {
  std::string out(bytes.substr(0, width));
  out.resize(width, ' ');
  return out;
}

// |x| as decimal text with exactly `decimals` digits after the point, rounded half
// away from zero. Rounding starts from the shortest text that reads back as x, so
// 2.675 (stored in binary a hair below) still becomes 2.68, as the user typed it.
bool FormatFixed(double x, int decimals, std::string* out) {
  char buf[1100];
  // Fixed notation without a precision yields the shortest text that reads back as the same
  // double, which is what the rounding below starts from.
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::fixed);
  if (r.ec != std::errc()) return false;
  std::string text(buf, r.ptr);
  size_t point = text.find('.');
  std::string digits = text.substr(0, point);
  std::string frac = point == std::string::npos ? "" : text.substr(point + 1);
  bool round_up = false;
  // Example: 2.675 to 2 decimals: frac "675", frac[2] is '5' so round_up; digits become "267",
  // then "268", giving "2.68".
  if (frac.size() > static_cast<size_t>(decimals)) {
    round_up = frac[decimals] >= '5';
    frac.resize(decimals);
  }
  frac.resize(decimals, '0');
  digits += frac;
  if (round_up) {
    size_t i = digits.size();
    while (i > 0) {
      --i;
      if (digits[i] == '9') {
        digits[i] = '0';
        continue;
      }
      ++digits[i];
      break;
    }
    // Reached only when every digit was 9 and carried, e.g. 9.96 to 1 decimal: "99" becomes "00",
    // then "100", giving "10.0".
    if (i == 0 && digits[0] == '0') digits.insert(digits.begin(), '1');
  }
  // The integer part may have gained a digit from the carry, so its length is taken from the
  // rounded digits.
  const size_t new_int_len = digits.size() - decimals;
  std::string result = digits.substr(0, new_int_len);
  if (decimals > 0) result += "." + digits.substr(new_int_len);
  // Keeps a value that rounds to zero, such as -0.001 to 2 decimals, from printing as "-0.00".
  const bool zero = digits.find_first_not_of('0') == std::string::npos;
  if (x < 0 && !zero) result.insert(result.begin(), '-');
  *out = result;
  return true;
}

// Example: "PRICE N(10,2)"; decimals are shown only for N and F.
std::string Describe(const FieldDef& f) {
  std::string d = f.name + " " + f.type + "(" + std::to_string(f.width);
  if (f.type == 'N' || f.type == 'F') d += "," + std::to_string(f.decimals);
  return d + ")";
}

Status EncodeNumber(const FieldDef& f, double x, std::string* out) {
  std::string text;
  if (!std::isfinite(x) || !FormatFixed(x, f.decimals, &text)) {
    return Status::InvalidArgument("field " + Describe(f) +
                                   " cannot hold a value that is not a number");
  }
  // The sign counts toward the width: -123.45 needs 7 bytes, so it fails in N(6,2).
  if (text.size() > f.width) {
    return Status::InvalidArgument("numeric overflow: " + text + " does not fit field " +
                                   Describe(f));
  }
  *out = std::string(f.width - text.size(), ' ') + text;
  return Status::Ok();
}

}  // namespace

// Byte 0 is the deletion flag. With widths 10 and 8, the offsets are 1 and 11 and the record
// length is 19.
uint32_t LayoutFields(std::vector<FieldDef>* fields) {
  uint32_t offset = 1;
  for (FieldDef& f : *fields) {
    f.offset = offset;
    offset += f.width;
  }
  return offset;
}

Value DecodeField(const FieldDef& f, std::string_view raw) {
  switch (f.type) {
    case 'C': return Value::Char(std::string(raw));
    case 'N':
    case 'F': return Value::Num(ParseNumber(raw));
    case 'D': {
      int32_t jdn = 0;
      // When ParseDtos refuses the first 8 bytes, the blank date 0 is used.
      if (!ParseDtos(raw.substr(0, 8), &jdn)) jdn = 0;
      return Value::Date(jdn);
    }
    case 'L': {
      // An empty field counts as blank and so is false.
      const char c = raw.empty() ? ' ' : raw[0];
      return Value::Logical(c == 'T' || c == 't' || c == 'Y' || c == 'y');
    }
    default: return Value::Char(std::string(raw));
  }
}

Status EncodeField(const FieldDef& f, const Value& v, std::string* out) {
  // A character value skips every type check and goes in as raw bytes, whatever the field's type.
  if (v.type == Type::kChar) {
    *out = Fit(v.str, f.width);
    return Status::Ok();
  }
  const auto wrong_type = [&] {
    return Status::InvalidArgument("field " + Describe(f) + " cannot hold the value " +
                                   v.ToDisplay());
  };
  switch (f.type) {
    case 'N':
    case 'F':
      if (v.type != Type::kNumeric) return wrong_type();
      return EncodeNumber(f, v.num, out);
    case 'D': {
      if (v.type != Type::kDate) return wrong_type();
      std::string text = Dtos(v.jdn);
      // Eight blanks for a nonzero date mean it has no YYYYMMDD form.
      if (v.jdn != 0 && text == "        ") {
        return Status::InvalidArgument("field " + Describe(f) +
                                       " cannot hold a date outside the years 1 to 9999");
      }
      // A D field narrower than 8 cannot hold the date text and is reported as a wrong type.
      if (f.width < 8) return wrong_type();
      *out = Fit(text, f.width);
      return Status::Ok();
    }
    case 'L':
      if (v.type != Type::kLogical) return wrong_type();
      *out = Fit(v.log ? "T" : "F", f.width);
      return Status::Ok();
    default: return wrong_type();
  }
}

// For N and F fields, these blanks read back as 0 through ParseNumber.
std::string BlankField(const FieldDef& f) { return std::string(f.width, ' '); }

}  // namespace xb
