/*
 * Reads and writes the pages of a compact compound index. There are three page kinds: the header
 * page, with root, free list, key length and the key and FOR expressions; interior nodes of fixed
 * key/recno/child entries; and leaf nodes. Each leaf entry packs a record number, a count of bytes
 * shared with the previous key and a count of trailing pad bytes into a few bytes, and the rest of
 * the key is stored downward from the page end. DecodeNode and EncodeNode convert whole pages to
 * and from Node, while LeafSizer and LeafPacker size and fill leaves one key at a time, in key
 * order. ChooseLeafLayout picks entry widths from the key length and the largest record number,
 * and encoder and decoder must agree on them. InsertIntoLeafPage and EraseFromLeafPage edit one
 * leaf without building a Node, and return kElsewhere whenever the change needs the general path.
 */
#include "engine/cdx_page.h"

#include <algorithm>
#include <cstdio>

namespace xb::cdx {

namespace {

// Gives a mask of the low `bits` bits. For 32 or more it gives all ones, because shifting a 32-bit
// 1 by 32 is undefined. Mask32(12) is 0xFFF.
uint32_t Mask32(int bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u; }

// Copies the few bytes of a leaf key's part without a library call: every load before
// any store, so source and target may overlap.
inline void CopyShort(char* to, const char* from, uint32_t n) {
  // Lengths from 8 to 16 use two possibly overlapping 8-byte words covering the first and last 8
  // bytes; for n = 10 they cover bytes 0-7 and 2-9.
  if (n >= 8) {
    if (n > 16) {
      std::memmove(to, from, n);
      return;
    }
    uint64_t a, b;
    std::memcpy(&a, from, 8);
    std::memcpy(&b, from + n - 8, 8);
    std::memcpy(to, &a, 8);
    std::memcpy(to + n - 8, &b, 8);
  } else if (n >= 4) {
    uint32_t a, b;
    std::memcpy(&a, from, 4);
    std::memcpy(&b, from + n - 4, 4);
    std::memcpy(to, &a, 4);
    std::memcpy(to + n - 4, &b, 4);
  } else if (n > 0) {
    // For 1 to 3 bytes, indexes 0, n/2 and n-1 together cover every byte: n = 3 touches 0, 1 and
    // 2, and n = 2 touches 0 and 1.
    const char a = from[0], b = from[n / 2], c = from[n - 1];
    to[0] = a;
    to[n / 2] = b;
    to[n - 1] = c;
  }
}

}  // namespace

// Formats as 0x followed by uppercase hex digits; 255 gives 0xFF.
std::string Hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%X", v);
  return buf;
}

// ---------------------------------------------------------------- headers

bool ExpressionsFit(std::string_view expression, std::string_view for_expression) {
  // Each expression is stored with a terminating NUL, hence the two added bytes.
  return expression.size() + 1 + for_expression.size() + 1 <= kMaxExpressionPool;
}

bool ParseIndexHeader(const uint8_t* b, IndexHeader* h, std::string* why) {
  h->root = GetU32(b);
  h->free_list = GetU32(b + 4);
  // The counter is big-endian, while the other fields are little-endian.
  h->counter = GetU32BE(b + 8);
  h->key_length = GetU16(b + 12);
  h->options = b[14];
  h->signature = b[15];
  h->order = GetU16(b + 502);
  // Every compact compound index says so in its options and signature; other bytes
  // there mean a file of another kind, or one overwritten.
  if (h->signature != kSignature || (h->options & kOptTag) != kOptTag) {
    *why = "not a compound index header (options " + std::to_string(h->options) +
           ", signature " + std::to_string(h->signature) + ")";
    return false;
  }
  // The FOR length is read from 506 and the key length from 510. EncodeIndexHeader also writes the
  // key length at 504.
  const uint16_t for_len = GetU16(b + 506);
  const uint16_t key_len = GetU16(b + 510);
  if (key_len > kMaxExpressionPool || for_len > kMaxExpressionPool ||
      key_len + for_len > kMaxExpressionPool) {
    *why = "expression lengths " + std::to_string(key_len) + "/" + std::to_string(for_len) +
           " exceed the expression pool";
    return false;
  }
  // Lengths include the terminating NUL; text ends at the first NUL anyway.
  auto text = [&](int start, int len) {
    const char* p = reinterpret_cast<const char*>(b + 512 + start);
    // A length of zero gives empty text, because memchr then searches nothing.
    size_t n = len > 0 ? static_cast<size_t>(len - 1) : 0;
    const void* nul = std::memchr(p, 0, n);
    if (nul != nullptr) n = static_cast<size_t>(static_cast<const char*>(nul) - p);
    return std::string(p, n);
  };
  // The FOR text follows the key text directly in the pool, at offset key_len.
  h->expression = text(0, key_len);
  h->for_expression = text(key_len, for_len);
  return true;
}

void EncodeIndexHeader(const IndexHeader& h, uint8_t* out) {
  // Zeroing first leaves every byte not written below at zero, including the NULs that end the
  // pool's texts.
  std::memset(out, 0, kHeaderSize);
  PutU32(out, h.root);
  PutU32(out + 4, h.free_list);
  PutU32BE(out + 8, h.counter);
  PutU16(out + 12, h.key_length);
  out[14] = h.options;
  out[15] = h.signature;
  // The stored lengths count the NUL, but the text is copied without it and the zeroed page
  // supplies the terminator. The expressions must satisfy ExpressionsFit, because nothing here
  // limits the copy.
  const uint16_t key_len = static_cast<uint16_t>(h.expression.size() + 1);
  const uint16_t for_len = static_cast<uint16_t>(h.for_expression.size() + 1);
  PutU16(out + 502, h.order);
  PutU16(out + 504, key_len);
  PutU16(out + 506, for_len);
  PutU16(out + 510, key_len);
  std::memcpy(out + 512, h.expression.data(), h.expression.size());
  std::memcpy(out + 512 + key_len, h.for_expression.data(), h.for_expression.size());
}

// ---------------------------------------------------------------- node edits

Node Node::CopyWithRoom(int more) const {
  // Copies every field and reserves space for `more` further entries, so the following InsertEntry
  // calls need not reallocate.
  Node c;
  c.offset = offset;
  c.attr = attr;
  c.left = left;
  c.right = right;
  c.key_length = key_length;
  c.key_bytes = key_bytes;
  c.keys.reserve(keys.size() + static_cast<size_t>(more) * key_length);
  c.keys.assign(keys);
  c.recnos.reserve(recnos.size() + static_cast<size_t>(more));
  c.recnos.assign(recnos.begin(), recnos.end());
  // Leaves have no child pointers, so only interior nodes copy them.
  if (!leaf()) {
    c.children.reserve(children.size() + static_cast<size_t>(more));
    c.children.assign(children.begin(), children.end());
  }
  return c;
}

void Node::InsertEntry(int i, std::string_view key, uint32_t recno, uint32_t child) {
  // -1 marks the cached count of stored key bytes as unknown. Each edit that changes the keys
  // resets it, since any key can change how the next key compresses.
  key_bytes = -1;
  // Keys live in one string of key_length-byte slots, so entry i starts at i * key_length. Exactly
  // key_length bytes are read from `key`, whatever its size.
  keys.insert(static_cast<size_t>(i) * key_length, key.data(), key_length);
  // child is ignored for leaves.
  recnos.insert(recnos.begin() + i, recno);
  if (!leaf()) children.insert(children.begin() + i, child);
}

void Node::SetEntry(int i, std::string_view key, uint32_t recno) {
  key_bytes = -1;
  keys.replace(static_cast<size_t>(i) * key_length, key_length, key.data(), key_length);
  recnos[i] = recno;
}

void Node::EraseEntry(int i) {
  key_bytes = -1;
  keys.erase(static_cast<size_t>(i) * key_length, key_length);
  recnos.erase(recnos.begin() + i);
  if (!leaf()) children.erase(children.begin() + i);
}

// Appends entries from `from` onward to the end of `to`, after any entries it already has, and
// cuts them from this node.
void Node::MoveTail(int from, Node* to) {
  key_bytes = to->key_bytes = -1;
  const size_t at = static_cast<size_t>(from) * key_length;
  to->keys.append(keys, at, std::string::npos);
  keys.resize(at);
  to->recnos.insert(to->recnos.end(), recnos.begin() + from, recnos.end());
  recnos.resize(from);
  if (!leaf()) {
    to->children.insert(to->children.end(), children.begin() + from, children.end());
    children.resize(from);
  }
}

// Empties all three arrays while keeping offset, attr, links and key_length.
void Node::Clear() {
  key_bytes = -1;
  keys.clear();
  recnos.clear();
  children.clear();
}

// ---------------------------------------------------------------- leaf sizes

LeafLayout ChooseLeafLayout(uint16_t key_length, uint32_t max_recno) {
  LeafLayout l;
  // b bits hold each of the duplicate and trailing counts, which can reach key_length.
  l.b = BitLength(key_length);
  const int need = std::max(12, BitLength(max_recno));
  // The record number gets at least 12 bits. n grows until its bytes hold both counts and the
  // record number: with b = 4 and a largest record number needing 12 bits, 8n - 8 first reaches 12
  // at n = 3, which gives 16 record-number bits.
  l.n = 1;
  while (8 * l.n - 2 * l.b < need) ++l.n;
  // Record numbers are 32-bit, so in wider entries the bits above 32 stay unused.
  l.rb = std::min(32, 8 * l.n - 2 * l.b);
  return l;
}

int StoredBytes(std::string_view key, std::string_view prev, int prev_trail, int trail) {
  const int len = static_cast<int>(key.size());
  const auto* k = reinterpret_cast<const uint8_t*>(key.data());
  const auto* p = prev.empty() ? nullptr : reinterpret_cast<const uint8_t*>(prev.data());
  // Counts only the bytes actually stored for the key: those not shared with the previous key and
  // not trailing pad.
  return len - SharedPrefix(k, p, len, prev_trail, trail) - trail;
}

// Sums the leaf bytes for entries [begin, end): entry_bytes for each entry plus its stored key
// bytes. Entry begin is treated as having no previous key.
uint32_t LeafBytes(const Node& node, int begin, int end, uint8_t pad, int entry_bytes) {
  uint32_t total = 0;
  int prev_trail = 0;
  std::string_view prev;
  for (int i = begin; i < end; ++i) {
    std::string_view k = node.key(i);
    const int t = TrailingPad(k, pad);
    total += static_cast<uint32_t>(entry_bytes + StoredBytes(k, prev, prev_trail, t));
    prev = k;
    prev_trail = t;
  }
  return total;
}

void LeafSizer::Reset() {
  count_ = 0;
  stored_ = 0;
  max_recno_ = 0;
  prev_.clear();
  prev_trail_ = 0;
}

// The entry width depends on the largest record number, so the layout is chosen again on every
// call.
uint32_t LeafSizer::Total(int count, uint32_t stored, uint32_t max_recno) const {
  return static_cast<uint32_t>(count * ChooseLeafLayout(key_length_, max_recno).n) + stored;
}

// Returns what the leaf would take with one more key, without changing the sizer; Add then records
// the key. Keys must come in leaf order, since each is compressed against the last one added.
uint32_t LeafSizer::BytesWith(std::string_view key, uint32_t recno) const {
  const int t = TrailingPad(key, pad_);
  const uint32_t s = static_cast<uint32_t>(StoredBytes(key, prev_, prev_trail_, t));
  return Total(count_ + 1, stored_ + s, std::max(max_recno_, recno));
}

void LeafSizer::Add(std::string_view key, uint32_t recno) {
  const int t = TrailingPad(key, pad_);
  stored_ += static_cast<uint32_t>(StoredBytes(key, prev_, prev_trail_, t));
  max_recno_ = std::max(max_recno_, recno);
  ++count_;
  // The previous key is copied, so the caller's key need not outlive the call.
  prev_.assign(key.data(), key.size());
  prev_trail_ = t;
}

bool LeafPacker::Add(std::string_view key, uint32_t recno) {
  const int len = key_length_;
  const uint8_t* k = reinterpret_cast<const uint8_t*>(key.data());
  const int t = TrailingPad(k, len, pad_);
  // The key must hold at least key_length bytes.
  const int d = SharedPrefix(k, prev_, len, prev_trail_, t);
  const uint32_t stored = static_cast<uint32_t>(len - d - t);
  const uint32_t max_recno = std::max(max_recno_, recno);
  // The layout needs recomputing only when the largest record number grows. entry_bytes_ is zero
  // before the first key, which forces the first choice.
  const int n = max_recno == max_recno_ && entry_bytes_ != 0
                    ? entry_bytes_
                    : ChooseLeafLayout(key_length_, max_recno).n;
  // Counts the space with this key: all entries at width n (a wider layout widens earlier entries
  // too), the key bytes already placed from the page end, and this key's stored bytes.
  const uint32_t used = static_cast<uint32_t>((count() + 1) * n) + (kPageSize - pos_) + stored;
  // The first key is always accepted, so each page holds at least one. On refusal nothing has
  // changed, so the page can be finished and the key added again to an empty one.
  if (!entries_.empty() && used > space_) return false;
  pos_ -= stored;
  // Key bytes grow downward from the page end in tail_, in entry order.
  std::memcpy(tail_ + pos_, k + d, stored);
  entries_.push_back({recno, static_cast<uint16_t>(d), static_cast<uint16_t>(t)});
  max_recno_ = max_recno;
  entry_bytes_ = n;
  // Only a pointer to the caller's key is kept. That key must stay valid until the next Add, which
  // compares against it.
  prev_ = k;
  prev_trail_ = t;
  return true;
}

// Emits the packed page and resets the packer for the next one.
void LeafPacker::Finish(uint16_t attr, uint32_t left, uint32_t right, uint8_t* page) {
  std::memset(page, 0, kPageSize);
  const int n = count();
  const LeafLayout l = ChooseLeafLayout(key_length_, max_recno_);
  // The entry area ends after n entries. Free space is the gap between it and the first key byte,
  // pos_.
  const uint32_t entries_end = kLeafHeaderSize + static_cast<uint32_t>(n * l.n);
  // Only the root and leaf bits are kept from attr.
  PutU16(page, attr & (kAttrRoot | kAttrLeaf));
  PutU16(page + 2, static_cast<uint16_t>(n));
  PutU32(page + 4, left);
  PutU32(page + 8, right);
  PutU16(page + 12, static_cast<uint16_t>(pos_ - entries_end));
  PutU32(page + 14, Mask32(l.rb));
  page[18] = page[19] = static_cast<uint8_t>(Mask32(l.b));
  page[20] = static_cast<uint8_t>(l.rb);
  page[21] = page[22] = static_cast<uint8_t>(l.b);
  page[23] = static_cast<uint8_t>(l.n);
  uint8_t* e = page + kLeafHeaderSize;
  for (const Entry& x : entries_) {
    // Each entry packs recno in the low rb bits, the duplicate count in the next b bits and the
    // trailing count above them, written little-endian in l.n bytes.
    const uint64_t v = uint64_t{x.recno} | uint64_t{x.dup} << l.rb | uint64_t{x.trail} << (l.rb + l.b);
    for (int b = 0; b < l.n; ++b) e[b] = static_cast<uint8_t>(v >> (8 * b));
    e += l.n;
  }
  // Copies only the key bytes in use; the gap between entries and keys stays zero from the memset.
  std::memcpy(page + pos_, tail_ + pos_, kPageSize - pos_);
  entries_.clear();
  pos_ = kPageSize;
  max_recno_ = 0;
  entry_bytes_ = 0;
  prev_ = nullptr;
  prev_trail_ = 0;
}

// ---------------------------------------------------------------- decode

bool DecodeNode(const uint8_t* page, uint32_t offset, uint16_t key_length, uint8_t pad, Node* out,
                std::string* why) {
  out->offset = offset;
  out->attr = GetU16(page);
  out->left = GetU32(page + 4);
  out->right = GetU32(page + 8);
  out->key_length = key_length;
  out->Clear();
  // Attributes are a three-bit set, so any value above 7 is refused.
  if (out->attr > 7) {
    *why = "bad node attribute " + std::to_string(out->attr);
    return false;
  }
  const int n = GetU16(page + 2);
  const size_t L = key_length;
  // Interior entries are packed from byte 12: key_length bytes of key, then a big-endian record
  // number and a big-endian child page offset.
  if (!out->leaf()) {
    if (static_cast<uint32_t>(n) > InteriorCapacity(key_length)) {
      *why = "interior node with " + std::to_string(n) + " keys (at most " +
             std::to_string(InteriorCapacity(key_length)) + " fit)";
      return false;
    }
    out->keys.resize(n * L);
    out->recnos.resize(n);
    out->children.resize(n);
    const uint8_t* p = page + 12;
    for (int i = 0; i < n; ++i, p += L + 8) {
      std::memcpy(&out->keys[i * L], p, L);
      out->recnos[i] = GetU32BE(p + L);
      out->children[i] = GetU32BE(p + L + 4);
    }
    return true;
  }

  const uint16_t free_bytes = GetU16(page + 12);
  const uint32_t rec_mask = GetU32(page + 14);
  const uint8_t dup_mask = page[18];
  const uint8_t trail_mask = page[19];
  const int rb = page[20];
  const int b = page[21];
  const int nb = page[23];
  // The three fields fill the entry exactly; only a record-number field capped at 32
  // bits may leave some bits unused.
  const bool widths_fill = rb + 2 * b == 8 * nb || (rb == 32 && rb + 2 * b < 8 * nb);
  // Each header field is checked against the others: the masks must match the widths, and both
  // count fields must share one width b.
  if (nb < 1 || nb > 8 || b < 1 || b > 8 || page[22] != b || rb < 1 || rb > 32 || !widths_fill ||
      rec_mask != Mask32(rb) || dup_mask != Mask32(b) || trail_mask != Mask32(b)) {
    *why = "inconsistent leaf entry layout (RB " + std::to_string(rb) + ", B " + std::to_string(b) +
           "/" + std::to_string(page[22]) + ", N " + std::to_string(nb) + ")";
    return false;
  }
  // A count too large for the page is refused before any key is read, so the loop below stays
  // inside the entry area.
  if (static_cast<uint32_t>(n * nb) > kLeafSpace) {
    *why = "leaf with " + std::to_string(n) + " keys of " + std::to_string(nb) +
           " bytes does not fit a page";
    return false;
  }
  out->keys.resize(n * L);
  out->recnos.resize(n);
  const uint32_t entries_end = kLeafHeaderSize + static_cast<uint32_t>(n * nb);
  // Read on every cache miss: kept tight, on raw bytes. An entry is read as one
  // 8-byte little-endian word where the page has 8 bytes left, masked to its width.
  const uint64_t entry_mask = nb >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * nb)) - 1;
  uint32_t pos = kPageSize;
  char* keys = out->keys.data();
  const char* prev = nullptr;
  const uint8_t* e = page + kLeafHeaderSize;
  for (int i = 0; i < n; ++i, e += nb) {
    uint64_t v = 0;
    // Entries near the end of the page are read byte by byte, so the read never passes the page.
    if (e + 8 <= page + kPageSize) {
      for (int k = 7; k >= 0; --k) v = (v << 8) | e[k];
      v &= entry_mask;
    } else {
      for (int k = nb - 1; k >= 0; --k) v = (v << 8) | e[k];
    }
    const uint32_t d = static_cast<uint32_t>(v >> rb) & dup_mask;
    const uint32_t t = static_cast<uint32_t>(v >> (rb + b)) & trail_mask;
    // The first key has no predecessor, so it cannot share bytes with one.
    if (d + t > L || (i == 0 && d != 0)) {
      *why = "leaf entry " + std::to_string(i) + " has duplicate " + std::to_string(d) +
             " and trailing " + std::to_string(t) + " counts that do not fit the key";
      return false;
    }
    const uint32_t len = static_cast<uint32_t>(L) - d - t;
    // Key bytes are taken downward from the page end. If they reach into the entry area, the
    // layout does not hold.
    if (pos < entries_end + len) {
      *why = "leaf key bytes overlap the entries";
      return false;
    }
    pos -= len;
    char* k = keys + i * L;
    // Shared bytes come from the previous decoded key. prev is null only for the first key, where
    // d is zero and nothing is read.
    CopyShort(k, prev, d);
    CopyShort(k + d, reinterpret_cast<const char*>(page) + pos, len);
    // The bytes counted as trailing are restored as the pad byte.
    for (uint32_t j = d + len; j < L; ++j) k[j] = static_cast<char>(pad);
    out->recnos[i] = static_cast<uint32_t>(v) & rec_mask;
    prev = k;
  }
  // kPageSize - pos is the number of key bytes on the page. It is recorded even if the free-space
  // check below then fails.
  out->key_bytes = static_cast<int32_t>(kPageSize - pos);
  const uint32_t expected_free = pos - entries_end;
  // The stored free-space field must equal the gap between entries and key bytes exactly.
  if (free_bytes != expected_free) {
    *why = "leaf free-space field " + std::to_string(free_bytes) + " should be " +
           std::to_string(expected_free);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- encode

bool NodeFits(const Node& node, uint8_t pad) {
  // Interior nodes fit by count alone; leaves fit by their packed size under the layout their
  // largest record number needs.
  if (!node.leaf()) return static_cast<uint32_t>(node.count()) <= InteriorCapacity(node.key_length);
  uint32_t max_recno = 0;
  for (uint32_t r : node.recnos) max_recno = std::max(max_recno, r);
  const LeafLayout l = ChooseLeafLayout(node.key_length, max_recno);
  return LeafBytes(node, 0, node.count(), pad, l.n) <= kLeafSpace;
}

bool EncodeNode(const Node& node, uint8_t pad, uint8_t* page) {
  // No clearing of the whole page first: every byte is written below (the gaps are
  // cleared where they fall).
  const int n = node.count();
  const size_t L = node.key_length;
  // EncodeNode returns false when the node does not fit, and the page may then be partly written.
  PutU16(page, node.attr & (kAttrRoot | kAttrLeaf));
  PutU16(page + 2, static_cast<uint16_t>(n));
  PutU32(page + 4, node.left);
  PutU32(page + 8, node.right);
  if (!node.leaf()) {
    if (static_cast<uint32_t>(n) > InteriorCapacity(node.key_length)) return false;
    uint8_t* p = page + 12;
    for (int i = 0; i < n; ++i, p += L + 8) {
      std::memcpy(p, node.keys.data() + i * L, L);
      PutU32BE(p + L, node.recnos[i]);
      PutU32BE(p + L + 4, node.children[i]);
    }
    // Clears the unused rest of an interior page.
    std::memset(p, 0, static_cast<size_t>(page + kPageSize - p));
    return true;
  }

  uint32_t max_recno = 0;
  for (uint32_t r : node.recnos) max_recno = std::max(max_recno, r);
  const LeafLayout l = ChooseLeafLayout(node.key_length, max_recno);
  const uint32_t entries_end = kLeafHeaderSize + static_cast<uint32_t>(n * l.n);
  if (entries_end > kPageSize) return false;
  PutU32(page + 14, Mask32(l.rb));
  page[18] = page[19] = static_cast<uint8_t>(Mask32(l.b));
  page[20] = static_cast<uint8_t>(l.rb);
  page[21] = page[22] = static_cast<uint8_t>(l.b);
  page[23] = static_cast<uint8_t>(l.n);

  // Every leaf change encodes its whole page, so this loop is kept tight.
  const int len = static_cast<int>(L);
  const uint8_t* keys = reinterpret_cast<const uint8_t*>(node.keys.data());
  const uint8_t* prev = nullptr;
  int prev_trail = 0;
  uint32_t pos = kPageSize;
  uint8_t* e = page + kLeafHeaderSize;
  for (int i = 0; i < n; ++i, e += l.n) {
    const uint8_t* k = keys + static_cast<size_t>(i) * L;
    const int t = TrailingPad(k, len, pad);
    const int d = SharedPrefix(k, prev, len, prev_trail, t);
    const uint32_t stored = static_cast<uint32_t>(len - d - t);
    // Key bytes would run into the entry area, so the leaf does not fit.
    if (pos < entries_end + stored) return false;
    pos -= stored;
    CopyShort(reinterpret_cast<char*>(page) + pos, reinterpret_cast<const char*>(k) + d, stored);
    const uint64_t v = uint64_t{node.recnos[i]} | uint64_t(d) << l.rb | uint64_t(t) << (l.rb + l.b);
    // Eight bytes at once while they stay among the entries (the next entry overwrites
    // the excess); byte by byte at the end, where key bytes follow.
    if (e + 8 <= page + entries_end) {
      for (int b = 0; b < 8; ++b) e[b] = static_cast<uint8_t>(v >> (8 * b));
    } else {
      for (int b = 0; b < l.n; ++b) e[b] = static_cast<uint8_t>(v >> (8 * b));
    }
    prev = k;
    prev_trail = t;
  }
  // Zeroes the gap and records its size as the free-space field that DecodeNode checks.
  std::memset(page + entries_end, 0, pos - entries_end);
  PutU16(page + 12, static_cast<uint16_t>(pos - entries_end));
  return true;
}


// ---------------------------------------------------------------- leaf edits in place

namespace {

// A leaf page's entries, read without building its keys. Entry i stores its bytes at
// [start[i + 1], start[i]); start[0] is the page's end.
struct LeafEntries {
  int n = 0;
  LeafLayout layout;
  uint32_t max_recno = 0;
  // Each entry takes at least one byte, so at most kLeafSpace entries fit; this bounds the arrays.
  uint32_t recno[kLeafSpace];
  uint8_t dup[kLeafSpace];
  uint8_t trail[kLeafSpace];
  uint16_t start[kLeafSpace + 1];
};

// Reads the entries of a non-root leaf, refusing whatever DecodeNode refuses.
bool ReadLeafEntries(const uint8_t* page, int key_length, LeafEntries* e) {
  const uint16_t attr = GetU16(page);
  // Only non-root leaves are edited in place.
  if (attr > 7 || (attr & kAttrLeaf) == 0 || (attr & kAttrRoot) != 0) return false;
  const int n = GetU16(page + 2);
  const uint32_t rec_mask = GetU32(page + 14);
  const int rb = page[20], b = page[21], nb = page[23];
  const bool widths_fill = rb + 2 * b == 8 * nb || (rb == 32 && rb + 2 * b < 8 * nb);
  if (nb < 1 || nb > 8 || b < 1 || b > 8 || page[22] != b || rb < 1 || rb > 32 || !widths_fill ||
      rec_mask != Mask32(rb) || page[18] != Mask32(b) || page[19] != Mask32(b) ||
      static_cast<uint32_t>(n * nb) > kLeafSpace) {
    return false;
  }
  const uint32_t count_mask = Mask32(b);
  const uint32_t entries_end = kLeafHeaderSize + static_cast<uint32_t>(n * nb);
  const uint32_t L = static_cast<uint32_t>(key_length);
  uint32_t pos = kPageSize;
  e->start[0] = static_cast<uint16_t>(pos);
  const uint64_t entry_mask = nb >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * nb)) - 1;
  const uint8_t* p = page + kLeafHeaderSize;
  for (int i = 0; i < n; ++i, p += nb) {
    uint64_t v = 0;
    if (p + 8 <= page + kPageSize) {
      for (int k = 7; k >= 0; --k) v = (v << 8) | p[k];
      v &= entry_mask;
    } else {
      for (int k = nb - 1; k >= 0; --k) v = (v << 8) | p[k];
    }
    const uint32_t d = static_cast<uint32_t>(v >> rb) & count_mask;
    const uint32_t t = static_cast<uint32_t>(v >> (rb + b)) & count_mask;
    if (d + t > L || (i == 0 && d != 0)) return false;
    const uint32_t len = L - d - t;
    if (pos < entries_end + len) return false;
    pos -= len;
    e->recno[i] = static_cast<uint32_t>(v) & rec_mask;
    e->dup[i] = static_cast<uint8_t>(d);
    e->trail[i] = static_cast<uint8_t>(t);
    // start[i + 1] is where entry i's key bytes begin; their length is start[i] - start[i + 1].
    e->start[i + 1] = static_cast<uint16_t>(pos);
    e->max_recno = std::max(e->max_recno, e->recno[i]);
  }
  if (GetU16(page + 12) != pos - entries_end) return false;
  e->n = n;
  e->layout = {rb, b, nb};
  return true;
}

// Key i built from key i - 1, which `prev` holds (its first bytes are shared).
void BuildKey(const uint8_t* page, const LeafEntries& e, int i, int key_length, uint8_t pad,
              const uint8_t* prev, uint8_t* out) {
  // prev is read only for its first d bytes, so it may be null or unset when d is zero.
  const uint32_t d = e.dup[i];
  const uint32_t len = static_cast<uint32_t>(e.start[i] - e.start[i + 1]);
  char* to = reinterpret_cast<char*>(out);
  CopyShort(to, reinterpret_cast<const char*>(prev), d);
  CopyShort(to + d, reinterpret_cast<const char*>(page) + e.start[i + 1], len);
  for (uint32_t j = d + len; j < static_cast<uint32_t>(key_length); ++j) out[j] = pad;
}

// The first entry of the page not below (key, recno): walks the keys, since each is
// known only from the one before. `keys` is three key buffers; on return
// keys[found % 3] holds the key of entry `found` (when there is one) and
// keys[(found + 2) % 3] that of the entry before it.
int FindEntry(const uint8_t* page, const LeafEntries& e, int key_length, uint8_t pad,
              const uint8_t* key, uint32_t recno, uint8_t (*keys)[kMaxKeyLength], int* cmp) {
  *cmp = 1;
  // Three buffers rotate: key i is built into keys[i % 3] from key i - 1 in keys[(i + 2) % 3].
  // Entry 0 has d = 0, so the unset buffer is never read.
  for (int i = 0; i < e.n; ++i) {
    uint8_t* k = keys[i % 3];
    BuildKey(page, e, i, key_length, pad, keys[(i + 2) % 3], k);
    int c = CompareBytes(k, key, static_cast<size_t>(key_length));
    // Entries with equal key bytes are ordered by record number.
    if (c == 0) c = e.recno[i] < recno ? -1 : (e.recno[i] > recno ? 1 : 0);
    if (c >= 0) {
      *cmp = c;
      return i;
    }
  }
  // When every entry is below the target, e.n is returned with *cmp left at 1.
  return e.n;
}

// Packs an entry with the same bit order as LeafPacker::Finish.
void PutEntry(uint8_t* p, const LeafLayout& l, uint32_t recno, uint32_t dup, uint32_t trail) {
  const uint64_t v = uint64_t{recno} | uint64_t{dup} << l.rb | uint64_t{trail} << (l.rb + l.b);
  for (int k = 0; k < l.n; ++k) p[k] = static_cast<uint8_t>(v >> (8 * k));
}

bool SameLayout(const LeafLayout& a, const LeafLayout& b) {
  return a.rb == b.rb && a.b == b.b && a.n == b.n;
}

// An entry written anew by an edit: its record number, counts and full key.
struct Fresh {
  // dup and trail are counted against the entry that will precede this one in the rewritten page.
  uint32_t recno;
  int dup, trail;
  const uint8_t* key;
};

// Writes into `out` the page with entries [from, to) of `page` replaced by `fresh`,
// keeping the layout. False when the result does not fit the page; otherwise *used is
// the leaf space it takes (entries and key bytes).
bool RewriteLeaf(const uint8_t* page, const LeafEntries& e, int key_length, int from, int to,
                 const Fresh* fresh, int fresh_count, uint8_t* out, uint32_t* used) {
  const LeafLayout& l = e.layout;
  const int n = e.n - (to - from) + fresh_count;
  // Starts from the old key bytes (kPageSize - start[n]), takes away those of the replaced entries
  // and adds those of the fresh ones. For example, replacing one entry storing 3 bytes by two
  // storing 5 and 2 adds 4.
  uint32_t key_bytes = kPageSize - e.start[e.n] - (e.start[from] - e.start[to]);
  for (int j = 0; j < fresh_count; ++j) {
    key_bytes += static_cast<uint32_t>(key_length - fresh[j].dup - fresh[j].trail);
  }
  const uint32_t entries_end = kLeafHeaderSize + static_cast<uint32_t>(n * l.n);
  // The layout is kept, so only the total of entries and key bytes decides whether the page fits.
  if (entries_end + key_bytes > kPageSize) return false;
  *used = key_bytes + static_cast<uint32_t>(n * l.n);

  const uint32_t key_start = kPageSize - key_bytes;
  // Header bytes are copied, keeping the masks and widths; attr, count and free space are then
  // rewritten.
  std::memcpy(out, page, kLeafHeaderSize);
  PutU16(out, GetU16(page) & (kAttrRoot | kAttrLeaf));
  PutU16(out + 2, static_cast<uint16_t>(n));
  PutU16(out + 12, static_cast<uint16_t>(key_start - entries_end));
  uint8_t* p = out + kLeafHeaderSize;
  for (int j = 0; j < from; ++j, p += l.n) PutEntry(p, l, e.recno[j], e.dup[j], e.trail[j]);
  for (int j = 0; j < fresh_count; ++j, p += l.n) {
    PutEntry(p, l, fresh[j].recno, static_cast<uint32_t>(fresh[j].dup),
             static_cast<uint32_t>(fresh[j].trail));
  }
  for (int j = to; j < e.n; ++j, p += l.n) PutEntry(p, l, e.recno[j], e.dup[j], e.trail[j]);

  // Key bytes from the page's end: those of the entries before, the fresh ones, then
  // those of the entries after.
  uint32_t pos = e.start[from];
  // Entries before `from` keep their key bytes at the same offsets. out and page must be separate
  // buffers, since memcpy allows no overlap.
  std::memcpy(out + pos, page + pos, kPageSize - pos);
  for (int j = 0; j < fresh_count; ++j) {
    const uint32_t stored = static_cast<uint32_t>(key_length - fresh[j].dup - fresh[j].trail);
    pos -= stored;
    std::memcpy(out + pos, fresh[j].key + fresh[j].dup, stored);
  }
  const uint32_t rest = static_cast<uint32_t>(e.start[to] - e.start[e.n]);
  pos -= rest;
  // Entries after `to` keep their bytes in order, shifted by the change in size.
  std::memcpy(out + pos, page + e.start[e.n], rest);
  // The gap is zeroed, as in EncodeNode.
  std::memset(out + entries_end, 0, pos - entries_end);
  return true;
}

}  // namespace

LeafEdit InsertIntoLeafPage(const uint8_t* page, uint16_t key_length, uint8_t pad,
                            std::string_view key, uint32_t recno, uint8_t* out) {
  const int L = key_length;
  // Keys must match the tag's length and fit the three key buffers.
  if (key.size() != key_length || L < 1 || L > kMaxKeyLength) return LeafEdit::kElsewhere;
  LeafEntries e;
  if (!ReadLeafEntries(page, L, &e)) return LeafEdit::kElsewhere;
  const auto* k = reinterpret_cast<const uint8_t*>(key.data());
  uint8_t keys[3][kMaxKeyLength];
  int cmp = 0;
  const int i = FindEntry(page, e, L, pad, k, recno, keys, &cmp);
  if (i < e.n && cmp == 0) return LeafEdit::kPresent;
  // A key that follows every entry is left to the general path, so in-place inserts always land
  // before an existing entry.
  if (i == e.n) return LeafEdit::kElsewhere;
  // RewriteLeaf keeps the layout, so a record number that needs wider entries goes elsewhere.
  if (!SameLayout(ChooseLeafLayout(key_length, std::max(e.max_recno, recno)), e.layout)) {
    return LeafEdit::kElsewhere;
  }

  // FindEntry left entry i - 1 in keys[(i + 2) % 3] and entry i in keys[i % 3].
  const uint8_t* before = i > 0 ? keys[(i + 2) % 3] : nullptr;
  const uint8_t* next = keys[i % 3];
  const int t_new = TrailingPad(k, L, pad);
  const int d_new = SharedPrefix(k, before, L, i > 0 ? e.trail[i - 1] : 0, t_new);
  // The entry that followed now follows the new key, and may share more of it.
  const int t_next = e.trail[i];
  const int d_next = SharedPrefix(next, k, L, t_new, t_next);
  // Entry i is replaced by the new key followed by its own entry, re-compressed against the new
  // key.
  const Fresh fresh[2] = {{recno, d_new, t_new, k}, {e.recno[i], d_next, t_next, next}};
  uint32_t used = 0;
  // A page that no longer fits goes to the general path.
  return RewriteLeaf(page, e, L, i, i + 1, fresh, 2, out, &used) ? LeafEdit::kDone
                                                                 : LeafEdit::kElsewhere;
}

LeafEdit EraseFromLeafPage(const uint8_t* page, uint16_t key_length, uint8_t pad,
                           std::string_view key, uint32_t recno, uint8_t* out) {
  const int L = key_length;
  if (key.size() != key_length || L < 1 || L > kMaxKeyLength) return LeafEdit::kElsewhere;
  LeafEntries e;
  if (!ReadLeafEntries(page, L, &e)) return LeafEdit::kElsewhere;
  const auto* k = reinterpret_cast<const uint8_t*>(key.data());
  uint8_t keys[3][kMaxKeyLength];
  int cmp = 0;
  const int i = FindEntry(page, e, L, pad, k, recno, keys, &cmp);
  // The entry counts as found only when both the key and the record number match.
  if (i == e.n || cmp != 0) return LeafEdit::kAbsent;
  // The last entry is not removed in place.
  if (i == e.n - 1) return LeafEdit::kElsewhere;
  uint32_t max_recno = 0;
  for (int j = 0; j < e.n; ++j) {
    if (j != i) max_recno = std::max(max_recno, e.recno[j]);
  }
  // Removing the largest record number may allow narrower entries. RewriteLeaf cannot change the
  // layout, so that case goes elsewhere.
  if (!SameLayout(ChooseLeafLayout(key_length, max_recno), e.layout)) return LeafEdit::kElsewhere;

  // The entry after the one taken out now follows the one before it.
  uint8_t* next = keys[(i + 1) % 3];
  // keys[(i + 1) % 3] holds neither entry i nor entry i - 1, so entry i + 1 can be built there
  // from entry i. Entry i + 1 exists because i is not the last entry.
  BuildKey(page, e, i + 1, L, pad, keys[i % 3], next);
  const uint8_t* before = i > 0 ? keys[(i + 2) % 3] : nullptr;
  const int t_next = e.trail[i + 1];
  const int d_next = SharedPrefix(next, before, L, i > 0 ? e.trail[i - 1] : 0, t_next);
  // Entries i and i + 1 are replaced by entry i + 1 alone, re-compressed against entry i - 1.
  const Fresh fresh[1] = {{e.recno[i + 1], d_next, t_next, next}};
  uint32_t used = 0;
  // out already holds the rewritten page, even when the fill check below then returns kElsewhere.
  if (!RewriteLeaf(page, e, L, i, i + 2, fresh, 1, out, &used)) return LeafEdit::kElsewhere;
  // Under a third full it is merged with a neighbour where one takes it.
  return used * 3 < kLeafSpace ? LeafEdit::kElsewhere : LeafEdit::kDone;
}

}  // namespace xb::cdx
