// Writing a new, empty table.
#include <set>

#include "engine/dbf_header.h"
#include "engine/dbf_table.h"
#include "engine/lock_offsets.h"
#include "port/path.h"

namespace xb {

namespace {

// FoxPro's limits: C up to 65535 (high byte in the decimals byte), N and F up to 20.
Status CheckField(FieldDef* f) {
  // Name and type are upper-cased in place before any check. The duplicate test in CheckFields
  // then compares the stored forms, so "name" and "Name" count as the same field.
  f->name = port::UpperAscii(f->name);
  f->type = port::UpperAscii(std::string(1, f->type))[0];
  const std::string& n = f->name;
  if (n.empty() || n.size() > 10) {
    return Status::InvalidArgument("field name \"" + n + "\" must have 1 to 10 characters");
  }
  for (size_t i = 0; i < n.size(); ++i) {
    const char c = n[i];
    // A digit is allowed anywhere except first, so "F1" passes and "1F" fails. Any byte outside
    // A–Z, 0–9 and '_' fails, lower-case letters included, but the upper-casing above has already
    // removed those.
    const bool ok = (c >= 'A' && c <= 'Z') || c == '_' || (i > 0 && c >= '0' && c <= '9');
    if (!ok) return Status::InvalidArgument("field name \"" + n + "\" is not a valid name");
  }
  const auto bad = [&](const char* rule) {
    return Status::InvalidArgument("field " + n + " " + f->type + "(" +
                                   std::to_string(f->width) + "," +
                                   std::to_string(f->decimals) + "): " + rule);
  };
  switch (f->type) {
    case 'C':
      if (f->width < 1) return bad("width must be 1 to 65535");
      // Decimals are cleared because BuildDbfHeader writes a C field's width high byte into the
      // decimals slot.
      f->decimals = 0;
      break;
    case 'N':
    case 'F':
      if (f->width < 1 || f->width > 20) return bad("width must be 1 to 20");
      // Decimals of 0 skip this test. Otherwise N(5,2) passes, since 2 + 2 = 4 fits in 5, while
      // N(3,2) fails because 4 > 3.
      if (f->decimals > 0 && f->decimals + 2 > f->width) {
        return bad("decimals need two more places in the width (sign or digit, and point)");
      }
      break;
    case 'D':
      if (f->width != 8) return bad("a date field is 8 wide");
      f->decimals = 0;
      break;
    case 'L':
      if (f->width != 1) return bad("a logical field is 1 wide");
      f->decimals = 0;
      break;
    default: return bad("new tables take only C, N, F, D and L fields");
  }
  return Status::Ok();
}

Status CheckFields(std::vector<FieldDef>* fields) {
  if (fields->empty()) return Status::InvalidArgument("a table needs at least one field");
  // The header has a 32-byte prefix, 32 bytes per descriptor and a terminator byte, and its length
  // is stored in 16 bits. 2046 fields give 65505 and pass; 2047 fields give 65537 and fail.
  if (32 + 32 * fields->size() + 1 > 0xFFFF) {
    return Status::InvalidArgument("too many fields (" + std::to_string(fields->size()) + ")");
  }
  std::set<std::string> names;
  for (FieldDef& f : *fields) {
    XB_RETURN_IF_ERROR(CheckField(&f));
    // CheckField has already upper-cased the name, so duplicates are caught regardless of case.
    if (!names.insert(f.name).second) {
      return Status::InvalidArgument("field " + f.name + " appears twice");
    }
  }
  // The result counts the deletion-flag byte as well as the widths, so it is the stored 16-bit
  // record length.
  const uint32_t rec_len = LayoutFields(fields);
  if (rec_len > 0xFFFF) {
    return Status::InvalidArgument("record length " + std::to_string(rec_len) +
                                   " is over 65535 bytes");
  }
  return Status::Ok();
}

// Opens the file to write, holding the open-mode byte exclusively so that nobody
// opens a half-written table, and so that a table someone has open is never replaced.
Status OpenForCreate(const std::string& path, std::unique_ptr<port::File>* out) {
  std::unique_ptr<port::File> file;
  const bool existed = port::Exists(path);
  if (existed) {
    XB_RETURN_IF_ERROR(port::File::Open(path, port::Access::kReadWrite, &file));
  } else {
    XB_RETURN_IF_ERROR(port::File::Create(path, &file));
  }
  // This is a single try. Only a lock held elsewhere becomes InUse; any other failure is returned
  // as it is.
  Status s = file->TryLock(locks::kOpenModeLock, 1, port::LockKind::kExclusive);
  if (s.IsLocked()) {
    return Status::InUse(file->path() + " is open by another user; it cannot be replaced");
  }
  XB_RETURN_IF_ERROR(s);
  // The truncation comes after the lock is held, so a table someone has open is never emptied.
  if (existed) XB_RETURN_IF_ERROR(file->Truncate(0));
  *out = std::move(file);
  return Status::Ok();
}

}  // namespace

Status DbfTable::Create(const std::string& path, std::vector<FieldDef> fields) {
  XB_RETURN_IF_ERROR(CheckFields(&fields));
  DbfHeaderInfo info;
  // Version 0x03 has no backlink area, so the header is exactly 32 + 32 per field + 1 bytes. The
  // end-of-file mark right after it leaves zero records.
  info.version = 0x03;
  DbfToday(&info.year, &info.month, &info.day);
  info.codepage = kDbfCodePage1252;
  std::string bytes = BuildDbfHeader(info, fields);
  bytes.push_back(static_cast<char>(kDbfEofMark));

  std::unique_ptr<port::File> file;
  XB_RETURN_IF_ERROR(OpenForCreate(path, &file));
  return file->Write(0, bytes.data(), bytes.size());
}

}  // namespace xb
