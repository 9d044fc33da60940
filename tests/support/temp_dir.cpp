#include "temp_dir.h"

#ifdef _WIN32
#include <windows.h>
#undef CopyFile  // ours, not the Windows macro
#endif

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace jtest {

namespace {

#ifdef _WIN32
// Windows has no mkdtemp: a random name, taken only if nobody has it yet.
char* mkdtemp(char* tmpl) {
  static std::mt19937_64 random{std::random_device{}()};
  std::string name(tmpl);
  const size_t x = name.rfind("XXXXXX");
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (size_t i = 0; i < 6; ++i) name[x + i] = "abcdefghijklmnopqrstuvwxyz0123456789"[random() % 36];
    std::error_code ec;
    if (fs::create_directory(name, ec)) return std::strcpy(tmpl, name.c_str());
  }
  return nullptr;
}
#endif

}  // namespace

TempDir::TempDir() {
  std::string tmpl = (fs::temp_directory_path() / "jornel-test-XXXXXX").string();
  char* made = mkdtemp(tmpl.data());
  if (made == nullptr) {
    ADD_FAILURE() << "cannot create a temporary folder";
  }
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string ForeignDataDir() {
  fs::path dir = fs::path(JORNEL_SOURCE_DIR) / ".." / "shared" / "testdata" / "foreign";
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return fs::canonical(dir, ec).string();
  return "";
}

bool UnderWine() {
#ifdef _WIN32
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
  return false;
#endif
}

bool CopyFile(const std::string& from, const std::string& to) {
  std::error_code ec;
  // Removed first: MinGW's library takes any two files for one (no inode numbers on
  // Windows) and refuses to overwrite.
  fs::remove(to, ec);
  fs::copy_file(from, to, ec);
  if (ec) return false;
  // Samples come read-only; copies must be writable.
  fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
  return !ec;
}

}  // namespace jtest
