/*
 * Moves over one table's records for a form. Open resolves the path through the DataSource, opens
 * the table, takes a work area and runs the table watcher and both opening handlers; AddIndex
 * attaches index files, and the first tag found sets the order. Every move settles on a visible
 * record: not marked deleted, inside the scope and accepted by the filter. It walks either a
 * TagCursor in index order (SettleCursor) or record numbers (SettleNatural). The current record's
 * bytes live in Impl::rec, and after GoTo or SetOrder the cursor is only marked behind, to be
 * placed by CatchUpCursor before the next move that uses it.
 */
#include "dataset/dataset.h"

#include <algorithm>
#include <cstring>

#include "dataset/dataset_impl.h"
#include "dataset/work_area.h"
#include "port/path.h"

namespace xb {

namespace {

// Byte comparison, so a seek matches the key's stored bytes exactly, with no collation.
bool StartsWith(const std::string& key, const std::string& prefix) {
  return key.size() >= prefix.size() && std::memcmp(key.data(), prefix.data(), prefix.size()) == 0;
}

// Compares the first prefix.size() bytes of key with prefix.
int ComparePrefix(const std::string& key, const std::string& prefix) {
  // Only the prefix's length counts: key "ABC" against "AB" gives 0, "A" against "AB" gives -1,
  // and "AC" against "AB" a positive value. Scope bounds thus admit every key that starts with the
  // bound.
  size_t n = std::min(key.size(), prefix.size());
  int c = std::memcmp(key.data(), prefix.data(), n);
  if (c != 0) return c;
  return key.size() < prefix.size() ? -1 : 0;
}

// The default alias: the path and everything from the first dot are dropped and the rest is
// upper-cased, so "data/cli.v2.dbf" gives "CLI".
std::string BaseAlias(const std::string& table) {
  std::string base = port::BaseName(port::NativePath(table));
  size_t dot = base.find('.');
  if (dot != std::string::npos) base.resize(dot);
  return port::UpperAscii(base);
}

// Watchers by upper-case file name. Set at start-up, before any table opens, and read
// by every opening: the program's datasets all live on its one thread.
std::map<std::string, Dataset::Handler>& TableWatchers() {
  // Keyed by the upper-cased base name with its extension, unlike the alias.
  static std::map<std::string, Dataset::Handler> watchers;
  return watchers;
}

const Dataset::Handler* TableWatcher(const std::string& table) {
  const auto& all = TableWatchers();
  // With no watcher registered, the path work below is skipped.
  if (all.empty()) return nullptr;
  auto it = all.find(port::UpperAscii(port::BaseName(port::NativePath(table))));
  return it == all.end() ? nullptr : &it->second;
}

}  // namespace

void Dataset::WatchTable(const std::string& file_name, Handler attach) {
  const std::string name = port::UpperAscii(port::BaseName(port::NativePath(file_name)));
  // An empty handler removes the watcher for that file.
  if (attach) {
    TableWatchers()[name] = std::move(attach);
  } else {
    TableWatchers().erase(name);
  }
}

// ---------------------------------------------------------------- Impl helpers

const LockPolicy& Dataset::Impl::policy() const { return self->source_->lock_policy; }

std::string Dataset::Impl::BlankRecord() const { return dbf ? dbf->BlankRecord() : std::string(); }

void Dataset::Impl::SetEof() {
  eof = true;
  // One past the last record, with a blank record, so fields read at the end come back blank.
  recno = dbf ? dbf->record_count() + 1 : 0;
  rec = BlankRecord();
}

bool Dataset::Impl::ReadCurrent(uint32_t r) {
  // Record 0 or a failed read leaves the dataset at the end. Visibility is not checked, so a
  // deleted or filtered record can become current this way.
  if (r == 0 || !dbf->ReadRecord(r, &rec).ok()) {
    SetEof();
    return false;
  }
  recno = r;
  eof = false;
  return true;
}

bool Dataset::Impl::InScopeTop(const std::string& key) const {
  // An empty bound, or no scope at all, lets every key through.
  return !scoped || scope_top.empty() || ComparePrefix(key, scope_top) >= 0;
}

bool Dataset::Impl::InScopeBottom(const std::string& key) const {
  return !scoped || scope_bottom.empty() || ComparePrefix(key, scope_bottom) <= 0;
}

bool Dataset::Impl::Visible(const std::string& record, const std::string* key) const {
  // A record that is empty or flagged deleted ('*' in its first byte) is hidden. Scope is checked
  // only when a key is given, that is, in index order.
  if (record.empty() || record[0] == '*') return false;
  if (key != nullptr && (!InScopeTop(*key) || !InScopeBottom(*key))) return false;
  if (filter) {
    Value v = filter->Evaluate(record);
    // A filter that yields anything but a logical true hides the record.
    if (v.type != Type::kLogical || !v.log) return false;
  }
  return true;
}

bool Dataset::Impl::SettleCursor(int dir) {
  // Records are read into `candidate` and swapped with `rec`: both keep their buffers,
  // so moving allocates nothing.
  std::string& record = candidate;
  // Keys come in order, so the first key past the far bound ends the search, since no later entry
  // can be back in scope. Unreadable or hidden records are stepped over.
  while (cursor->valid()) {
    const std::string& key = cursor->key();
    if (dir > 0 && !InScopeBottom(key)) return false;
    if (dir < 0 && !InScopeTop(key)) return false;
    if (dbf->ReadRecord(cursor->recno(), &record).ok() && Visible(record, &key)) {
      recno = cursor->recno();
      rec.swap(record);
      eof = false;
      return true;
    }
    Status s = dir > 0 ? cursor->Next() : cursor->Prev();
    if (!s.ok()) return false;
    if (dir > 0 ? cursor->eof() : cursor->bof()) return false;
  }
  return false;
}

bool Dataset::Impl::SettleNatural(uint32_t from, int dir) {
  // Re-reads the count so records appended since the last move are walked too.
  dbf->RefreshCount();
  const uint32_t count = dbf->record_count();
  std::string& record = candidate;
  // A start past the count, as when Skip leaves the last record, finds nothing.
  for (uint32_t r = from; r >= 1 && r <= count; r += dir) {
    if (dbf->ReadRecord(r, &record).ok() && Visible(record, nullptr)) {
      recno = r;
      rec.swap(record);
      eof = false;
      return true;
    }
    // Stops after record 1 instead of stepping on to 0.
    if (dir < 0 && r == 1) break;
  }
  return false;
}

// The cursor is placed on the current record only when a move needs it to stand there:
// many GoTo calls (every Update ends in one) are followed by no move at all.
void Dataset::Impl::SyncCursorToRecord() { cursor_behind = order != nullptr && !eof; }

void Dataset::Impl::CatchUpCursor() {
  // Seeking with both key and record number places the cursor on this record's own entry among
  // equal keys.
  if (!cursor_behind) return;
  cursor_behind = false;
  if (order == nullptr || eof) return;
  cursor->SeekEntry(order->KeyForRecord(rec), recno);
}

// ---------------------------------------------------------------- Dataset

Dataset::Dataset(DataSource* source) : impl_(std::make_unique<Impl>()), source_(source) {
  // Registers with the DataSource so CloseAll and CloseProcess can reach it; the destructor
  // detaches only after closing.
  impl_->self = this;
  source_->Attach(this);
}

Dataset::~Dataset() {
  Close();
  source_->Detach(this);
}

bool Dataset::Open() {
  // Reopening first releases the previous work area and indexes.
  Close();
  Impl& m = *impl_;
  const std::string path = source_->Resolve(table);
  // An explicit mode wins over the data source's default.
  m.open_mode = mode.value_or(source_->default_mode);
  // Clears any earlier fault, so the fault describes only this attempt.
  Fail(Fault::kNone, std::string());
  status_ = DbfTable::Open(path, m.open_mode, read_only, &m.dbf);
  if (!status_.ok()) {
    // Quietly: the caller decides how to tell the user (REDUSE asks to retry).
    Fail(status_.IsCorruption() ? Fault::kTableDamaged : Fault::kOther, table);
    // No work area has been taken yet, so dropping the table is enough.
    m.dbf.reset();
    return false;
  }
  // Work area 0 means none was free.
  m.area = WorkAreas::Instance().Acquire(alias.empty() ? BaseAlias(table) : alias, this);
  if (m.area == 0) {
    status_ = Status::InUse("no free work area for " + table);
    Fail(Fault::kOther, table);
    m.dbf.reset();
    return false;
  }
  // The watcher runs before the caller's handlers. A refusal keeps any status the watcher set,
  // else writes its own, and closes.
  if (const Handler* watch = TableWatcher(table); watch != nullptr && !(*watch)(*this)) {
    if (status_.ok()) status_ = Status::InvalidArgument("the watcher of " + table + " refused it");
    Fail(Fault::kOther, table);
    Close();
    return false;
  }
  if (on_open && !on_open(*this)) {
    if (status_.ok()) status_ = Status::InvalidArgument("opening handler refused " + table);
    // A fault the handler set itself is kept.
    if (fault_ == Fault::kNone) Fail(Fault::kOther, table);
    Close();
    return false;
  }
  // on_post_open sees the dataset already on its first visible record.
  GoTop();
  if (on_post_open && !on_post_open(*this)) {
    if (status_.ok()) status_ = Status::InvalidArgument("post-opening handler refused " + table);
    Fail(Fault::kOther, table);
    Close();
    return false;
  }
  return true;
}

bool Dataset::AddIndex(const std::string& file) {
  Impl& m = *impl_;
  if (!m.dbf) {
    status_ = Status::InvalidArgument("the table is not open");
    return false;
  }
  const std::string path = source_->Resolve(file);
  std::unique_ptr<CdxFile> cdx;
  // The index opens with the table's mode and read-only setting and compiles its tags against the
  // table's fields.
  status_ = CdxFile::Open(path, m.open_mode, read_only, &m.dbf->fields(), &cdx);
  if (!status_.ok()) {
    // Tags that do not compile or that this engine cannot keep do not fit the table:
    // as useless as a damaged file, and mended the same way, by building it again.
    const bool damaged = status_.IsCorruption() || status_.code() == Status::Code::kInvalidArgument ||
                         status_.code() == Status::Code::kNotSupported;
    // A missing file, a damaged or unusable one and any other error give three different faults
    // the caller can act on.
    Fail(status_.IsNotFound() ? Fault::kIndexMissing
                              : damaged ? Fault::kIndexDamaged : Fault::kOther,
         file);
    return false;
  }
  cdx->AttachTable(m.dbf.get());
  // A seat that died in the middle of an update left that record's entries stale:
  // mended here when nobody is writing, else by the next seat that writes.
  cdx->HealIfInterrupted();
  // Only damage stops the opening: a look that could not be finished (a seat holding
  // the index for too long) proves nothing.
  Status look = cdx->CheckAtOpen(m.dbf.get());
  // Any other result of the check, failures included, lets the index in.
  if (look.IsCorruption()) {
    status_ = look;
    Fail(Fault::kIndexDamaged, file);
    return false;
  }
  m.indexes.push_back(std::move(cdx));
  m.index_paths.push_back(path);
  // Only the first index with tags sets the order, on its first tag; later ones leave the order as
  // it is.
  if (m.order == nullptr && m.indexes.back()->tag_count() > 0) {
    m.order = m.indexes.back()->tag(0);
    m.cursor = std::make_unique<TagCursor>(m.order);
    GoTop();
  }
  return true;
}

void Dataset::Fail(Fault fault, const std::string& file) {
  fault_ = fault;
  fault_file_ = file;
}

// Hooks and calculated fields are not cleared here and survive a reopen.
void Dataset::Close() {
  Impl& m = *impl_;
  // On a closed dataset the area is 0 and nothing is released.
  if (m.area != 0) WorkAreas::Instance().Release(m.area);
  m.area = 0;
  m.cursor.reset();
  m.order = nullptr;
  m.indexes.clear();
  m.index_paths.clear();
  m.dbf.reset();
  m.blank_values.clear();
  m.filter.reset();
  m.filter_text.clear();
  m.scoped = false;
  m.editing = m.appending = false;
  m.recno = 0;
  // A closed dataset reports both ends, as an empty view does.
  m.eof = m.bof = true;
  m.found = false;
  m.rec.clear();
}

bool Dataset::active() const { return impl_->dbf != nullptr; }
int Dataset::area() const { return impl_->area; }
DbfTable* Dataset::dbf() { return impl_->dbf.get(); }
const std::vector<std::unique_ptr<CdxFile>>& Dataset::indexes() const { return impl_->indexes; }

bool Dataset::SetOrder(const std::string& tag) {
  Impl& m = *impl_;
  if (!m.dbf) return false;
  CdxTag* found = nullptr;
  // An empty name returns to record-number order. Indexes are searched in the order they were
  // added, and the first tag with that name wins; an unknown name leaves order and record
  // unchanged.
  if (!tag.empty()) {
    for (auto& cdx : m.indexes) {
      if ((found = cdx->FindTag(tag)) != nullptr) break;
    }
    if (found == nullptr) {
      status_ = Status::NotFound("no tag " + tag + " in the indexes of " + table);
      return false;
    }
  }
  m.order = found;
  m.cursor = found ? std::make_unique<TagCursor>(found) : nullptr;
  // The record stays where it was; the new cursor is placed on it only when a move needs it.
  m.SyncCursorToRecord();
  return true;
}

CdxTag* Dataset::order() const { return impl_->order; }
std::string Dataset::OrderName() const { return impl_->order ? impl_->order->name() : std::string(); }

void Dataset::GoTop() {
  Impl& m = *impl_;
  m.found = false;
  // The cursor is placed afresh below, so no catch-up is pending.
  m.cursor_behind = false;
  m.bof = false;
  if (!m.dbf) return;
  bool ok;
  if (m.order) {
    bool found = false;
    // With a scope's top bound the seek lands on the first key at or after it; otherwise the
    // cursor goes to the first entry.
    Status s = m.scoped && !m.scope_top.empty() ? m.cursor->Seek(m.scope_top, &found) : m.cursor->First();
    ok = s.ok() && m.SettleCursor(1);
  } else {
    ok = m.SettleNatural(1, 1);
  }
  if (!ok) {
    m.SetEof();
    m.bof = true;  // an empty view is at both ends
  }
}

void Dataset::GoBottom() {
  Impl& m = *impl_;
  m.found = false;
  m.cursor_behind = false;
  m.bof = false;
  if (!m.dbf) return;
  bool ok;
  if (m.order) {
    Status s;
    if (m.scoped && !m.scope_bottom.empty()) {
      // The first key past every key that starts with the bottom prefix, then back.
      std::string past = m.scope_bottom;
      while (!past.empty() && static_cast<unsigned char>(past.back()) == 0xFF) past.pop_back();
      bool found = false;
      // Trailing 0xFF bytes cannot be raised and are dropped; a bound made only of them means the
      // last entry.
      if (past.empty()) {
        s = m.cursor->Last();
      } else {
        // Example: bottom "AB" gives "AC". The seek lands on the first key at or after "AC", and
        // one step back is the last key starting with "AB" or below it.
        past.back() = static_cast<char>(static_cast<unsigned char>(past.back()) + 1);
        s = m.cursor->Seek(past, &found);
        // A seek that ran off the end means every key is below the bound, so the last entry is the
        // candidate.
        if (s.ok()) s = m.cursor->eof() ? m.cursor->Last() : m.cursor->Prev();
      }
    } else {
      s = m.cursor->Last();
    }
    // SettleCursor walks back from there over hidden entries, stopping at the scope's top.
    ok = s.ok() && !m.cursor->bof() && m.SettleCursor(-1);
  } else {
    m.dbf->RefreshCount();
    ok = m.SettleNatural(m.dbf->record_count(), -1);
  }
  if (!ok) {
    m.SetEof();
    m.bof = true;
  }
}

long Dataset::Skip(long n) {
  Impl& m = *impl_;
  if (!m.dbf) return 0;
  m.bof = false;
  // A zero skip keeps a Seek's Found result; any move clears it and first brings the cursor up to
  // the current record.
  if (n != 0) {
    m.found = false;
    m.CatchUpCursor();
  }
  long moved = 0;
  if (n > 0) {
    while (moved < n && !m.eof) {
      bool ok;
      if (m.order) {
        Status s = m.cursor->Next();
        ok = s.ok() && !m.cursor->eof() && m.SettleCursor(1);
      } else {
        // Natural order resumes just after the current record number.
        ok = m.SettleNatural(m.recno + 1, 1);
      }
      if (!ok) {
        m.SetEof();
        break;
      }
      ++moved;
    }
  } else if (n < 0) {
    // From the end, GoBottom is tried first; an empty view returns 0 with both ends set.
    if (m.eof) {
      GoBottom();
      if (m.eof) {
        m.bof = true;
        return 0;
      }
      ++n;
      --moved;
    }
    while (moved > n) {
      const uint32_t here = m.recno;
      std::string here_rec = m.rec;
      bool ok;
      if (m.order) {
        Status s = m.cursor->Prev();
        ok = s.ok() && !m.cursor->bof() && m.SettleCursor(-1);
      } else {
        ok = here > 1 && m.SettleNatural(here - 1, -1);
      }
      // On failure the dataset stays on the record it started from, with bof set. The cursor has
      // gone past it, so it is marked behind.
      if (!ok) {
        // Stay on the first visible record, as xBase does.
        m.recno = here;
        m.rec.swap(here_rec);
        m.eof = false;
        m.bof = true;
        m.SyncCursorToRecord();
        break;
      }
      --moved;
    }
  } else {
    // Skip(0) re-reads the current record from the table.
    Refresh();
  }
  return moved;
}

void Dataset::GoTo(uint32_t recno) {
  Impl& m = *impl_;
  if (!m.dbf) return;
  m.found = false;
  m.bof = false;
  // No visibility check, so GoTo can stand on a deleted or filtered record; a failed read leaves
  // the dataset at the end.
  if (m.ReadCurrent(recno)) m.SyncCursorToRecord();
}

uint32_t Dataset::RecNo() const { return impl_->recno; }
bool Dataset::Eof() const { return impl_->eof; }
bool Dataset::Bof() const { return impl_->bof; }

// The physical count, deleted and filtered records included, refreshed from the file.
uint32_t Dataset::RecCount() {
  if (!impl_->dbf) return 0;
  impl_->dbf->RefreshCount();
  return impl_->dbf->record_count();
}

bool Dataset::Deleted() const { return !impl_->eof && !impl_->rec.empty() && impl_->rec[0] == '*'; }

void Dataset::Refresh() {
  Impl& m = *impl_;
  // At the end there is no record to re-read; a record that can no longer be read moves the
  // dataset to the end.
  if (!m.dbf || m.eof) return;
  m.ReadCurrent(m.recno);
}

uint64_t Dataset::ChangeStamp() {
  Impl& m = *impl_;
  if (!m.dbf) return 0;
  // FNV-1a over the counters: any one of them moving moves the stamp.
  uint64_t stamp = 14695981039346656037ull;
  auto mix = [&stamp](uint64_t v) { stamp = (stamp ^ v) * 1099511628211ull; };
  // Index change counters go in first, then the record count; a count that cannot be refreshed is
  // left out.
  for (const auto& f : m.indexes) mix(f->change_counter());
  if (m.dbf->RefreshCount().ok()) mix(m.dbf->record_count());
  // 0 is kept for a closed dataset, so an open one never returns it.
  return stamp == 0 ? 1 : stamp;
}

bool Dataset::Seek(const Value& key, bool soft) {
  Impl& m = *impl_;
  if (!m.dbf || !m.order) {
    status_ = Status::InvalidArgument("seek without an index order on " + table);
    return false;
  }
  m.cursor_behind = false;
  std::string prefix = m.order->SearchKey(key);
  // A search value longer than the tag's keys is cut to the key length so it can still match.
  if (prefix.size() > m.order->key_length()) prefix.resize(m.order->key_length());
  // Saved before the cursor moves, so a hard seek that misses can go back.
  const State before = SaveState();
  bool found_any = false;
  Status s = m.cursor->Seek(prefix, &found_any);
  bool landed = s.ok() && !m.cursor->eof() && m.SettleCursor(1);
  m.bof = false;
  // Checked after settling, because SettleCursor may have skipped hidden entries to a later key
  // that no longer starts with the prefix.
  const bool found = landed && StartsWith(m.cursor->key(), prefix);
  if (found) {
    m.found = true;
    return true;
  }
  if (soft) {
    // A soft seek stays on the next visible key after the search value, or at the end when there
    // is none; a hard one returns to where it was.
    if (!landed) m.SetEof();
  } else {
    RestoreState(before);
  }
  m.found = false;
  return false;
}

bool Dataset::Found() const { return impl_->found; }

bool Dataset::Seek(const std::string& key, bool soft) { return Seek(Value::Char(key), soft); }

void Dataset::SetScope(const Value& top, const Value& bottom) {
  Impl& m = *impl_;
  // Without an order the call is ignored and no scope is set.
  if (!m.order) return;
  m.scoped = true;
  m.scope_top = m.order->SearchKey(top);
  m.scope_bottom = m.order->SearchKey(bottom);
  // Moves to the first record of the new scope.
  GoTop();
}

void Dataset::SetScope(const std::string& top, const std::string& bottom) {
  SetScope(Value::Char(top), Value::Char(bottom));
}

void Dataset::ClearScope() {
  Impl& m = *impl_;
  // Clearing a scope, like clearing a filter, does not move the record.
  m.scoped = false;
  m.scope_top.clear();
  m.scope_bottom.clear();
}

bool Dataset::HasScope() const { return impl_->scoped; }

bool Dataset::SetFilter(const std::string& expression) {
  Impl& m = *impl_;
  if (!m.dbf) return false;
  std::unique_ptr<Expression> e;
  status_ = Expression::Compile(expression, m.dbf->fields(), &e);
  // A failing expression leaves the current filter in place, with the compile error in status_.
  if (!status_.ok()) return false;
  m.filter = std::move(e);
  m.filter_text = expression;
  GoTop();
  return true;
}

void Dataset::ClearFilter() {
  impl_->filter.reset();
  impl_->filter_text.clear();
}

std::string Dataset::Filter() const { return impl_->filter_text; }

double Dataset::RelativePosition() {
  Impl& m = *impl_;
  if (!m.dbf) return 0;
  // At the end the position is 1. In index order it comes from the cursor, brought up to the
  // current record first.
  if (m.eof) return 1;
  if (m.order) {
    m.CatchUpCursor();
    double pos = 0;
    if (m.cursor->RelativePosition(&pos).ok()) return pos;
    return 0;
  }
  uint32_t count = m.dbf->record_count();
  // In natural order, record 51 of 101 gives (51-1)/(101-1) = 0.5. The count is the one last read,
  // not refreshed here.
  return count <= 1 ? 0 : static_cast<double>(m.recno - 1) / (count - 1);
}

void Dataset::GoRelative(double pos) {
  Impl& m = *impl_;
  if (!m.dbf) return;
  pos = std::clamp(pos, 0.0, 1.0);
  m.bof = false;
  m.cursor_behind = false;
  if (m.order) {
    if (m.cursor->GoRelative(pos).ok() && m.cursor->valid() && m.SettleCursor(1)) {
      // A landing before the scope's top is moved to the scope's first record; no landing at all
      // goes to the bottom.
      if (m.InScopeTop(m.cursor->key())) return;
      GoTop();
      return;
    }
    GoBottom();
    return;
  }
  m.dbf->RefreshCount();
  uint32_t count = m.dbf->record_count();
  // pos 0.5 with 101 records gives 1 + 50 = 51, the fraction truncated. The first visible record
  // at or after it is taken, else the last one.
  uint32_t r = 1 + static_cast<uint32_t>(pos * (count > 0 ? count - 1 : 0));
  if (!m.SettleNatural(r, 1)) GoBottom();
}

// ---------------------------------------------------------------- fields

int Dataset::FieldCount() const { return impl_->dbf ? static_cast<int>(impl_->dbf->fields().size()) : 0; }

int Dataset::FieldPos(const std::string& name) const {
  return impl_->dbf ? impl_->dbf->FieldIndex(name) : -1;
}

std::string Dataset::FieldName(int pos) const {
  if (!impl_->dbf || pos < 0 || pos >= FieldCount()) return "";
  return impl_->dbf->fields()[pos].name;
}

Value Dataset::FieldGet(int pos) {
  Impl& m = *impl_;
  if (!m.dbf || pos < 0 || pos >= FieldCount()) return Value();
  const FieldDef& f = m.dbf->fields()[pos];
  // A record too short for the field, as when the table is closed, decodes a blank field instead.
  if (m.rec.size() < f.offset + f.width) return DecodeField(f, BlankField(f));
  return DecodeField(f, std::string_view(m.rec).substr(f.offset, f.width));
}

Value Dataset::FieldGet(const std::string& name) {
  // A calculated field shadows a stored field of the same name.
  auto it = impl_->calculated.find(port::UpperAscii(name));
  if (it != impl_->calculated.end()) return it->second(*this);
  return FieldGet(FieldPos(name));
}

Value Dataset::DisplayValue(const std::string& name) {
  Value v = FieldGet(name);
  auto it = impl_->get_hooks.find(port::UpperAscii(name));
  // The get hook sees the value after any calculation.
  return it == impl_->get_hooks.end() ? v : it->second(v);
}

const std::string& Dataset::RecordBytes() const { return impl_->rec; }

void Dataset::SetGetHook(const std::string& field, Hook hook) {
  impl_->get_hooks[port::UpperAscii(field)] = std::move(hook);
}

void Dataset::SetSetHook(const std::string& field, Hook hook) {
  impl_->set_hooks[port::UpperAscii(field)] = std::move(hook);
}

void Dataset::AddCalculatedField(const std::string& name, Calculated fn) {
  impl_->calculated[port::UpperAscii(name)] = std::move(fn);
}

bool Dataset::IsCalculated(const std::string& name) const {
  return impl_->calculated.count(port::UpperAscii(name)) != 0;
}

// ---------------------------------------------------------------- state

Dataset::State Dataset::SaveState() const {
  const Impl& m = *impl_;
  State st;
  st.recno = m.recno;
  st.eof = m.eof;
  // The order is saved by tag name and the filter as text, so RestoreState looks them up or
  // compiles them again.
  st.order = m.order ? m.order->name() : "";
  st.filter = m.filter_text;
  st.scoped = m.scoped;
  st.scope_top = m.scope_top;
  st.scope_bottom = m.scope_bottom;
  return st;
}

void Dataset::RestoreState(const State& st) {
  Impl& m = *impl_;
  if (!m.dbf) return;
  // The order changes only when it differs; changing it replaces the cursor and marks it behind.
  if ((m.order ? m.order->name() : "") != st.order) SetOrder(st.order);
  if (st.filter != m.filter_text) {
    if (st.filter.empty()) {
      ClearFilter();
    } else {
      std::unique_ptr<Expression> e;
      // A filter that no longer compiles leaves the current one in place.
      if (Expression::Compile(st.filter, m.dbf->fields(), &e).ok()) {
        m.filter = std::move(e);
        m.filter_text = st.filter;
      }
    }
  }
  // Scope bounds are copied back as saved keys, with no GoTop.
  m.scoped = st.scoped;
  m.scope_top = st.scope_top;
  m.scope_bottom = st.scope_bottom;
  m.bof = false;
  if (st.eof) {
    m.SetEof();
  } else {
    // GoTo re-reads the saved record number without checking filter or scope.
    GoTo(st.recno);
  }
}

}  // namespace xb
