// Byte layouts of an index file: 512-byte pages addressed by byte offset, a 1024-byte
// header for the file (its tree is the tag directory) and one per tag.
//
// Index header (1024 bytes; file header at 0, tag headers anywhere):
//   0-3     root node offset, u32 LE
//   4-7     free-page list head, u32 LE (file header only; 0 or -1 = empty)
//   8-11    change counter, u32 BE (file header only; 0 in tag headers)
//   12-13   key length, u16 LE (10 in the file header: tag names)
//   14      options: 0x01 unique, 0x02 NULL-marker byte in keys, 0x08 FOR clause,
//           0x20 compact, 0x40 compound, 0x80 file header. We write 0xE0 / 0x60.
//   15      signature, 0x01
//   16-501  reserved (stale statistics in old files: ignored, written as zeros)
//   502-503 order, u16 LE (0 ascending, 1 descending)
//   504-505 key expression length again (1 in the file header)
//   506-507 FOR expression length including its NUL (1 = no FOR clause)
//   508-509 0
//   510-511 key expression length including its NUL
//   512-    expression pool: key text, NUL, FOR text, NUL, zeros
//
// Node header (first 12 bytes of every tree page):
//   0-1     attributes, u16 LE: 0x01 root, 0x02 leaf (0x04 seen in other writers'
//           files: bits are tested, never the whole value)
//   2-3     number of entries, u16 LE
//   4-7     left sibling offset, u32 LE, -1 none
//   8-11    right sibling offset, u32 LE, -1 none
//
// Interior node: from byte 12, entries of key (L bytes) + record number (u32 BE) +
// child offset (u32 BE), at most 500 / (L + 8) of them. Entry i holds the LAST
// (key, record number) of child i's subtree.
//
// Leaf node:
//   12-13   free bytes = 488 - n*N - (sum of stored key bytes), u16 LE
//   14-17   record-number mask (2^RB - 1), u32 LE
//   18      duplicate-count mask (2^B - 1)
//   19      trailing-count mask (2^B - 1)
//   20      RB, bits of the record number
//   21      B, bits of the duplicate count
//   22      B, bits of the trailing count
//   23      N, bytes per entry (RB + 2B = 8N)
//   24-     n entries of N bytes, each a little-endian integer holding
//           recno | dup << RB | trail << (RB + B)
//   ...     gap
//   -511    key bytes, from the end of the page backwards: entry i stores only
//           key[d .. L - t), d bytes shared with the previous key's stored part,
//           t trailing pad bytes (0x20 for character keys, 0x00 for binary keys).
//
// The encoder chooses counts and widths exactly as FoxPro does, so a FoxPro page
// decoded and encoded again comes out byte for byte the same.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace xb::cdx {

constexpr uint32_t kPageSize = 512;
constexpr uint32_t kHeaderSize = 1024;
constexpr uint32_t kNoPage = 0xFFFFFFFFu;
constexpr int kMaxKeyLength = 240;
constexpr uint32_t kLeafHeaderSize = 24;
constexpr uint32_t kLeafSpace = kPageSize - kLeafHeaderSize;  // 488
constexpr uint32_t kInteriorSpace = kPageSize - 12;           // 500
// How much of a leaf a build fills. A diary gets new entries all over its dates, so
// leaves packed full would each split at their first insertion after a rebuild; a
// tenth left free takes several insertions first.
constexpr uint32_t kBuildLeafSpace = kLeafSpace - kLeafSpace / 10;  // 440
constexpr int kMaxExpressionPool = 512;

constexpr uint16_t kAttrRoot = 0x01;
constexpr uint16_t kAttrLeaf = 0x02;

constexpr uint8_t kOptUnique = 0x01;
constexpr uint8_t kOptNullMarker = 0x02;
constexpr uint8_t kOptFor = 0x08;
constexpr uint8_t kOptTag = 0x60;
constexpr uint8_t kOptFileHeader = 0xE0;
constexpr uint8_t kSignature = 0x01;

constexpr uint32_t kHeaderFreeListOffset = 4;
constexpr uint32_t kHeaderCounterOffset = 8;
// Our own use of reserved bytes 16-19 of the file header (readers ignore them): while
// the counter is odd, the record whose entries the writer is changing (u32 LE; 0 when
// none was named). Zero again once the counter is even.
constexpr uint32_t kHeaderMarkOffset = 16;
// Bytes 20-27 of the file header, ours as well: where the redo journal of updates
// that change more than one page lives (offset u32 LE, length in pages u32 LE; 0 when
// there is none yet). The journal's pages belong to no tree: other programs see them as
// abandoned pages, which they leave alone.
constexpr uint32_t kHeaderJournalOffset = 20;
constexpr uint32_t kHeaderJournalPages = 24;
// Bytes 28-31, ours too: the counter (u32 LE) the record mark was written with. A mark
// is believed only while the counter still has that value: another program moves the
// counter on without clearing the mark, and a mark it outlived names nothing.
constexpr uint32_t kHeaderMarkStampOffset = 28;

constexpr uint8_t kPadChar = 0x20;
constexpr uint8_t kPadBinary = 0x00;

inline uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t GetU32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
inline uint32_t GetU32BE(const uint8_t* p) {
  return uint32_t{p[3]} | uint32_t{p[2]} << 8 | uint32_t{p[1]} << 16 | uint32_t{p[0]} << 24;
}
inline void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutU32BE(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[3 - i] = static_cast<uint8_t>(v >> (8 * i));
}

// "0x1A00": offsets in messages.
std::string Hex(uint32_t v);

// Number of bits needed to write v (0 for 0).
inline int BitLength(uint64_t v) { return static_cast<int>(std::bit_width(v)); }

// memcmp's order (only the sign counts). Searches compare keys at every step, so
// they are compared eight bytes at a time where the host allows.
inline int CompareBytes(const void* pa, const void* pb, size_t n) {
#if (defined(__GNUC__) || defined(__clang__)) && defined(__BYTE_ORDER__) && \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  const auto* a = static_cast<const uint8_t*>(pa);
  const auto* b = static_cast<const uint8_t*>(pb);
  if (n < 8) return n == 0 ? 0 : std::memcmp(a, b, n);
  size_t i = 0;
  for (;; i += 8) {
    if (i + 8 > n) i = n - 8;  // the last eight bytes, overlapping some found equal
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) return __builtin_bswap64(x) < __builtin_bswap64(y) ? -1 : 1;
    if (i + 8 == n) return 0;
  }
#else
  return n == 0 ? 0 : std::memcmp(pa, pb, n);
#endif
}

// (key, record number) order: bytes first, then the record number.
inline int CompareEntry(std::string_view a, uint32_t ra, std::string_view b, uint32_t rb) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  const int c = CompareBytes(a.data(), b.data(), n);
  if (c != 0) return c;
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return ra < rb ? -1 : (ra > rb ? 1 : 0);
}

struct IndexHeader {
  uint32_t root = 0;
  uint32_t free_list = 0;
  uint32_t counter = 0;
  uint16_t key_length = 0;
  uint8_t options = kOptTag;
  uint8_t signature = kSignature;
  uint16_t order = 0;
  std::string expression;
  std::string for_expression;
};

// Reads a 1024-byte header. Returns false with a reason for lengths that do not fit
// the pool.
bool ParseIndexHeader(const uint8_t* bytes, IndexHeader* h, std::string* why);
// Writes a fresh 1024-byte header (reserved bytes zero). The expressions must fit the
// pool together (ExpressionsFit).
void EncodeIndexHeader(const IndexHeader& h, uint8_t* out);
bool ExpressionsFit(std::string_view expression, std::string_view for_expression);

// A decoded node. Keys are kept back to back, key_length bytes each, pad included.
struct Node {
  uint32_t offset = 0;
  uint16_t attr = 0;
  uint32_t left = kNoPage;
  uint32_t right = kNoPage;
  uint16_t key_length = 0;
  std::string keys;
  std::vector<uint32_t> recnos;
  std::vector<uint32_t> children;  // interior nodes only
  // A leaf's stored key bytes as its page holds them (-1: not known), so that an
  // insert can tell a full page without encoding it.
  int32_t key_bytes = -1;

  bool leaf() const { return (attr & kAttrLeaf) != 0; }
  bool root() const { return (attr & kAttrRoot) != 0; }
  int count() const { return static_cast<int>(recnos.size()); }
  std::string_view key(int i) const {
    return std::string_view(keys).substr(static_cast<size_t>(i) * key_length, key_length);
  }
  std::string_view last_key() const { return key(count() - 1); }
  uint32_t last_recno() const { return recnos.back(); }

  // A copy with room for `more` entries, so that inserting them moves nothing again.
  Node CopyWithRoom(int more) const;
  void InsertEntry(int i, std::string_view key, uint32_t recno, uint32_t child = 0);
  void SetEntry(int i, std::string_view key, uint32_t recno);
  void EraseEntry(int i);
  // Moves entries [from, count) to the end of `to` (which has no entries after them).
  void MoveTail(int from, Node* to);
  void Clear();
};

struct LeafLayout {
  int rb = 0;  // bits for the record number
  int b = 0;   // bits for each count
  int n = 0;   // bytes per entry
};

// The layout the encoder uses for a key length and the largest record number of a node.
LeafLayout ChooseLeafLayout(uint16_t key_length, uint32_t max_recno);

// Number of pad bytes ending a key of `len` bytes.
inline int TrailingPad(const uint8_t* key, int len, uint8_t pad) {
  int t = 0;
  while (t < len && key[len - 1 - t] == pad) ++t;
  return t;
}
inline int TrailingPad(std::string_view key, uint8_t pad) {
  return TrailingPad(reinterpret_cast<const uint8_t*>(key.data()), static_cast<int>(key.size()),
                     pad);
}

// Number of leading bytes a and b share, at most `limit`. Keys of a leaf share long
// prefixes, so they are compared eight bytes at a time where the host allows.
inline int CommonPrefix(const uint8_t* a, const uint8_t* b, int limit) {
  int d = 0;
#if (defined(__GNUC__) || defined(__clang__)) && defined(__BYTE_ORDER__) && \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  while (d + 8 <= limit) {
    uint64_t x, y;
    std::memcpy(&x, a + d, 8);
    std::memcpy(&y, b + d, 8);
    if (x != y) return d + (__builtin_ctzll(x ^ y) >> 3);
    d += 8;
  }
  if (d < limit && limit >= 8) {
    // The last eight bytes, overlapping some already found equal.
    uint64_t x, y;
    std::memcpy(&x, a + limit - 8, 8);
    std::memcpy(&y, b + limit - 8, 8);
    return x == y ? limit : limit - 8 + (__builtin_ctzll(x ^ y) >> 3);
  }
#endif
  while (d < limit && a[d] == b[d]) ++d;
  return d;
}

// The leading bytes a leaf entry takes over from the key before it, `prev` (null for
// the first entry of a node): what the two share, short of either key's trailing pad.
// The entry stores len - SharedPrefix - trail bytes of its own. Every leaf change and
// every build runs this for each entry, so it works on raw bytes.
inline int SharedPrefix(const uint8_t* key, const uint8_t* prev, int len, int prev_trail,
                        int trail) {
  if (prev == nullptr) return 0;
  return CommonPrefix(key, prev, len - (prev_trail > trail ? prev_trail : trail));
}

// Key bytes a leaf entry stores after `prev` (empty for the first entry of a node).
int StoredBytes(std::string_view key, std::string_view prev, int prev_trail, int trail);

// Bytes of leaf space (entries + stored key bytes) that entries [begin, end) of a node
// would take, with the given entry width.
uint32_t LeafBytes(const Node& node, int begin, int end, uint8_t pad, int entry_bytes);
inline uint32_t InteriorCapacity(uint16_t key_length) {
  return kInteriorSpace / (key_length + 8u);
}

// Decodes a node page. The caller checks offsets against the file; here only the page
// itself. Returns false with a reason when the page breaks the layout.
bool DecodeNode(const uint8_t* page, uint32_t offset, uint16_t key_length, uint8_t pad, Node* out,
                std::string* why);
// Encodes a node into 512 bytes (unused bytes zero). False when it does not fit.
bool EncodeNode(const Node& node, uint8_t pad, uint8_t* page);
// True when the node fits one page.
bool NodeFits(const Node& node, uint8_t pad);

// One entry put into or taken out of a leaf page as it stands, without decoding the
// page into a node and encoding it again: a random insertion into a big index misses
// every cache, and the decoding and encoding were most of what it cost. `out` gets the
// page EncodeNode would write for the decoded leaf with that change. Anything beyond a
// change inside the page gives kElsewhere, and the caller takes the long way:
//   - the page is not a sound leaf, or is a root;
//   - the leaf's last entry would change (the separators above it follow it);
//   - the entry layout changes with the record numbers, the page overflows, or a
//     removal leaves it under a third full (it splits or merges).
enum class LeafEdit { kDone, kPresent, kAbsent, kElsewhere };
LeafEdit InsertIntoLeafPage(const uint8_t* page, uint16_t key_length, uint8_t pad,
                            std::string_view key, uint32_t recno, uint8_t* out);
LeafEdit EraseFromLeafPage(const uint8_t* page, uint16_t key_length, uint8_t pad,
                           std::string_view key, uint32_t recno, uint8_t* out);

// Incremental size of a leaf being filled in key order, for building and splitting.
class LeafSizer {
 public:
  LeafSizer(uint16_t key_length, uint8_t pad) : key_length_(key_length), pad_(pad) {}
  void Reset();
  // Bytes the leaf would take with one more entry appended.
  uint32_t BytesWith(std::string_view key, uint32_t recno) const;
  void Add(std::string_view key, uint32_t recno);
  uint32_t bytes() const { return Total(count_, stored_, max_recno_); }
  int count() const { return count_; }

 private:
  uint32_t Total(int count, uint32_t stored, uint32_t max_recno) const;
  uint16_t key_length_;
  uint8_t pad_;
  int count_ = 0;
  uint32_t stored_ = 0;
  uint32_t max_recno_ = 0;
  std::string prev_;
  int prev_trail_ = 0;
};

// Fills leaf pages with entries given in key order, as EncodeNode would lay them out,
// copying each key's stored bytes once: building an index fills every leaf this way.
// The keys passed to Add must stay where they are until the page is finished.
class LeafPacker {
 public:
  // `space`: how many bytes of the page's entry space it may fill.
  LeafPacker(uint16_t key_length, uint8_t pad, uint32_t space = kLeafSpace)
      : key_length_(key_length), pad_(pad), space_(space) {}
  // Adds an entry if it fits the page (the first always does); false when full.
  bool Add(std::string_view key, uint32_t recno);
  int count() const { return static_cast<int>(entries_.size()); }
  // Writes the page with these node-header fields and starts an empty one.
  void Finish(uint16_t attr, uint32_t left, uint32_t right, uint8_t* page);

 private:
  struct Entry {
    uint32_t recno;
    uint16_t dup, trail;
  };
  uint16_t key_length_;
  uint8_t pad_;
  uint32_t space_;
  std::vector<Entry> entries_;
  uint8_t tail_[kPageSize];  // key bytes, from the end of the page backwards
  uint32_t pos_ = kPageSize;
  uint32_t max_recno_ = 0;
  int entry_bytes_ = 0;      // N for max_recno_ (0: not yet chosen)
  const uint8_t* prev_ = nullptr;
  int prev_trail_ = 0;
};

}  // namespace xb::cdx
