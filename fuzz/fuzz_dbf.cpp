// DBF headers and records: any bytes as the start of a table file, parsed as a header
// with its field descriptors and, when that is accepted, every record decoded.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/dbf_table.h"
#include "engine/field_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  xb::DbfHeaderInfo info;
  std::vector<xb::FieldDef> fields;
  if (!xb::ParseDbfHeader(bytes, size, &info, &fields).ok()) return 0;
  const size_t end = info.header_length + static_cast<size_t>(info.record_count) * info.record_length;
  for (size_t at = info.header_length; at < end && at + info.record_length <= size;
       at += info.record_length) {
    const std::string_view rec(bytes.data() + at, info.record_length);
    for (const xb::FieldDef& f : fields) {
      if (f.offset + f.width > rec.size()) __builtin_trap();  // the header check let it through
      xb::Value v = xb::DecodeField(f, rec.substr(f.offset, f.width));
      std::string again;
      (void)xb::EncodeField(f, v, &again);
    }
  }
  return 0;
}
