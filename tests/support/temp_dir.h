#pragma once

#include <string>

namespace jtest {

// A fresh folder under the system's temporary directory, removed with its contents
// when the object goes away.
class TempDir {
 public:
#ifdef _WIN32
  static constexpr char kSeparator = '\\';
#else
  static constexpr char kSeparator = '/';
#endif
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + kSeparator + name; }

 private:
  std::string path_;
};

// The folder of sample files written by other programs (../shared/testdata/foreign
// beside the project), or "" when it is not there; tests then skip with a message.
std::string ForeignDataDir();

// True for a Windows build running under Wine (where a few things Windows does are
// not done the same way; tests skip those there, saying why).
bool UnderWine();

// Copies a file; returns false on failure.
bool CopyFile(const std::string& from, const std::string& to);

}  // namespace jtest

// Skips the current test when the foreign sample files are absent.
#define JTEST_REQUIRE_FOREIGN(dir_var)                                               \
  std::string dir_var = ::jtest::ForeignDataDir();                                    \
  if (dir_var.empty()) GTEST_SKIP() << "shared/testdata/foreign is not beside the project"

// Skips the current test under Wine, with the reason.
#define JTEST_SKIP_UNDER_WINE(reason) \
  if (::jtest::UnderWine()) GTEST_SKIP() << "under Wine: " << reason
