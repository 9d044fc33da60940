// A DBF table file: header, field descriptors, fixed-length records.
//
// File header (32 bytes, little-endian):
//   0     version (0x03: no memo)          8-9   header length
//   1-3   last update Y M D (Y = year%100    10-11 record length (flag included)
//         or year-1900 when read)           28    flags (0x01 structural CDX)
//   4-7   record count                     29    code-page mark
// Then 32-byte field descriptors (name[11], type, displacement[4], width, decimals
// — high byte of the width for C fields wider than 255), a 0x0D terminator, the
// records (first byte ' ' active or '*' deleted) and a 0x1A end mark.
//
// Records are always read from the file, never from a cache: in shared mode another
// seat may have written them since. Where the system offers it they are read through
// a shared view of the file (port::File::MapShared), which is the page cache itself,
// not a copy. The record count is re-read from the header whenever a record past the
// known end is asked for, and by RefreshCount().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/field_codec.h"
#include "port/file.h"
#include "port/status.h"

namespace xb {

enum class OpenMode { kShared, kExclusive };

struct DbfHeaderInfo {
  uint8_t version = 0x03;
  int year = 0, month = 0, day = 0;  // last update, year as a full year
  uint32_t record_count = 0;
  uint16_t header_length = 0;
  uint16_t record_length = 0;
  uint8_t flags = 0;
  uint8_t codepage = 0;
};

class DbfTable {
 public:
  ~DbfTable();

  // Writes a new empty table (version 0x03, code page mark 0x03 = Windows-1252).
  // Field names are upper-cased; widths are checked (C 1..65535, N 1..20, D 8, L 1).
  static Status Create(const std::string& path, std::vector<FieldDef> fields);

  // Opens a table. Shared opens fail with InUse while another open holds it
  // exclusively; exclusive opens fail with InUse while anyone else has it open.
  // A header whose counts disagree with the file size, a truncated file or a bad
  // descriptor area is a Corruption error; nothing is written.
  static Status Open(const std::string& path, OpenMode mode, bool read_only,
                     std::unique_ptr<DbfTable>* out);

  const std::string& path() const;
  OpenMode mode() const;
  bool read_only() const;
  const DbfHeaderInfo& header() const;  // as read at open (count kept current)
  const std::vector<FieldDef>& fields() const;
  int FieldIndex(const std::string& name) const;  // case-insensitive; -1 when absent
  uint16_t record_length() const;

  // Last known record count; RefreshCount re-reads it from the header.
  uint32_t record_count() const;
  Status RefreshCount();

  // Raw record bytes (record_length, deletion flag first). recno is 1-based;
  // a number past the end (after refreshing the count) is NotFound.
  Status ReadRecord(uint32_t recno, std::string* rec);
  // Writes a whole record or one field of it. The caller holds the record lock in
  // shared mode (see LockRecord); the engine does not check.
  Status WriteRecord(uint32_t recno, const std::string& rec);
  Status WriteField(uint32_t recno, int field, const std::string& bytes);
  // Turns record `old_rec` into `new_rec` with one write of the bytes from the first to
  // the last that differ: a seat that dies leaves the record whole, old or new, and a
  // seat reading it meanwhile never sees some fields changed and others not.
  Status WriteChanges(uint32_t recno, const std::string& old_rec, const std::string& new_rec);
  Status SetDeleted(uint32_t recno, bool deleted);

  // Appends a record under the append locks (one try; callers retry on Locked; see
  // lock_offsets.h): reads the count from the header as it is now, writes the record
  // and the 0x1A mark, then the header's count and date. Returns the new record number.
  Status Append(const std::string& rec, uint32_t* recno);
  // The same for a seat that indexes the record itself: `before` is told the number
  // the record gets, under the append locks, before its bytes reach the file (and a
  // failure there appends nothing); in shared mode the new record is left locked by
  // this open, so that nobody changes it before its index entries are in (the caller
  // unlocks it).
  using AppendHook = std::function<Status(uint32_t recno)>;
  Status AppendLocked(const std::string& rec, const AppendHook& before, uint32_t* recno);
  // The same for a record that holds its own number: `fill` is given the number and
  // the record, under the append locks (and the record's lock), and may change the
  // record's bytes (never its length) before any of them reaches the file. Without
  // lock_record the new record is not locked at all: for a table whose records nobody
  // changes while a writer holds its index's update lock (an append-only log that
  // is written under that lock).
  using AppendFill = std::function<Status(uint32_t recno, std::string* rec)>;
  Status AppendFilled(std::string* rec, const AppendFill& fill, uint32_t* recno,
                      bool lock_record = true);
  // The same for several whole records at once (one write and one header update),
  // for copies that fill a new table; *first is the number of the first of them.
  Status AppendRecords(std::string_view recs, uint32_t* first);

  // A blank record (flag ' ', every field blank).
  std::string BlankRecord() const;

  // Record locks, one try each, in every scheme the table is locked by (see
  // lock_offsets.h). Exclusive opens lock nothing (they own the file).
  Status LockRecord(uint32_t recno);
  Status UnlockRecord(uint32_t recno);
  bool IsRecordLockedByMe(uint32_t recno) const;
  // The whole-table lock (every record, and the header), one try; taken while this
  // open holds no record lock. Exclusive opens lock nothing.
  Status LockTable();
  Status UnlockTable();
  // Whether the classic scheme's bytes are locked besides FoxPro's (byte 28 bit 0
  // clear when the table was opened).
  bool classic_locks() const;

  // Sets or clears header flag 0x01 (a structural compound index exists).
  Status SetIndexFlag(bool has_index);

  port::File* file();

  // The open table's state (dbf_table_impl.h), for the files that implement it.
  struct Impl;

 private:
  explicit DbfTable(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Parses a header and its descriptors from the first bytes of a file.
// file_size lets it check that the counts agree with the file.
Status ParseDbfHeader(const std::string& bytes, uint64_t file_size, DbfHeaderInfo* info,
                      std::vector<FieldDef>* fields);

}  // namespace xb
