// CDX node pages: any 512 bytes decoded as a leaf or interior node with every key
// length and pad byte a tag can have, and a page that decodes encoded again.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/cdx_page.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  uint8_t page[xb::cdx::kPageSize] = {};
  const uint16_t key_length = static_cast<uint16_t>(1 + data[0] % xb::cdx::kMaxKeyLength);
  const uint8_t pad = data[1] & 1 ? xb::cdx::kPadChar : xb::cdx::kPadBinary;
  std::memcpy(page, data + 2, std::min<size_t>(size - 2, sizeof page));
  xb::cdx::Node node;
  std::string why;
  if (!xb::cdx::DecodeNode(page, 0x400, key_length, pad, &node, &why)) return 0;
  uint8_t again[xb::cdx::kPageSize];
  (void)xb::cdx::EncodeNode(node, pad, again);
  return 0;
}
