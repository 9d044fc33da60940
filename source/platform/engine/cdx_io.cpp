// Page I/O of an open index file: the change counter and the wait for writers, reads
// through the page cache, staged writes, and the free-page list.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

#include "engine/cdx_impl.h"
#include "engine/lock_offsets.h"

namespace xb {

using cdx::Hex;

// ---------------------------------------------------------------- counter

// Read through the view where there is one: it is the page cache every seat writes
// through, so it is as current as a read, without a system call. The load is fenced
// (port::LoadViewWord), so the second look of the protocol comes after every page
// copied from the view before it.
Status CdxFileImpl::ReadCounter(uint32_t* value) {
  uint8_t b[4];
  if (viewable_ >= cdx::kHeaderCounterOffset + 4) {
    port::LoadViewWord(file_->view() + cdx::kHeaderCounterOffset, b);
  } else {
    XB_RETURN_IF_ERROR(file_->Read(cdx::kHeaderCounterOffset, 4, b));
  }
  *value = cdx::GetU32BE(b);
  return Status::Ok();
}

void CdxFileImpl::DropCache() {
  cache_.Clear();
  ++cache_gen_;
  ++epoch_;
  // Another seat may have grown the file.
  uint64_t size = 0;
  if (file_->Size(&size).ok()) {
    file_size_ = size;
    seen_size_ = std::max(seen_size_, size);
  }
}

Status CdxFileImpl::BeginRead() {
  uint32_t c = 0;
  XB_RETURN_IF_ERROR(ReadCounter(&c));
  if (c != counter_) {
    counter_ = c;
    DropCache();
  }
  return Status::Ok();
}

void CdxFileImpl::EndRead() {
  holding_read_lock_ = false;
  file_->Unlock(locks::kIndexUpdateLock, 1);
}

Status CdxFileImpl::LockDuringRead() {
  const uint32_t began_at = counter_;
  XB_RETURN_IF_ERROR(LockForRead());
  if (counter_ != began_at) {
    // A change was committed since the operation began: what it took from the cache
    // may belong to the state before. It starts again, under the lock from the start.
    read_restart_ = true;
    return Status::Locked("index " + path_ + " changed while read");
  }
  if ((!looked_at_valid_ || counter_ != looked_at_) && !read_only_) {
    // Nobody writing (the lock is ours, shared): a writer of this system that died in
    // the middle of an update, if its own marks say so; an odd counter alone is another
    // program's, and left as it is. Looked at once per counter value.
    looked_at_valid_ = true;
    looked_at_ = counter_;
    bool dead = false;
    XB_RETURN_IF_ERROR(DeadWriterAt(counter_, &dead));
    if (dead) {
      read_restart_ = true;
      heal_first_ = true;
      return Status::Locked("index " + path_ + " was left half updated");
    }
  }
  return Status::Ok();
}

Status CdxFileImpl::ReadMark(uint32_t* recno) {
  uint8_t b[4];
  XB_RETURN_IF_ERROR(ReadBytes(cdx::kHeaderMarkOffset, 4, b));
  *recno = cdx::GetU32(b);
  return Status::Ok();
}

Status CdxFileImpl::DeadWriterAt(uint32_t counter, bool* dead) {
  *dead = false;
  uint8_t h[cdx::kHeaderJournalOffset + 4];
  XB_RETURN_IF_ERROR(ReadBytes(0, sizeof h, h));
  if (cdx::GetU32BE(h + cdx::kHeaderCounterOffset) != counter) return Status::Ok();
  // Only a writer of ours names a record, and it names none once its update ends.
  if (cdx::GetU32(h + cdx::kHeaderMarkOffset) != 0) {
    *dead = true;
    return Status::Ok();
  }
  if ((counter & 1u) == 0) return Status::Ok();
  // A journal written for this very counter (a head of another update, or bytes another
  // program put there, do not match).
  const uint32_t at = cdx::GetU32(h + cdx::kHeaderJournalOffset);
  uint64_t size = 0;
  XB_RETURN_IF_ERROR(file_->Size(&size));
  if (at == 0 || at % cdx::kPageSize != 0 || at < cdx::kHeaderSize ||
      uint64_t{at} + cdx::kPageSize > size) {
    return Status::Ok();
  }
  uint8_t head[kJournalHeadLook];
  XB_RETURN_IF_ERROR(file_->Read(at, sizeof head, head));
  *dead = JournalStampedFor(head, counter);
  return Status::Ok();
}

Status CdxFileImpl::WaitForWriter(int spin, std::chrono::steady_clock::time_point* start) {
  if (spin == 0) *start = std::chrono::steady_clock::now();
  const auto waited = std::chrono::steady_clock::now() - *start;
  if (waited > std::chrono::seconds(5)) {
    return Status::Locked("index " + path_ + " is being updated by another seat");
  }
  if (spin < 20) {
    std::this_thread::yield();
  } else {
    std::this_thread::sleep_for(std::chrono::microseconds(spin < 100 ? 100 : 1000));
  }
  return Status::Ok();
}

Status CdxFileImpl::LockForRead() {
  std::chrono::steady_clock::time_point start;
  for (int spin = 0;; ++spin) {
    Status s = file_->TryLock(locks::kIndexUpdateLock, 1, port::LockKind::kShared);
    if (s.ok()) {
      holding_read_lock_ = true;
      uint32_t c = 0;
      Status r = ReadCounter(&c);
      if (!r.ok()) {
        EndRead();
        return r;
      }
      if (c != counter_) {
        counter_ = c;
        DropCache();
      }
      return Status::Ok();
    }
    if (!s.IsLocked()) return s;
    XB_RETURN_IF_ERROR(WaitForWriter(spin, &start));
  }
}

// ---------------------------------------------------------------- page I/O

namespace {

// A view is made again only when the file has grown by this much (or an eighth) past
// what it covered; until then pages past it are read.
constexpr uint64_t kViewStep = 1u << 20;
// Index files stay below the lock byte.
constexpr uint64_t kViewLimit = 0x7FFFFE00ull;

}  // namespace

bool CdxFileImpl::GrowView(uint64_t end) {
  if (view_refused_) return false;
  if (end > seen_size_) {
    uint64_t size = 0;
    if (!file_->Size(&size).ok()) return false;
    seen_size_ = std::max(seen_size_, size);
    if (end > seen_size_) return false;
  }
  if (end > file_->view_length()) {
    if (file_->view() != nullptr && seen_size_ < mapped_ + std::max(kViewStep, mapped_ / 8)) {
      return false;
    }
    const uint64_t room = std::min(seen_size_ + std::max(kViewStep, seen_size_ / 2), kViewLimit);
    if (!file_->MapShared(seen_size_, std::max(room, seen_size_), !read_only_).ok()) {
      // No view at all: read from now on. The old one stays: try again only after
      // the file has grown another step.
      view_refused_ = file_->view() == nullptr;
      mapped_ = seen_size_;
      return false;
    }
    mapped_ = seen_size_;
  }
  viewable_ = std::min(seen_size_, file_->view_length());
  return end <= viewable_;
}

void CdxFileImpl::DropView() {
  file_->Unmap();
  seen_size_ = viewable_ = mapped_ = 0;
}

Status CdxFileImpl::ReadBytes(uint64_t offset, size_t n, void* buf) {
  if (in_read_op_ && !holding_read_lock_ && checks_counter()) {
    XB_RETURN_IF_ERROR(LockDuringRead());
  }
  if (offset + n <= viewable_ || GrowView(offset + n)) {
    std::memcpy(buf, file_->view() + offset, n);
    return Status::Ok();
  }
  return file_->Read(offset, n, buf);
}

bool CdxFileImpl::ValidPageOffset(uint32_t offset) {
  if (offset % cdx::kPageSize != 0 || offset < cdx::kHeaderSize) return false;
  if (uint64_t{offset} + cdx::kPageSize <= file_size_) return true;
  uint64_t size = 0;
  if (file_->Size(&size).ok()) file_size_ = std::max(file_size_, size);
  return uint64_t{offset} + cdx::kPageSize <= file_size_;
}

Status CdxFileImpl::ReadNode(const TreeState& t, uint32_t offset, NodeRef* out) {
  NodeRef hit = cache_.Find(offset);
  if (hit) {
    if (hit->key_length != t.key_length) {
      return Corrupt(offset, "page belongs to two trees with different key lengths");
    }
    *out = std::move(hit);
    return Status::Ok();
  }
  if (!ValidPageOffset(offset)) {
    return Corrupt(offset, "node offset outside the file or not on a page boundary");
  }
  uint8_t buf[cdx::kPageSize];
  const uint8_t* page = staged_.Find(offset);
  if (page == nullptr) {
    ++io_reads_;
    // Without the lock a copy is decoded, so that a writer's stores cannot move bytes
    // under the decoder.
    page = StillPage(offset);
    if (page == nullptr) {
      XB_RETURN_IF_ERROR(ReadBytes(offset, cdx::kPageSize, buf));
      page = buf;
    }
    ++pages_read_;
  }
  auto node = std::make_shared<cdx::Node>();
  std::string why;
  if (!cdx::DecodeNode(page, offset, t.key_length, t.pad, node.get(), &why)) {
    return Corrupt(offset, why);
  }
  cache_.Put(node);
  *out = std::move(node);
  return Status::Ok();
}

const uint8_t* CdxFileImpl::StillPage(uint32_t offset) {
  // While this seat holds the update lock (or the file) nobody else changes a page:
  // it may be used where the view shows it.
  if (!writing_ && mode_ != OpenMode::kExclusive) return nullptr;
  if (offset + uint64_t{cdx::kPageSize} > viewable_ && !GrowView(offset + uint64_t{cdx::kPageSize})) {
    return nullptr;
  }
  return file_->view() + offset;
}

const uint8_t* CdxFileImpl::PageWhileWriting(uint32_t offset) {
  if (!ValidPageOffset(offset)) return nullptr;
  if (const uint8_t* staged = staged_.Find(offset)) return staged;
  return StillPage(offset);
}

Status CdxFileImpl::StageLeafPage(uint32_t offset, const uint8_t* page) {
  XB_RETURN_IF_ERROR(StagePage(offset, page));
  cache_.Erase(offset);
  ++epoch_;
  return Status::Ok();
}

Status CdxFileImpl::RootOf(TreeState& t, uint32_t* root) {
  if (t.root_gen != cache_gen_) {
    uint8_t b[4];
    ++io_reads_;
    XB_RETURN_IF_ERROR(ReadRaw(t.header_offset, 4, b));
    t.root = cdx::GetU32(b);
    t.root_gen = cache_gen_;
  }
  if (!ValidPageOffset(t.root)) {
    return Status::Corruption("index " + path_ + ": header at " + Hex(t.header_offset) +
                              ": root offset " + Hex(t.root) + " outside the file");
  }
  *root = t.root;
  return Status::Ok();
}

// ---------------------------------------------------------------- writing

namespace {

// Tests end a seat in the middle of an update, as a kill would, with
// JORNEL_INDEX_KILL_AT: a number N ends the process right before the N-th write of the
// index in an update (the odd counter is the first), "torn" ends it halfway through
// writing a journal. Read once; unset it costs a compare per write.
struct KillPlan {
  int at = 0;
  bool torn = false;
};

const KillPlan& Plan() {
  static const KillPlan plan = [] {
    KillPlan p;
    if (const char* v = std::getenv("JORNEL_INDEX_KILL_AT")) {
      if (std::string(v) == "torn") {
        p.torn = true;
      } else {
        p.at = std::atoi(v);
      }
    }
    return p;
  }();
  return plan;
}

[[noreturn]] void DieAsIfKilled() { std::_Exit(137); }

// The journal: a head (magic, the odd counter it belongs to, the number of pages, a
// checksum of everything, the pages' offsets), then the page images, in one write.
constexpr char kJournalMagic[8] = {'J', 'R', 'N', 'L', 'P', 'A', 'G', '1'};
constexpr size_t kJournalStampAt = 8, kJournalCountAt = 12, kJournalSumAt = 16;
constexpr size_t kJournalOffsetsAt = 24;
constexpr uint32_t kJournalMinPages = 8;

size_t JournalHeadBytes(size_t pages) {
  return (kJournalOffsetsAt + 4 * pages + cdx::kPageSize - 1) / cdx::kPageSize * cdx::kPageSize;
}

// Catches a journal cut short by a kill, or bytes left from an older one: not meant
// to resist anyone forging it (whoever can write the file can write the pages).
uint64_t JournalSum(const uint8_t* p, size_t n) {
  uint64_t h = 0x6A09E667F3BCC909ull ^ n;
  for (size_t i = 0; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    if (i == kJournalSumAt) w = 0;
    h = (h ^ w) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  }
  return h;
}

}  // namespace

bool CdxFileImpl::JournalStampedFor(const uint8_t* head, uint32_t counter) {
  return std::memcmp(head, kJournalMagic, sizeof kJournalMagic) == 0 &&
         cdx::GetU32(head + kJournalStampAt) == counter;
}

void CdxFileImpl::CountWrite() {
  if (Plan().at != 0 && ++writes_in_update_ == Plan().at) DieAsIfKilled();
}

uint8_t* CdxFileImpl::StoreTarget(uint64_t offset, size_t n) {
  if (file_->writable_view() == nullptr) return nullptr;
  const uint64_t end = offset + n;
  // Only bytes the file is known to hold: a store past its end would fault. Pages this
  // update claims at the end are written, which makes the file longer.
  if (end > viewable_ && (end > seen_size_ || !GrowView(end))) return nullptr;
  uint8_t* view = file_->writable_view();
  return view == nullptr ? nullptr : view + offset;
}

Status CdxFileImpl::WriteOut(uint64_t offset, const uint8_t* bytes, size_t n) {
  CountWrite();
  if (uint8_t* to = ReadyStore(offset, n)) {
    // Fenced, so that stores of one write never pass those of the write before it.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    std::memcpy(to, bytes, n);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return Status::Ok();
  }
  return file_->Write(offset, bytes, n);
}

// Pages changed during an update are kept here and written together when it ends,
// each once however often it changed.
Status CdxFileImpl::StagePage(uint32_t offset, const uint8_t* page) {
  std::memcpy(staged_.Stage(offset), page, cdx::kPageSize);
  if (staged_.size() >= kMaxStagedPages) return FlushStaged();
  return Status::Ok();
}

Status CdxFileImpl::MarkChanging() {
  if (counter_odd_written_) return Status::Ok();
  // Odd while pages change. An odd value left by a writer that died moves on by two,
  // so that every cache built on it is dropped too.
  const uint32_t next = counter_ + ((counter_ & 1u) != 0 ? 2u : 1u);
  XB_RETURN_IF_ERROR(WriteCounterAndMark(next, mark_));
  counter_ = next;
  counter_odd_written_ = true;
  return Status::Ok();
}

Status CdxFileImpl::KnowHeaderKeyBytes() {
  if (header_key_known_) return Status::Ok();
  XB_RETURN_IF_ERROR(file_->Read(cdx::kHeaderCounterOffset + 4, 4, header_key_bytes_));
  header_key_known_ = true;
  return Status::Ok();
}

Status CdxFileImpl::WriteCounterAndMark(uint32_t counter, uint32_t mark) {
  // Whatever writes the counter may write bytes 12-15 beside it (here, or with a staged
  // copy of the header's page): they must be the file's own by then.
  XB_RETURN_IF_ERROR(KnowHeaderKeyBytes());
  uint8_t c[4], m[4];
  cdx::PutU32BE(c, counter);
  cdx::PutU32(m, mark);
  if (uint8_t* head = ReadyStore(0, cdx::kHeaderMarkOffset + 4)) {
    // Two word stores: the mark is in place before the counter turns odd, and stays
    // until after it is even again.
    CountWrite();
    if ((counter & 1u) != 0) {
      port::StoreViewWord(head + cdx::kHeaderMarkOffset, m);
      port::StoreViewWord(head + cdx::kHeaderCounterOffset, c);
    } else {
      port::StoreViewWord(head + cdx::kHeaderCounterOffset, c);
      port::StoreViewWord(head + cdx::kHeaderMarkOffset, m);
    }
    return Status::Ok();
  }
  // One write from the counter to the mark: bytes 12-15 go back as they were.
  uint8_t b[cdx::kHeaderMarkOffset + 4 - cdx::kHeaderCounterOffset];
  std::memcpy(b, c, 4);
  std::memcpy(b + 4, header_key_bytes_, 4);
  std::memcpy(b + 8, m, 4);
  return WriteOut(cdx::kHeaderCounterOffset, b, sizeof b);
}

Status CdxFileImpl::FinishWrite() {
  if (classic_) {
    Status s = FlushClassic();
    if (s.ok() && classic_changed_) {
      // Bytes 4-11 in one write: the free-list head as the pages left it, then the
      // counter one higher.
      uint8_t b[8];
      s = file_->Read(cdx::kHeaderFreeListOffset, 4, b);
      cdx::PutU32BE(b + 4, counter_ + 1);
      if (s.ok()) s = file_->Write(cdx::kHeaderFreeListOffset, b, sizeof b);
      if (s.ok()) counter_ += 1;
    }
    staged_.clear();
    classic_changed_ = false;
    mark_ = 0;
    return s;
  }
  bool ended = false;
  Status s = FlushStaged(true, &ended);
  if (s.ok() && counter_odd_written_ && !ended) {
    const uint32_t next = counter_ + 1;
    s = WriteCounterAndMark(next, 0);
    if (s.ok()) counter_ = next;
  }
  staged_.clear();
  counter_odd_written_ = false;
  mark_ = 0;
  return s;
}

// Header bytes change inside their page, staged like any other: nothing reaches the
// file before the update's pages do (a root offset must never point at a page not yet
// written).
Status CdxFileImpl::WriteSmall(uint32_t offset, const uint8_t* bytes, size_t n) {
  structural_ = true;
  const uint32_t page = offset / cdx::kPageSize * cdx::kPageSize;
  uint8_t* staged = nullptr;
  XB_RETURN_IF_ERROR(StagedCopy(page, &staged));
  std::memcpy(staged + (offset - page), bytes, n);
  if (staged_.size() >= kMaxStagedPages) return FlushStaged();
  return Status::Ok();
}

Status CdxFileImpl::StagedCopy(uint32_t page, uint8_t** out) {
  *out = staged_.Find(page);
  if (*out != nullptr) return Status::Ok();
  uint8_t buf[cdx::kPageSize];
  XB_RETURN_IF_ERROR(ReadBytes(page, cdx::kPageSize, buf));
  *out = staged_.Stage(page);
  std::memcpy(*out, buf, cdx::kPageSize);
  return Status::Ok();
}

uint8_t* CdxFileImpl::PatchHead() {
  uint8_t* head = staged_.Find(0);
  if (head != nullptr) {
    cdx::PutU32BE(head + cdx::kHeaderCounterOffset, counter_);
    std::memcpy(head + cdx::kHeaderCounterOffset + 4, header_key_bytes_, 4);
    cdx::PutU32(head + cdx::kHeaderMarkOffset, mark_);
  }
  return head;
}

Status CdxFileImpl::FlushClassic() {
  // Page images as staged (the file header's page with the counter it was read with),
  // each with a write of its own; the counter moves in FinishWrite, after all of them.
  for (uint32_t i : staged_.InFileOrder()) {
    const uint32_t offset = staged_.offset(i);
    XB_RETURN_IF_ERROR(file_->Write(offset, staged_.page(i), cdx::kPageSize));
    seen_size_ = std::max<uint64_t>(seen_size_, uint64_t{offset} + cdx::kPageSize);
    classic_changed_ = true;
  }
  staged_.clear();
  structural_ = false;
  viewable_ = std::min(seen_size_, file_->view_length());
  return Status::Ok();
}

Status CdxFileImpl::FlushStaged(bool last, bool* ended) {
  if (ended != nullptr) *ended = false;
  if (staged_.empty()) return Status::Ok();
  if (classic_) return FlushClassic();
  XB_RETURN_IF_ERROR(MarkChanging());
  // The file header's page carries the counter and the mark as they stand; at the end
  // of the update it is written last, with the counter even, instead of a write of
  // the counter of its own.
  PatchHead();
  // One page is one write, whole or not at all, even when the seat is killed. So are
  // several leaves that only took or gave up entries of the record this update named
  // (no page split, merged, freed or taken, no separator above them changed): the tree
  // stands after any of those writes, and the next writer mends that record's entries
  // (RepairRecord). Anything else goes through the journal (which may stage pages of
  // its own).
  //
  // Pages stored into the view rather than written may be cut anywhere by a kill, a
  // lone page too: whenever one is, the update goes through the journal.
  const bool leaves_of_the_marked_record = mark_ != 0 && !structural_;
  bool stored = false;
  for (size_t i = 0; i < staged_.size() && !stored; ++i) {
    stored = StoreTarget(staged_.offset(i), cdx::kPageSize) != nullptr;
  }
  if (stored || (staged_.size() > 1 && !leaves_of_the_marked_record)) {
    XB_RETURN_IF_ERROR(WriteJournal());
  }
  structural_ = false;
  uint8_t* head = staged_.Find(0);
  const bool finish_with_head = last && head != nullptr;
  if (finish_with_head) {
    cdx::PutU32BE(head + cdx::kHeaderCounterOffset, counter_ + 1);
    cdx::PutU32(head + cdx::kHeaderMarkOffset, 0);
  }
  std::vector<uint8_t>& run = run_;
  run.clear();
  uint32_t run_start = 0;
  std::vector<uint8_t> head_run;
  uint32_t head_run_start = 0;
  auto write_run = [&](uint32_t at, const std::vector<uint8_t>& bytes) {
    Status w = WriteOut(at, bytes.data(), bytes.size());
    // What this seat wrote is in the file: the view may show it without a look at the size.
    if (w.ok()) seen_size_ = std::max<uint64_t>(seen_size_, at + bytes.size());
    return w;
  };
  auto end_run = [&]() -> Status {
    if (run.empty()) return Status::Ok();
    Status w;
    if (finish_with_head && run_start == 0) {
      head_run.swap(run);  // written after every other page
      head_run_start = run_start;
    } else {
      w = write_run(run_start, run);
    }
    run.clear();
    return w;
  };
  // Tests that end the process between two writes want every page on its own.
  const bool page_by_page = Plan().at != 0;
  Status s;
  for (uint32_t i : staged_.InFileOrder()) {
    if (!s.ok()) break;
    const uint32_t offset = staged_.offset(i);
    if (!run.empty() && (page_by_page || offset != run_start + run.size())) s = end_run();
    if (!s.ok()) break;
    // A page the view covers is stored straight from where it was staged (the header's
    // page at the end of the update excepted: it goes last).
    if (!(finish_with_head && offset == 0) && StoreTarget(offset, cdx::kPageSize) != nullptr) {
      s = WriteOut(offset, staged_.page(i), cdx::kPageSize);
      continue;
    }
    if (run.empty()) run_start = offset;
    run.insert(run.end(), staged_.page(i), staged_.page(i) + cdx::kPageSize);
  }
  if (s.ok()) s = end_run();
  if (s.ok() && !head_run.empty()) {
    if (uint8_t* to = ReadyStore(head_run_start, head_run.size())) {
      // The last write of the update, which makes the counter even: stored, the counter
      // goes last of all (a store, unlike a write, shows its bytes in no given order),
      // and the mark after it.
      CountWrite();
      const uint8_t* from = head_run.data();
      const size_t c = cdx::kHeaderCounterOffset, k = c + 4, m = cdx::kHeaderMarkOffset;
      std::atomic_thread_fence(std::memory_order_seq_cst);
      std::memcpy(to, from, c);
      std::memcpy(to + k, from + k, m - k);
      std::memcpy(to + m + 4, from + m + 4, head_run.size() - m - 4);
      port::StoreViewWord(to + c, from + c);
      port::StoreViewWord(to + m, from + m);
    } else {
      s = write_run(head_run_start, head_run);
    }
    if (s.ok()) {
      counter_ += 1;
      if (ended != nullptr) *ended = true;
    }
  }
  staged_.clear();
  viewable_ = std::min(seen_size_, file_->view_length());
  return s;
}

Status CdxFileImpl::WriteJournal() {
  uint8_t loc[8];
  XB_RETURN_IF_ERROR(ReadRaw(cdx::kHeaderJournalOffset, 8, loc));
  uint32_t at = cdx::GetU32(loc);
  uint32_t room = cdx::GetU32(loc + 4);
  bool ours = at != 0 && at % cdx::kPageSize == 0 && at >= cdx::kHeaderSize && room != 0 &&
              room <= (0x7FFFFE00u - at) / cdx::kPageSize &&
              uint64_t{at} + uint64_t{room} * cdx::kPageSize <= file_size_;
  if (ours) {
    // Still ours: a rebuild by another program may have put tree pages there.
    char magic[sizeof kJournalMagic];
    ours = ReadBytes(at, sizeof magic, magic).ok() &&
           std::memcmp(magic, kJournalMagic, sizeof magic) == 0;
  }
  const bool moved = !ours || room < JournalHeadBytes(staged_.size()) / cdx::kPageSize +
                                         staged_.size();
  if (moved && ours) {
    // Outgrown: its pages go on the free-page list, changed in this very update.
    uint32_t head = 0;
    XB_RETURN_IF_ERROR(FreeListHead(&head));
    for (uint32_t k = room; k > 0; --k) {
      const uint32_t page = at + (k - 1) * cdx::kPageSize;
      uint8_t* p = staged_.Stage(page);
      std::memset(p, 0, cdx::kPageSize);
      cdx::PutU32(p, head);
      head = page;
      cache_.Erase(page);
    }
    uint8_t* h = nullptr;
    XB_RETURN_IF_ERROR(StagedCopy(0, &h));
    cdx::PutU32(h + cdx::kHeaderFreeListOffset, head);
    free_head_ = head;
    PatchHead();
  }
  const size_t n = staged_.size();
  const size_t head_bytes = JournalHeadBytes(n);
  const size_t bytes = head_bytes + n * cdx::kPageSize;
  const uint32_t pages = static_cast<uint32_t>(bytes / cdx::kPageSize);
  if (moved) {
    // A new place at the end of the file, with room to grow.
    uint64_t size = 0;
    XB_RETURN_IF_ERROR(file_->Size(&size));
    size = std::max(size, file_size_);
    size = (size + cdx::kPageSize - 1) / cdx::kPageSize * cdx::kPageSize;
    // Twice the old room: a journal that outgrew its place soon needs more.
    const uint32_t grown = ours && room <= 4096 ? room * 2 : 0;
    room = std::max({pages, kJournalMinPages, grown});
    if (size + uint64_t{room} * cdx::kPageSize > 0x7FFFFE00ull) {
      return Status::NotSupported("index " + path_ + " would grow into the lock area");
    }
    at = static_cast<uint32_t>(size);
    cdx::PutU32(loc, at);
    cdx::PutU32(loc + 4, room);
    if (uint8_t* head = staged_.Find(0)) std::memcpy(head + cdx::kHeaderJournalOffset, loc, 8);
  }
  uint8_t* in_place = moved || Plan().torn ? nullptr : ReadyStore(at, bytes);
  if (in_place != nullptr) {
    // Made where it lies, without a copy of its own: the images and their offsets,
    // then the head, the checksum last. A kill on the way leaves a stamp of an older
    // update or a checksum that does not match, and the journal is not replayed.
    CountWrite();
    std::atomic_thread_fence(std::memory_order_seq_cst);
    size_t k = 0;
    for (uint32_t i : staged_.InFileOrder()) {
      cdx::PutU32(in_place + kJournalOffsetsAt + 4 * k, staged_.offset(i));
      std::memcpy(in_place + head_bytes + k * cdx::kPageSize, staged_.page(i), cdx::kPageSize);
      ++k;
    }
    std::memset(in_place + kJournalOffsetsAt + 4 * n, 0, head_bytes - kJournalOffsetsAt - 4 * n);
    std::memcpy(in_place, kJournalMagic, sizeof kJournalMagic);
    cdx::PutU32(in_place + kJournalStampAt, counter_);
    cdx::PutU32(in_place + kJournalCountAt, static_cast<uint32_t>(n));
    const uint64_t sum = JournalSum(in_place, bytes);
    cdx::PutU32(in_place + kJournalSumAt, static_cast<uint32_t>(sum));
    cdx::PutU32(in_place + kJournalSumAt + 4, static_cast<uint32_t>(sum >> 32));
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return Status::Ok();
  }
  std::vector<uint8_t>& j = journal_;
  // A new place is written whole, so that the file covers it from now on.
  j.assign(moved ? size_t{room} * cdx::kPageSize : bytes, 0);
  std::memcpy(j.data(), kJournalMagic, sizeof kJournalMagic);
  cdx::PutU32(j.data() + kJournalStampAt, counter_);
  cdx::PutU32(j.data() + kJournalCountAt, static_cast<uint32_t>(n));
  uint8_t* image = j.data() + head_bytes;
  size_t k = 0;
  for (uint32_t i : staged_.InFileOrder()) {
    cdx::PutU32(j.data() + kJournalOffsetsAt + 4 * k, staged_.offset(i));
    std::memcpy(image + k * cdx::kPageSize, staged_.page(i), cdx::kPageSize);
    ++k;
  }
  const uint64_t sum = JournalSum(j.data(), bytes);
  cdx::PutU32(j.data() + kJournalSumAt, static_cast<uint32_t>(sum));
  cdx::PutU32(j.data() + kJournalSumAt + 4, static_cast<uint32_t>(sum >> 32));
  if (Plan().torn) {
    // A kill cuts a write where a page of the system's cache ends: on a page of ours.
    file_->Write(at, j.data(), bytes / 2 / cdx::kPageSize * cdx::kPageSize);
    DieAsIfKilled();
  }
  XB_RETURN_IF_ERROR(WriteOut(at, j.data(), j.size()));
  seen_size_ = std::max<uint64_t>(seen_size_, at + j.size());
  if (moved) {
    file_size_ = std::max<uint64_t>(file_size_, at + j.size());
    // Only now that the journal is whole does the header lead to it.
    XB_RETURN_IF_ERROR(WriteOut(cdx::kHeaderJournalOffset, loc, 8));
  }
  return Status::Ok();
}

Status CdxFileImpl::ReplayJournal(uint32_t stamp, bool* replayed) {
  *replayed = false;
  uint8_t loc[8];
  XB_RETURN_IF_ERROR(file_->Read(cdx::kHeaderJournalOffset, 8, loc));
  const uint32_t at = cdx::GetU32(loc);
  const uint32_t room = cdx::GetU32(loc + 4);
  uint64_t size = 0;
  XB_RETURN_IF_ERROR(file_->Size(&size));
  if (at == 0 || at % cdx::kPageSize != 0 || at < cdx::kHeaderSize || room == 0 ||
      uint64_t{at} + cdx::kPageSize > size) {
    return Status::Ok();
  }
  uint8_t first[cdx::kPageSize];
  XB_RETURN_IF_ERROR(file_->Read(at, cdx::kPageSize, first));
  if (!JournalStampedFor(first, stamp)) return Status::Ok();  // none, or one of an update that ended
  const uint32_t n = cdx::GetU32(first + kJournalCountAt);
  if (n == 0 || n > room) return Status::Ok();
  const size_t head_bytes = JournalHeadBytes(n);
  const size_t bytes = head_bytes + size_t{n} * cdx::kPageSize;
  if (bytes > size_t{room} * cdx::kPageSize || at + bytes > size) return Status::Ok();
  std::vector<uint8_t> j(bytes);
  XB_RETURN_IF_ERROR(file_->Read(at, bytes, j.data()));
  const uint64_t sum = JournalSum(j.data(), bytes);
  if (cdx::GetU32(j.data() + kJournalSumAt) != static_cast<uint32_t>(sum) ||
      cdx::GetU32(j.data() + kJournalSumAt + 4) != static_cast<uint32_t>(sum >> 32)) {
    return Status::Ok();  // cut short: the writer died before any page was touched
  }
  const uint64_t area_end = uint64_t{at} + uint64_t{room} * cdx::kPageSize;
  for (uint32_t k = 0; k < n; ++k) {
    const uint32_t offset = cdx::GetU32(j.data() + kJournalOffsetsAt + 4 * k);
    if (offset % cdx::kPageSize != 0 || offset + uint64_t{cdx::kPageSize} > 0x7FFFFE00ull ||
        (offset + uint64_t{cdx::kPageSize} > at && offset < area_end)) {
      return Corrupt(at, "journal names page " + Hex(offset) + ", which it may not change");
    }
  }
  // Every page again, those already written too: the result is the same however often
  // this runs (a seat killed while replaying leaves the journal for the next one).
  for (uint32_t k = 0; k < n; ++k) {
    const uint32_t offset = cdx::GetU32(j.data() + kJournalOffsetsAt + 4 * k);
    XB_RETURN_IF_ERROR(file_->Write(offset, j.data() + head_bytes + size_t{k} * cdx::kPageSize,
                                    cdx::kPageSize));
  }
  ++journals_replayed_;
  *replayed = true;
  return Status::Ok();
}

Status CdxFileImpl::ReadRaw(uint32_t offset, size_t n, uint8_t* buf) {
  const uint32_t page = offset / cdx::kPageSize * cdx::kPageSize;
  const uint8_t* staged = staged_.Find(page);
  if (staged != nullptr && offset - page + n <= cdx::kPageSize) {
    std::memcpy(buf, staged + (offset - page), n);
    return Status::Ok();
  }
  return ReadBytes(offset, n, buf);
}

Status CdxFileImpl::WriteNode(const TreeState& t, cdx::Node node, NodeRef* written) {
  uint8_t buf[cdx::kPageSize];
  if (!cdx::EncodeNode(node, t.pad, buf)) {
    return Status::InvalidArgument("index " + path_ + ": node at " + Hex(node.offset) +
                                   " does not fit a page");
  }
  return WriteEncoded(std::move(node), buf, written);
}

Status CdxFileImpl::WriteEncoded(cdx::Node&& node, const uint8_t* page, NodeRef* written) {
  if (!node.leaf()) structural_ = true;
  XB_RETURN_IF_ERROR(StagePage(node.offset, page));
  file_size_ = std::max<uint64_t>(file_size_, uint64_t{node.offset} + cdx::kPageSize);
  node.attr &= cdx::kAttrRoot | cdx::kAttrLeaf;
  node.key_bytes = node.leaf() ? static_cast<int32_t>(cdx::kLeafSpace - cdx::GetU16(page + 12) -
                                                      uint32_t{page[23]} * node.recnos.size())
                               : -1;
  NodeRef cached = std::make_shared<const cdx::Node>(std::move(node));
  cache_.Put(cached);
  ++epoch_;
  if (written != nullptr) *written = std::move(cached);
  return Status::Ok();
}

Status CdxFileImpl::SetRoot(TreeState& t, uint32_t root) {
  uint8_t b[4];
  cdx::PutU32(b, root);
  XB_RETURN_IF_ERROR(WriteSmall(t.header_offset, b, 4));
  t.root = root;
  t.root_gen = cache_gen_;
  ++epoch_;
  return Status::Ok();
}

Status CdxFileImpl::FreeListHead(uint32_t* head) {
  if (free_head_gen_ != cache_gen_) {
    uint8_t b[4];
    XB_RETURN_IF_ERROR(ReadRaw(cdx::kHeaderFreeListOffset, 4, b));
    free_head_ = cdx::GetU32(b);
    free_head_gen_ = cache_gen_;
  }
  *head = free_head_ == cdx::kNoPage ? 0 : free_head_;
  return Status::Ok();
}

// A free page holds the offset of the next free page in its first four bytes (0 at
// the end of the list); the file header's bytes 4-7 hold the first.
Status CdxFileImpl::AllocatePage(uint32_t* offset) {
  structural_ = true;
  uint32_t head = 0;
  XB_RETURN_IF_ERROR(FreeListHead(&head));
  if (head != 0) {
    if (!ValidPageOffset(head)) return Corrupt(head, "free-page list points outside the file");
    uint8_t b[4];
    XB_RETURN_IF_ERROR(ReadRaw(head, 4, b));
    uint32_t next = cdx::GetU32(b);
    if (next == cdx::kNoPage) next = 0;
    if (next != 0 && (next == head || !ValidPageOffset(next))) {
      return Corrupt(head, "free page links to an invalid page " + Hex(next));
    }
    cdx::PutU32(b, next);
    XB_RETURN_IF_ERROR(WriteSmall(cdx::kHeaderFreeListOffset, b, 4));
    free_head_ = next;
    cache_.Erase(head);
    *offset = head;
    return Status::Ok();
  }
  // No need to look at the file's size: every seat's update moves the change counter,
  // and a moved counter had this seat look at the size again (DropCache) when it took
  // the update lock; since then only its own claims move the end. Exclusive: nobody
  // else writes at all.
  uint64_t size = file_size_;
  size = (size + cdx::kPageSize - 1) / cdx::kPageSize * cdx::kPageSize;
  if (size + cdx::kPageSize > 0x7FFFFE00ull) {
    return Status::NotSupported("index " + path_ + " would grow into the lock area");
  }
  *offset = static_cast<uint32_t>(size);
  // Claimed from here on: the caller writes it before the update ends.
  file_size_ = size + cdx::kPageSize;
  return Status::Ok();
}

Status CdxFileImpl::FreePage(uint32_t offset) {
  structural_ = true;
  uint32_t head = 0;
  XB_RETURN_IF_ERROR(FreeListHead(&head));
  uint8_t page[cdx::kPageSize] = {};
  cdx::PutU32(page, head);
  XB_RETURN_IF_ERROR(StagePage(offset, page));
  uint8_t b[4];
  cdx::PutU32(b, offset);
  XB_RETURN_IF_ERROR(WriteSmall(cdx::kHeaderFreeListOffset, b, 4));
  free_head_ = offset;
  cache_.Erase(offset);
  ++epoch_;
  return Status::Ok();
}

}  // namespace xb
