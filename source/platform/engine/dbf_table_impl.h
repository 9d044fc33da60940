// State of an open table, shared by the files that implement DbfTable.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "engine/dbf_table.h"

namespace xb {

struct DbfTable::Impl {
  using AppendHook = DbfTable::AppendHook;
  std::unique_ptr<port::File> file;
  OpenMode mode = OpenMode::kShared;
  bool read_only = false;
  DbfHeaderInfo info;  // record_count is the last count read from the header
  std::vector<FieldDef> fields;
  std::set<uint32_t> locked;  // record locks this open holds (shared mode)
  bool table_locked = false;  // LockTable held
  // The table is locked in the classic scheme as well as FoxPro's (lock_offsets.h).
  bool classic = true;
  uint32_t appended_count = 0;  // the count this open's last append wrote (0: none yet)

  // Records and the header's count are read through a shared view of the file where
  // the system offers one: the page cache itself, so every seat's write is in it at
  // once, and no system call per record. The view is touched only below `viewable`:
  // bytes of records the file was seen to hold (`held`) that the view covers. Records
  // are never cut away while the table is open (only exclusive opens pack or zap), so
  // those stay readable.
  uint64_t held = 0;
  uint64_t viewable = 0;
  uint64_t mapped = 0;  // file bytes covered when the view was last made
  bool view_refused = false;

  uint64_t RecordOffset(uint32_t recno) const {
    return info.header_length + static_cast<uint64_t>(recno - 1) * info.record_length;
  }
  // Takes or gives back the lock bytes of record `recno` (0: the append locks) in every
  // scheme of the table: all of them or none.
  Status LockBytes(uint32_t recno);
  void UnlockBytes(uint32_t recno);
  // DbfTable::AppendRecords and AppendLocked: `before` (may be empty) is told the first
  // number; with keep_locked, a single new record stays locked (shared mode). Without
  // lock_record a single new record is not locked at all (AppendFilled's choice).
  Status AppendRecords(std::string_view recs, const AppendHook& before, bool keep_locked,
                       uint32_t* first, bool lock_record = true);
  // The record count in the header, as it is now.
  Status ReadCount(uint32_t* count);
  // The view's bytes [offset, offset + n), or null: then read from the file.
  const uint8_t* View(uint64_t offset, size_t n) {
    if (offset + n <= viewable) return file->view() + offset;
    return GrowView(offset + n) ? file->view() + offset : nullptr;
  }
  // Looks at the file's size (and maps it again when it grew well past the view) so
  // that bytes up to `end` may be viewed; false when they may not.
  bool GrowView(uint64_t end);
};

}  // namespace xb
