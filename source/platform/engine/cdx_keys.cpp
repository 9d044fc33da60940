// Key bytes: character values padded with blanks, numbers and dates as 8 bytes that
// sort like the values they stand for.
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <algorithm>

#include "engine/cdx_impl.h"

namespace xb {

// Wraps AppendKeyBytes with a binary kind and a length of 8, so a number a caller types encodes
// exactly as a stored key would.
std::string EncodeNumericKey(double value) {
  std::string key;
  AppendKeyBytes(Value::Num(value), KeyKind::kBinary, 8, &key);
  return key;
}

double DecodeNumericKey(std::string_view key8) {
  if (key8.size() < 8) return 0;
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits = (bits << 8) | static_cast<uint8_t>(key8[i]);
  // Undoes the encoding in AppendKeyBytes. A set top bit marks a value that was non-negative, so
  // that bit is cleared; otherwise all bits were inverted and are inverted back. Keys shorter than
  // 8 bytes decode as 0.
  bits = (bits >> 63) != 0 ? bits & ~(uint64_t{1} << 63) : ~bits;
  return std::bit_cast<double>(bits);
}

void AppendKeyBytes(const Value& v, KeyKind kind, uint16_t key_length, std::string* out) {
  const size_t start = out->size();
  if (kind == KeyKind::kChar) {
    // Character values longer than the key are cut to key_length. Shorter ones, and values that
    // are not characters, are filled with blanks to exactly key_length.
    if (v.type == Type::kChar) out->append(v.str, 0, std::min<size_t>(key_length, v.str.size()));
    out->resize(start + key_length, ' ');
    return;
  }
  double n = 0;
  if (v.type == Type::kNumeric) n = v.num;
  if (v.type == Type::kDate) n = v.jdn;
  // -0.0 and NaN would get keys of their own; both index as zero.
  if (n == 0 || std::isnan(n)) n = 0;
  uint64_t bits = std::bit_cast<uint64_t>(n);
  // Sets the sign bit of non-negative values and inverts negative ones, so that unsigned byte
  // order matches numeric order. For example, 1.0 (0x3FF0...) becomes 0xBFF0..., while -1.0
  // (0xBFF0...) becomes 0x400F..., which sorts below it.
  bits = (bits >> 63) != 0 ? ~bits : bits | (uint64_t{1} << 63);
  // Written big-endian, most significant byte first, so memcmp order follows the value. A
  // key_length under 8 truncates the key; one over 8 is padded with zero bytes.
  for (int i = 0; i < 8 && i < key_length; ++i) out->push_back(static_cast<char>(bits >> (56 - 8 * i)));
  out->resize(start + key_length, '\0');
}

void CdxFileImpl::KeyInto(const TagState& t, std::string_view record, std::string* key) const {
  key->clear();
  // A tag without a compiled expression gets a key made only of its pad byte.
  if (!t.compiled) {
    key->assign(t.tree.key_length, static_cast<char>(t.tree.pad));
    return;
  }
  AppendKeyBytes(t.compiled->Evaluate(record), t.kind, t.tree.key_length, key);
}

bool CdxFileImpl::ForAccepts(const TagState& t, std::string_view record) const {
  // With no FOR condition every record is accepted; otherwise only a logical true is, so values of
  // any other type count as rejected.
  if (!t.for_compiled) return true;
  const Value v = t.for_compiled->Evaluate(record);
  return v.type == Type::kLogical && v.log;
}

std::string CdxTag::KeyForRecord(std::string_view record) const {
  std::string key;
  file_->KeyInto(file_->tag_state(index_), record, &key);
  return key;
}

std::string CdxTag::SearchKey(const Value& v) const {
  const TagState& t = file_->tag_state(index_);
  if (t.kind == KeyKind::kChar) {
    std::string s = v.type == Type::kChar ? v.str : v.ToDisplay();
    // The search key is not padded: it is only as long as the text, up to key_length.
    if (s.size() > t.tree.key_length) s.resize(t.tree.key_length);
    return s;
  }
  switch (v.type) {
    case Type::kNumeric:
      return EncodeNumericKey(v.num);
    case Type::kDate:
      return EncodeNumericKey(v.jdn);
    case Type::kChar: {
      // Text typed for a date or number tag: YYYYMMDD for dates, digits for numbers.
      int32_t jdn = 0;
      if (t.date_key && ParseDtos(v.str, &jdn)) return EncodeNumericKey(jdn);
      char* end = nullptr;
      // strtod must consume at least one character. Text with no leading number yields an empty
      // key, as do logical values and other types.
      const double n = std::strtod(v.str.c_str(), &end);
      if (end != v.str.c_str()) return EncodeNumericKey(n);
      return std::string();
    }
    default:
      return std::string();
  }
}

std::string CdxTag::KeyToText(std::string_view key) const {
  const TagState& t = file_->tag_state(index_);
  if (t.kind == KeyKind::kChar || key.size() < 8) return std::string(key);
  const double n = DecodeNumericKey(key);
  // Date tags store a day number, which is shown again as DTOS text.
  if (t.date_key) return Dtos(static_cast<int32_t>(n));
  return Value::Num(n).ToDisplay();
}

}  // namespace xb
