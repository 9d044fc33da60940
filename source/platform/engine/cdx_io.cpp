// Page I/O of an open index file: the change counter and the wait for writers, reads
// through the page cache, staged writes, and the free-page list.
#include <algorithm>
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
  std::chrono::steady_clock::time_point start;
  for (int spin = 0;; ++spin) {
    uint32_t c = 0;
    XB_RETURN_IF_ERROR(ReadCounter(&c));
    if (c != counter_) {
      counter_ = c;
      DropCache();
    }
    if ((c & 1u) == 0) return Status::Ok();
    // Odd: a writer is at work, or one died leaving it odd. Writers hold the update
    // lock for as long as the counter is odd, so getting it shared proves the
    // counter stale; holding it keeps writers out while this operation reads.
    Status s = file_->TryLock(locks::kIndexUpdateLock, 1, port::LockKind::kShared);
    if (s.ok()) {
      Status r = ReadCounter(&c);
      if (!r.ok()) {
        file_->Unlock(locks::kIndexUpdateLock, 1);
        return r;
      }
      if (c != counter_) {
        counter_ = c;
        DropCache();
      }
      if ((c & 1u) != 0) {
        holding_read_lock_ = true;
        return Status::Ok();
      }
      file_->Unlock(locks::kIndexUpdateLock, 1);
      return Status::Ok();
    }
    if (!s.IsLocked()) return s;
    if (spin == 0) start = std::chrono::steady_clock::now();
    const auto waited = std::chrono::steady_clock::now() - start;
    if (waited > std::chrono::seconds(5)) {
      return Status::Locked("index " + path_ + " is being updated by another seat");
    }
    if (spin < 20) {
      std::this_thread::yield();
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(spin < 100 ? 100 : 1000));
    }
  }
}

void CdxFileImpl::EndRead() {
  holding_read_lock_ = false;
  file_->Unlock(locks::kIndexUpdateLock, 1);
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
    if (!file_->MapShared(seen_size_, std::max(room, seen_size_)).ok()) {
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
  if (const uint8_t* staged = staged_.Find(offset)) {
    std::memcpy(buf, staged, cdx::kPageSize);
  } else {
    ++io_reads_;
    XB_RETURN_IF_ERROR(ReadBytes(offset, cdx::kPageSize, buf));
    ++pages_read_;
  }
  auto node = std::make_shared<cdx::Node>();
  std::string why;
  if (!cdx::DecodeNode(buf, offset, t.key_length, t.pad, node.get(), &why)) {
    return Corrupt(offset, why);
  }
  cache_.Put(node);
  *out = std::move(node);
  return Status::Ok();
}

Status CdxFileImpl::RootOf(TreeState& t, uint32_t* root) {
  if (t.root_gen != cache_gen_) {
    uint8_t b[4];
    ++io_reads_;
    XB_RETURN_IF_ERROR(ReadBytes(t.header_offset, 4, b));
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

// Pages changed during an update are kept here and written together when it ends,
// each once however often it changed, in file order.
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

Status CdxFileImpl::WriteCounterAndMark(uint32_t counter, uint32_t mark) {
  // One write from the counter to the mark: bytes 12-15 go back as they were.
  uint8_t b[cdx::kHeaderMarkOffset + 4 - cdx::kHeaderCounterOffset];
  cdx::PutU32BE(b, counter);
  std::memcpy(b + 4, header_key_bytes_, 4);
  cdx::PutU32(b + 8, mark);
  return file_->Write(cdx::kHeaderCounterOffset, b, sizeof b);
}

Status CdxFileImpl::FinishWrite() {
  Status s = FlushStaged();
  if (s.ok() && counter_odd_written_) {
    const uint32_t next = counter_ + 1;
    s = WriteCounterAndMark(next, 0);
    if (s.ok()) counter_ = next;
  }
  staged_.clear();
  counter_odd_written_ = false;
  mark_ = 0;
  return s;
}

Status CdxFileImpl::WriteSmall(uint32_t offset, const uint8_t* bytes, size_t n) {
  XB_RETURN_IF_ERROR(MarkChanging());
  return file_->Write(offset, bytes, n);
}

Status CdxFileImpl::FlushStaged() {
  if (staged_.empty()) return Status::Ok();
  XB_RETURN_IF_ERROR(MarkChanging());
  std::vector<uint8_t>& run = run_;
  run.clear();
  uint32_t run_start = 0;
  auto write_run = [&] {
    Status w = file_->Write(run_start, run.data(), run.size());
    // What this seat wrote is in the file: the view may show it without a look at the size.
    if (w.ok()) seen_size_ = std::max<uint64_t>(seen_size_, run_start + run.size());
    run.clear();
    return w;
  };
  Status s;
  for (uint32_t i : staged_.InFileOrder()) {
    if (!s.ok()) break;
    const uint32_t offset = staged_.offset(i);
    if (!run.empty() && offset != run_start + run.size()) s = write_run();
    if (run.empty()) run_start = offset;
    run.insert(run.end(), staged_.page(i), staged_.page(i) + cdx::kPageSize);
  }
  if (s.ok() && !run.empty()) s = write_run();
  staged_.clear();
  viewable_ = std::min(seen_size_, file_->view_length());
  return s;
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
  XB_RETURN_IF_ERROR(StagePage(node.offset, page));
  file_size_ = std::max<uint64_t>(file_size_, uint64_t{node.offset} + cdx::kPageSize);
  node.attr &= cdx::kAttrRoot | cdx::kAttrLeaf;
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
    XB_RETURN_IF_ERROR(ReadBytes(cdx::kHeaderFreeListOffset, 4, b));
    free_head_ = cdx::GetU32(b);
    free_head_gen_ = cache_gen_;
  }
  *head = free_head_ == cdx::kNoPage ? 0 : free_head_;
  return Status::Ok();
}

// A free page holds the offset of the next free page in its first four bytes (0 at
// the end of the list); the file header's bytes 4-7 hold the first.
Status CdxFileImpl::AllocatePage(uint32_t* offset) {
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
  // The end of the file is looked at once per update: while the update lock is held
  // nobody else adds pages, so after that this seat's own claims are the end.
  uint64_t size = 0;
  if (!end_checked_) {
    XB_RETURN_IF_ERROR(file_->Size(&size));
    end_checked_ = true;
  }
  size = std::max(size, file_size_);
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
