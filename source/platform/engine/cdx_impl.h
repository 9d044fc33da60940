// The state behind CdxFile, shared by the files that implement it: opening and the
// update protocol (cdx_file.cpp), page I/O and the page cache (cdx_io.cpp), tree
// search and changes (cdx_tree.cpp), cursors (cdx_cursor.cpp), building
// (cdx_build.cpp), keys (cdx_keys.cpp) and checking (cdx_check.cpp).
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cdx_cache.h"
#include "engine/cdx_file.h"
#include "engine/cdx_page.h"
#include "port/file.h"

namespace xb {

// One B+-tree: a tag, or the tag directory (header at offset 0).
struct TreeState {
  uint32_t header_offset = 0;
  uint16_t key_length = 0;
  uint8_t pad = cdx::kPadChar;
  // False while the pad byte is a guess (tag opened without the table's fields): keys
  // then decode with wrong trailing bytes and cannot be trusted to sort.
  bool pad_known = true;
  uint32_t root = cdx::kNoPage;
  uint64_t root_gen = ~uint64_t{0};  // cache generation the root offset was read in
  int leaf_depth = -1;  // where the last descent found the leaves (a guess, -1: none yet)
};

struct TagState {
  TreeState tree;
  std::string name;
  std::string expression;
  std::string for_expression;
  uint8_t options = cdx::kOptTag;
  KeyKind kind = KeyKind::kChar;
  bool date_key = false;  // binary keys holding dates (for KeyToText)
  std::unique_ptr<Expression> compiled;
  std::unique_ptr<Expression> for_compiled;
  std::unique_ptr<CdxTag> handle;
};

// Where a descent goes in each node.
struct SeekTarget {
  enum Kind { kEntry, kPrefix, kFirst, kLast, kRelative };
  Kind kind = kFirst;
  std::string_view key;  // kEntry: full key; kPrefix: the prefix
  uint32_t recno = 0;
  double pos = 0;  // kRelative, 0..1
};

// Appends the key of a value: text cut or blank-padded to the key length; numbers
// and dates (as day numbers) as 8 bytes that memcmp in numeric order.
void AppendKeyBytes(const Value& v, KeyKind kind, uint16_t key_length, std::string* out);

constexpr int kMaxDepth = 32;

struct PathStep {
  NodeRef node;
  int index = 0;  // entry taken (interior) or found (leaf); may equal count()
};

struct Path {
  PathStep steps[kMaxDepth];
  int depth = 0;
  PathStep& leaf() { return steps[depth - 1]; }
  void Clear() {
    for (int i = 0; i < depth; ++i) steps[i].node.reset();
    depth = 0;
  }
};

// Pages changed during an update, kept until it ends. An update changes a handful of
// pages, so they live in buffers reused from one update to the next and are found by
// looking through them.
class StagedPages {
 public:
  // The page staged at offset, or null.
  uint8_t* Find(uint32_t offset) {
    for (size_t i = 0; i < count_; ++i) {
      if (offsets_[i] == offset) return pages_[i].data();
    }
    return nullptr;
  }
  // The page at offset, staged now if it was not (its bytes then to be written).
  uint8_t* Stage(uint32_t offset) {
    if (uint8_t* p = Find(offset)) return p;
    if (count_ == offsets_.size()) {
      offsets_.push_back(0);
      pages_.emplace_back();
    }
    offsets_[count_] = offset;
    return pages_[count_++].data();
  }
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  void clear() { count_ = 0; }
  // Indices of the staged pages in file order.
  const std::vector<uint32_t>& InFileOrder() {
    order_.resize(count_);
    for (size_t i = 0; i < count_; ++i) order_[i] = static_cast<uint32_t>(i);
    std::sort(order_.begin(), order_.end(),
              [this](uint32_t a, uint32_t b) { return offsets_[a] < offsets_[b]; });
    return order_;
  }
  uint32_t offset(size_t i) const { return offsets_[i]; }
  const uint8_t* page(size_t i) const { return pages_[i].data(); }

 private:
  std::vector<uint32_t> offsets_;
  std::vector<std::array<uint8_t, cdx::kPageSize>> pages_;
  std::vector<uint32_t> order_;
  size_t count_ = 0;
};

class CdxFileImpl {
 public:
  CdxFileImpl() = default;
  ~CdxFileImpl();

  // ---- structure (cdx_file.cpp)
  Status LoadStructure();
  Status CompileTags(const std::vector<FieldDef>& fields);
  TreeState* directory() { return &directory_; }
  TagState& tag_state(int i) { return *tags_[static_cast<size_t>(i)]; }

  // ---- consistency with other seats (cdx_io.cpp)
  // Runs a read-only operation so that everything it saw belongs to one committed
  // state of the file: re-reads the change counter, and retries when pages read from
  // disk may have been written meanwhile. The body must not publish results before
  // it returns (it may run more than once).
  template <class F>
  Status ReadOp(F&& body);
  Status ReadCounter(uint32_t* value);
  // True when everything cached is still proved current without further ado: the file
  // is open exclusively, or the change counter, read through the view, is the value
  // the cache belongs to (whatever its parity: the cache holds only pages read under
  // the lock at that value, see ReadOp). False only means "take the long way" (ReadOp).
  bool Unchanged() {
    if (!checks_counter()) return true;
    if (viewable_ < cdx::kHeaderCounterOffset + 4) return false;
    uint8_t b[4];
    port::LoadViewWord(file_->view() + cdx::kHeaderCounterOffset, b);
    return cdx::GetU32BE(b) == counter_;
  }
  // Drops everything cached (pages, roots, free-list head) and moves the epoch.
  void DropCache();
  bool checks_counter() const { return mode_ == OpenMode::kShared && !writing_; }

  // ---- page I/O (cdx_io.cpp)
  // Bytes of the file as they are now: copied out of the view where it covers them,
  // read otherwise. Either way they are read at that moment, never kept.
  Status ReadBytes(uint64_t offset, size_t n, void* buf);
  // Looks at the file's size (mapping it again when it grew well past the view) so
  // that bytes up to `end` may be copied from the view; false when they may not.
  bool GrowView(uint64_t end);
  // Forgets the view (before the file is cut: only an exclusive rebuild does that).
  void DropView();
  Status ReadNode(const TreeState& t, uint32_t offset, NodeRef* out);
  // A page in the view while this seat alone may change pages (the update lock held,
  // or the file exclusive); null otherwise, or where the view does not reach.
  const uint8_t* StillPage(uint32_t offset);
  // A page as it stands while this seat alone may change it: the staged copy, or
  // StillPage. Null when neither shows it.
  const uint8_t* PageWhileWriting(uint32_t offset);
  // A leaf page changed in place (cdx::InsertIntoLeafPage): staged, and its decoded
  // node, if cached, forgotten.
  Status StageLeafPage(uint32_t offset, const uint8_t* page);
  Status RootOf(TreeState& t, uint32_t* root);
  // Stages a node's page and caches the node (*written, when asked for, is the cached
  // copy). WriteEncoded takes a node already encoded into `page`.
  Status WriteNode(const TreeState& t, cdx::Node node, NodeRef* written = nullptr);
  Status WriteEncoded(cdx::Node&& node, const uint8_t* page, NodeRef* written = nullptr);
  Status SetRoot(TreeState& t, uint32_t root);
  Status AllocatePage(uint32_t* offset);
  Status FreePage(uint32_t offset);
  Status FreeListHead(uint32_t* head);
  bool ValidPageOffset(uint32_t offset);
  Status Corrupt(uint32_t offset, const std::string& what) const;
  Status CheckWritable(const char* what) const;
  // Writing during an update: pages are staged and written at its end; the counter is
  // made odd before the first byte changes on disk.
  Status StagePage(uint32_t offset, const uint8_t* page);
  // Writes the staged pages. An update that changes more than one page writes their
  // images to the journal first, so that a seat killed between two of them leaves
  // behind what the next writer needs to finish them (ReplayJournal). `last`: the
  // update ends here, so the counter may go even with the file header's own page.
  Status FlushStaged(bool last = false, bool* ended = nullptr);
  // FlushStaged for WriteStyle::kClassic: the pages as they are, nothing else.
  Status FlushClassic();
  Status WriteJournal();
  // The staged copy of a page, staged now from the file when it was not (never flushes).
  Status StagedCopy(uint32_t page, uint8_t** out);
  // Puts the counter and the mark as they stand into the staged file header, if staged.
  uint8_t* PatchHead();
  // Under the update lock, with the counter found odd (`stamp`): writes again every
  // page of the journal the dead writer left, when it is whole and was written for
  // that very counter; *replayed tells whether it did.
  Status ReplayJournal(uint32_t stamp, bool* replayed);
  // A write of the index file during an update (where tests may end the process): a
  // store into the view where the view may be written and covers the bytes, else a
  // write. A store can be cut anywhere by a kill, so pages are stored only once their
  // journal is whole (FlushStaged).
  Status WriteOut(uint64_t offset, const uint8_t* bytes, size_t n);
  // Where bytes [offset, offset + n) may be stored, or null: write them instead.
  uint8_t* StoreTarget(uint64_t offset, size_t n);
  // StoreTarget, with the pages readied for the store (port::File::PrepareStore).
  uint8_t* ReadyStore(uint64_t offset, size_t n) {
    uint8_t* to = StoreTarget(offset, n);
    if (to != nullptr) file_->PrepareStore(offset, n);
    return to;
  }
  // Counts a write for the tests' kill hook (JORNEL_INDEX_KILL_AT).
  void CountWrite();
  // The update protocol (see CdxFile::BeginUpdate): taking the lock, finishing what a
  // dead writer left, and letting go.
  Status BeginUpdate();
  Status EndUpdate();
  // Takes the update lock and finishes a dead writer's update, when there is one and
  // nobody else is writing; Locked when somebody is.
  Status Heal();
  Status MarkChanging();
  // Writes the counter (and the mark beside it) as it stands: odd while changing.
  Status WriteCounterAndMark(uint32_t counter, uint32_t mark);
  // Flushes the staged pages and makes the counter even again (the update lock stays).
  Status FinishWrite();
  // A writer died while changing the entries of record `recno` (its mark): takes that
  // record's entries out of every tag, wherever they are, and puts in the ones its bytes
  // now call for. Runs as an update of its own, marked like the one it mends.
  Status RepairRecord(uint32_t recno);
  Status WriteSmall(uint32_t offset, const uint8_t* bytes, size_t n);
  // Reads bytes of one page as this seat sees them (staged pages included).
  Status ReadRaw(uint32_t offset, size_t n, uint8_t* buf);
  Status CheckTagWritable(const TagState& t) const;

  // ---- trees (cdx_tree.cpp)
  // `to_change`: the leaf reached is about to be changed (its page is readied for the
  // store before it is read, see port::File::PrepareStore). With `raw_leaf`, the leaf
  // is neither decoded nor looked for among the cached nodes (a change made on its page
  // costs less than one made on a cached copy): the last step has no node, and
  // *raw_leaf is its offset (cdx::kNoPage when the last step has its node).
  Status Descend(TreeState& t, const SeekTarget& target, bool clamp, Path* path,
                 bool to_change = false, uint32_t* raw_leaf = nullptr);
  // Decodes the leaf Descend left undecoded (at `offset`) into the path's last step.
  Status DecodeLeafStep(TreeState& t, const SeekTarget& target, uint32_t offset, Path* path);
  // *existed tells that the entry was already there (nothing changed).
  Status InsertKey(TreeState& t, std::string_view key, uint32_t recno, bool* existed);
  Status RemoveKey(TreeState& t, std::string_view key, uint32_t recno);
  // From (leaf, index) with index possibly == count(): the entry at or after it,
  // following right siblings; *leaf becomes null at the end. `after` is the entry the
  // move started from (for the order check that stops loops in damaged files).
  Status NormalizeForward(const TreeState& t, NodeRef* leaf, int* index, std::string_view after_key,
                          uint32_t after_recno, bool have_after);
  // From (leaf, index) with index possibly -1: the entry at or before it.
  Status NormalizeBackward(const TreeState& t, NodeRef* leaf, int* index,
                           std::string_view before_key, uint32_t before_recno, bool have_before);

  // ---- keys (cdx_keys.cpp)
  void KeyInto(const TagState& t, std::string_view record, std::string* key) const;
  bool ForAccepts(const TagState& t, std::string_view record) const;

  // ---- state
  std::string path_;
  std::unique_ptr<port::File> file_;
  OpenMode mode_ = OpenMode::kShared;
  bool read_only_ = false;
  uint64_t file_size_ = 0;     // pages up to here exist or are claimed by this update
  // The view of the file (see port::File::MapShared): touched only below viewable_,
  // bytes the file was seen to hold. Index files never get shorter while they may be
  // open elsewhere (rebuilt in place, a file keeps its length; only an exclusive
  // rebuild cuts it), so those bytes stay readable.
  uint64_t seen_size_ = 0;
  uint64_t viewable_ = 0;
  uint64_t mapped_ = 0;        // file bytes covered when the view was last made
  bool view_refused_ = false;
  TreeState directory_;
  std::vector<std::unique_ptr<TagState>> tags_;

  uint32_t counter_ = 0;       // counter value the cache belongs to
  uint64_t cache_gen_ = 0;     // moves whenever the cache is dropped
  uint64_t epoch_ = 1;         // moves whenever pages may have changed (cursors re-seek)
  uint64_t io_reads_ = 0;      // disk reads of tree data, for the consistency check
  uint64_t pages_read_ = 0;    // node pages read from disk
  bool writing_ = false;       // between BeginUpdate and EndUpdate
  bool holding_read_lock_ = false;
  bool in_read_op_ = false;
  bool read_restart_ = false;  // set by LockDuringRead: ReadOp runs its body again
  bool heal_first_ = false;    // ... after finishing a dead writer's update
  bool looked_at_valid_ = false;  // looked_at_: the counter last looked at for a dead writer
  uint32_t looked_at_ = 0;
  bool classic_ = false;          // WriteStyle::kClassic
  bool classic_changed_ = false;  // kClassic: pages written in this update
  bool counter_odd_written_ = false;
  // The record whose entries this update changes (0: none named), written beside the
  // odd counter so that whoever finds it left odd knows which record to mend.
  uint32_t mark_ = 0;
  // File header bytes 12-15 (key length, options, signature), rewritten with the mark
  // and the counter. Never changed once the file exists, but needed before the header is
  // parsed too: an open that finds a dead writer finishes its update first.
  uint8_t header_key_bytes_[4] = {};
  bool header_key_known_ = false;
  Status KnowHeaderKeyBytes();
  uint64_t journals_replayed_ = 0;
  int writes_in_update_ = 0;
  // Something besides leaves' entries changed since the last flush: a page taken or
  // freed, an interior node, a sibling link or a header (see FlushStaged).
  bool structural_ = false;          // for the tests' kill hook (WriteOut)
  std::vector<uint8_t> journal_;      // WriteJournal's buffer, kept for its capacity
  DbfTable* table_ = nullptr;         // where records are read to mend their entries
  uint64_t repaired_ = 0;
  static constexpr size_t kMaxStagedPages = 1024;
  StagedPages staged_;
  std::vector<uint8_t> run_;   // FlushStaged's write buffer, kept for its capacity
  uint32_t free_head_ = 0;
  uint64_t free_head_gen_ = ~uint64_t{0};
  // Every search passes through a tree's interior nodes, and a large index has few:
  // all of them fit (a million entries in three tags need some 3,600). Leaves are many
  // and a search takes one: a few hundred recently used serve as well as thousands,
  // and fewer keep the memory they are decoded into warm. Random updates, seeks and
  // appends on a million entries all ran faster with 512 leaves than with 4096.
  NodeCache cache_{512, 4096};
  // The keys KeysChange worked out, for the UpdateRecordKeys that follows it on the
  // same two records (a writer asks whether keys move, then moves them).
  struct KeyMemo {
    bool valid = false;
    std::string old_rec, new_rec;
    std::vector<std::string> old_keys, new_keys;
    std::vector<uint8_t> had, has;
  };
  KeyMemo memo_;

  // Reads the counter before an operation, waiting while a writer is active. When
  // the counter is odd but nobody holds the update lock (a writer died, or another
  // program left it odd) the operation runs under a shared update lock instead.
  Status BeginRead();
  void EndRead();
  // The record a writer of this system named (0: none). Read with the update lock
  // held, a record named means that writer died in the middle of its update: it names
  // none once its update ends, and other programs never write there.
  Status ReadMark(uint32_t* recno);
  // Before a dead writer's record is mended: its lock in the attached table (shared
  // opens), so that nobody is half way through writing it; Locked when someone is.
  Status HoldMarkedRecord(uint32_t recno);
  void ReleaseMarkedRecord();
  uint32_t marked_record_held_ = 0;
  // Inside ReadOp, before the first byte read from the file: takes the shared update
  // lock. When the counter moved since the operation began, or shows a writer of this
  // system that died, it asks ReadOp to start again (read_restart_) and fails.
  Status LockDuringRead();
  // With the update lock held (shared or not) and the counter at `counter`: whether a
  // writer of this system died in the middle of an update. Its own marks tell: a record
  // it named, or (the counter still odd as it left it) a journal written for that very
  // counter. Parity alone does not: another program moves the counter by one per change.
  Status DeadWriterAt(uint32_t counter, bool* dead);
  static bool JournalStampedFor(const uint8_t* head, uint32_t counter);
  static constexpr size_t kJournalHeadLook = 16;  // magic, stamp, page count
  // Takes the update lock shared (waiting, as BeginRead does, while a writer holds
  // it) and reads the counter under it, dropping the cache when it moved.
  Status LockForRead();
  // One pause of the wait for a writer that holds the update lock; Locked after five
  // seconds of them (`start` is set at spin 0).
  Status WaitForWriter(int spin, std::chrono::steady_clock::time_point* start);
};

// ---------------------------------------------------------------- ReadOp

template <class F>
Status CdxFileImpl::ReadOp(F&& body) {
  if (!checks_counter() || in_read_op_) return body();
  // Lock-free while the operation finds everything it needs in the cache, which holds
  // only pages read under the update lock (or written by this seat under it) for the
  // counter it still shows: a committed state, whatever a writer is doing meanwhile.
  // The first page it must read from the file takes the shared lock (LockDuringRead),
  // as the readers of other programs do: a writer that does not make the counter odd
  // while it works (another program) could otherwise be read half way. Another
  // program's WriteStyle::kClassic reads take it first.
  struct InReadOp {
    CdxFileImpl* f;
    ~InReadOp() {
      f->in_read_op_ = false;
      if (f->holding_read_lock_) f->EndRead();
    }
  };
  bool lock_first = classic_;
  bool healed = false;
  for (int attempt = 0;; ++attempt) {
    InReadOp guard{this};
    in_read_op_ = true;
    read_restart_ = heal_first_ = false;
    XB_RETURN_IF_ERROR(lock_first ? LockForRead() : BeginRead());
    Status s = body();
    if (!read_restart_) return s;
    if (holding_read_lock_) EndRead();
    if (heal_first_ && !healed) {
      // A writer of this system died in the middle of an update: finish it (its
      // journal, its record) before reading. Busy or refused: read what is there.
      healed = true;
      in_read_op_ = false;
      Heal();
    }
    // What was read may mix two states: again, under the lock from the start.
    DropCache();
    lock_first = true;
    if (attempt > 1000) return Status::Locked("index " + path_ + " keeps changing while read");
  }
}

}  // namespace xb
