// Opening a table, reading and writing its records, and its locks.
#include "engine/dbf_table.h"

#include <algorithm>
#include <cstring>

#include "engine/dbf_header.h"
#include "engine/dbf_table_impl.h"
#include "engine/lock_offsets.h"
#include "port/path.h"

namespace xb {

namespace {

// Holds the append locks for one update of the header. Exclusive opens take them too:
// it costs nothing, and other programs that share the lock bytes but not our
// open-mode byte still see the table being extended.
class AppendLocks {
 public:
  explicit AppendLocks(DbfTable::Impl* table) : table_(table) {}
  ~AppendLocks() {
    if (held_) table_->UnlockBytes(0);
  }
  AppendLocks(const AppendLocks&) = delete;
  AppendLocks& operator=(const AppendLocks&) = delete;

  Status Acquire(const std::string& what) {
    Status s = table_->LockBytes(0);
    if (s.IsLocked()) {
      return Status::Locked(table_->file->path() + ": cannot " + what +
                            ": the table header is locked by another user");
    }
    XB_RETURN_IF_ERROR(s);
    held_ = true;
    return Status::Ok();
  }

 private:
  DbfTable::Impl* table_;
  bool held_ = false;
};

// A view is made again only when the file has grown by this much (or an eighth) past
// what it covered: where views cannot reach past the end of the file (Windows), new
// records are read until then rather than mapped one by one.
constexpr uint64_t kViewStep = 1u << 20;
// Records never reach the lock bytes (see lock_offsets.h), nor does a view.
constexpr uint64_t kViewLimit = locks::kClassicAppendLock;

Status WithPath(const std::string& path, const Status& s) {
  if (s.IsCorruption()) return Status::Corruption(path + ": " + s.message());
  return s;
}

// Takes the open-mode byte: shared opens share it, an exclusive open owns it.
Status TakeOpenModeLock(port::File* file, OpenMode mode) {
  const bool exclusive = mode == OpenMode::kExclusive;
  Status s = file->TryLock(locks::kOpenModeLock, 1,
                           exclusive ? port::LockKind::kExclusive : port::LockKind::kShared);
  if (!s.IsLocked()) return s;
  if (exclusive) {
    return Status::InUse(file->path() +
                         " is in use by another user; it cannot be opened exclusively");
  }
  return Status::InUse(file->path() + " is open exclusively by another user");
}

// Another seat may have appended since the count was read: look again before
// calling a record missing.
Status CheckRecno(DbfTable* table, uint32_t recno) {
  if (recno == 0) return Status::NotFound(table->path() + ": there is no record 0");
  if (recno > table->record_count()) XB_RETURN_IF_ERROR(table->RefreshCount());
  if (recno > table->record_count()) {
    return Status::NotFound(table->path() + ": record " + std::to_string(recno) +
                            " is past the last record (" +
                            std::to_string(table->record_count()) + ")");
  }
  return Status::Ok();
}

}  // namespace

Status DbfTable::Impl::LockBytes(uint32_t recno) {
  const uint64_t fox = recno == 0 ? locks::kHeaderLock : locks::RecordLock(recno);
  if (!classic) return file->TryLock(fox, 1, port::LockKind::kExclusive);
  const uint64_t at =
      recno == 0 ? locks::kClassicAppendLock : locks::ClassicRecordLock(RecordOffset(recno));
  XB_RETURN_IF_ERROR(file->TryLock(at, 1, port::LockKind::kExclusive));
  Status s = file->TryLock(fox, 1, port::LockKind::kExclusive);
  // Nothing kept of a refused pair: a seat never waits holding half of one.
  if (!s.ok()) file->Unlock(at, 1);
  return s;
}

void DbfTable::Impl::UnlockBytes(uint32_t recno) {
  file->Unlock(recno == 0 ? locks::kHeaderLock : locks::RecordLock(recno), 1);
  if (classic) {
    file->Unlock(
        recno == 0 ? locks::kClassicAppendLock : locks::ClassicRecordLock(RecordOffset(recno)), 1);
  }
}

Status DbfTable::Impl::ReadCount(uint32_t* count) {
  uint8_t b[4];
  if (const uint8_t* p = View(4, 4)) {
    port::LoadViewWord(p, b);
  } else {
    XB_RETURN_IF_ERROR(file->Read(4, 4, b));
  }
  *count = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
           static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
  return Status::Ok();
}

bool DbfTable::Impl::GrowView(uint64_t end) {
  if (view_refused) return false;
  if (end > held) {
    uint64_t size = 0;
    if (!file->Size(&size).ok()) return false;
    // Only bytes of records the header counts and the file holds: never junk after
    // them, which another seat's append may cut.
    held = std::max(held, std::min(size, RecordOffset(info.record_count + 1)));
    if (end > held) return false;
  }
  if (end > file->view_length()) {
    if (file->view() != nullptr && held < mapped + std::max(kViewStep, mapped / 8)) return false;
    const uint64_t room = std::min(held + std::max(kViewStep, held / 2), kViewLimit);
    if (!file->MapShared(held, std::max(room, held), !read_only).ok()) {
      // No view at all: read from now on. The old one stays: try again only after
      // the file has grown another step.
      view_refused = file->view() == nullptr;
      mapped = held;
      return false;
    }
    mapped = held;
  }
  viewable = std::min(held, file->view_length());
  return end <= viewable;
}

DbfTable::DbfTable(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DbfTable::~DbfTable() = default;

Status DbfTable::Open(const std::string& path, OpenMode mode, bool read_only,
                      std::unique_ptr<DbfTable>* out) {
  std::unique_ptr<port::File> file;
  const port::Share share =
      mode == OpenMode::kExclusive ? port::Share::kExclusive : port::Share::kShared;
  if (read_only && mode == OpenMode::kExclusive) {
    // An exclusive lock needs a descriptor open for writing; the table itself still
    // refuses every write. A file we may not write falls back to a plain read-only
    // open, whose exclusive lock then fails with a clear message.
    Status s = port::File::Open(path, port::Access::kReadWrite, &file, share);
    if (s.IsInUse()) return s;
    if (!s.ok()) file.reset();
  }
  if (!file) {
    XB_RETURN_IF_ERROR(port::File::Open(
        path, read_only ? port::Access::kReadOnly : port::Access::kReadWrite, &file, share));
  }
  XB_RETURN_IF_ERROR(TakeOpenModeLock(file.get(), mode));

  // The header before the size: a seat appends the record before it counts it, so
  // the file is then known to hold every record the header counts (the other way
  // round, an append in between made a sound table look cut short).
  std::string head(32, '\0');
  size_t got = 0;
  XB_RETURN_IF_ERROR(file->ReadUpTo(0, head.size(), head.data(), &got));
  head.resize(got);
  if (head.size() == 32) {
    const uint16_t header_len =
        static_cast<uint16_t>(static_cast<uint8_t>(head[8]) | static_cast<uint8_t>(head[9]) << 8);
    if (header_len > 32) {
      head.resize(header_len);
      XB_RETURN_IF_ERROR(file->ReadUpTo(0, header_len, head.data(), &got));
      head.resize(got);
    }
  }
  uint64_t size = 0;
  XB_RETURN_IF_ERROR(file->Size(&size));
  auto impl = std::make_unique<Impl>();
  XB_RETURN_IF_ERROR(WithPath(file->path(), ParseDbfHeader(head, size, &impl->info,
                                                           &impl->fields)));
  impl->classic = (impl->info.flags & kDbfFlagStructuralIndex) == 0;
  impl->file = std::move(file);
  impl->mode = mode;
  impl->read_only = read_only;
  impl->GrowView(impl->info.header_length);
  out->reset(new DbfTable(std::move(impl)));
  return Status::Ok();
}

const std::string& DbfTable::path() const { return impl_->file->path(); }
OpenMode DbfTable::mode() const { return impl_->mode; }
bool DbfTable::read_only() const { return impl_->read_only; }
const DbfHeaderInfo& DbfTable::header() const { return impl_->info; }
const std::vector<FieldDef>& DbfTable::fields() const { return impl_->fields; }
uint16_t DbfTable::record_length() const { return impl_->info.record_length; }
uint32_t DbfTable::record_count() const { return impl_->info.record_count; }
bool DbfTable::classic_locks() const { return impl_->classic; }
port::File* DbfTable::file() { return impl_->file.get(); }

int DbfTable::FieldIndex(const std::string& name) const {
  for (size_t i = 0; i < impl_->fields.size(); ++i) {
    if (port::EqualsNoCase(impl_->fields[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

Status DbfTable::RefreshCount() { return impl_->ReadCount(&impl_->info.record_count); }

Status DbfTable::ReadRecord(uint32_t recno, std::string* rec) {
  XB_RETURN_IF_ERROR(CheckRecno(this, recno));
  const uint16_t len = impl_->info.record_length;
  rec->resize(len);
  const uint64_t at = impl_->RecordOffset(recno);
  if (const uint8_t* p = impl_->View(at, len)) {
    std::memcpy(rec->data(), p, len);
    return Status::Ok();
  }
  return impl_->file->Read(at, len, rec->data());
}

Status DbfTable::WriteRecord(uint32_t recno, const std::string& rec) {
  if (impl_->read_only) return Status::ReadOnly(path() + " is open read-only");
  if (rec.size() != impl_->info.record_length) {
    return Status::InvalidArgument(path() + ": a record is " +
                                   std::to_string(impl_->info.record_length) + " bytes, not " +
                                   std::to_string(rec.size()));
  }
  XB_RETURN_IF_ERROR(CheckRecno(this, recno));
  return impl_->file->Write(impl_->RecordOffset(recno), rec.data(), rec.size());
}

Status DbfTable::WriteField(uint32_t recno, int field, const std::string& bytes) {
  if (impl_->read_only) return Status::ReadOnly(path() + " is open read-only");
  if (field < 0 || static_cast<size_t>(field) >= impl_->fields.size()) {
    return Status::InvalidArgument(path() + ": no field number " + std::to_string(field));
  }
  const FieldDef& f = impl_->fields[field];
  if (bytes.size() != f.width) {
    return Status::InvalidArgument(path() + ": field " + f.name + " is " +
                                   std::to_string(f.width) + " bytes, not " +
                                   std::to_string(bytes.size()));
  }
  XB_RETURN_IF_ERROR(CheckRecno(this, recno));
  return impl_->file->Write(impl_->RecordOffset(recno) + f.offset, bytes.data(), bytes.size());
}

Status DbfTable::WriteChanges(uint32_t recno, const std::string& old_rec,
                              const std::string& new_rec) {
  if (impl_->read_only) return Status::ReadOnly(path() + " is open read-only");
  const size_t len = impl_->info.record_length;
  if (old_rec.size() != len || new_rec.size() != len) {
    return Status::InvalidArgument(path() + ": a record is " + std::to_string(len) + " bytes");
  }
  size_t first = 0;
  while (first < len && old_rec[first] == new_rec[first]) ++first;
  if (first == len) return Status::Ok();
  size_t last = len - 1;
  while (old_rec[last] == new_rec[last]) --last;
  XB_RETURN_IF_ERROR(CheckRecno(this, recno));
  // A write, not a store into the view: records lie all over the table, and the first
  // store into each page of the system's cache costs a fault dearer than the write.
  return impl_->file->Write(impl_->RecordOffset(recno) + first, new_rec.data() + first,
                            last - first + 1);
}

Status DbfTable::SetDeleted(uint32_t recno, bool deleted) {
  if (impl_->read_only) return Status::ReadOnly(path() + " is open read-only");
  XB_RETURN_IF_ERROR(CheckRecno(this, recno));
  const char flag = deleted ? '*' : ' ';
  return impl_->file->Write(impl_->RecordOffset(recno), &flag, 1);
}

Status DbfTable::Append(const std::string& rec, uint32_t* recno) {
  return AppendLocked(rec, nullptr, recno);
}

Status DbfTable::AppendLocked(const std::string& rec, const AppendHook& before,
                              uint32_t* recno) {
  const uint16_t rec_len = impl_->info.record_length;
  if (rec.size() != rec_len) {
    return Status::InvalidArgument(path() + ": a record is " + std::to_string(rec_len) +
                                   " bytes, not " + std::to_string(rec.size()));
  }
  return impl_->AppendRecords(rec, before, before != nullptr, recno);
}

Status DbfTable::AppendFilled(std::string* rec, const AppendFill& fill, uint32_t* recno,
                              bool lock_record) {
  const uint16_t rec_len = impl_->info.record_length;
  if (rec->size() != rec_len) {
    return Status::InvalidArgument(path() + ": a record is " + std::to_string(rec_len) +
                                   " bytes, not " + std::to_string(rec->size()));
  }
  // Impl::AppendRecords copies the bytes only after its `before` hook has run, so what
  // `fill` writes into the record is what reaches the file.
  const AppendHook before = [&](uint32_t n) {
    XB_RETURN_IF_ERROR(fill(n, rec));
    if (rec->size() != rec_len) return Status::InvalidArgument(path() + ": the record changed length");
    return Status::Ok();
  };
  return impl_->AppendRecords(*rec, before, lock_record, recno, lock_record);
}

Status DbfTable::AppendRecords(std::string_view recs, uint32_t* first) {
  return impl_->AppendRecords(recs, nullptr, false, first);
}

Status DbfTable::Impl::AppendRecords(std::string_view recs, const AppendHook& before,
                                     bool keep_locked, uint32_t* first, bool lock_record) {
  const std::string& path = file->path();
  if (read_only) return Status::ReadOnly(path + " is open read-only");
  const uint16_t rec_len = info.record_length;
  if (recs.empty() || recs.size() % rec_len != 0) {
    return Status::InvalidArgument(path + ": " + std::to_string(recs.size()) +
                                   " bytes are not whole records of " + std::to_string(rec_len));
  }
  const uint32_t n = static_cast<uint32_t>(recs.size() / rec_len);
  AppendLocks append_locks(this);
  XB_RETURN_IF_ERROR(append_locks.Acquire("append a record"));

  // The count as the header says now, under the append locks of every scheme: no
  // program that locks where we do can be half way through an append.
  uint32_t count = 0;
  XB_RETURN_IF_ERROR(ReadCount(&count));
  const uint32_t new_count = count + n;
  const uint64_t end = RecordOffset(new_count) + rec_len;
  // Records must stay below the lock bytes: on Windows those locks are mandatory and
  // would make locked records unreadable.
  if (new_count < count || locks::TableIsFull(classic, new_count, end + 1)) {
    return Status::NotSupported(path + ": the table is full (it would reach its lock bytes)");
  }
  // The new record's own locks, before any byte of it is written: refused while
  // another program holds the whole table (its lock covers records still to come).
  bool record_locked = false;
  if (lock_record && mode == OpenMode::kShared && n == 1 && locked.count(count + 1) == 0) {
    Status s = LockBytes(count + 1);
    if (s.IsLocked()) {
      return Status::Locked(path + ": cannot append a record: the table is locked by another user");
    }
    XB_RETURN_IF_ERROR(s);
    record_locked = true;
  }
  auto give_back = [&] {
    if (record_locked) UnlockBytes(count + 1);
  };
  if (before) {
    Status s = before(count + 1);
    if (!s.ok()) {
      give_back();
      return s;
    }
  }
  // Copied only now: AppendFilled's hook may have written into them.
  std::string bytes;
  bytes.reserve(recs.size() + 1);
  bytes.append(recs);
  bytes.push_back(static_cast<char>(kDbfEofMark));
  Status s = file->Write(RecordOffset(count + 1), bytes.data(), bytes.size());
  if (!s.ok()) {
    give_back();
    return s;
  }
  int y, m, d;
  DbfToday(&y, &m, &d);
  const std::string head = DbfDateAndCountBytes(y, m, d, new_count);
  uint8_t* view = file->writable_view();
  if (view != nullptr && viewable >= 8) {
    // Stored rather than written: the count is one aligned word, which nobody sees
    // half changed, and it goes after the records it counts (the date bytes only tell
    // the day of the last change).
    const auto* b = reinterpret_cast<const uint8_t*>(head.data());
    std::memcpy(view + 1, b, 3);
    port::StoreViewWord(view + 4, b + 3);
  } else {
    s = file->Write(1, head.data(), head.size());
    if (!s.ok()) {
      give_back();
      return s;
    }
  }
  // Junk after the end mark (left by a writer that died before counting its record)
  // goes, so the file ends at 0x1A. Only under the append locks of both schemes, where
  // no append of a program that locks like us is in progress. When the count is the
  // one this open wrote last, the file ended at its own mark and nobody appended since
  // (a seat that died mid-append left at most the records and mark just written over),
  // so there is nothing to look for.
  if (appended_count == 0 || count != appended_count) {
    uint64_t size = 0;
    s = file->Size(&size);
    if (s.ok() && size > end + 1) s = file->Truncate(end + 1);
    if (!s.ok()) {
      give_back();
      return s;
    }
  }
  appended_count = new_count;
  // The new records are in the file: the view may show them without looking at the size.
  held = std::max(held, RecordOffset(new_count + 1));
  viewable = std::min(held, file->view_length());

  info.record_count = new_count;
  info.year = y;
  info.month = m;
  info.day = d;
  if (record_locked) {
    if (keep_locked) {
      locked.insert(count + 1);
    } else {
      UnlockBytes(count + 1);
    }
  }
  *first = count + 1;
  return Status::Ok();
}

std::string DbfTable::BlankRecord() const { return std::string(impl_->info.record_length, ' '); }

Status DbfTable::LockRecord(uint32_t recno) {
  if (impl_->mode == OpenMode::kExclusive) return Status::Ok();
  if (impl_->read_only) return Status::ReadOnly(path() + " is open read-only");
  if (recno == 0 || recno >= locks::kHeaderLock) {
    return Status::InvalidArgument(path() + ": cannot lock record " + std::to_string(recno));
  }
  if (impl_->locked.count(recno) != 0 || impl_->table_locked) return Status::Ok();
  Status s = impl_->LockBytes(recno);
  if (s.IsLocked()) {
    return Status::Locked(path() + ": record " + std::to_string(recno) +
                          " is locked by another user");
  }
  XB_RETURN_IF_ERROR(s);
  impl_->locked.insert(recno);
  return Status::Ok();
}

Status DbfTable::UnlockRecord(uint32_t recno) {
  if (impl_->mode == OpenMode::kExclusive) return Status::Ok();
  if (impl_->locked.erase(recno) == 0) return Status::Ok();
  impl_->UnlockBytes(recno);
  return Status::Ok();
}

bool DbfTable::IsRecordLockedByMe(uint32_t recno) const {
  return impl_->mode == OpenMode::kExclusive || impl_->table_locked ||
         impl_->locked.count(recno) != 0;
}

namespace {

// The bytes of the whole-table lock: the classic range and FoxPro's, as one range
// (Windows refuses overlapping locks even of one handle), ending at the header byte.
void TableLockRange(const DbfTable::Impl& t, uint64_t* start, uint64_t* len) {
  uint64_t from = locks::FoxTableLockStart(t.info.header_length, t.info.record_length);
  if (t.classic) from = std::min(from, locks::kClassicTableLock);
  *start = from;
  *len = locks::kHeaderLock - from + 1;
}

}  // namespace

Status DbfTable::LockTable() {
  if (impl_->mode == OpenMode::kExclusive || impl_->table_locked) return Status::Ok();
  if (impl_->read_only) return Status::ReadOnly(path() + " is open read-only");
  if (!impl_->locked.empty()) {
    return Status::InvalidArgument(path() + ": the table is locked while holding a record lock");
  }
  uint64_t start = 0, len = 0;
  TableLockRange(*impl_, &start, &len);
  Status s = impl_->file->TryLock(start, len, port::LockKind::kExclusive);
  if (s.IsLocked()) return Status::Locked(path() + " is in use by another user (a record is locked)");
  XB_RETURN_IF_ERROR(s);
  impl_->table_locked = true;
  return Status::Ok();
}

Status DbfTable::UnlockTable() {
  if (!impl_->table_locked) return Status::Ok();
  impl_->table_locked = false;
  uint64_t start = 0, len = 0;
  TableLockRange(*impl_, &start, &len);
  return impl_->file->Unlock(start, len);
}

Status DbfTable::SetIndexFlag(bool has_index) {
  if (impl_->read_only) return Status::ReadOnly(path() + " is open read-only");
  port::File* file = impl_->file.get();
  AppendLocks append_locks(impl_.get());
  XB_RETURN_IF_ERROR(append_locks.Acquire("change the index flag"));
  uint8_t flags = 0;
  XB_RETURN_IF_ERROR(file->Read(28, 1, &flags));
  if (has_index) {
    flags |= kDbfFlagStructuralIndex;
  } else {
    flags &= static_cast<uint8_t>(~kDbfFlagStructuralIndex);
  }
  XB_RETURN_IF_ERROR(file->Write(28, &flags, 1));
  impl_->info.flags = flags;
  return Status::Ok();
}

}  // namespace xb
