// Opening an index file (headers, tag directory, compiling the key expressions), the
// update protocol's begin and end, and the thin public classes over the state.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/cdx_impl.h"
#include "engine/lock_offsets.h"
#include "port/path.h"

namespace xb {

using cdx::Hex;

// A shared lock on the update-lock byte that is still held when the object is destroyed is
// released here.
CdxFileImpl::~CdxFileImpl() {
  if (holding_read_lock_ && file_) file_->Unlock(locks::kIndexUpdateLock, 1);
}

// Corruption messages name both the file and the page, so problem lists and errors point at the
// damaged place.
Status CdxFileImpl::Corrupt(uint32_t offset, const std::string& what) const {
  return Status::Corruption("index " + path_ + ": page " + Hex(offset) + ": " + what);
}

// UNIQUE tags and tags with NULL markers can be read but are never changed. Insert, Remove,
// UpdateRecordKeys and RepairRecord all call this before touching a tree.
Status CdxFileImpl::CheckTagWritable(const TagState& t) const {
  if ((t.options & (cdx::kOptUnique | cdx::kOptNullMarker)) != 0) {
    return Status::NotSupported("index " + path_ + ": tag " + t.name +
                                " is UNIQUE or has NULL markers; this engine only reads such tags");
  }
  return Status::Ok();
}

// Writes need a writable file and an open update; what names the calling operation in the error.
Status CdxFileImpl::CheckWritable(const char* what) const {
  if (read_only_) return Status::ReadOnly("index " + path_ + " is open read-only");
  if (!writing_) {
    return Status::InvalidArgument(std::string(what) + " outside BeginUpdate/EndUpdate on " + path_);
  }
  return Status::Ok();
}

// ---------------------------------------------------------------- structure

Status CdxFileImpl::LoadStructure() {
  // memo_ holds keys computed for the tags about to be replaced, so it is invalidated first.
  memo_.valid = false;
  XB_RETURN_IF_ERROR(file_->Size(&file_size_));
  // The file must hold at least the header and one page, and must be a whole number of pages.
  if (file_size_ < cdx::kHeaderSize + cdx::kPageSize) {
    return Status::Corruption("index " + path_ + " is too short (" + std::to_string(file_size_) +
                              " bytes)");
  }
  if (file_size_ % cdx::kPageSize != 0) {
    return Status::Corruption("index " + path_ + " is not a whole number of pages (" +
                              std::to_string(file_size_) + " bytes)");
  }
  uint8_t header[cdx::kHeaderSize];
  ++io_reads_;
  XB_RETURN_IF_ERROR(ReadBytes(0, cdx::kHeaderSize, header));
  // The four bytes after the counter are saved before the header is parsed, so they are kept even
  // when parsing fails.
  std::memcpy(header_key_bytes_, header + cdx::kHeaderCounterOffset + 4, 4);
  header_key_known_ = true;
  cdx::IndexHeader h;
  std::string why;
  if (!cdx::ParseIndexHeader(header, &h, &why)) {
    return Status::Corruption("index " + path_ + ": file header: " + why);
  }
  if (h.key_length < 1 || h.key_length > cdx::kMaxKeyLength) {
    return Status::Corruption("index " + path_ + ": file header: tag-name length " +
                              std::to_string(h.key_length));
  }
  // A counter that differs from the cached one means another seat has written, so the cached pages
  // are dropped before the new counter is taken.
  if (h.counter != counter_ && checks_counter()) DropCache();
  counter_ = h.counter;
  // The tag directory is a tree like any tag, rooted from the file header. Its keys are tag names,
  // and each record-number slot holds that tag's header offset.
  directory_.header_offset = 0;
  directory_.key_length = h.key_length;
  directory_.pad = cdx::kPadChar;
  directory_.root = h.root;
  directory_.root_gen = cache_gen_;
  free_head_ = h.free_list;
  free_head_gen_ = cache_gen_;

  // Tag directory: names and header offsets, in key order.
  struct Entry {
    std::string name;
    uint32_t header;
  };
  std::vector<Entry> entries;
  Path path;
  SeekTarget first;
  first.kind = SeekTarget::kFirst;
  XB_RETURN_IF_ERROR(Descend(directory_, first, false, &path));
  NodeRef leaf = path.leaf().node;
  int index = 0;
  XB_RETURN_IF_ERROR(NormalizeForward(directory_, &leaf, &index, {}, 0, false));
  while (leaf) {
    std::string name(leaf->key(index));
    const uint32_t header_offset = leaf->recnos[index];
    while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
    entries.push_back({name, header_offset});
    const std::string_view prev_key = leaf->key(index);
    ++index;
    // The entry just read is passed as the position to move past, and true asks for the order
    // check against it, as the cursor's Next does.
    XB_RETURN_IF_ERROR(NormalizeForward(directory_, &leaf, &index, prev_key, header_offset, true));
  }

  // Headers are read in file order. tags_ then follows header-offset order, not name order.
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.header < b.header; });
  std::vector<cdx::IndexHeader> headers(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    // A tag header must be page-aligned, come after the file header, and fit wholly inside the
    // file.
    if (e.header % cdx::kPageSize != 0 || e.header < cdx::kHeaderSize ||
        uint64_t{e.header} + cdx::kHeaderSize > file_size_) {
      return Status::Corruption("index " + path_ + ": tag " + e.name + " has its header at " +
                                Hex(e.header) + ", outside the file");
    }
    uint8_t th[cdx::kHeaderSize];
    ++io_reads_;
    XB_RETURN_IF_ERROR(ReadBytes(e.header, cdx::kHeaderSize, th));
    cdx::IndexHeader& tag_header = headers[i];
    if (!cdx::ParseIndexHeader(th, &tag_header, &why)) {
      return Status::Corruption("index " + path_ + ": tag " + e.name + ": " + why);
    }
    if (tag_header.key_length < 1 || tag_header.key_length > cdx::kMaxKeyLength) {
      return Status::Corruption("index " + path_ + ": tag " + e.name + ": key length " +
                                std::to_string(tag_header.key_length));
    }
    // A nonzero order field marks a descending tag, which is rejected.
    if (tag_header.order != 0) {
      return Status::NotSupported("index " + path_ + ": tag " + e.name +
                                  " is descending, which this engine does not handle");
    }
  }

  // Everything read: now the tag list changes, keeping the tag objects callers
  // already hold (a rebuild reloads the file under them).
  std::vector<std::unique_ptr<TagState>> old = std::move(tags_);
  tags_.clear();
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    const cdx::IndexHeader& tag_header = headers[i];
    std::unique_ptr<TagState> t;
    // TagState objects are reused by name, so CdxTag handles and cursors that hold them stay
    // usable. Old tags with no match are destroyed along with old.
    for (auto& o : old) {
      if (o && o->name == e.name) {
        t = std::move(o);
        break;
      }
    }
    if (!t) t = std::make_unique<TagState>();
    // Compiled expressions survive only if the handle exists and the key length and expression are
    // unchanged. Otherwise the key kind is guessed from the length: 8 bytes means binary, anything
    // else means character.
    const bool same_key = t->handle && t->tree.key_length == tag_header.key_length &&
                          t->expression == tag_header.expression;
    t->tree.header_offset = e.header;
    t->tree.key_length = tag_header.key_length;
    t->tree.root = tag_header.root;
    t->tree.root_gen = cache_gen_;
    t->name = e.name;
    t->expression = tag_header.expression;
    t->for_expression = tag_header.for_expression;
    t->options = tag_header.options;
    if (!same_key) {
      t->compiled.reset();
      t->for_compiled.reset();
      t->kind = tag_header.key_length == 8 ? KeyKind::kBinary : KeyKind::kChar;
      t->date_key = false;
    }
    t->tree.pad = t->kind == KeyKind::kBinary ? cdx::kPadBinary : cdx::kPadChar;
    // pad_known is false while the pad is only that guess, which turns off the cursor's order
    // check.
    t->tree.pad_known = t->compiled != nullptr;
    if (!t->handle) t->handle.reset(new CdxTag());
    t->handle->file_ = this;
    // The handle's index is renumbered to the tag's new position in tags_.
    t->handle->index_ = static_cast<int>(tags_.size());
    tags_.push_back(std::move(t));
  }
  return Status::Ok();
}

// Compiles each tag's key expression and FOR expression against the table's fields. The first
// failing tag ends the loop, and the tags after it keep their previous compiled state.
Status CdxFileImpl::CompileTags(const std::vector<FieldDef>& fields) {
  memo_.valid = false;
  for (auto& tp : tags_) {
    TagState& t = *tp;
    std::unique_ptr<Expression> e;
    Status s = Expression::Compile(t.expression, fields, &e);
    if (!s.ok()) {
      return Status::InvalidArgument("index " + path_ + ": tag " + t.name + ": " + s.message());
    }
    std::unique_ptr<Expression> f;
    if (!t.for_expression.empty()) {
      s = Expression::Compile(t.for_expression, fields, &f);
      if (!s.ok()) {
        return Status::InvalidArgument("index " + path_ + ": tag " + t.name + " FOR: " +
                                       s.message());
      }
    }
    // A tag with NULL markers fails compilation with NotSupported, which also ends the loop.
    if ((t.options & cdx::kOptNullMarker) != 0) {
      return Status::NotSupported("index " + path_ + ": tag " + t.name +
                                  " stores NULL markers in its keys, which this engine does not "
                                  "write");
    }
    const Type type = e->result_type();
    // Character expressions give character keys. Numeric and date expressions need an 8-byte
    // binary key. Any other result type is rejected.
    if (type == Type::kChar) {
      t.kind = KeyKind::kChar;
      t.date_key = false;
    } else if (type == Type::kNumeric || type == Type::kDate) {
      if (t.tree.key_length != 8) {
        return Status::NotSupported("index " + path_ + ": tag " + t.name + " has a " +
                                    std::to_string(t.tree.key_length) +
                                    "-byte key for a numeric or date expression");
      }
      t.kind = KeyKind::kBinary;
      t.date_key = type == Type::kDate;
    } else {
      return Status::InvalidArgument("index " + path_ + ": tag " + t.name + ": expression " +
                                     t.expression + " does not give a character, number or date");
    }
    const uint8_t pad = t.kind == KeyKind::kBinary ? cdx::kPadBinary : cdx::kPadChar;
    if (pad != t.tree.pad) {
      // Pages decoded with the guessed pad byte are wrong: forget them.
      t.tree.pad = pad;
      // DropCache forgets every cached page, not only this tag's.
      DropCache();
    }
    t.tree.pad_known = true;
    t.compiled = std::move(e);
    t.for_compiled = std::move(f);
  }
  return Status::Ok();
}

// ---------------------------------------------------------------- CdxFile

CdxFile::CdxFile(std::unique_ptr<CdxFileImpl> impl) : impl_(std::move(impl)) {}

// An update still open at destruction is ended, and its status is discarded.
CdxFile::~CdxFile() {
  if (impl_ && impl_->writing_) EndUpdate();
}

Status CdxFile::Open(const std::string& path, OpenMode mode, bool read_only,
                     const std::vector<FieldDef>* fields, std::unique_ptr<CdxFile>* out) {
  auto impl = std::make_unique<CdxFileImpl>();
  impl->mode_ = mode;
  impl->read_only_ = read_only;
  // Marked as the table is, for other programs (see port::Share).
  XB_RETURN_IF_ERROR(port::File::Open(
      path, read_only ? port::Access::kReadOnly : port::Access::kReadWrite, &impl->file_,
      mode == OpenMode::kExclusive ? port::Share::kExclusive : port::Share::kShared));
  // The path is taken from the opened file, which may differ from the path argument.
  impl->path_ = impl->file_->path();
  CdxFileImpl* f = impl.get();
  // The view is grown to cover the header before the first read.
  f->GrowView(cdx::kHeaderSize);
  // Loading runs inside ReadOp so that it sees one consistent state of the file, and it runs again
  // if a writer intervened.
  XB_RETURN_IF_ERROR(f->ReadOp([f] { return f->LoadStructure(); }));
  // Without fields, tags stay uncompiled. They can be read using the guessed pad, but
  // UpdateRecordKeys refuses to run.
  if (fields != nullptr) XB_RETURN_IF_ERROR(impl->CompileTags(*fields));
  out->reset(new CdxFile(std::move(impl)));
  return Status::Ok();
}

const std::string& CdxFile::path() const { return impl_->path_; }
int CdxFile::tag_count() const { return static_cast<int>(impl_->tags_.size()); }

CdxTag* CdxFile::tag(int i) {
  if (i < 0 || i >= tag_count()) return nullptr;
  return impl_->tags_[static_cast<size_t>(i)]->handle.get();
}

CdxTag* CdxFile::FindTag(const std::string& name) {
  // Names are compared case-insensitively on their first 10 characters, and the first match in
  // tags_ order wins.
  const std::string want = port::UpperAscii(name.substr(0, 10));
  for (auto& t : impl_->tags_) {
    if (port::UpperAscii(t->name.substr(0, 10)) == want) return t->handle.get();
  }
  return nullptr;
}

Status CdxFile::BeginUpdate() { return impl_->BeginUpdate(); }

Status CdxFileImpl::BeginUpdate() {
  if (read_only_) return Status::ReadOnly("index " + path_ + " is open read-only");
  if (writing_) return Status::InvalidArgument("index " + path_ + ": update already begun");
  uint32_t died_on = 0;
  bool dead_writer = false;
  if (mode_ == OpenMode::kShared) {
    // Any read lock on the update byte is released first, because the exclusive lock is taken on
    // the same byte.
    if (holding_read_lock_) EndRead();
    // TryLock fails immediately rather than waiting when another seat holds the update lock.
    XB_RETURN_IF_ERROR(file_->TryLock(locks::kIndexUpdateLock, 1, port::LockKind::kExclusive));
    uint32_t c = 0;
    Status s = ReadCounter(&c);
    if (s.ok() && !classic_) {
      // Under our own lock, a record still named is a writer of this system gone (the
      // system let go of its lock when it died) in the middle of its update; so is an
      // odd counter, or another program's (it moves the counter by one per change):
      // only the dead writer's own marks are followed (its journal, its record).
      s = ReadMark(&died_on);
      // A writer counts as dead if a record is still marked or the counter is odd.
      dead_writer = died_on != 0 || (c & 1u) != 0;
    }
    if (s.ok() && died_on != 0) s = HoldMarkedRecord(died_on);
    // On any error the lock is released, so other seats are not blocked.
    if (!s.ok()) {
      file_->Unlock(locks::kIndexUpdateLock, 1);
      return s;
    }
    if (c != counter_) {
      counter_ = c;
      DropCache();
    }
  } else if (!classic_) {
    // Opened exclusively after a seat died in the middle of an update (or another
    // program left the counter odd).
    XB_RETURN_IF_ERROR(ReadMark(&died_on));
    // In exclusive mode the counter loaded at open is used and is not reread.
    dead_writer = died_on != 0 || (counter_ & 1u) != 0;
  }
  // The counter turns odd only when the first change reaches the disk (MarkChanging),
  // so an update that changes nothing leaves every seat's cache valid.
  writing_ = true;
  // Per-update state is reset. counter_odd_written_ false means the first write still has to turn
  // the counter odd.
  counter_odd_written_ = false;
  writes_in_update_ = 0;
  structural_ = false;
  mark_ = 0;
  if (dead_writer) {
    // First the pages the dead writer had journalled, so that its tree changes are
    // whole again; then the entries of the record it was writing.
    bool replayed = false;
    // The journal is replayed only when the counter is odd, that is, when a change had started.
    Status s = (counter_ & 1u) != 0 ? ReplayJournal(counter_, &replayed) : Status::Ok();
    if (s.ok() && replayed) {
      DropCache();
      // Pages changed: the counter moves, as it does for every change.
      s = MarkChanging();
    }
    // Repairing the record needs an attached table. Without one, only the journal is replayed.
    if (s.ok() && died_on != 0 && table_ != nullptr) s = RepairRecord(died_on);
    // The lock taken by HoldMarkedRecord is released whether the repair succeeded or failed.
    ReleaseMarkedRecord();
    // On failure the staged writes are discarded, the update is closed, the cache is dropped and
    // the lock is released. The marks stay, so a later BeginUpdate tries again.
    if (!s.ok()) {
      staged_.clear();
      writing_ = false;
      DropCache();
      if (mode_ == OpenMode::kShared) file_->Unlock(locks::kIndexUpdateLock, 1);
      return s;
    }
  }
  return Status::Ok();
}

// Locks the record a dead writer marked, so no live seat changes it during the repair. This is
// skipped when there is no shared, writable table, when this seat already holds the lock, or when
// the record is past count+1, the slot an unfinished append would use. Lock failures other than
// Locked are ignored, leaving marked_record_held_ at 0.
Status CdxFileImpl::HoldMarkedRecord(uint32_t recno) {
  marked_record_held_ = 0;
  if (table_ == nullptr || table_->mode() != OpenMode::kShared || table_->read_only() ||
      table_->IsRecordLockedByMe(recno) || recno > table_->record_count() + 1) {
    return Status::Ok();
  }
  Status s = table_->LockRecord(recno);
  if (s.IsLocked()) {
    // Another seat, of whatever program, is writing that record now: it moves the
    // record's entries itself when it is done, and this one mends them after it.
    return Status::Locked("index " + path_ + ": record " + std::to_string(recno) +
                          ", left half written by a seat that stopped, is being written "
                          "by another user");
  }
  if (s.ok()) marked_record_held_ = recno;
  return Status::Ok();
}

void CdxFileImpl::ReleaseMarkedRecord() {
  if (marked_record_held_ != 0 && table_ != nullptr) table_->UnlockRecord(marked_record_held_);
  marked_record_held_ = 0;
}

Status CdxFileImpl::EndUpdate() {
  if (!writing_) return Status::InvalidArgument("index " + path_ + ": no update begun");
  // The finish status is returned only after writing_ is cleared and the lock is released, so a
  // failed finish still closes the update. Bumping epoch_ makes every cursor find its entry again.
  Status s = FinishWrite();
  writing_ = false;
  ++epoch_;
  if (mode_ == OpenMode::kShared) file_->Unlock(locks::kIndexUpdateLock, 1);
  return s;
}

// An empty update: BeginUpdate performs any repair, and EndUpdate writes it out.
Status CdxFileImpl::Heal() {
  XB_RETURN_IF_ERROR(BeginUpdate());
  return EndUpdate();
}

// Only shared, non-classic files keep a mark, and marking the same record again does nothing. The
// first mark goes out with the odd counter through MarkChanging, and later marks rewrite the
// counter and mark together.
Status CdxFile::MarkRecord(uint32_t recno) {
  CdxFileImpl& f = *impl_;
  XB_RETURN_IF_ERROR(f.CheckWritable("MarkRecord"));
  if (f.mode_ != OpenMode::kShared || f.mark_ == recno || f.classic_) return Status::Ok();
  f.mark_ = recno;
  if (!f.counter_odd_written_) return f.MarkChanging();
  return f.WriteCounterAndMark(f.counter_, recno);
}

Status CdxFile::EndUpdate() { return impl_->EndUpdate(); }

void CdxFile::AttachTable(DbfTable* table) { impl_->table_ = table; }

// In shared mode the counter is reread from disk. Healing starts only when that counter is odd or
// a record is marked.
Status CdxFile::HealIfInterrupted() {
  CdxFileImpl& f = *impl_;
  if (f.read_only_ || f.writing_ || f.classic_) return Status::Ok();
  uint32_t c = f.counter_;
  if (f.mode_ == OpenMode::kShared) XB_RETURN_IF_ERROR(f.ReadCounter(&c));
  uint32_t marked = 0;
  XB_RETURN_IF_ERROR(f.ReadMark(&marked));
  if ((c & 1u) == 0 && marked == 0) return Status::Ok();
  Status s = f.Heal();
  if (s.IsLocked()) return Status::Ok();  // a live writer: it is not interrupted
  return s;
}

uint64_t CdxFile::records_repaired() const { return impl_->repaired_; }
uint64_t CdxFile::journals_replayed() const { return impl_->journals_replayed_; }

// Walks every compiled tag in full and collects the keys filed under recno. One key equal to the
// record's current key is kept, the others are removed, and the current key is inserted if none
// matched. For example, record 7 filed under "A" and "B" whose key is now "B" keeps "B" and loses
// "A".
Status CdxFileImpl::RepairRecord(uint32_t recno) {
  // Marked with the same record: should this seat die too, the next one mends it.
  mark_ = recno;
  XB_RETURN_IF_ERROR(MarkChanging());
  std::string rec;
  Status read = table_->ReadRecord(recno, &rec);
  // NotFound means the record does not exist. Its entries are all removed and none are inserted.
  if (!read.ok() && !read.IsNotFound()) return read;
  const bool exists = read.ok();  // an append that died before counting its record: none
  std::string want;
  std::vector<std::string> found;
  for (auto& tp : tags_) {
    TagState& t = *tp;
    if (!t.compiled) continue;
    XB_RETURN_IF_ERROR(CheckTagWritable(t));
    // A walk of the whole tag: the keys the record had before are not known.
    found.clear();
    Path path;
    SeekTarget first;
    first.kind = SeekTarget::kFirst;
    XB_RETURN_IF_ERROR(Descend(t.tree, first, false, &path));
    NodeRef leaf = path.leaf().node;
    path.Clear();
    int index = 0;
    XB_RETURN_IF_ERROR(NormalizeForward(t.tree, &leaf, &index, {}, 0, false));
    while (leaf) {
      const int n = leaf->count();
      for (; index < n; ++index) {
        if (leaf->recnos[index] == recno) found.emplace_back(leaf->key(index));
      }
      const std::string last_key(leaf->key(n - 1));
      const uint32_t last_recno = leaf->recnos[n - 1];
      XB_RETURN_IF_ERROR(NormalizeForward(t.tree, &leaf, &index, last_key, last_recno, true));
    }
    const bool has = exists && ForAccepts(t, rec);
    if (has) KeyInto(t, rec, &want);
    bool kept = false;
    for (const std::string& key : found) {
      // Only the first matching key is kept, so duplicates of the right key are removed as well.
      if (has && !kept && key == want) {
        kept = true;
        continue;
      }
      // NotFound is ignored because an earlier removal may already have taken that entry.
      Status s = RemoveKey(t.tree, key, recno);
      if (!s.ok() && !s.IsNotFound()) return s;
    }
    if (has && !kept) {
      bool existed = false;
      XB_RETURN_IF_ERROR(InsertKey(t.tree, want, recno, &existed));
    }
  }
  ++repaired_;
  return FinishWrite();
}

// For each tag, works out the old and new membership and keys, reusing what KeysChange left when
// called with the same two records. Tags whose entry is unchanged are skipped. Otherwise the old
// entry is removed, then the new one inserted. An empty old_rec gives no old entries.
Status CdxFile::UpdateRecordKeys(uint32_t recno, std::string_view old_rec,
                                 std::string_view new_rec) {
  CdxFileImpl& f = *impl_;
  XB_RETURN_IF_ERROR(f.CheckWritable("UpdateRecordKeys"));
  CdxFileImpl::KeyMemo& memo = f.memo_;
  const bool remembered = memo.valid && memo.old_rec == old_rec && memo.new_rec == new_rec &&
                          memo.has.size() == f.tags_.size();
  // The memo is good for one use only. It is invalidated before use, and its keys are swapped out
  // rather than copied.
  memo.valid = false;
  std::string old_key, new_key;
  for (size_t i = 0; i < f.tags_.size(); ++i) {
    TagState& t = *f.tags_[i];
    if (!t.compiled) {
      return Status::InvalidArgument("index " + f.path_ + " was opened without the table's fields");
    }
    bool had, has;
    if (remembered) {
      had = memo.had[i] != 0;
      has = memo.has[i] != 0;
      if (had) old_key.swap(memo.old_keys[i]);
      if (has) new_key.swap(memo.new_keys[i]);
    } else {
      had = !old_rec.empty() && f.ForAccepts(t, old_rec);
      has = f.ForAccepts(t, new_rec);
      if (had) f.KeyInto(t, old_rec, &old_key);
      if (has) f.KeyInto(t, new_rec, &new_key);
    }
    if (had && has && old_key == new_key) continue;
    XB_RETURN_IF_ERROR(f.CheckTagWritable(t));
    if (had) {
      // A missing old entry means the index was already out of step; the insert below
      // still puts the record where it belongs.
      Status s = f.RemoveKey(t.tree, old_key, recno);
      if (!s.ok() && !s.IsNotFound()) return s;
    }
    if (has) {
      bool existed = false;
      XB_RETURN_IF_ERROR(f.InsertKey(t.tree, new_key, recno, &existed));
    }
  }
  return Status::Ok();
}

// Records each tag's membership and keys for a following UpdateRecordKeys, and returns whether any
// tag gains, loses or moves the record. Any uncompiled tag returns true and leaves the memo
// invalid.
bool CdxFile::KeysChange(std::string_view old_rec, std::string_view new_rec) const {
  CdxFileImpl& f = *impl_;
  CdxFileImpl::KeyMemo& memo = f.memo_;
  memo.valid = false;
  const size_t n = f.tags_.size();
  memo.old_keys.resize(n);
  memo.new_keys.resize(n);
  memo.had.assign(n, 0);
  memo.has.assign(n, 0);
  bool change = false;
  for (size_t i = 0; i < n; ++i) {
    const TagState& t = *f.tags_[i];
    if (!t.compiled) return true;
    const bool had = !old_rec.empty() && f.ForAccepts(t, old_rec);
    const bool has = f.ForAccepts(t, new_rec);
    memo.had[i] = had;
    memo.has[i] = has;
    if (had) f.KeyInto(t, old_rec, &memo.old_keys[i]);
    if (has) f.KeyInto(t, new_rec, &memo.new_keys[i]);
    // Only a change in membership or key counts; when had and has are both false, the keys are not
    // compared.
    change = change || had != has || (has && memo.old_keys[i] != memo.new_keys[i]);
  }
  memo.old_rec.assign(old_rec);
  memo.new_rec.assign(new_rec);
  memo.valid = true;
  return change;
}

uint64_t CdxFile::pages_read() const { return impl_->pages_read_; }

// When the counter is being checked, it is reread and the cache is dropped if the counter moved.
// If the read fails, the cached counter is returned.
uint32_t CdxFile::change_counter() {
  CdxFileImpl& f = *impl_;
  if (f.checks_counter()) {
    uint32_t c = 0;
    if (f.ReadCounter(&c).ok() && c != f.counter_) {
      f.counter_ = c;
      f.DropCache();
    }
  }
  return f.counter_;
}

void CdxFile::set_cache_pages(size_t pages) { impl_->cache_.set_capacity(pages); }

// A style change requested during an update is ignored.
void CdxFile::set_write_style(WriteStyle style) {
  if (!impl_->writing_) impl_->classic_ = style == WriteStyle::kClassic;
}

// ---------------------------------------------------------------- CdxTag

const std::string& CdxTag::name() const { return file_->tag_state(index_).name; }
const std::string& CdxTag::expression() const { return file_->tag_state(index_).expression; }
const std::string& CdxTag::for_expression() const {
  return file_->tag_state(index_).for_expression;
}
uint16_t CdxTag::key_length() const { return file_->tag_state(index_).tree.key_length; }
KeyKind CdxTag::kind() const { return file_->tag_state(index_).kind; }
const Expression* CdxTag::compiled() const { return file_->tag_state(index_).compiled.get(); }

Status CdxTag::Insert(std::string_view key, uint32_t recno) {
  XB_RETURN_IF_ERROR(file_->CheckWritable("Insert"));
  TagState& t = file_->tag_state(index_);
  XB_RETURN_IF_ERROR(file_->CheckTagWritable(t));
  // The key is cut or padded to the tag's key length with its pad byte. With a length of 10, "AB"
  // becomes "AB" followed by 8 pad bytes.
  std::string k(key.substr(0, t.tree.key_length));
  k.resize(t.tree.key_length, static_cast<char>(t.tree.pad));
  bool existed = false;
  XB_RETURN_IF_ERROR(file_->InsertKey(t.tree, k, recno, &existed));
  // A (key, record) pair that is already present is rejected after InsertKey reports it.
  if (existed) {
    return Status::InvalidArgument("tag " + t.name + " already holds record " +
                                   std::to_string(recno) + " under that key");
  }
  return Status::Ok();
}

Status CdxTag::Remove(std::string_view key, uint32_t recno) {
  XB_RETURN_IF_ERROR(file_->CheckWritable("Remove"));
  TagState& t = file_->tag_state(index_);
  XB_RETURN_IF_ERROR(file_->CheckTagWritable(t));
  // The key is normalised as in Insert, and a NotFound from RemoveKey is passed back to the
  // caller.
  std::string k(key.substr(0, t.tree.key_length));
  k.resize(t.tree.key_length, static_cast<char>(t.tree.pad));
  return file_->RemoveKey(t.tree, k, recno);
}

}  // namespace xb
