// Writing through a dataset.
//
// Update: the buffer was filled by Edit without any lock. On Update the record is
// locked (retried by the lock policy), read again, and only the fields whose value
// changed are written, so two seats that change different fields of one record both
// keep their change. They go to the file in one write (the span from the first to the
// last changed byte), so the record is never seen, or left, half changed. The update
// lock of every index file whose entries move is taken before the first byte is
// written: if it cannot be had, nothing is written at all. A change that moves no
// entry of a file leaves that file unlocked.
//
// AddNew + Update: with reuse on, the first record of the controlling order is taken
// when it is a deleted one (a deleted record is blanked, so its keys sort first). It
// is read again under its lock and used only if it is still deleted: two seats that
// both found the same free record must not write into one record. Otherwise a record
// is appended under the header lock.
//
// A write watcher (on_write) is told of each write under the record's lock before any
// byte moves, so that what it keeps beside the table (the diary's history) is written
// first: a seat killed in between leaves a note of a write that did not happen, never
// a write without its note. It runs before the index update lock is taken, except for
// an append at the end, whose number is known only under the append locks.
//
// Lock order, so that two seats never wait for each other in a circle: record lock,
// then index update lock; or index update lock, then header lock (appends). Nobody
// waits for a record lock while holding the index or the header lock.
#include <algorithm>

#include "dataset/dataset.h"
#include "dataset/dataset_impl.h"
#include "port/path.h"

namespace xb {

namespace {

std::vector<CdxFile*> All(const std::vector<std::unique_ptr<CdxFile>>& files) {
  std::vector<CdxFile*> out;
  for (const auto& f : files) out.push_back(f.get());
  return out;
}

// Holds the index update lock of the index files given.
class IndexUpdate {
 public:
  IndexUpdate(std::vector<CdxFile*> files, const LockPolicy& policy) : files_(std::move(files)) {
    for (CdxFile* f : files_) {
      status_ = RetryWhileLocked(policy, [&] { return f->BeginUpdate(); });
      if (!status_.ok()) break;
      ++held_;
    }
  }
  ~IndexUpdate() { Finish(); }
  const Status& status() const { return status_; }
  // Names the record about to be written, before its first byte: a seat that finds
  // this update interrupted mends that record's entries.
  Status Mark(uint32_t recno) {
    for (size_t i = 0; i < held_; ++i) XB_RETURN_IF_ERROR(files_[i]->MarkRecord(recno));
    return Status::Ok();
  }
  Status Apply(uint32_t recno, const std::string& old_rec, const std::string& new_rec) {
    for (size_t i = 0; i < held_; ++i) {
      XB_RETURN_IF_ERROR(files_[i]->UpdateRecordKeys(recno, old_rec, new_rec));
    }
    return Status::Ok();
  }
  Status Finish() {
    Status first;
    for (size_t i = 0; i < held_; ++i) {
      Status s = files_[i]->EndUpdate();
      if (first.ok() && !s.ok()) first = s;
    }
    held_ = 0;
    return first;
  }

 private:
  std::vector<CdxFile*> files_;
  size_t held_ = 0;
  Status status_;
};

DataEvent EventFor(const Status& s, DataEvent locked_event) {
  return s.IsLocked() ? locked_event : DataEvent::kWriteFailed;
}

}  // namespace

void Dataset::Edit() {
  Impl& m = *impl_;
  if (!m.dbf) return;
  Refresh();
  const auto& fields = m.dbf->fields();
  m.buffer.assign(fields.size(), Value());
  m.modified.assign(fields.size(), false);
  for (size_t i = 0; i < fields.size(); ++i) {
    Value v = FieldGet(static_cast<int>(i));
    auto hook = m.get_hooks.find(fields[i].name);
    m.buffer[i] = hook == m.get_hooks.end() ? v : hook->second(v);
  }
  m.editing = true;
  m.appending = false;
  m.edit_recno = m.eof ? 0 : m.recno;
}

void Dataset::AddNew() {
  Impl& m = *impl_;
  if (!m.dbf) return;
  const auto& fields = m.dbf->fields();
  // The blank values are decoded once per open table, not for every new record.
  if (m.blank_values.size() != fields.size()) {
    m.blank_values.clear();
    for (const FieldDef& f : fields) m.blank_values.push_back(DecodeField(f, BlankField(f)));
  }
  m.buffer = m.blank_values;
  m.modified.assign(fields.size(), false);
  if (!m.get_hooks.empty()) {
    for (size_t i = 0; i < fields.size(); ++i) {
      auto hook = m.get_hooks.find(fields[i].name);
      if (hook != m.get_hooks.end()) m.buffer[i] = hook->second(m.blank_values[i]);
    }
  }
  m.editing = true;
  m.appending = true;
  m.edit_recno = 0;
}

bool Dataset::Editing() const { return impl_->editing; }
bool Dataset::Appending() const { return impl_->appending; }

Value Dataset::BufferGet(const std::string& name) const {
  int pos = FieldPos(name);
  if (pos < 0 || static_cast<size_t>(pos) >= impl_->buffer.size()) return Value();
  return impl_->buffer[pos];
}

bool Dataset::FieldPut(const std::string& name, const Value& v) {
  Impl& m = *impl_;
  int pos = FieldPos(name);
  if (!m.editing || pos < 0 || static_cast<size_t>(pos) >= m.buffer.size()) return false;
  m.buffer[pos] = v;
  m.modified[pos] = true;
  return true;
}

bool Dataset::IsModified(const std::string& name) const {
  int pos = FieldPos(name);
  return pos >= 0 && static_cast<size_t>(pos) < impl_->modified.size() && impl_->modified[pos];
}

void Dataset::Cancel() {
  impl_->editing = impl_->appending = false;
  impl_->buffer.clear();
  impl_->modified.clear();
}

Status Dataset::Impl::MergeBuffer(const std::string& base, std::string* out) const {
  *out = base;
  const auto& fields = dbf->fields();
  for (size_t i = 0; i < fields.size(); ++i) {
    if (!modified[i]) continue;
    Value v = buffer[i];
    auto hook = set_hooks.find(fields[i].name);
    if (hook != set_hooks.end()) v = hook->second(v);
    std::string bytes;
    Status s = EncodeField(fields[i], v, &bytes);
    if (!s.ok()) return Status::InvalidArgument("field " + fields[i].name + ": " + s.message());
    out->replace(fields[i].offset, fields[i].width, bytes);
  }
  return Status::Ok();
}

bool Dataset::Update() {
  Impl& m = *impl_;
  if (!m.dbf || !m.editing) return false;
  if (m.appending) {
    bool ok = [&] {
      // Reuse a deleted record when the first one in order is free.
      if (reuse_deleted) {
        uint32_t candidate = 0;
        std::string probe;
        if (m.order) {
          TagCursor c(m.order);
          if (c.First().ok() && c.valid()) candidate = c.recno();
        } else if (m.dbf->RefreshCount().ok() && m.dbf->record_count() > 0) {
          candidate = 1;
        }
        if (candidate != 0 && m.dbf->ReadRecord(candidate, &probe).ok() && probe[0] == '*') {
          Status s = RetryWhileLocked(m.policy(), [&] { return m.dbf->LockRecord(candidate); });
          if (s.ok()) {
            std::string fresh;
            bool still_free = m.dbf->ReadRecord(candidate, &fresh).ok() && fresh[0] == '*';
            if (still_free) {
              std::string rec;
              s = m.MergeBuffer(m.dbf->BlankRecord(), &rec);
              if (s.ok()) s = m.Watch(WriteKind::kAppend, candidate, fresh, rec);
              IndexUpdate iu(s.ok() ? All(m.indexes) : std::vector<CdxFile*>(), m.policy());
              if (s.ok()) s = iu.status();
              if (s.ok()) s = iu.Mark(candidate);
              if (s.ok()) s = m.dbf->WriteRecord(candidate, rec);
              if (s.ok()) s = iu.Apply(candidate, fresh, rec);
              Status fin = iu.Finish();
              if (s.ok()) s = fin;
              m.dbf->UnlockRecord(candidate);
              if (!s.ok()) {
                status_ = s;
                ReportDataEvent(EventFor(s, DataEvent::kIndexLocked), table, s);
                return false;
              }
              m.recno = candidate;
              return true;
            }
            m.dbf->UnlockRecord(candidate);
          }
        }
      }
      std::string rec;
      Status s = m.MergeBuffer(m.dbf->BlankRecord(), &rec);
      if (!s.ok()) {
        status_ = s;
        ReportDataEvent(DataEvent::kWriteFailed, table, s);
        return false;
      }
      IndexUpdate iu(All(m.indexes), m.policy());
      if (!iu.status().ok()) {
        status_ = iu.status();
        ReportDataEvent(EventFor(status_, DataEvent::kIndexLocked), table, status_);
        return false;
      }
      // The index names the new record before its bytes reach the file, under the
      // table's append locks, which other programs append under too (they do not take
      // the index lock first); the record stays locked until its entries are in.
      uint32_t recno = 0;
      s = RetryWhileLocked(m.policy(), [&] {
        return m.dbf->AppendLocked(
            rec,
            [&](uint32_t n) {
              XB_RETURN_IF_ERROR(m.Watch(WriteKind::kAppend, n, std::string(), rec));
              return iu.Mark(n);
            },
            &recno);
      });
      if (!s.ok()) {
        status_ = s;
        ReportDataEvent(s.IsLocked() ? DataEvent::kAppendFailed : DataEvent::kWriteFailed, table, s);
        return false;
      }
      s = iu.Apply(recno, std::string(), rec);
      Status fin = iu.Finish();
      if (s.ok()) s = fin;
      m.dbf->UnlockRecord(recno);
      if (!s.ok()) {
        status_ = s;
        ReportDataEvent(DataEvent::kWriteFailed, table, s);
        return false;
      }
      m.recno = recno;
      return true;
    }();
    const uint32_t written = m.recno;
    Cancel();
    if (!ok) return false;
    GoTo(written);
    return true;
  }

  // Changing an existing record.
  if (m.eof || m.recno != m.edit_recno) {
    status_ = Status::InvalidArgument("the dataset left the record being edited");
    ReportDataEvent(DataEvent::kRecordMoved, table, status_);
    Cancel();
    return false;
  }
  const uint32_t recno = m.recno;
  Status s = RetryWhileLocked(m.policy(), [&] { return m.dbf->LockRecord(recno); });
  if (!s.ok()) {
    status_ = s;
    ReportDataEvent(EventFor(s, DataEvent::kRecordLocked), table, s);
    Cancel();
    return false;
  }
  std::string fresh, rec;
  s = m.dbf->ReadRecord(recno, &fresh);
  if (s.ok()) s = m.MergeBuffer(fresh, &rec);
  if (s.ok() && rec != fresh) s = m.Watch(WriteKind::kChange, recno, fresh, rec);
  if (s.ok() && rec != fresh) {
    // Index files whose entries stay as they are need not be locked: the record lock
    // already keeps everyone else off this record's entries.
    std::vector<CdxFile*> moved;
    for (auto& f : m.indexes) {
      if (f->KeysChange(fresh, rec)) moved.push_back(f.get());
    }
    IndexUpdate iu(moved, m.policy());
    s = iu.status();
    if (s.ok()) s = iu.Mark(recno);
    // The fields changed here merged into the record read under its lock, written at
    // once: a seat that dies in between leaves the record old or new, never torn.
    if (s.ok()) s = m.dbf->WriteChanges(recno, fresh, rec);
    if (s.ok()) s = iu.Apply(recno, fresh, rec);
    Status fin = iu.Finish();
    if (s.ok()) s = fin;
  }
  m.dbf->UnlockRecord(recno);
  Cancel();
  if (!s.ok()) {
    status_ = s;
    ReportDataEvent(EventFor(s, DataEvent::kIndexLocked), table, s);
    Refresh();
    return false;
  }
  GoTo(recno);
  return true;
}

bool Dataset::Delete() {
  Impl& m = *impl_;
  if (!m.dbf || m.eof) return false;
  const uint32_t recno = m.recno;
  // Where to go afterwards: the next visible record, found before the keys move.
  Skip(1);
  const bool next_eof = m.eof;
  const uint32_t next = m.recno;
  GoTo(recno);

  Status s = RetryWhileLocked(m.policy(), [&] { return m.dbf->LockRecord(recno); });
  if (!s.ok()) {
    status_ = s;
    ReportDataEvent(EventFor(s, DataEvent::kRecordLocked), table, s);
    return false;
  }
  std::string fresh;
  s = m.dbf->ReadRecord(recno, &fresh);
  if (s.ok()) {
    if (reuse_deleted) {
      std::string blank = m.dbf->BlankRecord();
      blank[0] = '*';
      s = m.Watch(WriteKind::kDelete, recno, fresh, blank);
      IndexUpdate iu(s.ok() ? All(m.indexes) : std::vector<CdxFile*>(), m.policy());
      if (s.ok()) s = iu.status();
      if (s.ok()) s = iu.Mark(recno);
      if (s.ok()) s = m.dbf->WriteRecord(recno, blank);
      if (s.ok()) s = iu.Apply(recno, fresh, blank);
      Status fin = iu.Finish();
      if (s.ok()) s = fin;
    } else {
      std::string flagged = fresh;
      flagged[0] = '*';
      s = m.Watch(WriteKind::kDelete, recno, fresh, flagged);
      if (s.ok()) s = m.dbf->SetDeleted(recno, true);
    }
  }
  m.dbf->UnlockRecord(recno);
  if (!s.ok()) {
    status_ = s;
    ReportDataEvent(EventFor(s, DataEvent::kIndexLocked), table, s);
    Refresh();
    return false;
  }
  if (next_eof) {
    m.SetEof();
  } else {
    GoTo(next);
  }
  return true;
}

bool Dataset::Reindex(const ProgressFn& progress) {
  Impl& m = *impl_;
  if (!m.dbf) return false;
  const State st = SaveState();
  const std::vector<std::string> paths = m.index_paths;
  const std::string table_path = m.dbf->path();
  const bool ro = read_only;
  // Let go of our own handles first: an exclusive open must not collide with them.
  m.cursor.reset();
  m.order = nullptr;
  m.indexes.clear();
  m.index_paths.clear();
  m.dbf.reset();

  Status result;
  {
    std::unique_ptr<DbfTable> excl;
    result = DbfTable::Open(table_path, OpenMode::kExclusive, false, &excl);
    for (size_t i = 0; result.ok() && i < paths.size(); ++i) {
      std::unique_ptr<CdxFile> cdx;
      result = CdxFile::Open(paths[i], OpenMode::kExclusive, false, &excl->fields(), &cdx);
      if (result.ok()) result = cdx->Reindex(excl.get(), progress);
    }
  }
  // Back to shared use in every case.
  Status reopen = DbfTable::Open(table_path, m.open_mode, ro, &m.dbf);
  if (reopen.ok()) {
    for (const std::string& p : paths) {
      if (!AddIndex(p)) {
        reopen = status_;
        break;
      }
    }
  }
  if (reopen.ok()) RestoreState(st);
  if (progress) progress(0, 0);
  status_ = result.ok() ? reopen : result;
  return result.ok() && reopen.ok();
}

}  // namespace xb
