// A seat that writes a diary the way a classic xBase DBF/CDX driver does, to try Jornel
// seats beside such programs. Its table side uses plain file operations only, as
// observed (strace) of such a driver on these very tables, which do not flag a
// structural index in header byte 28:
//
//   open       shared: flock(LOCK_SH|LOCK_NB) on the table and on its index;
//              exclusive use: LOCK_EX. (Windows: CreateFile share modes, deny none /
//              deny read and write.)
//   locks      traditional process locks (fcntl F_SETLK; Windows LockFileEx), 1 byte:
//                0x40000000                   append lock of the table
//                0x40000000 + header length + (n - 1) x record length   record n
//                0x3FFFFFFD bytes from 0x40000001                       whole table
//                0x7FFFFFFE of the index      shared around each read of it,
//                                             exclusive around each change
//   append     under the append lock: the count read from the header, the blank record
//              written at the end, the header's first 32 bytes (date, count) in one
//              write; the new record locked, the append lock let go; then the values.
//              No 0x1A mark after the last record.
//   change     under the record's lock: the record written, then the keys moved.
//   delete     under the record's lock: the flag byte only (the keys stay).
//   reuse      a deleted record found by reading, locked, read again, written over.
//
// Its index changes are classic too: pages written, then bytes 4-11 of the file header
// (free-list pointer, change counter big-endian) in one write, the counter one higher
// per change. No journal, no record mark: an odd counter means nothing.
//
// Errors come back as xb::Status: Locked when a lock could not be had in time, InUse
// when the share mode refuses the open.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/field_codec.h"
#include "port/status.h"

namespace classic {

constexpr uint64_t kAppendLock = 0x40000000ull;
constexpr uint64_t kTableLockStart = 0x40000001ull;
constexpr uint64_t kTableLockLength = 0x3FFFFFFDull;
constexpr uint64_t kIndexLock = 0x7FFFFFFEull;
inline uint64_t RecordLock(uint32_t header_length, uint32_t record_length, uint32_t recno) {
  return kAppendLock + header_length + uint64_t{recno - 1} * record_length;
}

enum class Share { kShared, kExclusive };

// Called after every lock of a classic seat that was not free at the first try, with
// how long it waited and whether it gave up (the stress program counts them).
using WaitObserver = std::function<void(std::chrono::nanoseconds waited, bool gave_up)>;
void SetWaitObserver(WaitObserver observer);

// One file opened the classic way: a share mode for as long as it is open, positioned
// reads and writes, and process-wide byte-range locks.
class ClassicFile {
 public:
  ~ClassicFile();
  ClassicFile(const ClassicFile&) = delete;
  ClassicFile& operator=(const ClassicFile&) = delete;

  // The name is found without regard to case. InUse when the share mode refuses.
  static xb::Status Open(const std::string& path, Share share, std::unique_ptr<ClassicFile>* out);

  xb::Status Read(uint64_t offset, size_t n, void* buf);
  xb::Status Write(uint64_t offset, const void* data, size_t n);
  xb::Status Size(uint64_t* size);
  // Tries again and again for up to `wait` (once when it is zero); Locked when the
  // lock was not had by then.
  xb::Status Lock(uint64_t offset, uint64_t length, bool exclusive,
                  std::chrono::milliseconds wait = std::chrono::seconds(10));
  xb::Status Unlock(uint64_t offset, uint64_t length);
  const std::string& path() const { return path_; }

 private:
  ClassicFile(intptr_t handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  intptr_t handle_;
  std::string path_;
};

class ClassicIndex;

// A diary table with its index, opened and written the classic way.
class ClassicSeat {
 public:
  ~ClassicSeat();

  // Share::kExclusive only holds the files (for tests of the share modes): writes that
  // move keys need a shared open.
  static xb::Status Open(const std::string& table, const std::string& index, Share share,
                         std::unique_ptr<ClassicSeat>* out);

  const std::vector<xb::FieldDef>& fields() const { return fields_; }
  int FieldIndex(const std::string& name) const;
  uint32_t header_length() const { return header_length_; }
  uint32_t record_length() const { return record_length_; }
  std::string BlankRecord() const;
  // A field's bytes in a record, and the bytes put into a record by hand as such a
  // program does: numbers right-aligned, everything else left-aligned, blank-padded
  // and cut to the width. The field must exist.
  std::string Get(const std::string& rec, const std::string& field) const;
  void Put(std::string* rec, const std::string& field, std::string bytes) const;

  // The count as the header says now.
  xb::Status RecordCount(uint32_t* count);
  xb::Status Read(uint32_t recno, std::string* rec);

  // A new record at the end holding `rec`, its keys in every tag.
  xb::Status Append(const std::string& rec, uint32_t* recno);
  // Turns the record into `rec` (flag included) under its lock, and moves its keys.
  // `check` (when given) sees the record as read under the lock and may refuse the
  // write by returning false (Status NotFound then): a seat makes sure it is still
  // its own record.
  xb::Status Write(uint32_t recno, const std::string& rec,
                   const std::function<bool(const std::string&)>& check = nullptr);
  xb::Status Delete(uint32_t recno, const std::function<bool(const std::string&)>& check = nullptr);
  // Writes `rec` over a deleted record found by reading from `from` on (NotFound when
  // none is free); *recno is the record taken.
  xb::Status ReuseDeleted(const std::string& rec, uint32_t from, uint32_t* recno);

  xb::Status LockRecord(uint32_t recno, std::chrono::milliseconds wait = std::chrono::seconds(10));
  xb::Status UnlockRecord(uint32_t recno);
  xb::Status LockTable(std::chrono::milliseconds wait = std::chrono::seconds(10));
  xb::Status UnlockTable();

  // Called at the points of a write where tests look at the locks from outside:
  // "append" (append lock held, blank record and header written), "record" (the
  // record's lock held, append lock let go, values not yet written), "index" (the
  // index locked for a change, pages not yet written).
  std::function<void(const char* step)> on_step;

  ClassicFile* table_file() { return table_.get(); }
  ClassicFile* index_file() { return index_file_.get(); }

 private:
  ClassicSeat() = default;
  void Step(const char* step) {
    if (on_step) on_step(step);
  }
  xb::Status WriteHeader(uint32_t count);
  // Write, the record's lock already held.
  xb::Status WriteLocked(uint32_t recno, const std::string& rec,
                         const std::function<bool(const std::string&)>& check);
  xb::Status MoveKeys(uint32_t recno, const std::string& old_rec, const std::string& new_rec);

  std::unique_ptr<ClassicFile> table_;
  std::unique_ptr<ClassicFile> index_file_;
  std::unique_ptr<ClassicIndex> index_;
  std::vector<xb::FieldDef> fields_;
  uint32_t header_length_ = 0;
  uint32_t record_length_ = 0;
};

}  // namespace classic
