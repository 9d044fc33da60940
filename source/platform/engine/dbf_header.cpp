/*
 * Converts between a table file's header bytes and a DbfHeaderInfo plus field list, in both
 * directions. The header is a 32-byte prefix of little-endian fields (version, date, record count,
 * header and record lengths, flags, code page), followed by 32-byte field descriptors closed by a
 * terminator byte. ParseDbfHeader first checks the header length against the bytes read and the
 * file size, then lets ParseDescriptors walk the descriptors. After that it checks the record
 * length against the field widths and confirms the file holds every record. BuildDbfHeader writes
 * the same layout back, using DbfDateAndCountBytes for the seven bytes at offset 1. DbfToday reads
 * the clock unless a test has pinned a date.
 */
#include "engine/dbf_header.h"

#include <atomic>
#include <ctime>

namespace xb {

namespace {

// Each byte goes through uint8_t before widening, so a char with its high bit set does not
// sign-extend. The caller must guarantee that four bytes exist at `at`.
uint32_t GetU32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

uint16_t GetU16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) |
                               static_cast<uint8_t>(b[at + 1]) << 8);
}

void PutU32(std::string* b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void PutU16(std::string* b, size_t at, uint16_t v) {
  (*b)[at] = static_cast<char>(v & 0xFF);
  (*b)[at + 1] = static_cast<char>(v >> 8);
}

std::string Hex(uint8_t v) {
  const char* digits = "0123456789ABCDEF";
  return std::string("0x") + digits[v >> 4] + digits[v & 15];
}

// The pinned date is packed as year*10000 + month*100 + day. It is atomic, so a pin set on one
// thread is read by DbfToday on another without a data race.
std::atomic<int> pinned_today{0};  // YYYYMMDD, 0 = use the clock

// Reads the descriptors that start at offset 32 up to the 0x0D terminator.
Status ParseDescriptors(const std::string& bytes, uint16_t header_len,
                        std::vector<FieldDef>* fields, size_t* terminator) {
  size_t at = 32;
  while (true) {
    // The terminator test runs before the room test, so a terminator in the header's last bytes
    // ends the loop cleanly even when fewer than 32 bytes remain.
    if (at < header_len && static_cast<uint8_t>(bytes[at]) == kDbfHeaderEnd) break;
    if (at + 32 > header_len) {
      return Status::Corruption("the field descriptors do not end with 0x0D within the header "
                                "length " + std::to_string(header_len) + " (offset " +
                                std::to_string(at) + ")");
    }
    FieldDef f;
    const char* name = bytes.data() + at;
    size_t len = 0;
    while (len < 11 && name[len] != '\0') ++len;
    f.name.assign(name, len);
    f.type = bytes[at + 11];
    const uint8_t low = static_cast<uint8_t>(bytes[at + 16]);
    const uint8_t high = static_cast<uint8_t>(bytes[at + 17]);
    // For C fields, bytes 16–17 form a 16-bit width: low 0x10 and high 0x01 give 272. Other types
    // take the width from byte 16 and the decimals from byte 17.
    if (f.type == 'C') {
      f.width = static_cast<uint16_t>(low | high << 8);
    } else {
      f.width = low;
      f.decimals = high;
    }
    if (f.width == 0) {
      // The field number in the message is 1-based.
      return Status::Corruption("field " + std::to_string(fields->size() + 1) + " (" + f.name +
                                ") has width 0");
    }
    fields->push_back(std::move(f));
    at += 32;
  }
  if (fields->empty()) return Status::Corruption("the table has no fields");
  *terminator = at;
  return Status::Ok();
}

}  // namespace

// Only versions 0x30 to 0x32 reserve kDbfBacklinkSize bytes after the terminator.
bool DbfHasBacklink(uint8_t version) { return version >= 0x30 && version <= 0x32; }

// Adding 100 before the second modulo keeps negative years in 0–99: 2005 gives 5, and -1 gives 99.
uint8_t DbfYearByte(int year) { return static_cast<uint8_t>(((year % 100) + 100) % 100); }

int DbfYearFromByte(uint8_t b) {
  // Bytes 100 and above read as 1900 + b, so 105 gives 2005. Below 80 a byte means 2000 + b; 80 to
  // 99 means the 1900s.
  if (b >= 100) return 1900 + b;
  return b < 80 ? 2000 + b : 1900 + b;
}

Status ParseDbfHeader(const std::string& bytes, uint64_t file_size, DbfHeaderInfo* info,
                      std::vector<FieldDef>* fields) {
  if (bytes.size() < 32 || file_size < 32) {
    return Status::Corruption("file is " + std::to_string(file_size) +
                              " bytes, too short for a table header (32 bytes)");
  }
  DbfHeaderInfo h;
  h.version = static_cast<uint8_t>(bytes[0]);
  h.year = DbfYearFromByte(static_cast<uint8_t>(bytes[1]));
  h.month = static_cast<uint8_t>(bytes[2]);
  h.day = static_cast<uint8_t>(bytes[3]);
  h.record_count = GetU32(bytes, 4);
  h.header_length = GetU16(bytes, 8);
  h.record_length = GetU16(bytes, 10);
  h.flags = static_cast<uint8_t>(bytes[28]);
  h.codepage = static_cast<uint8_t>(bytes[29]);

  // The minimum is 65 bytes: the prefix, one descriptor and the terminator.
  if (h.header_length < 32 + 32 + 1) {
    return Status::Corruption("header length " + std::to_string(h.header_length) +
                              " is too small for one field descriptor");
  }
  if (file_size < h.header_length) {
    return Status::Corruption("file is " + std::to_string(file_size) +
                              " bytes, shorter than its header length " +
                              std::to_string(h.header_length));
  }
  // The file-size test comes first, so a short file and a short read give different messages.
  if (bytes.size() < h.header_length) {
    return Status::Corruption("only " + std::to_string(bytes.size()) +
                              " header bytes read, header length is " +
                              std::to_string(h.header_length));
  }
  std::vector<FieldDef> defs;
  size_t terminator = 0;
  XB_RETURN_IF_ERROR(ParseDescriptors(bytes, h.header_length, &defs, &terminator));
  // terminator + 1 is the first byte after the terminator, where the backlink area starts.
  if (DbfHasBacklink(h.version) && terminator + 1 + kDbfBacklinkSize > h.header_length) {
    return Status::Corruption("header length " + std::to_string(h.header_length) +
                              " leaves no room for the 263-byte backlink of a version " +
                              Hex(h.version) + " table");
  }
  const uint32_t widths = LayoutFields(&defs);
  if (widths != h.record_length) {
    // The widths value includes the deletion byte, which is why the message prints widths - 1.
    return Status::Corruption("record length " + std::to_string(h.record_length) +
                              " does not match the field widths (" + std::to_string(widths - 1) +
                              " + 1 for the deletion flag)");
  }
  // The product is taken in 64 bits, where 0xFFFFFFFF × 0xFFFF cannot overflow.
  const uint64_t needed =
      h.header_length + static_cast<uint64_t>(h.record_count) * h.record_length;
  if (file_size < needed) {
    return Status::Corruption("header says " + std::to_string(h.record_count) + " records of " +
                              std::to_string(h.record_length) + " bytes (" +
                              std::to_string(needed) + " bytes with the header), but the file is " +
                              std::to_string(file_size) + " bytes");
  }
  *info = h;
  *fields = std::move(defs);
  return Status::Ok();
}

std::string BuildDbfHeader(const DbfHeaderInfo& info, const std::vector<FieldDef>& fields) {
  // This uses the same formula whose 16-bit bound CheckFields enforces before Create calls here.
  size_t len = 32 + 32 * fields.size() + 1;
  if (DbfHasBacklink(info.version)) len += kDbfBacklinkSize;
  std::string b(len, '\0');
  b[0] = static_cast<char>(info.version);
  b.replace(1, 7, DbfDateAndCountBytes(info.year, info.month, info.day, info.record_count));
  PutU16(&b, 8, static_cast<uint16_t>(len));
  // The record length is rebuilt from the widths plus the deletion byte. Offsets are written from
  // f.offset as the caller left them.
  uint32_t rec_len = 1;
  for (const FieldDef& f : fields) rec_len += f.width;
  PutU16(&b, 10, static_cast<uint16_t>(rec_len));
  b[28] = static_cast<char>(info.flags);
  b[29] = static_cast<char>(info.codepage);
  size_t at = 32;
  for (const FieldDef& f : fields) {
    // Names are cut to 10 bytes, so byte 10 stays zero and ParseDescriptors finds the name's end.
    const std::string name = f.name.substr(0, 10);
    b.replace(at, name.size(), name);
    b[at + 11] = f.type;
    PutU32(&b, at + 12, f.offset);
    b[at + 16] = static_cast<char>(f.width & 0xFF);
    // This mirrors the parse: a C field's high width byte shares this slot with other types'
    // decimals.
    b[at + 17] = static_cast<char>(f.type == 'C' ? f.width >> 8 : f.decimals);
    at += 32;
  }
  // `at` is now 32 + 32n. Any backlink area after the terminator stays zero-filled.
  b[at] = static_cast<char>(kDbfHeaderEnd);
  return b;
}

std::string DbfDateAndCountBytes(int year, int month, int day, uint32_t count) {
  std::string b(7, '\0');
  b[0] = static_cast<char>(DbfYearByte(year));
  b[1] = static_cast<char>(month);
  b[2] = static_cast<char>(day);
  PutU32(&b, 3, count);
  return b;
}

void DbfToday(int* year, int* month, int* day) {
  const int pinned = pinned_today.load();
  if (pinned != 0) {
    *year = pinned / 10000;
    *month = pinned / 100 % 100;
    *day = pinned % 100;
    return;
  }
  std::time_t now = std::time(nullptr);
  std::tm tm{};
#ifdef _WIN32
  // Windows' localtime_s takes its arguments in the reverse order of localtime_r. Both fill the
  // caller's tm rather than a shared static buffer.
  localtime_s(&tm, &now);
#else
  localtime_r(&now, &tm);
#endif
  *year = tm.tm_year + 1900;
  *month = tm.tm_mon + 1;
  *day = tm.tm_mday;
}

void PinDbfTodayForTesting(int year, int month, int day) {
  pinned_today.store(year * 10000 + month * 100 + day);
}

}  // namespace xb
