/*
 * Tests for the notes store, in which each note is cut into numbered pieces of one table and found
 * through an index keyed by note number and piece. The tests cover the four-byte key encoding, the
 * splitting of long texts into pieces, the reuse of freed pieces, the refusal of texts that are
 * too long, and reads through the plain REDDBT functions. They also cover rebuilding a damaged
 * index, and two processes writing at the same time, each started through JTEST_SEAT.
 */
#include <gtest/gtest.h>

#include <set>

#include "damage.h"
#include "data/notes_store.h"
#include "seat.h"
#include "temp_dir.h"

namespace {

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s += static_cast<char>(c);
  return s;
}

TEST(NotesKeys, Encoding) {
  struct Case {
    uint32_t n;
    std::string key;
    std::string index_key;
  };
  // Each case reads as a big-endian binary key, for example 300 as bytes 0,0,1,0x2C, while the
  // index key holds the number right-aligned in six characters followed by the piece byte. A key
  // of four blanks is not a number, so it becomes asterisks.
  const Case cases[] = {
      {1, Bytes({0, 0, 0, 1}), "     1\x01"},
      {300, Bytes({0, 0, 1, 0x2C}), "   300\x01"},
      {70000, Bytes({0, 1, 0x11, 0x70}), " 70000\x01"},
      {0x20202020, "    ", "******\x01"},  // four blanks: no note
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VALTOSTR(c.n), c.key);
    EXPECT_EQ(STRTOVAL(c.key), c.n);
    EXPECT_EQ(DBTINDICE(c.key + "\x01"), c.index_key);
  }
  // The same rule holds when the piece byte is itself a blank.
  EXPECT_EQ(DBTINDICE("     "), "****** ");
}

class Notes : public ::testing::Test {
 protected:
  void SetUp() override {
    dbt_ = TDbt::Abre(dir_.File("Notas"));
    ASSERT_FALSE(dbt_->lError);
  }
  uint32_t Records() { return dbt_->oDataSet.RecCount(); }
  jtest::TempDir dir_;
  std::unique_ptr<TDbt> dbt_;
};

TEST_F(Notes, FirstNoteGetsKeyOneInOnePiece) {
  const std::string key = dbt_->Graba(kNoNote, "Llamar antes de ir");
  EXPECT_EQ(key, VALTOSTR(1));
  EXPECT_EQ(Records(), 1u);
  EXPECT_EQ(dbt_->Lee(key), "Llamar antes de ir");
  // A well-formed key that no note uses reads back as empty rather than as an error.
  EXPECT_EQ(dbt_->Lee(VALTOSTR(7)), "");  // a key with no pieces
  EXPECT_EQ(dbt_->Lee(kNoNote), "");
}

TEST_F(Notes, TextsOfEveryLengthComeBackUnchanged) {
  struct Case {
    std::string text;
    uint32_t pieces;
    std::string read;
  };
  const std::string k511(511, 'x');
  // Each piece holds 512 bytes and the text ends with a mark, so 511 characters fit in one piece
  // and 512 need two. For the longest note, 255 pieces of 512 make 130560 bytes, minus one for the
  // mark, giving 130559 characters.
  const Case cases[] = {
      {std::string(512, 'a'), 2, std::string(512, 'a')},            // the end mark needs a piece
      {std::string(511, 'b'), 1, std::string(511, 'b')},
      {k511 + " " + "z", 2, k511 + " z"},                            // the 512th character is a blank
      {"con blancos al final   ", 1, "con blancos al final"},      // trailing blanks are not kept
      {std::string(1000, 'c'), 2, std::string(1000, 'c')},
      {std::string(130559, 'd'), 255, std::string(130559, 'd')},    // the longest note
  };
  // Each case gets a fresh directory, so every text is stored as note 1 in an empty table and the
  // record count equals its pieces.
  for (const Case& c : cases) {
    jtest::TempDir dir;
    auto dbt = TDbt::Abre(dir.File("Notas.dat"));
    const std::string key = dbt->Graba(kNoNote, c.text);
    ASSERT_EQ(key, VALTOSTR(1)) << dbt->cError;
    EXPECT_EQ(dbt->oDataSet.RecCount(), c.pieces) << c.text.size();
    EXPECT_EQ(dbt->Lee(key), c.read) << c.text.size();
  }
}

TEST_F(Notes, ShorterRewriteFreesPiecesAndTheNextNoteReusesThem) {
  // 1000 characters plus the end mark need two pieces, and the 300-character rewrite needs only
  // one, so one record becomes free.
  const std::string k1 = dbt_->Graba(kNoNote, std::string(1000, 'a'));
  EXPECT_EQ(Records(), 2u);
  EXPECT_EQ(dbt_->Graba(k1, std::string(300, 'b')), k1);
  EXPECT_EQ(Records(), 2u);
  EXPECT_EQ(dbt_->Lee(k1), std::string(300, 'b'));
  const std::string k2 = dbt_->Graba(kNoNote, "otra");
  EXPECT_EQ(k2, VALTOSTR(2));  // after the highest number, not from the free piece
  EXPECT_EQ(Records(), 2u);    // but in the freed record
  EXPECT_EQ(dbt_->Lee(k2), "otra");
  EXPECT_EQ(dbt_->Lee(k1), std::string(300, 'b'));
}

TEST_F(Notes, EmptyTextFreesEveryPiece) {
  // 1500 characters take three pieces, so the table holds four records before k1 is emptied.
  const std::string k1 = dbt_->Graba(kNoNote, std::string(1500, 'a'));
  const std::string k2 = dbt_->Graba(kNoNote, "segunda");
  EXPECT_EQ(dbt_->Graba(k1, ""), kNoNote);
  EXPECT_EQ(dbt_->Lee(k1), "");
  EXPECT_EQ(dbt_->Lee(k2), "segunda");
  EXPECT_EQ(dbt_->Graba(kNoNote, "tercera"), VALTOSTR(3));  // numbers are not given back
  // A text made of that single byte counts as empty, just as "" does.
  EXPECT_EQ(dbt_->Graba(k2, "\x1A"), kNoNote);
}

TEST_F(Notes, TooLongIsRefusedWithNothingWritten) {
  // One character past the longest note, which would need a 256th piece.
  const std::string key = dbt_->Graba(kNoNote, std::string(130560, 'x'));
  EXPECT_EQ(key, kNoNote);
  EXPECT_FALSE(dbt_->cError.empty());
  EXPECT_EQ(Records(), 0u);
}

TEST_F(Notes, PlainFunctionsShareTheFormat) {
  const std::string key = dbt_->Graba(kNoNote, "desde la clase");
  dbt_->Close();
  // The note written through the class is read back through the plain functions, so both use one
  // record and key layout.
  auto h = REDDBTABRE(dir_.File("Notas.dat"), dir_.File("Notas.ind"));
  ASSERT_NE(h->oTable, nullptr);
  EXPECT_EQ(REDDBTLEE(h.get(), key), "desde la clase");
  EXPECT_EQ(h->nLast, 1u);
  EXPECT_EQ(h->cLastKey, key);
  EXPECT_TRUE(REDDBTCIERRA(h.get()));
  // A store whose file does not exist still yields a handle, with an empty file name, empty reads
  // and a failing close.
  auto missing = REDDBTABRE(dir_.File("NoHay.dat"));
  EXPECT_TRUE(missing->cFile.empty());
  EXPECT_EQ(REDDBTLEE(missing.get(), key), "");
  EXPECT_FALSE(REDDBTCIERRA(missing.get()));
}

TEST_F(Notes, ReindexKeepsEveryNote) {
  const std::string k1 = dbt_->Graba(kNoNote, std::string(2000, 'r'));
  dbt_->Close();
  ASSERT_TRUE(DBTREINDEXA(dir_.File("Notas.dat"), dir_.File("Notas.ind")));
  auto again = TDbt::Abre(dir_.File("Notas.dat"));
  EXPECT_EQ(again->Lee(k1), std::string(2000, 'r'));
}

// "/I" and the editor's offer rebuild the index from the table alone: a damaged index
// file cannot be opened to be rebuilt.
TEST_F(Notes, ReindexMendsADamagedIndex) {
  const std::string k1 = dbt_->Graba(kNoNote, std::string(700, 'd'));
  const std::string k2 = dbt_->Graba(kNoNote, "otra");
  dbt_->Close();
  const std::string index = dir_.File("Notas.ind");
  // Each pass damages the index left behind by the previous pass's rebuild: one header byte
  // zeroed, everything after the first 1024 bytes overwritten, or the file cut to 700 bytes.
  for (const char* what : {"signature", "pages", "cut"}) {
    SCOPED_TRACE(what);
    std::string bytes = jtest::FileBytes(index);
    if (std::string(what) == "signature") bytes[15] = 0;
    if (std::string(what) == "pages") bytes.replace(1024, bytes.size() - 1024, bytes.size() - 1024, 'Z');
    if (std::string(what) == "cut") bytes.resize(700);
    jtest::WriteFileBytes(index, bytes);
    // The damaged index must fail to open, which shows the rebuild works from the table alone.
    EXPECT_TRUE(TDbt::Abre(dir_.File("Notas.dat"))->lError);
    ASSERT_TRUE(DBTREINDEXA(dir_.File("Notas.dat"), index));
    auto again = TDbt::Abre(dir_.File("Notas.dat"));
    ASSERT_FALSE(again->lError);
    EXPECT_EQ(again->Lee(k1), std::string(700, 'd'));
    EXPECT_EQ(again->Lee(k2), "otra");
    EXPECT_EQ(jtest::IndexFaults(dir_.File("Notas.dat"), index), std::vector<std::string>{});
  }
}

// write_notes FILE N TAG: writes N new notes and prints nothing; exit 0 when all worked.
JTEST_SEAT(write_notes) {
  auto dbt = TDbt::Abre(args[0]);
  // Exit 2 means the store could not be opened, and exit 1 means a write was refused or read back
  // different.
  if (dbt->lError) return 2;
  const int n = std::stoi(args[1]);
  for (int i = 0; i < n; ++i) {
    // The 600 dots make each note take two pieces, so the two writers also compete for record
    // space.
    const std::string text = args[2] + std::to_string(i) + std::string(600, '.');
    const std::string key = dbt->Graba(kNoNote, text);
    if (key == kNoNote || dbt->Lee(key) != text) return 1;
  }
  return 0;
}

TEST_F(Notes, TwoSeatsWritingAtOnceNeverShareANumber) {
  dbt_->Close();
  pid_t a = jtest::StartSeat("write_notes", {dir_.File("Notas.dat"), "60", "A"});
  pid_t b = jtest::StartSeat("write_notes", {dir_.File("Notas.dat"), "60", "B"});
  EXPECT_EQ(jtest::WaitSeat(a), 0);
  EXPECT_EQ(jtest::WaitSeat(b), 0);
  auto dbt = TDbt::Abre(dir_.File("Notas.dat"));
  std::set<std::string> texts;
  // The first four characters, such as "A7.." or "B42.", tell each note apart, so 120 distinct
  // texts for numbers 1 to 120 show no number was given to two notes. At two pieces each, that
  // makes 240 records.
  for (uint32_t n = 1; n <= 120; ++n) texts.insert(dbt->Lee(VALTOSTR(n)).substr(0, 4));
  EXPECT_EQ(texts.size(), 120u);
  EXPECT_EQ(dbt->oDataSet.RecCount(), 240u);
}

}  // namespace
