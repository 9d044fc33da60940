// Leaf and interior page encoding, checked against pages FoxPro wrote and against
// hand-built pages, plus the key encodings of numbers and dates.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <random>

#include "cdx_test_util.h"
#include "engine/cdx_file.h"
#include "engine/cdx_page.h"
#include "temp_dir.h"

namespace xb::cdx {
namespace {

using cdxtest::Hex;
using cdxtest::Unhex;

// Each case names a page of a file FoxPro wrote, with the key length and pad of the tag it belongs
// to. The page is decoded and checked for its entry count, leaf and root flags, and first entry.
// Then a node rebuilt only from the decoded keys and record numbers must encode to the same bytes.
// Any difference in key compression, entry packing or free-space bookkeeping shows up as a hex
// mismatch.
TEST(CdxPageTest, FoxProLeavesReencodeByteForByte) {
  // The macro binds dir, the folder the sample file is read from below.
  JTEST_REQUIRE_FOREIGN(dir);
  const std::string file = cdxtest::ReadAll(dir + "/foxpro2dos-vetgh/TIPOVACU.CDX");
  // The page reads at each case offset point straight into this string, so its size is checked
  // first.
  ASSERT_EQ(file.size(), 4608u);
  struct Case {
    const char* what;
    uint32_t offset;
    uint16_t key_length;
    uint8_t pad;
    int keys;
    std::string first_key;
    uint32_t first_recno;
  };
  const Case cases[] = {
      {"tag directory", 0x400, 10, kPadChar, 2, "CODIVACU  ", 0x600},
      {"CODIVACU (numeric)", 0xA00, 8, kPadBinary, 32, std::string(1, '\x80') + std::string(7, '\0'),
       32},
      {"DESCVACU (character)", 0x1000, 20, kPadChar, 32, std::string(20, ' '), 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cast reads the page in place; no copy is made.
    const auto* page = reinterpret_cast<const uint8_t*>(file.data() + c.offset);
    Node node;
    std::string why;
    // The page's own offset goes to the decoder along with its bytes.
    ASSERT_TRUE(DecodeNode(page, c.offset, c.key_length, c.pad, &node, &why)) << why;
    ASSERT_EQ(node.count(), c.keys);
    EXPECT_TRUE(node.leaf());
    EXPECT_TRUE(node.root());
    // Keys are compared as hex because the numeric key holds 0x80 and zero bytes that would print
    // badly.
    EXPECT_EQ(Hex(std::string(node.key(0))), Hex(c.first_key));
    EXPECT_EQ(node.recnos[0], c.first_recno);

    // Rebuilt from nothing but the keys, the page must come out as FoxPro wrote it.
    Node fresh;
    fresh.offset = c.offset;
    // The attributes are set by hand to root and leaf, as the decoded page was found to have
    // above.
    fresh.attr = kAttrRoot | kAttrLeaf;
    fresh.key_length = c.key_length;
    // Inserting at i, in decoded order, appends each entry, so the rebuilt node keeps the page's
    // order.
    for (int i = 0; i < node.count(); ++i) fresh.InsertEntry(i, node.key(i), node.recnos[i]);
    // The comparison covers the whole page, so any byte EncodeNode left unwritten in out would
    // show as a difference.
    uint8_t out[kPageSize];
    ASSERT_TRUE(EncodeNode(fresh, c.pad, out));
    EXPECT_EQ(Hex(std::string(reinterpret_cast<char*>(out), kPageSize)),
              Hex(file.substr(c.offset, kPageSize)));
  }
}

// The page at 0xA00 is an interior node of a numeric tag. Each entry gives a separator, decoded
// back to a number, plus a record number and a child page offset.
TEST(CdxPageTest, FoxProInteriorNodeDecodes) {
  JTEST_REQUIRE_FOREIGN(dir);
  const std::string file = cdxtest::ReadAll(dir + "/foxpro2dos-vetgh/TIPODIAG.CDX");
  Node node;
  std::string why;
  ASSERT_TRUE(DecodeNode(reinterpret_cast<const uint8_t*>(file.data() + 0xA00), 0xA00, 8, kPadBinary,
                         &node, &why))
      << why;
  EXPECT_FALSE(node.leaf());
  const std::vector<std::pair<double, uint32_t>> seps = {
      {207, 31}, {605, 248}, {741, 231}, {1010, 84}, {9999, 266}};
  // The child offsets do not rise with the keys (0x3200 comes before 0xC00), so the decoder must
  // take each child from its entry.
  const std::vector<uint32_t> children = {0xE00, 0x3200, 0xC00, 0x3400, 0x1000};
  ASSERT_EQ(node.count(), 5);
  for (int i = 0; i < 5; ++i) {
    // Exact equality of doubles holds here because every separator is a whole number that
    // round-trips without loss.
    EXPECT_EQ(DecodeNumericKey(node.key(i)), seps[i].first);
    EXPECT_EQ(node.recnos[i], seps[i].second);
    EXPECT_EQ(node.children[i], children[i]);
  }
}

// Hand-built pages: the table of a constructed example with a date tag, a character
// tag and its directory.
TEST(CdxPageTest, ConstructedPagesEncodeAndDecode) {
  // head and tail are hex strings placed at the two ends of an otherwise zeroed page.
  struct Case {
    const char* what;
    uint16_t key_length;
    uint8_t pad;
    std::vector<std::pair<std::string, uint32_t>> entries;
    std::string head;  // first bytes of the page
    std::string tail;  // last bytes of the page
  };
  const std::string d13 = EncodeNumericKey(2460444);  // 2024-05-13
  const std::string d17 = EncodeNumericKey(2460448);  // 2024-05-17
  const Case cases[] = {
      {"directory", 10, kPadChar, {{"ENTRYDATE ", 0x600}, {"TITLE     ", 0xC00}},
       "03 00 02 00 ff ff ff ff ff ff ff ff d4 01 ff ff 00 00 0f 0f 10 04 04 03 00 06 10 00 0c 50",
       "54 49 54 4c 45 45 4e 54 52 59 44 41 54 45"},
      {"date tag", 8, kPadBinary, {{d13, 2}, {d17, 1}, {d17, 3}},
       "03 00 03 00 ff ff ff ff ff ff ff ff da 01 ff ff 00 00 0f 0f 10 04 04 03 02 00 40 01 00 43 03 "
       "00 44",
       "90 c1 42 c5 8e"},
      {"character tag", 12, kPadChar,
       {{"Invoice     ", 3}, {"Meeting     ", 1}, {"Phone call  ", 2}},
       "03 00 03 00 ff ff ff ff ff ff ff ff c7 01 ff ff 00 00 0f 0f 10 04 04 03 03 00 50 01 00 50 02 "
       "00 20",
       "50 68 6f 6e 65 20 63 61 6c 6c 4d 65 65 74 69 6e 67 49 6e 76 6f 69 63 65"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every byte between head and tail is expected to be zero, so the encoder must clear the gap
    // between header and key bytes.
    std::string expected(kPageSize, '\0');
    const std::string head = Unhex(c.head), tail = Unhex(c.tail);
    expected.replace(0, head.size(), head);
    // The tail ends exactly at the page's last byte.
    expected.replace(kPageSize - tail.size(), tail.size(), tail);

    Node node;
    // The offset is left at its default, and the decode below also uses offset 0.
    node.attr = kAttrRoot | kAttrLeaf;
    node.key_length = c.key_length;
    // Each case lists its entries already in key-then-record order, so appending them builds a
    // valid leaf.
    for (const auto& [k, r] : c.entries) node.InsertEntry(node.count(), k, r);
    uint8_t out[kPageSize];
    ASSERT_TRUE(EncodeNode(node, c.pad, out));
    EXPECT_EQ(Hex(std::string(reinterpret_cast<char*>(out), kPageSize)), Hex(expected));

    Node back;
    std::string why;
    // The decode reads the hand-built bytes, not out, so the decoder is checked independently of
    // the encoder.
    ASSERT_TRUE(DecodeNode(reinterpret_cast<const uint8_t*>(expected.data()), 0, c.key_length, c.pad,
                           &back, &why))
        << why;
    ASSERT_EQ(back.count(), static_cast<int>(c.entries.size()));
    for (int i = 0; i < back.count(); ++i) {
      EXPECT_EQ(Hex(std::string(back.key(i))), Hex(c.entries[i].first));
      EXPECT_EQ(back.recnos[i], c.entries[i].second);
    }
  }
}

// Leaves of random keys over a few letters and the pad, so that every length of shared
// prefix, stored bytes and trailing pad turns up, for key lengths on both sides of the
// sizes the decoder copies in one, two or three moves: decoding what was encoded gives
// the same keys back.
TEST(CdxPageTest, EveryPrefixStoredAndPadLengthRoundTrips) {
  // The fixed seed makes every run build the same leaves.
  std::mt19937 rng(7);
  for (const uint16_t L : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 24, 33, 100, 240}) {
    for (const uint8_t pad : {kPadChar, kPadBinary}) {
      for (int leaf = 0; leaf < 40; ++leaf) {
        std::vector<std::string> keys;
        for (int i = 0; i < 200; ++i) {
          // A key starts as all pad and gets its first `used` bytes from "ab". Since used runs
          // from 0 to L, both the all-pad key and the key with no pad at all occur.
          std::string k(L, static_cast<char>(pad));
          const int used = static_cast<int>(rng() % (L + 1));
          for (int j = 0; j < used; ++j) k[j] = "ab"[rng() % 2];
          keys.push_back(k);
        }
        // Sorting and dropping repeats gives the strictly rising key order a leaf needs.
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        Node node;
        node.attr = kAttrRoot | kAttrLeaf;
        node.key_length = L;
        for (const std::string& k : keys) {
          node.InsertEntry(node.count(), k, 1 + static_cast<uint32_t>(rng() % 5000));
          // The entry that makes the node overflow is taken back and filling stops, so the leaf is
          // as full as this key set allows.
          if (!NodeFits(node, pad)) {
            node.EraseEntry(node.count() - 1);
            break;
          }
        }
        SCOPED_TRACE("L=" + std::to_string(L) + " pad " + std::to_string(pad) + " leaf " +
                     std::to_string(leaf));
        uint8_t page[kPageSize];
        ASSERT_TRUE(EncodeNode(node, pad, page));
        Node back;
        std::string why;
        ASSERT_TRUE(DecodeNode(page, 0, L, pad, &back, &why)) << why;
        ASSERT_EQ(back.count(), node.count());
        // Whole vectors are compared, so both order and count must match.
        EXPECT_EQ(back.keys, node.keys);
        EXPECT_EQ(back.recnos, node.recnos);
      }
    }
  }
}

// An entry put into or taken out of a leaf page as it stands gives the very page the
// long way gives (decode, change, encode), or declines exactly when the long way does
// more than change that page: a split, a merge, a new entry layout, a new last entry.
// The edits go on from the page each one left, so a fault carries into the next.
TEST(CdxPageTest, LeafEditsInPlaceMatchTheLongWay) {
  std::mt19937 rng(11);
  // The tallies feed the final check that every outcome was reached.
  std::map<std::string, int> outcomes;
  for (const uint16_t L : {1, 3, 8, 9, 14, 17, 40, 240}) {
    for (const uint8_t pad : {kPadChar, kPadBinary}) {
      for (int leaf = 0; leaf < 40; ++leaf) {
        SCOPED_TRACE("L=" + std::to_string(L) + " pad " + std::to_string(pad) + " leaf " +
                     std::to_string(leaf));
        auto random_key = [&] {
          std::string k(L, static_cast<char>(pad));
          const int used = static_cast<int>(rng() % (L + 1));
          for (int j = 0; j < used; ++j) k[j] = "abc"[rng() % 3];
          return k;
        };
        // Record numbers just under a limit of the entry layout, so that some insertions
        // need a wider one.
        const uint32_t base = std::array<uint32_t, 3>{1, 65000, 16776000}[leaf % 3];
        auto random_recno = [&] { return base + static_cast<uint32_t>(rng() % 1000); };
        std::vector<std::pair<std::string, uint32_t>> entries;
        for (int i = 0; i < 300; ++i) entries.emplace_back(random_key(), random_recno());
        std::sort(entries.begin(), entries.end());
        // Only exact key and record repeats are dropped. Equal keys with different records stay,
        // so the leaves hold duplicates.
        entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
        Node node;
        // The root flag is left off because in-place edits decline roots.
        node.attr = kAttrLeaf;
        node.key_length = L;
        // fill is 40% to 100% of kLeafSpace in tenths. For example, rng() % 7 == 2 gives 60%.
        const uint32_t fill = kLeafSpace * (4 + rng() % 7) / 10;
        for (const auto& [k, r] : entries) {
          node.InsertEntry(node.count(), k, r);
          uint8_t probe[kPageSize];
          // The field at offset 12 is read as free space, so kLeafSpace minus it is the bytes
          // used. Filling stops at the first entry that does not encode or that pushes use past
          // fill.
          if (!EncodeNode(node, pad, probe) || kLeafSpace - GetU16(probe + 12) > fill) {
            node.EraseEntry(node.count() - 1);
            break;
          }
        }
        if (node.count() < 2) continue;  // long keys: a fill that one entry takes
        uint8_t page[kPageSize];
        ASSERT_TRUE(EncodeNode(node, pad, page));

        for (int op = 0; op < 40; ++op) {
          Node now;
          std::string why;
          // Each operation decodes the page as the last accepted edit left it.
          ASSERT_TRUE(DecodeNode(page, 0, L, pad, &now, &why)) << why;
          const int n = now.count();
          std::string key;
          uint32_t recno;
          // n never drops below 1. An erase is only accepted when it is not of the last entry (i <
          // n - 1), so accepted erases leave at least one entry and rng() % n stays defined.
          const int pick = static_cast<int>(rng() % n);
          switch (rng() % 3) {
            case 0:  // an entry of the page
              key = std::string(now.key(pick));
              recno = now.recnos[pick];
              break;
            case 1:  // a key of the page, another record
              key = std::string(now.key(pick));
              recno = random_recno();
              break;
            default:
              key = random_key();
              recno = random_recno();
          }
          int i = 0;
          while (i < n && CompareEntry(now.key(i), now.recnos[i], key, recno) < 0) ++i;
          const bool present = i < n && now.key(i) == key && now.recnos[i] == recno;
          uint32_t was_max = 0;
          for (uint32_t r : now.recnos) was_max = std::max(was_max, r);
          // The layout depends on the key length and the page's largest record number. An edit
          // that changes it is one the page cannot take in place.
          const LeafLayout was = ChooseLeafLayout(L, was_max);
          auto same_layout = [&](const Node& x) {
            uint32_t m = 0;
            for (uint32_t r : x.recnos) m = std::max(m, r);
            const LeafLayout l = ChooseLeafLayout(L, m);
            return l.rb == was.rb && l.b == was.b && l.n == was.n;
          };

          uint8_t quick[kPageSize], slow[kPageSize];
          LeafEdit got;
          bool expect_done = false;
          const bool insert = rng() % 2 == 0;
          Node changed = now;
          if (insert) {
            got = InsertIntoLeafPage(page, L, pad, key, recno, quick);
            if (present) {
              EXPECT_EQ(got, LeafEdit::kPresent);
              outcomes["insert, present"]++;
              continue;
            }
            changed.InsertEntry(i, key, recno);
            // An insert is expected in place only if it is not a new last entry (i < n), the
            // changed node still encodes, and the layout stays the same.
            expect_done = i < n && EncodeNode(changed, pad, slow) && same_layout(changed);
          } else {
            got = EraseFromLeafPage(page, L, pad, key, recno, quick);
            if (!present) {
              EXPECT_EQ(got, LeafEdit::kAbsent);
              outcomes["erase, absent"]++;
              continue;
            }
            changed.EraseEntry(i);
            // An erase also needs used space of at least a third of kLeafSpace after removal. With
            // a leaf space of 300, 100 used bytes pass and 99 send it elsewhere.
            expect_done = i < n - 1 && EncodeNode(changed, pad, slow) && same_layout(changed) &&
                          (kLeafSpace - GetU16(slow + 12)) * 3 >= kLeafSpace;
          }
          const std::string what = std::string(insert ? "insert" : "erase") + " at " +
                                   std::to_string(i) + " of " + std::to_string(n);
          if (!expect_done) {
            EXPECT_EQ(got, LeafEdit::kElsewhere) << what;
            outcomes[std::string(insert ? "insert" : "erase") + ", elsewhere"]++;
            continue;
          }
          ASSERT_EQ(got, LeafEdit::kDone) << what;
          ASSERT_EQ(Hex(std::string(reinterpret_cast<char*>(quick), kPageSize)),
                    Hex(std::string(reinterpret_cast<char*>(slow), kPageSize)))
              << what;
          outcomes[std::string(insert ? "insert" : "erase") + ", done"]++;
          // Only an accepted edit replaces the page. A declined one leaves it as it was for the
          // next operation.
          std::memcpy(page, quick, kPageSize);
        }
      }
    }
  }
  // Each of the six outcomes must occur at least once, which shows that the random keys, record
  // numbers and fills reach every branch.
  for (const char* o : {"insert, done", "insert, present", "insert, elsewhere", "erase, done",
                        "erase, absent", "erase, elsewhere"}) {
    EXPECT_GT(outcomes[o], 0) << o << " never turned up";
  }
}

// Pages the decoder refuses, and roots (no separators above them to keep), are left
// to the long way.
TEST(CdxPageTest, LeafEditsInPlaceDeclineRootsAndDamagedPages) {
  Node node;
  node.attr = kAttrLeaf;
  node.key_length = 4;
  // The sound page holds four 4-byte keys, all with record 7, as a leaf that is not a root.
  for (const char* k : {"aaaa", "bbbb", "cccc", "dddd"}) node.InsertEntry(node.count(), k, 7);
  uint8_t sound[kPageSize];
  ASSERT_TRUE(EncodeNode(node, kPadChar, sound));
  struct Case {
    const char* what;
    int at;
    uint8_t value;
    int bytes;
    bool decodes;
  };
  // Each case overwrites `bytes` bytes at offset `at` with `value`, and states whether the decoder
  // still accepts the result.
  const Case cases[] = {
      {"a root", 0, kAttrRoot | kAttrLeaf, 1, true},
      {"an interior node", 0, 0, 1, true},
      {"a wrong free-space field", 12, 0x7F, 1, false},
      {"a record-number mask that disagrees with its width", 14, 0x0F, 1, false},
      {"too many entries", 2, 0xF0, 1, false},
      {"a first entry with counts beyond the key", kLeafHeaderSize, 0xFF, sound[23], false},
  };
  for (const Case& c : cases) {
    uint8_t page[kPageSize], out[kPageSize];
    std::memcpy(page, sound, kPageSize);
    std::memset(page + c.at, c.value, static_cast<size_t>(c.bytes));
    Node back;
    std::string why;
    EXPECT_EQ(DecodeNode(page, 0, 4, kPadChar, &back, &why), c.decodes) << c.what;
    // On the sound page this insert lands between "bbbb" and "cccc" and is done in place (see
    // below), so each decline here comes from the altered page alone.
    EXPECT_EQ(InsertIntoLeafPage(page, 4, kPadChar, "bbbc", 7, out), LeafEdit::kElsewhere) << c.what;
    EXPECT_EQ(EraseFromLeafPage(page, 4, kPadChar, "bbbb", 7, out), LeafEdit::kElsewhere) << c.what;
  }
  uint8_t out[kPageSize];
  EXPECT_EQ(InsertIntoLeafPage(sound, 4, kPadChar, "bbbc", 7, out), LeafEdit::kDone);
  // The tag's keys are 4 bytes, so a 3-byte key is declined.
  EXPECT_EQ(InsertIntoLeafPage(sound, 4, kPadChar, "bbb", 7, out), LeafEdit::kElsewhere)
      << "a key of another length";
}

TEST(CdxPageTest, LeafLayoutFollowsKeyLengthAndRecordNumbers) {
  struct Case {
    uint16_t key_length;
    uint32_t max_recno;
    int rb, b, n;
  };
  // Key length 8 appears with 32 and with 70000 as the largest record, so the record-number side
  // of the choice is covered as well as the key side.
  const Case cases[] = {
      {8, 32, 16, 4, 3},     {20, 32, 14, 5, 3},   {28, 2000, 14, 5, 3}, {40, 2037, 12, 6, 3},
      {60, 331, 12, 6, 3},   {2, 10, 12, 2, 2},    {107, 10, 18, 7, 4},  {8, 70000, 24, 4, 4},
      {14, 1000000, 24, 4, 4}, {240, 5, 16, 8, 4}, {10, 0xC00, 16, 4, 3},
  };
  for (const Case& c : cases) {
    const LeafLayout l = ChooseLeafLayout(c.key_length, c.max_recno);
    EXPECT_EQ(l.rb, c.rb) << "L=" << c.key_length << " max " << c.max_recno;
    EXPECT_EQ(l.b, c.b) << "L=" << c.key_length;
    EXPECT_EQ(l.n, c.n) << "L=" << c.key_length << " max " << c.max_recno;
  }
}

TEST(CdxPageTest, NumericKeysSortLikeNumbers) {
  struct Case {
    double value;
    const char* key;
  };
  const Case cases[] = {
      {0.0, "80 00 00 00 00 00 00 00"},     {-0.0, "80 00 00 00 00 00 00 00"},
      {1.0, "bf f0 00 00 00 00 00 00"},     {10.0, "c0 24 00 00 00 00 00 00"},
      {207.0, "c0 69 e0 00 00 00 00 00"},   {9999.0, "c0 c3 87 80 00 00 00 00"},
      {-1.0, "40 0f ff ff ff ff ff ff"},    {-2.5, "3f fb ff ff ff ff ff ff"},
      {2460448, "c1 42 c5 90 00 00 00 00"},  // 2024-05-17 as a day number
      {2450269, "c1 42 b1 ae 80 00 00 00"},  // 1996-07-04
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(EncodeNumericKey(c.value)), c.key) << c.value;
    // -0.0 encodes like 0.0, and the decoded value is compared with plain zero.
    EXPECT_EQ(DecodeNumericKey(EncodeNumericKey(c.value)), c.value == 0 ? 0.0 : c.value);
  }
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> dist(-1e6, 1e6);
  for (int i = 0; i < 2000; ++i) {
    // Every third pair is a value and its negation, which checks order across the sign.
    // std::string's < compares bytes as unsigned values, the same order a byte-wise key comparison
    // uses.
    const double a = dist(rng), b = i % 3 == 0 ? -a : dist(rng);
    EXPECT_EQ(a < b, EncodeNumericKey(a) < EncodeNumericKey(b)) << a << " " << b;
  }
}

}  // namespace
}  // namespace xb::cdx
