/*
 * Tests the port path helpers. NativePath turns backslash and drive-letter paths into the
 * platform's form, DirName and BaseName split a path, and UpperAscii and EqualsNoCase fold only
 * ASCII letters. ResolveCase finds an existing file or folder whatever the case of the name given.
 * Each ResolveCase fixture writes Jornel.dat and Datos/Trabajo.DAT in a fresh temporary folder.
 * Its tests check that Exists, File::Open, File::Create, RemoveFile and RenameFile act on the
 * spelling found on disk.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "port/file.h"
#include "port/path.h"
#include "temp_dir.h"

namespace xb::port {
namespace {

// The stream is opened in binary, so no newline is translated. The temporary ofstream is closed at
// the end of the statement, so the file is complete before any later line reads it.
void Write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Reads the whole file byte for byte. A file that cannot be opened gives an empty string, because
// the iterators start at end.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Only the names are kept. They are sorted because directory_iteration order is unspecified, and
// the tests compare against literal vectors in byte order.
std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// On POSIX a leading letter plus colon is dropped, along with the root it names: "D:datos\\a.dat"
// becomes "datos/a.dat". On Windows only the separators change.
TEST(NativePath, Cases) {
  const struct {
    const char* given;
    const char* posix;
    const char* windows;  // drive roots stay; separators turn the other way
  } kCases[] = {
      {".\\jornel.ini", "./jornel.ini", ".\\jornel.ini"},
      {"C:\\Seg\\x.zip", "/Seg/x.zip", "C:\\Seg\\x.zip"},
      {"c:\\", "/", "c:\\"},
      {"D:datos\\a.dat", "datos/a.dat", "D:datos\\a.dat"},
      {"jornel.dat", "jornel.dat", "jornel.dat"},
      {"a/b\\c.dat", "a/b/c.dat", "a\\b\\c.dat"},
      {"Datos\\", "Datos/", "Datos\\"},
      {"", "", ""},
      {"1:\\x", "1:/x", "1:\\x"},  // not a drive letter
  };
  for (const auto& c : kCases) {
#ifdef _WIN32
    EXPECT_EQ(NativePath(c.given), c.windows) << c.given;
#else
    EXPECT_EQ(NativePath(c.given), c.posix) << c.given;
#endif
  }
}

// A bare name has an empty folder, a file at the root keeps "/" as its folder, and a trailing
// slash leaves an empty base name.
TEST(PathParts, DirNameAndBaseName) {
  const struct {
    const char* path;
    const char* dir;
    const char* base;
  } kCases[] = {
      {"a/b/c.dat", "a/b", "c.dat"},
      {"c.dat", "", "c.dat"},
      {"/c.dat", "/", "c.dat"},
      {"./c.dat", ".", "c.dat"},
      {"a/", "a", ""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(DirName(c.path), c.dir) << c.path;
    EXPECT_EQ(BaseName(c.path), c.base) << c.path;
  }
}

// Only a-z and A-Z are folded. Bytes of 0x80 and above, such as 0xF1 and 0xD1, are compared as
// they are.
TEST(PathParts, AsciiCaseOnly) {
  EXPECT_EQ(UpperAscii("Jornel.dat"), "JORNEL.DAT");
  EXPECT_EQ(UpperAscii("a\xF1o_1"), "A\xF1O_1");  // Windows-1252 bytes untouched
  EXPECT_TRUE(EqualsNoCase("Jornel.DAT", "jORNEL.dat"));
  EXPECT_FALSE(EqualsNoCase("jornel.dat", "jornel.da"));
  EXPECT_FALSE(EqualsNoCase("a\xF1o", "a\xD1o"));
  EXPECT_FALSE(EqualsNoCase("[", "{"));  // 0x5B and 0x7B differ by 0x20 but are not letters
}

class ResolveCaseTest : public testing::Test {
 protected:
  // The names on disk are in mixed case, so every lookup below in another case has to search the
  // folder.
  void SetUp() override {
    Write(dir_.File("Jornel.dat"), "jornel");
    std::filesystem::create_directory(dir_.File("Datos"));
    Write(dir_.File("Datos/Trabajo.DAT"), "trabajo");
  }
  jtest::TempDir dir_;
};

TEST_F(ResolveCaseTest, OneFileWhateverTheSpelling) {
  const struct {
    const char* given;
    const char* found;
  } kCases[] = {
      {"Jornel.dat", "Jornel.dat"},
      {"jornel.dat", "Jornel.dat"},
      {"JORNEL.DAT", "Jornel.dat"},
      {"datos/trabajo.dat", "Datos/Trabajo.DAT"},
      {"DATOS\\TRABAJO.dat", "Datos/Trabajo.DAT"},
      {"datos", "Datos"},
      {"datos/", "Datos/"},
      // Nothing matches: the name keeps the spelling it was given.
      {"Nuevo.Dat", "Nuevo.Dat"},
      {"datos/Nuevo.Dat", "Datos/Nuevo.Dat"},
      {"Otra/Carpeta/Nuevo.Dat", "Otra/Carpeta/Nuevo.Dat"},
  };
  for (const auto& c : kCases) {
    // The expectation goes through NativePath, so one table holds on both platforms. Folders that
    // do exist take their disk spelling even when a later part is missing: "datos/Nuevo.Dat" gives
    // "Datos/Nuevo.Dat".
    EXPECT_EQ(ResolveCase(dir_.path() + "/" + c.given), NativePath(dir_.path() + "/" + c.found))
        << c.given;
  }
  // Exists matches in any case. It is false only when no spelling of the name exists.
  EXPECT_TRUE(Exists(dir_.File("JORNEL.dat")));
  EXPECT_TRUE(Exists(dir_.File("DATOS/trabajo.dat")));
  EXPECT_FALSE(Exists(dir_.File("nuevo.dat")));
}

TEST_F(ResolveCaseTest, ExactSpellingWinsOverOtherCases) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows keeps one file per name whatever its case: no spelling to choose";
#endif
  // Now two files differ only in case. Byte order puts "JORNEL.DAT" first, because 'O' (0x4F)
  // sorts before 'o' (0x6F).
  Write(dir_.File("JORNEL.DAT"), "upper");
  EXPECT_EQ(ResolveCase(dir_.File("JORNEL.DAT")), dir_.File("JORNEL.DAT"));
  EXPECT_EQ(ResolveCase(dir_.File("Jornel.dat")), dir_.File("Jornel.dat"));
  // Neither spelling given: the first in byte order, every time.
  EXPECT_EQ(ResolveCase(dir_.File("jornel.DAT")), dir_.File("JORNEL.DAT"));
}

TEST_F(ResolveCaseTest, RelativeToTheWorkingFolder) {
  // The working folder belongs to the whole process. The results are saved into locals, and the
  // old folder is restored before any expectation is checked.
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  const std::string dotted = ResolveCase(".\\JORNEL.DAT");
  const std::string plain = ResolveCase("datos\\trabajo.dat");
  const bool exists = Exists("jornel.DAT");
  ASSERT_EQ(chdir(cwd), 0);
  // The leading "./" is kept and only the file name takes the disk spelling.
  EXPECT_EQ(dotted, NativePath("./Jornel.dat"));
  EXPECT_EQ(plain, NativePath("Datos/Trabajo.DAT"));
  EXPECT_TRUE(exists);
}

TEST_F(ResolveCaseTest, OpenAndCreateFindTheExistingSpelling) {
  std::unique_ptr<File> f;
  ASSERT_TRUE(File::Open(dir_.File("JORNEL.DAT"), Access::kReadOnly, &f).ok());
  // path() reports the spelling found on disk, not the one passed to Open.
  EXPECT_EQ(f->path(), dir_.File("Jornel.dat"));
  // Six bytes match the "jornel" written in SetUp. The string is built with an explicit length, so
  // no terminator is needed.
  char buf[6];
  ASSERT_TRUE(f->Read(0, 6, buf).ok());
  EXPECT_EQ(std::string(buf, 6), "jornel");

  // Create truncates and reuses the file found in another case.
  ASSERT_TRUE(File::Create(dir_.File("jornel.DAT"), &f).ok());
  EXPECT_EQ(f->path(), dir_.File("Jornel.dat"));
  // Size is preset to a non-zero value, so a call that left it untouched would fail the check
  // below.
  uint64_t size = 1;
  ASSERT_TRUE(f->Size(&size).ok());
  EXPECT_EQ(size, 0u);
  // A new file takes the name it is created with.
  ASSERT_TRUE(File::Create(dir_.File("Nuevo.Dat"), &f).ok());
  EXPECT_EQ(f->path(), dir_.File("Nuevo.Dat"));
  // Only three entries: the Create given in another case did not add a second Jornel file.
  EXPECT_EQ(Entries(dir_.path()), (std::vector<std::string>{"Datos", "Jornel.dat", "Nuevo.Dat"}));
}

TEST_F(ResolveCaseTest, RemoveWhateverTheSpelling) {
  EXPECT_TRUE(RemoveFile(dir_.File("JORNEL.DAT")).ok());
  EXPECT_FALSE(std::filesystem::exists(dir_.File("Jornel.dat")));
  // Once the file is gone, a removal in another spelling reports not found rather than succeeding.
  EXPECT_TRUE(RemoveFile(dir_.File("jornel.dat")).IsNotFound());
}

TEST_F(ResolveCaseTest, Rename) {
  // Onto a file that exists in another case: that file is replaced, not doubled.
  Write(dir_.File("nuevo.tmp"), "new");
  ASSERT_TRUE(RenameFile(dir_.File("NUEVO.TMP"), dir_.File("JORNEL.DAT")).ok());
  // nuevo.tmp is gone and a single Jornel.dat remains, holding the moved file's text.
  EXPECT_EQ(Entries(dir_.path()), (std::vector<std::string>{"Datos", "Jornel.dat"}));
  EXPECT_EQ(Slurp(dir_.File("Jornel.dat")), "new");
  // Into a folder given in another case; the new name keeps its spelling.
  ASSERT_TRUE(RenameFile(dir_.File("Jornel.Dat"), dir_.File("DATOS/Copia.Seg")).ok());
  EXPECT_EQ(Slurp(dir_.File("Datos/Copia.Seg")), "new");
  // A source that exists in no spelling fails with not found.
  EXPECT_TRUE(RenameFile(dir_.File("nada.dat"), dir_.File("otra.dat")).IsNotFound());
}

TEST_F(ResolveCaseTest, RenameChangesOnlyTheCase) {
  JTEST_SKIP_UNDER_WINE("Wine finds the target as the file itself and leaves its name as it was");
  // Source and target are the same file in two spellings. The rename must still change the stored
  // name.
  ASSERT_TRUE(RenameFile(dir_.File("jornel.dat"), dir_.File("JORNEL.DAT")).ok());
  EXPECT_EQ(Entries(dir_.path()), (std::vector<std::string>{"Datos", "JORNEL.DAT"}));
  EXPECT_EQ(Slurp(dir_.File("JORNEL.DAT")), "jornel");
}

}  // namespace
}  // namespace xb::port
