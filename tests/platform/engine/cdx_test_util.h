// Helpers shared by the index tests: file bytes, small tables, and walking a tag.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/cdx_file.h"
#include "engine/cdx_page.h"
#include "engine/dbf_table.h"
#include "engine/field_codec.h"

namespace cdxtest {

using Entry = std::pair<std::string, uint32_t>;  // key bytes, record number

// Reads the whole file as raw bytes; a file that cannot be opened leaves the stream failed, so the
// iterators yield an empty string rather than an error.
inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncates the file and writes the bytes; a failure to open or write is not reported.
inline void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline xb::FieldDef Field(const std::string& name, char type, uint16_t width, uint8_t decimals = 0) {
  xb::FieldDef f;
  f.name = name;
  f.type = type;
  f.width = width;
  f.decimals = decimals;
  return f;
}

// Starts from the table's blank record and overwrites each field's slot at its offset with the
// encoded value; values beyond the field count are ignored, and fields with no value keep their
// blank bytes.
inline std::string MakeRecord(const xb::DbfTable& t, const std::vector<xb::Value>& values) {
  std::string rec = t.BlankRecord();
  for (size_t i = 0; i < values.size() && i < t.fields().size(); ++i) {
    const xb::FieldDef& f = t.fields()[i];
    std::string bytes;
    // A value that fails to encode is skipped without a test failure, so its field stays blank.
    if (xb::EncodeField(f, values[i], &bytes).ok()) rec.replace(f.offset, f.width, bytes);
  }
  return rec;
}

// Creates a table with the rows given (values in field order) and opens it.
inline std::unique_ptr<xb::DbfTable> MakeTable(const std::string& path,
                                               const std::vector<xb::FieldDef>& fields,
                                               const std::vector<std::vector<xb::Value>>& rows,
                                               xb::OpenMode mode = xb::OpenMode::kExclusive) {
  // A failed Create is only an expectation, not an assertion, so Open still runs and reports its
  // own failure.
  EXPECT_TRUE(xb::DbfTable::Create(path, fields).ok()) << path;
  std::unique_ptr<xb::DbfTable> t;
  xb::Status s = xb::DbfTable::Open(path, mode, false, &t);
  EXPECT_TRUE(s.ok()) << s.ToString();
  // Callers get null when the open failed and are expected to assert on it.
  if (!t) return nullptr;
  for (const auto& row : rows) {
    uint32_t recno = 0;
    // Rows are appended in order, so row i of `rows` becomes record i + 1.
    s = t->Append(MakeRecord(*t, row), &recno);
    EXPECT_TRUE(s.ok()) << s.ToString();
  }
  return t;
}

// Collects every key and record number from First until the cursor is no longer valid; a failing
// step ends the walk and keeps what was gathered so far, and the failure is recorded by the
// EXPECT.
inline std::vector<Entry> WalkForward(const xb::CdxTag* tag) {
  std::vector<Entry> out;
  xb::TagCursor c(tag);
  xb::Status s = c.First();
  EXPECT_TRUE(s.ok()) << s.ToString();
  while (s.ok() && c.valid()) {
    out.emplace_back(c.key(), c.recno());
    s = c.Next();
    EXPECT_TRUE(s.ok()) << s.ToString();
  }
  return out;
}

inline std::vector<Entry> WalkBackward(const xb::CdxTag* tag) {
  std::vector<Entry> out;
  xb::TagCursor c(tag);
  xb::Status s = c.Last();
  EXPECT_TRUE(s.ok()) << s.ToString();
  // The walk stops at the first position where bof() is set, and that position is not collected.
  while (s.ok() && c.valid() && !c.bof()) {
    out.emplace_back(c.key(), c.recno());
    s = c.Prev();
    EXPECT_TRUE(s.ok()) << s.ToString();
  }
  // The entries are gathered last to first, so reversing them gives the same order as WalkForward
  // and allows a direct comparison.
  std::reverse(out.begin(), out.end());
  return out;
}

// Every record's key as the tag computes it, in index order (key bytes, then record).
inline std::vector<Entry> ExpectedEntries(xb::DbfTable* table, const xb::CdxTag* tag) {
  std::vector<Entry> out;
  // Refreshes the count so that record_count() covers records the file holds now.
  EXPECT_TRUE(table->RefreshCount().ok());
  std::string rec;
  // Record numbers start at 1, and every record is included with no check on the deleted flag.
  for (uint32_t r = 1; r <= table->record_count(); ++r) {
    EXPECT_TRUE(table->ReadRecord(r, &rec).ok());
    out.emplace_back(tag->KeyForRecord(rec), r);
  }
  // Sorting the pairs compares key bytes first and then the record number, which is the index
  // order.
  std::sort(out.begin(), out.end());
  return out;
}

// Pages of an index file that neither a tree, a header nor the free list accounts
// for (pages a writer lost), or -1 when the file cannot be walked.
inline long LostPages(const std::string& path) {
  namespace cdx = xb::cdx;
  const std::string d = ReadAll(path);
  // Integer division drops any partial page at the end of the file, so it is never counted.
  const size_t pages = d.size() / cdx::kPageSize;
  std::vector<bool> used(pages, false);
  auto u8 = [&](uint32_t at) { return reinterpret_cast<const uint8_t*>(d.data() + at); };
  // Claims n consecutive pages starting at the page holding `at`; it fails if any of them lies
  // past the end or was already claimed, so a page that two structures reference makes the file
  // unwalkable.
  auto mark = [&](uint32_t at, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      if (at / cdx::kPageSize + i >= pages || used[at / cdx::kPageSize + i]) return false;
      used[at / cdx::kPageSize + i] = true;
    }
    return true;
  };
  // Every node of the tree whose header is at `header`; leaf entries to *leaf_entries.
  auto walk = [&](uint32_t header, uint16_t key_length, std::vector<uint32_t>* leaf_recnos) {
    // The first four bytes of a header give the root node's offset.
    std::vector<uint32_t> todo = {cdx::GetU32(u8(header))};
    while (!todo.empty()) {
      const uint32_t at = todo.back();
      todo.pop_back();
      // A node that is not page-aligned, or one that was already claimed, fails the walk.
      if (at % cdx::kPageSize != 0 || !mark(at, 1)) return false;
      cdx::Node n;
      std::string why;
      if (!cdx::DecodeNode(u8(at), at, key_length, ' ', &n, &why)) return false;
      // Collects the record numbers from leaf nodes only; for the tree at offset 0 these are the
      // offsets of the tag headers.
      if (n.leaf() && leaf_recnos) leaf_recnos->insert(leaf_recnos->end(), n.recnos.begin(), n.recnos.end());
      if (!n.leaf()) todo.insert(todo.end(), n.children.begin(), n.children.end());
    }
    return true;
  };
  // The file header takes pages 0 and 1, so a file of fewer than 3 pages has no room for a tree
  // and reads as -1.
  if (pages < 3 || !mark(0, 2)) return -1;
  std::vector<uint32_t> tag_headers;
  // The tree at offset 0, with its key length at byte 12, lists the tags, and each of its record
  // numbers is the offset of a tag header.
  if (!walk(0, cdx::GetU16(u8(12)), &tag_headers)) return -1;
  for (uint32_t h : tag_headers) {
    // Each tag header takes two pages, and its key length is at 12 bytes into the header.
    if (!mark(h, 2) || !walk(h, cdx::GetU16(u8(h + 12)), nullptr)) return -1;
  }
  // The free list starts at the offset stored at byte 4, and each free page's first four bytes
  // give the next one; it ends at 0 or kNoPage.
  for (uint32_t at = cdx::GetU32(u8(4)); at != 0 && at != cdx::kNoPage; at = cdx::GetU32(u8(at))) {
    if (at % cdx::kPageSize != 0 || !mark(at, 1)) return -1;
  }
  // The journal's place is in use too.
  const uint32_t journal = cdx::GetU32(u8(cdx::kHeaderJournalOffset));
  if (journal != 0 && !mark(journal, cdx::GetU32(u8(cdx::kHeaderJournalPages)))) return -1;
  // Counts the pages that nothing claimed; for example, a 10-page file with 9 claimed pages gives
  // 1.
  return static_cast<long>(std::count(used.begin(), used.end(), false));
}

// Bytes of the file that the journal of updates of several pages takes (0: none yet).
inline uint64_t JournalBytes(const std::string& path) {
  // Returns 0 when the file is shorter than a header or records no journal; otherwise it returns
  // the journal's page count times the page size.
  const std::string d = ReadAll(path);
  if (d.size() < xb::cdx::kHeaderSize) return 0;
  const auto* p = reinterpret_cast<const uint8_t*>(d.data());
  if (xb::cdx::GetU32(p + xb::cdx::kHeaderJournalOffset) == 0) return 0;
  // The page count is widened to 64 bits before the multiplication.
  return uint64_t{xb::cdx::GetU32(p + xb::cdx::kHeaderJournalPages)} * xb::cdx::kPageSize;
}

// Writes each byte as two lowercase hex digits with single spaces between them, so "\x0a\xff"
// becomes "0a ff" and an empty input gives an empty string.
inline std::string Hex(const std::string& bytes) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (unsigned char c : bytes) {
    if (!s.empty()) s += ' ';
    s += d[c >> 4];
    s += d[c & 15];
  }
  return s;
}

// Skips any character that is not a hex digit of either case, so "0a ff" and "0AFF" both give two
// bytes; a final unpaired digit is dropped.
inline std::string Unhex(const std::string& text) {
  std::string out;
  int nibble = -1;
  for (char ch : text) {
    int v = -1;
    if (ch >= '0' && ch <= '9') v = ch - '0';
    if (ch >= 'a' && ch <= 'f') v = ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') v = ch - 'A' + 10;
    if (v < 0) continue;
    if (nibble < 0) {
      nibble = v;
    } else {
      out += static_cast<char>(nibble * 16 + v);
      nibble = -1;
    }
  }
  return out;
}

}  // namespace cdxtest
