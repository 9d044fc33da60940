// Shared read-only views of a file: what any open writes, in this process or another,
// is in the view at once, growth included; refused views leave reads working.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "port/file.h"
#include "seat.h"
#include "temp_dir.h"

namespace xb::port {
namespace {

// Writes `text` at `offset` (growing the file when that lies past its end).
// args: path offset text
JTEST_SEAT(port_write_at) {
  std::unique_ptr<File> f;
  if (!File::Open(args[0], Access::kReadWrite, &f).ok()) return 2;
  return f->Write(std::stoull(args[1]), args[2].data(), args[2].size()).ok() ? 0 : 3;
}

constexpr uint64_t kSize = 4096;
constexpr uint64_t kRoom = 1 << 20;

class FileViewTest : public testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("view.bin");
    std::ofstream(path_, std::ios::binary) << std::string(kSize, 'a');
  }
  std::unique_ptr<File> Open(Access access) {
    std::unique_ptr<File> f;
    Status s = File::Open(path_, access, &f);
    EXPECT_TRUE(s.ok()) << s.ToString();
    return f;
  }
  jtest::TempDir dir_;
  std::string path_;
};

struct WriteCase {
  const char* what;
  bool other_process;
  uint64_t offset;  // past kSize: the write grows the file into the view's room
};

const WriteCase kWriteCases[] = {
    {"this process, inside the file", false, 100},
    {"another process, inside the file", true, 200},
    {"this process, past the old end", false, kSize + 5000},
    {"another process, past the old end", true, kSize + 70000},
};

// Windows views end at the end of the file (a read-only mapping cannot grow it), so
// there only the writes inside the file are looked for in the view.
#ifdef _WIN32
constexpr bool kViewsReachPastTheEnd = false;
#else
constexpr bool kViewsReachPastTheEnd = true;
#endif

TEST_F(FileViewTest, EveryWriteShowsInTheViewAtOnce) {
  auto reader = Open(Access::kReadOnly);
  ASSERT_TRUE(reader->MapShared(kSize, kRoom).ok());
  ASSERT_EQ(reader->view_length(), kViewsReachPastTheEnd ? kRoom : kSize);
  const uint8_t* view = reader->view();
  auto writer = Open(Access::kReadWrite);
  for (const WriteCase& c : kWriteCases) {
    SCOPED_TRACE(c.what);
    const std::string text = std::string("w@") + std::to_string(c.offset);
    if (c.other_process) {
      ASSERT_EQ(jtest::WaitSeat(jtest::StartSeat(
                    "port_write_at", {path_, std::to_string(c.offset), text})),
                0);
    } else {
      ASSERT_TRUE(writer->Write(c.offset, text.data(), text.size()).ok());
    }
    if (c.offset < reader->view_length()) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(view) + c.offset, text.size()), text);
    }
    EXPECT_EQ(reader->view(), view) << "the view itself never moves";
  }
  // The hole a write past the end left reads as zeros, through the view as by a read.
  if (kViewsReachPastTheEnd) EXPECT_EQ(view[kSize + 1], 0);
  char byte = 'x';
  ASSERT_TRUE(reader->Read(kSize + 1, 1, &byte).ok());
  EXPECT_EQ(byte, 0);
}

TEST_F(FileViewTest, MappingAgainReplacesTheView) {
  auto f = Open(Access::kReadWrite);
  ASSERT_TRUE(f->MapShared(16, 16).ok());
  EXPECT_EQ(f->view_length(), 16u);
  ASSERT_TRUE(f->Write(kSize, "tail", 4).ok());
  ASSERT_TRUE(f->MapShared(kSize + 4, kSize + 4).ok());
  EXPECT_EQ(f->view_length(), kSize + 4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(f->view()) + kSize, 4), "tail");
  f->Unmap();
  EXPECT_EQ(f->view(), nullptr);
  EXPECT_EQ(f->view_length(), 0u);
}

TEST_F(FileViewTest, RefusedViewsLeaveTheOldOneAndReadsWorking) {
  auto f = Open(Access::kReadOnly);
  ASSERT_TRUE(f->MapShared(kSize, kSize).ok());
  const uint8_t* view = f->view();
  File::DisableMappingForTesting(true);
  Status s = f->MapShared(kSize, kRoom);
  auto g = Open(Access::kReadOnly);
  Status t = g->MapShared(kSize, kSize);
  File::DisableMappingForTesting(false);
  EXPECT_EQ(s.code(), Status::Code::kNotSupported) << s.ToString();
  EXPECT_EQ(t.code(), Status::Code::kNotSupported) << t.ToString();
  EXPECT_EQ(f->view(), view);
  EXPECT_EQ(f->view_length(), kSize);
  EXPECT_EQ(g->view(), nullptr);
  char buf[4];
  ASSERT_TRUE(g->Read(0, 4, buf).ok());
  EXPECT_EQ(std::string(buf, 4), "aaaa");
}

// Stores into a writable view are writes of the file: another open reads them at once.
TEST_F(FileViewTest, StoresIntoAWritableViewAreWritesOfTheFile) {
  auto writer = Open(Access::kReadWrite);
  auto reader = Open(Access::kReadOnly);
  ASSERT_TRUE(writer->MapShared(kSize, kRoom, true).ok());
  ASSERT_TRUE(reader->MapShared(kSize, kRoom, true).ok());
  EXPECT_EQ(reader->writable_view(), nullptr);  // open for reading only
  uint8_t* view = writer->writable_view();
#ifdef _WIN32
  EXPECT_EQ(view, nullptr);  // views stay read-only there: callers write instead
  GTEST_SKIP() << "no writable views on Windows";
#endif
  ASSERT_NE(view, nullptr);
  // Readying pages changes no byte and no size, whatever the range: inside the file,
  // across its end, wholly past it, past the view, empty; nor does it on a read-only open.
  writer->PrepareStore(0, kSize);
  writer->PrepareStore(kSize - 10, 5000);
  writer->PrepareStore(kSize + 8192, 100);
  writer->PrepareStore(kRoom - 1, 100);
  writer->PrepareStore(17, 0);
  reader->PrepareStore(0, kSize);
  uint64_t size = 0;
  ASSERT_TRUE(writer->Size(&size).ok());
  EXPECT_EQ(size, kSize);
  std::string all(kSize, '?');
  ASSERT_TRUE(reader->Read(0, kSize, all.data()).ok());
  EXPECT_EQ(all, std::string(kSize, 'a'));
  const uint8_t word[4] = {'w', 'x', 'y', 'z'};
  StoreViewWord(view + 8, word);
  std::memcpy(view + 17, "BCD", 3);
  char buf[24];
  ASSERT_TRUE(reader->Read(0, sizeof buf, buf).ok());
  EXPECT_EQ(std::string(buf, sizeof buf), "aaaaaaaawxyzaaaaaBCDaaaa");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(reader->view()) + 8, 4), "wxyz");
}

TEST(LoadViewWordTest, BytesComeOutInFileOrder) {
  alignas(4) const uint8_t bytes[8] = {0x00, 0x00, 0x00, 0x00, 0x12, 0x34, 0x56, 0x78};
  uint8_t out[4];
  LoadViewWord(bytes + 4, out);
  EXPECT_EQ(out[0], 0x12);
  EXPECT_EQ(out[1], 0x34);
  EXPECT_EQ(out[2], 0x56);
  EXPECT_EQ(out[3], 0x78);
}

}  // namespace
}  // namespace xb::port
