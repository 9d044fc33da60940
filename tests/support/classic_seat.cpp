/*
 * A second writer for a dBase table and its CDX index that opens, locks and writes the files the
 * way a classic xBase driver does. ClassicFile opens a file with an operating-system share mode or
 * whole-file lock, reads and writes at absolute offsets, and takes byte-range locks with a bounded
 * retry. ClassicIndex passes key changes to the engine's CdxFile page code under that file's
 * update lock. ClassicSeat reads the table header and field descriptors, then appends, rewrites,
 * deletes and reuses records under append and record locks, calling Step at named stages between
 * them. The time spent waiting for any lock goes to one optional process-wide observer set by
 * SetWaitObserver.
 */
#include "classic_seat.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "engine/cdx_file.h"
#include "engine/dbf_header.h"
#include "port/path.h"

namespace classic {

namespace {

using Clock = std::chrono::steady_clock;

// Little-endian readers and writer, matching how dBase headers store numbers; p[3] is widened
// before the shift by 24 so that a high byte never shifts into the sign bit of int.
uint32_t GetU16(const unsigned char* p) { return p[0] | (p[1] << 8); }
uint32_t GetU32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void PutU32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Must run before anything else can change errno or GetLastError, which is why the POSIX Open
// saves the text before it calls close.
std::string SystemError() {
#ifdef _WIN32
  return "error " + std::to_string(GetLastError());
#else
  return std::strerror(errno);
#endif
}

// A function-local static is built on first use, so an observer set before any lock is taken is
// seen however static initialisation is ordered.
WaitObserver& Observer() {
  static WaitObserver observer;
  return observer;
}

// Reports the time since `since` and whether the wait gave up; does nothing while no observer is
// set.
void Waited(Clock::time_point since, bool gave_up) {
  if (Observer()) Observer()(Clock::now() - since, gave_up);
}

}  // namespace

// An empty function turns reporting off, because Waited tests the observer before calling it.
void SetWaitObserver(WaitObserver observer) { Observer() = std::move(observer); }

// ---------------------------------------------------------------- ClassicFile

#ifdef _WIN32

ClassicFile::~ClassicFile() { CloseHandle(reinterpret_cast<HANDLE>(handle_)); }

// The Windows share mode is fixed when the file is opened: kShared lets others read and write,
// anything else refuses every other open. A sharing violation becomes InUse, so callers can tell a
// busy file from a missing one.
xb::Status ClassicFile::Open(const std::string& path, Share share, std::unique_ptr<ClassicFile>* out) {
  const std::string real = xb::port::ResolveCase(path);
  const DWORD mode = share == Share::kShared ? FILE_SHARE_READ | FILE_SHARE_WRITE : 0;
  HANDLE h = CreateFileA(real.c_str(), GENERIC_READ | GENERIC_WRITE, mode, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_SHARING_VIOLATION) return xb::Status::InUse(real + " is in use");
    return xb::Status::IoError(real + ": " + SystemError());
  }
  out->reset(new ClassicFile(reinterpret_cast<intptr_t>(h), real));
  return xb::Status::Ok();
}

// The offset travels split into low and high halves of OVERLAPPED, so each read places itself and
// no shared file pointer is involved; fewer bytes than n, such as at end of file, counts as an
// error.
xb::Status ClassicFile::Read(uint64_t offset, size_t n, void* buf) {
  OVERLAPPED ov = {};
  ov.Offset = static_cast<DWORD>(offset);
  ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  if (!ReadFile(reinterpret_cast<HANDLE>(handle_), buf, static_cast<DWORD>(n), &got, &ov) ||
      got != n) {
    return xb::Status::IoError(path_ + ": short read at " + std::to_string(offset));
  }
  return xb::Status::Ok();
}

xb::Status ClassicFile::Write(uint64_t offset, const void* data, size_t n) {
  OVERLAPPED ov = {};
  ov.Offset = static_cast<DWORD>(offset);
  ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD put = 0;
  if (!WriteFile(reinterpret_cast<HANDLE>(handle_), data, static_cast<DWORD>(n), &put, &ov) ||
      put != n) {
    return xb::Status::IoError(path_ + ": write at " + std::to_string(offset) + ": " + SystemError());
  }
  return xb::Status::Ok();
}

xb::Status ClassicFile::Size(uint64_t* size) {
  LARGE_INTEGER li;
  if (!GetFileSizeEx(reinterpret_cast<HANDLE>(handle_), &li)) {
    return xb::Status::IoError(path_ + ": " + SystemError());
  }
  *size = static_cast<uint64_t>(li.QuadPart);
  return xb::Status::Ok();
}

namespace {
// LOCKFILE_FAIL_IMMEDIATELY makes this a single non-blocking try; the waiting is left to Lock.
bool TryLockOnce(intptr_t handle, uint64_t offset, uint64_t length, bool exclusive) {
  OVERLAPPED ov = {};
  ov.Offset = static_cast<DWORD>(offset);
  ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
  const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  return LockFileEx(reinterpret_cast<HANDLE>(handle), flags, 0, static_cast<DWORD>(length),
                    static_cast<DWORD>(length >> 32), &ov) != 0;
}
}  // namespace

xb::Status ClassicFile::Unlock(uint64_t offset, uint64_t length) {
  OVERLAPPED ov = {};
  ov.Offset = static_cast<DWORD>(offset);
  ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
  if (!UnlockFileEx(reinterpret_cast<HANDLE>(handle_), 0, static_cast<DWORD>(length),
                    static_cast<DWORD>(length >> 32), &ov)) {
    return xb::Status::IoError(path_ + ": unlock: " + SystemError());
  }
  return xb::Status::Ok();
}

#else

ClassicFile::~ClassicFile() { close(static_cast<int>(handle_)); }

// On POSIX the share mode is a non-blocking whole-file flock, shared or exclusive; EWOULDBLOCK
// means another holder and becomes InUse, and errno is read before close can overwrite it.
xb::Status ClassicFile::Open(const std::string& path, Share share, std::unique_ptr<ClassicFile>* out) {
  const std::string real = xb::port::ResolveCase(path);
  const int fd = open(real.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return xb::Status::IoError(real + ": " + SystemError());
  if (flock(fd, (share == Share::kShared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
    const bool busy = errno == EWOULDBLOCK;
    const std::string why = SystemError();
    close(fd);
    return busy ? xb::Status::InUse(real + " is in use") : xb::Status::IoError(real + ": " + why);
  }
  out->reset(new ClassicFile(fd, real));
  return xb::Status::Ok();
}

// pread reads at an absolute offset; a short count, including at end of file, is an IoError.
xb::Status ClassicFile::Read(uint64_t offset, size_t n, void* buf) {
  const ssize_t got = pread(static_cast<int>(handle_), buf, n, static_cast<off_t>(offset));
  if (got != static_cast<ssize_t>(n)) {
    return xb::Status::IoError(path_ + ": short read at " + std::to_string(offset));
  }
  return xb::Status::Ok();
}

xb::Status ClassicFile::Write(uint64_t offset, const void* data, size_t n) {
  if (pwrite(static_cast<int>(handle_), data, n, static_cast<off_t>(offset)) !=
      static_cast<ssize_t>(n)) {
    return xb::Status::IoError(path_ + ": write at " + std::to_string(offset) + ": " + SystemError());
  }
  return xb::Status::Ok();
}

xb::Status ClassicFile::Size(uint64_t* size) {
  struct stat st {};
  if (fstat(static_cast<int>(handle_), &st) != 0) return xb::Status::IoError(path_ + ": " + SystemError());
  *size = static_cast<uint64_t>(st.st_size);
  return xb::Status::Ok();
}

namespace {
// A traditional process lock: it belongs to the process, and closing any descriptor
// of the file lets go every lock the process holds on it.
bool TryLockOnce(intptr_t handle, uint64_t offset, uint64_t length, bool exclusive) {
  struct flock fl {};
  fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  // F_SETLK returns at once instead of blocking, so this is a single try, as on Windows.
  return fcntl(static_cast<int>(handle), F_SETLK, &fl) == 0;
}
}  // namespace

xb::Status ClassicFile::Unlock(uint64_t offset, uint64_t length) {
  struct flock fl {};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  if (fcntl(static_cast<int>(handle_), F_SETLK, &fl) != 0) {
    return xb::Status::IoError(path_ + ": unlock: " + SystemError());
  }
  return xb::Status::Ok();
}

#endif

// The wait counts from the first try. Failures 1 to 20 only yield, and later ones sleep 200
// microseconds, until the deadline passes; the deadline is checked after each failed try, so at
// least one try is always made. The observer hears only of real waits: success on the first try
// reports nothing, a timeout reports gave_up as true. For example, with a lock held for 1 ms, a
// few yields and sleeps follow, and then Waited(start, false) is called.
xb::Status ClassicFile::Lock(uint64_t offset, uint64_t length, bool exclusive,
                             std::chrono::milliseconds wait) {
  // No time to wait: one try, and nothing to tell the observer.
  if (wait.count() == 0) {
    return TryLockOnce(handle_, offset, length, exclusive)
               ? xb::Status::Ok()
               : xb::Status::Locked(path_ + ": byte " + std::to_string(offset) + " is locked");
  }
  const auto start = Clock::now();
  const auto end = start + wait;
  for (int tries = 0;; ++tries) {
    if (TryLockOnce(handle_, offset, length, exclusive)) {
      if (tries > 0) Waited(start, false);
      return xb::Status::Ok();
    }
    if (Clock::now() >= end) {
      Waited(start, true);
      return xb::Status::Locked(path_ + ": byte " + std::to_string(offset) + " stays locked");
    }
    // A lock is held for a write or two: look again at once a few times, then rest.
    if (tries < 20) {
      std::this_thread::yield();
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
}

// ---------------------------------------------------------------- ClassicIndex

// The index side: the engine's page code builds the changed pages, told to write them
// as a classic driver does (see xb::WriteStyle); it takes the index lock at 0x7FFFFFFE
// around each change and each read itself.
class ClassicIndex {
 public:
  // The index is opened a second time through CdxFile in shared mode, separately from the seat's
  // own ClassicFile handle, and set to the classic write style.
  static xb::Status Open(const std::string& path, const std::vector<xb::FieldDef>& fields,
                         std::unique_ptr<ClassicIndex>* out) {
    std::unique_ptr<xb::CdxFile> cdx;
    XB_RETURN_IF_ERROR(xb::CdxFile::Open(path, xb::OpenMode::kShared, false, &fields, &cdx));
    cdx->set_write_style(xb::WriteStyle::kClassic);
    out->reset(new ClassicIndex(std::move(cdx)));
    return xb::Status::Ok();
  }

  // If KeysChange finds no key that differs, no lock is taken and nothing is written. Otherwise
  // BeginUpdate is retried every 200 microseconds for up to 10 seconds while it reports Locked;
  // any other error stops the retry at once. `locked` runs after the lock is held and before the
  // keys change. EndUpdate follows every successful BeginUpdate, and an update error is returned
  // in preference to one from EndUpdate.
  xb::Status Move(uint32_t recno, const std::string& old_rec, const std::string& new_rec,
                  const std::function<void()>& locked) {
    if (!cdx_->KeysChange(old_rec, new_rec)) return xb::Status::Ok();
    const auto start = Clock::now();
    xb::Status s;
    int tries = 0;
    while ((s = cdx_->BeginUpdate()).IsLocked() && Clock::now() < start + std::chrono::seconds(10)) {
      ++tries;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (tries > 0) Waited(start, !s.ok());
    XB_RETURN_IF_ERROR(s);
    if (locked) locked();
    s = cdx_->UpdateRecordKeys(recno, old_rec, new_rec);
    xb::Status fin = cdx_->EndUpdate();
    return s.ok() ? fin : s;
  }

 private:
  explicit ClassicIndex(std::unique_ptr<xb::CdxFile> cdx) : cdx_(std::move(cdx)) {}
  std::unique_ptr<xb::CdxFile> cdx_;
};

// ---------------------------------------------------------------- ClassicSeat

ClassicSeat::~ClassicSeat() = default;

// Following the dBase header layout, bytes 8-9 hold the header length, bytes 10-11 the record
// length, and bit 0 of byte 28 is the flag tested below.
xb::Status ClassicSeat::Open(const std::string& table, const std::string& index, Share share,
                             std::unique_ptr<ClassicSeat>* out) {
  std::unique_ptr<ClassicSeat> seat(new ClassicSeat());
  XB_RETURN_IF_ERROR(ClassicFile::Open(table, share, &seat->table_));
  unsigned char head[32];
  XB_RETURN_IF_ERROR(seat->table_->Read(0, 32, head));
  seat->header_length_ = GetU16(head + 8);
  seat->record_length_ = GetU16(head + 10);
  if (head[28] & 0x01) {
    return xb::Status::NotSupported(seat->table_->path() +
                                    " flags a structural index: another lock scheme");
  }
  // The descriptors, 32 bytes each up to the 0x0D mark.
  std::string desc(seat->header_length_ > 32 ? seat->header_length_ - 32 : 0, '\0');
  XB_RETURN_IF_ERROR(seat->table_->Read(32, desc.size(), desc.data()));
  // The loop stops at the 0x0D terminator or when fewer than 32 bytes remain, so a header of
  // exactly 32 bytes yields no fields.
  for (size_t at = 0; at + 32 <= desc.size() && desc[at] != '\x0D'; at += 32) {
    const auto* d = reinterpret_cast<const unsigned char*>(desc.data() + at);
    xb::FieldDef f;
    // The name takes up to 11 bytes and ends earlier at a NUL.
    f.name.assign(reinterpret_cast<const char*>(d), strnlen(reinterpret_cast<const char*>(d), 11));
    f.type = static_cast<char>(d[11]);
    f.width = d[16];
    f.decimals = d[17];
    // For character fields, bytes 16 and 17 together form a 16-bit width, so widths above 255 are
    // possible: 0x2C and 0x01 give 300.
    if (f.type == 'C') {
      f.width = static_cast<uint16_t>(d[16] | (d[17] << 8));
      f.decimals = 0;
    }
    seat->fields_.push_back(f);
  }
  // LayoutFields fills in the field offsets that Get and Put use; if the length it returns differs
  // from the header's record length, the descriptors were misread and the table is refused.
  if (xb::LayoutFields(&seat->fields_) != seat->record_length_) {
    return xb::Status::Corruption(seat->table_->path() + ": fields and record length disagree");
  }
  // The index file is held under the same share mode as the table.
  XB_RETURN_IF_ERROR(ClassicFile::Open(index, share, &seat->index_file_));
  // The engine's page code opens the index once more, which a seat that holds it alone
  // would refuse to itself: such a seat only holds the files.
  if (share == Share::kShared) {
    XB_RETURN_IF_ERROR(ClassicIndex::Open(seat->index_file_->path(), seat->fields_, &seat->index_));
  }
  *out = std::move(seat);
  return xb::Status::Ok();
}

// Names are compared without regard to case; the first match wins, and -1 means there is none.
int ClassicSeat::FieldIndex(const std::string& name) const {
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (xb::port::EqualsNoCase(fields_[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

// Every byte is a space, including the leading deletion flag, so a blank record reads as not
// deleted.
std::string ClassicSeat::BlankRecord() const { return std::string(record_length_, ' '); }

// Precondition for Get and Put: `field` names one of the table's fields.
std::string ClassicSeat::Get(const std::string& rec, const std::string& field) const {
  const xb::FieldDef& f = fields_[static_cast<size_t>(FieldIndex(field))];
  return rec.substr(f.offset, f.width);
}

// Short values are padded to the field width, numbers on the left and everything else on the
// right; long values are cut to the width. For example, "42" in an N field of width 5 becomes "
// 42".
void ClassicSeat::Put(std::string* rec, const std::string& field, std::string bytes) const {
  const xb::FieldDef& f = fields_[static_cast<size_t>(FieldIndex(field))];
  if (bytes.size() < f.width) {
    bytes.insert(f.type == 'N' ? 0 : bytes.size(), f.width - bytes.size(), ' ');
  }
  rec->replace(f.offset, f.width, bytes.substr(0, f.width));
}

// The record count is the 32-bit value at header bytes 4-7.
xb::Status ClassicSeat::RecordCount(uint32_t* count) {
  unsigned char b[4];
  XB_RETURN_IF_ERROR(table_->Read(4, 4, b));
  *count = GetU32(b);
  return xb::Status::Ok();
}

// Records are numbered from 1: record r starts at header_length_ + (r-1)*record_length_, so with a
// header of 65 and records of 20 bytes, record 3 starts at byte 105. The 64-bit arithmetic keeps
// large offsets from wrapping.
xb::Status ClassicSeat::Read(uint32_t recno, std::string* rec) {
  rec->assign(record_length_, '\0');
  return table_->Read(header_length_ + uint64_t{recno - 1} * record_length_, record_length_,
                      rec->data());
}

// The header is read back first so that only the last-update date (year mod 100, month, day) and
// the record count change.
xb::Status ClassicSeat::WriteHeader(uint32_t count) {
  unsigned char head[32];
  XB_RETURN_IF_ERROR(table_->Read(0, 32, head));
  int year = 0, month = 0, day = 0;
  xb::DbfToday(&year, &month, &day);
  head[1] = static_cast<unsigned char>(year % 100);
  head[2] = static_cast<unsigned char>(month);
  head[3] = static_cast<unsigned char>(day);
  PutU32(head + 4, count);
  return table_->Write(0, head, 32);
}

// Each record lock is an exclusive single byte at the position RecordLock computes from the header
// and record lengths.
xb::Status ClassicSeat::LockRecord(uint32_t recno, std::chrono::milliseconds wait) {
  return table_->Lock(RecordLock(header_length_, record_length_, recno), 1, true, wait);
}

xb::Status ClassicSeat::UnlockRecord(uint32_t recno) {
  return table_->Unlock(RecordLock(header_length_, record_length_, recno), 1);
}

xb::Status ClassicSeat::LockTable(std::chrono::milliseconds wait) {
  return table_->Lock(kTableLockStart, kTableLockLength, true, wait);
}

xb::Status ClassicSeat::UnlockTable() { return table_->Unlock(kTableLockStart, kTableLockLength); }

xb::Status ClassicSeat::MoveKeys(uint32_t recno, const std::string& old_rec,
                                 const std::string& new_rec) {
  // A seat opened exclusively has no ClassicIndex, so any write that must move keys is refused;
  // Delete never touches keys and works there too.
  if (!index_) return xb::Status::NotSupported("a seat that holds the diary alone does not write");
  // Step("index") runs only once the index update lock is held.
  return index_->Move(recno, old_rec, new_rec, [this] { Step("index"); });
}

// Under the append lock, the seat reads the count, writes a blank record in the next slot, raises
// the header count and locks the new record, then lets the append lock go. A second appender then
// sees the new count while this one is still filling its record. For example, with a count of 10,
// the blank goes at header + 10*length, the count becomes 11, and recno is 11.
xb::Status ClassicSeat::Append(const std::string& rec, uint32_t* recno) {
  if (rec.size() != record_length_) return xb::Status::InvalidArgument("record of the wrong length");
  XB_RETURN_IF_ERROR(table_->Lock(kAppendLock, 1, true));
  uint32_t count = 0;
  xb::Status s = RecordCount(&count);
  const uint32_t mine = count + 1;
  const std::string blank = BlankRecord();
  if (s.ok()) s = table_->Write(header_length_ + uint64_t{count} * record_length_, blank.data(), blank.size());
  if (s.ok()) s = WriteHeader(mine);
  if (s.ok()) s = LockRecord(mine);
  if (s.ok()) Step("append");
  // The append lock is released on every path, including after a failed step, before any error is
  // returned.
  table_->Unlock(kAppendLock, 1);
  XB_RETURN_IF_ERROR(s);
  Step("record");
  // The real record then goes in under its own record lock alone; its keys are added from an empty
  // old record, and the record lock is released, with *recno set, even when the write or key move
  // fails.
  s = table_->Write(header_length_ + uint64_t{count} * record_length_, rec.data(), rec.size());
  if (s.ok()) s = MoveKeys(mine, std::string(), rec);
  UnlockRecord(mine);
  *recno = mine;
  return s;
}

// The record lock is always released, whatever WriteLocked returns.
xb::Status ClassicSeat::Write(uint32_t recno, const std::string& rec,
                              const std::function<bool(const std::string&)>& check) {
  if (rec.size() != record_length_) return xb::Status::InvalidArgument("record of the wrong length");
  XB_RETURN_IF_ERROR(LockRecord(recno));
  xb::Status s = WriteLocked(recno, rec, check);
  UnlockRecord(recno);
  return s;
}

// The caller must already hold the lock on recno. `check` sees the record as it stands now; a
// false result becomes NotFound ("changed"), so a caller can refuse to overwrite a record that
// changed since it was read. Otherwise the new bytes are written and the index keys move from the
// old record to the new one.
xb::Status ClassicSeat::WriteLocked(uint32_t recno, const std::string& rec,
                                    const std::function<bool(const std::string&)>& check) {
  std::string old;
  XB_RETURN_IF_ERROR(Read(recno, &old));
  if (check && !check(old)) return xb::Status::NotFound("record " + std::to_string(recno) + " changed");
  Step("record");
  XB_RETURN_IF_ERROR(
      table_->Write(header_length_ + uint64_t{recno - 1} * record_length_, rec.data(), rec.size()));
  return MoveKeys(recno, old, rec);
}

// Deleting only writes '*' over the record's first byte; the index keys stay as they were, and
// `check` works as it does in WriteLocked.
xb::Status ClassicSeat::Delete(uint32_t recno, const std::function<bool(const std::string&)>& check) {
  XB_RETURN_IF_ERROR(LockRecord(recno));
  std::string old;
  xb::Status s = Read(recno, &old);
  if (s.ok() && check && !check(old)) s = xb::Status::NotFound("record " + std::to_string(recno) + " changed");
  if (s.ok()) Step("record");
  if (s.ok()) s = table_->Write(header_length_ + uint64_t{recno - 1} * record_length_, "*", 1);
  UnlockRecord(recno);
  return s;
}

// The scan runs from `from` (0 counts as 1) to the current count, reading blocks of up to 64
// records and testing only each record's first byte. With a count of 150, the blocks cover records
// 1-64, 65-128 and 129-150.
xb::Status ClassicSeat::ReuseDeleted(const std::string& rec, uint32_t from, uint32_t* recno) {
  uint32_t count = 0;
  XB_RETURN_IF_ERROR(RecordCount(&count));
  std::string block;
  uint32_t block_first = 0, block_count = 0;
  for (uint32_t r = from < 1 ? 1 : from; r <= count; ++r) {
    if (r >= block_first + block_count) {  // read on, 64 records at a time
      block_first = r;
      block_count = std::min<uint32_t>(64, count - r + 1);
      block.resize(size_t{block_count} * record_length_);
      XB_RETURN_IF_ERROR(table_->Read(header_length_ + uint64_t{r - 1} * record_length_,
                                      block.size(), block.data()));
    }
    if (block[size_t{r - block_first} * record_length_] != '*') continue;
    // Another seat may take it first: it is only ours when still deleted under its
    // lock. One held by somebody else is passed by rather than waited for.
    if (!LockRecord(r, std::chrono::milliseconds(0)).ok()) continue;
    xb::Status s = WriteLocked(r, rec, [](const std::string& now) { return now[0] == '*'; });
    UnlockRecord(r);
    // NotFound here means the record stopped being deleted between the block read and the lock, so
    // the scan moves on; any other error ends the search.
    if (s.IsNotFound()) continue;
    XB_RETURN_IF_ERROR(s);
    *recno = r;
    return xb::Status::Ok();
  }
  return xb::Status::NotFound("no deleted record");
}

}  // namespace classic
