// A bounded cache of decoded index pages, least recently used evicted first. Nodes are
// shared and never changed once cached (a change caches a new node), so a cursor may
// keep the leaf it stands on while the cache moves on.
//
// Every step through a tree looks here, so the cache is flat: a fixed array of slots
// chained in recency order by index, found through an open-addressing table of slot
// numbers (linear probing, deletion by shifting back). Nothing is allocated once the
// slots are in use, and a look-up touches two small arrays instead of chasing list and
// bucket nodes all over memory.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/cdx_page.h"

namespace xb {

using NodeRef = std::shared_ptr<const cdx::Node>;

class PageCache {
 public:
  explicit PageCache(size_t capacity) { set_capacity(capacity); }

  NodeRef Find(uint32_t offset) {
    const int32_t s = Lookup(offset, nullptr);
    if (s < 0) return nullptr;
    MoveToFront(s);
    return slots_[s].node;
  }

  void Put(NodeRef node) {
    const uint32_t offset = node->offset;
    size_t at = 0;
    int32_t s = Lookup(offset, &at);
    if (s >= 0) {
      slots_[s].node = std::move(node);
      MoveToFront(s);
      return;
    }
    if (size_ >= capacity_) {
      RemoveSlot(tail_);
      at = Probe(offset);  // the table moved under the removal
    } else if (2 * (size_ + 1) > table_.size()) {
      Rehash(2 * table_.size());
      at = Probe(offset);
    }
    if (!free_.empty()) {
      s = free_.back();
      free_.pop_back();
    } else {
      s = static_cast<int32_t>(slots_.size());
      slots_.emplace_back();
    }
    Slot& slot = slots_[s];
    slot.offset = offset;
    slot.node = std::move(node);
    table_[at] = s;
    LinkFront(s);
    ++size_;
  }

  void Erase(uint32_t offset) {
    const int32_t s = Lookup(offset, nullptr);
    if (s >= 0) RemoveSlot(s);
  }

  void Clear() {
    slots_.clear();
    free_.clear();
    std::fill(table_.begin(), table_.end(), -1);
    head_ = tail_ = -1;
    size_ = 0;
  }

  // The table grows with the pages held, at most half full, up to what the capacity
  // needs: a small index opened for a moment does not pay for a table of thousands.
  void set_capacity(size_t capacity) {
    capacity_ = capacity < 1 ? 1 : capacity;
    while (size_ > capacity_) RemoveSlot(tail_);
    size_t most = kFirstTable;
    while (most < 2 * capacity_) most *= 2;
    size_t want = kFirstTable;
    while (want < 2 * size_) want *= 2;
    if (table_.size() < want || table_.size() > most) {
      Rehash(std::min(std::max(want, table_.size()), most));
    }
  }
  size_t capacity() const { return capacity_; }
  size_t size() const { return size_; }

 private:
  struct Slot {
    uint32_t offset = 0;
    int32_t prev = -1, next = -1;  // neighbours in recency order (-1: none)
    NodeRef node;
  };

  size_t Home(uint32_t offset) const {
    return static_cast<size_t>((offset / cdx::kPageSize) * 0x9E3779B1u) & (table_.size() - 1);
  }
  // The first free table position on offset's probe path (the offset is not there).
  size_t Probe(uint32_t offset) const {
    size_t i = Home(offset);
    while (table_[i] >= 0) i = (i + 1) & (table_.size() - 1);
    return i;
  }
  // The slot holding offset, or -1 with *free_at (when given) the position to insert.
  int32_t Lookup(uint32_t offset, size_t* free_at) const {
    size_t i = Home(offset);
    for (;;) {
      const int32_t s = table_[i];
      if (s < 0) {
        if (free_at != nullptr) *free_at = i;
        return -1;
      }
      if (slots_[s].offset == offset) return s;
      i = (i + 1) & (table_.size() - 1);
    }
  }

  void Unlink(int32_t s) {
    Slot& x = slots_[s];
    if (x.prev >= 0) slots_[x.prev].next = x.next; else head_ = x.next;
    if (x.next >= 0) slots_[x.next].prev = x.prev; else tail_ = x.prev;
    x.prev = x.next = -1;
  }
  void LinkFront(int32_t s) {
    Slot& x = slots_[s];
    x.prev = -1;
    x.next = head_;
    if (head_ >= 0) slots_[head_].prev = s;
    head_ = s;
    if (tail_ < 0) tail_ = s;
  }
  void MoveToFront(int32_t s) {
    if (head_ == s) return;
    Unlink(s);
    LinkFront(s);
  }

  // Takes a slot out of the table (shifting later entries of its probe run back into
  // the hole, so that no look-up stops short), out of the recency chain, and frees it.
  void RemoveSlot(int32_t s) {
    const size_t mask = table_.size() - 1;
    size_t hole = Home(slots_[s].offset);
    while (table_[hole] != s) hole = (hole + 1) & mask;
    for (size_t j = (hole + 1) & mask; table_[j] >= 0; j = (j + 1) & mask) {
      const size_t home = Home(slots_[table_[j]].offset);
      // The entry at j may fill the hole unless its home lies cyclically in (hole, j].
      const bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
      if (stays) continue;
      table_[hole] = table_[j];
      hole = j;
    }
    table_[hole] = -1;
    Unlink(s);
    slots_[s].node.reset();
    free_.push_back(s);
    --size_;
  }

  void Rehash(size_t table_size) {
    table_.assign(table_size, -1);
    for (int32_t s = head_; s >= 0; s = slots_[s].next) table_[Probe(slots_[s].offset)] = s;
  }

  static constexpr size_t kFirstTable = 8;

  size_t capacity_ = 1;
  size_t size_ = 0;
  std::vector<Slot> slots_;
  std::vector<int32_t> free_;
  std::vector<int32_t> table_;
  int32_t head_ = -1, tail_ = -1;  // most and least recently used
};

// Interior nodes and leaves in caches of their own. A tree has few interior nodes and
// every search passes through them, while leaves come and go: in one recency order,
// a run of changes all over a large index pushed the interior nodes out with the
// leaves, and each search then read and decoded them again.
class NodeCache {
 public:
  explicit NodeCache(size_t capacity) : NodeCache(capacity, capacity) {}
  NodeCache(size_t leaves, size_t inner) : leaves_(leaves), inner_(inner) {}
  // Interior nodes first: a search looks up several for each leaf it reaches.
  NodeRef Find(uint32_t offset) {
    if (NodeRef n = inner_.Find(offset)) return n;
    return leaves_.Find(offset);
  }
  void Put(NodeRef node) {
    // A page may change role (a freed leaf taken for an interior node): one copy only.
    const bool leaf = node->leaf();
    (leaf ? inner_ : leaves_).Erase(node->offset);
    (leaf ? leaves_ : inner_).Put(std::move(node));
  }
  void Erase(uint32_t offset) {
    leaves_.Erase(offset);
    inner_.Erase(offset);
  }
  void Clear() {
    leaves_.Clear();
    inner_.Clear();
  }
  // Bounds each of the two.
  void set_capacity(size_t capacity) {
    leaves_.set_capacity(capacity);
    inner_.set_capacity(capacity);
  }
  size_t size() const { return leaves_.size() + inner_.size(); }

 private:
  PageCache leaves_;
  PageCache inner_;
};

}  // namespace xb
