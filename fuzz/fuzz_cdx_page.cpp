// CDX node pages: any 512 bytes decoded as a leaf or interior node with every key
// length and pad byte a tag can have, and a page that decodes encoded again. Bytes
// after the page name an entry to put into the page and take out of it as it stands;
// whatever either edit makes must decode to the page's entries with that one change.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/cdx_page.h"

namespace {

using namespace xb::cdx;

void Expect(bool ok) {
  if (!ok) std::abort();
}

// `edited` against `node` with (key, recno) put in (or taken out).
void CheckEdit(const Node& node, const uint8_t* edited, uint8_t pad, std::string_view key,
               uint32_t recno, bool insert) {
  Node after;
  std::string why;
  Expect(DecodeNode(edited, node.offset, node.key_length, pad, &after, &why));
  Node want = node;
  int i = 0;
  while (i < want.count() && CompareEntry(want.key(i), want.recnos[i], key, recno) < 0) ++i;
  if (insert) {
    want.InsertEntry(i, key, recno);
  } else {
    Expect(i < want.count() && want.key(i) == key && want.recnos[i] == recno);
    want.EraseEntry(i);
  }
  Expect(after.keys == want.keys && after.recnos == want.recnos && after.left == want.left &&
         after.right == want.right);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  uint8_t page[kPageSize] = {};
  const uint16_t key_length = static_cast<uint16_t>(1 + data[0] % kMaxKeyLength);
  const uint8_t pad = data[1] & 1 ? kPadChar : kPadBinary;
  std::memcpy(page, data + 2, std::min<size_t>(size - 2, sizeof page));
  Node node;
  std::string why;
  const bool decoded = DecodeNode(page, 0x400, key_length, pad, &node, &why);
  if (decoded) {
    uint8_t again[kPageSize];
    (void)EncodeNode(node, pad, again);
  }

  // The entry to edit: after the page, four bytes of record number and the key, or
  // else the page's own first entry.
  const size_t after = 2 + kPageSize;
  std::string key;
  uint32_t recno = 0;
  if (size >= after + 4 + key_length) {
    std::memcpy(&recno, data + after, 4);
    key.assign(reinterpret_cast<const char*>(data + after + 4), key_length);
  } else if (decoded && node.leaf() && node.count() > 0) {
    key.assign(node.key(0));
    recno = node.recnos[0];
  } else {
    key.assign(key_length, static_cast<char>(pad));
  }
  uint8_t out[kPageSize];
  const LeafEdit put = InsertIntoLeafPage(page, key_length, pad, key, recno, out);
  Expect(decoded || put == LeafEdit::kElsewhere);
  if (put == LeafEdit::kDone) CheckEdit(node, out, pad, key, recno, true);
  const LeafEdit taken = EraseFromLeafPage(page, key_length, pad, key, recno, out);
  Expect(decoded || taken == LeafEdit::kElsewhere);
  if (taken == LeafEdit::kDone) CheckEdit(node, out, pad, key, recno, false);
  // Both found the entry there, or both did not.
  if (taken == LeafEdit::kDone) Expect(put == LeafEdit::kPresent);
  if (taken == LeafEdit::kAbsent) Expect(put != LeafEdit::kPresent);
  return 0;
}
