// Field descriptors and the conversion between stored field bytes and values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/value.h"
#include "port/status.h"

namespace xb {

struct FieldDef {
  std::string name;      // upper case as stored, at most 10 characters
  char type = 'C';       // C, N, F, D, L; other letters are kept as raw bytes
  uint16_t width = 0;    // C fields may be wider than 255 (up to 65535)
  uint8_t decimals = 0;  // N and F only
  uint32_t offset = 0;   // position in the record; the deletion flag is byte 0
};

// Fills in offsets (first field at 1) and returns the record length, flag included.
uint32_t LayoutFields(std::vector<FieldDef>* fields);

// Reads a stored field. C: bytes as stored (blank-padded). N/F: the number (blank = 0).
// D: the date (blank = 0). L: T/t/Y/y true, anything else false. Other types: kChar
// with the raw bytes.
Value DecodeField(const FieldDef& f, std::string_view raw);

// Writes a value into the field's bytes (exactly f.width bytes). C: truncated or
// padded with blanks. N/F: right-aligned with f.decimals decimals; a number that does
// not fit is an InvalidArgument error, never a wrong number. D: YYYYMMDD or blanks.
// L: T or F. A value of the wrong type is an InvalidArgument error, except that a
// character value is accepted for any field as the raw bytes (padded/truncated).
Status EncodeField(const FieldDef& f, const Value& v, std::string* out);

// The blank bytes of a field (all spaces).
std::string BlankField(const FieldDef& f);

}  // namespace xb
