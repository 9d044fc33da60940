#pragma once

#include <string>

namespace jtest {

// A fresh folder under the system's temporary directory, removed with its contents
// when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The folder of sample files written by other programs (../shared/testdata/foreign
// beside the project), or "" when it is not there; tests then skip with a message.
std::string ForeignDataDir();

// Copies a file; returns false on failure.
bool CopyFile(const std::string& from, const std::string& to);

}  // namespace jtest

// Skips the current test when the foreign sample files are absent.
#define JTEST_REQUIRE_FOREIGN(dir_var)                                               \
  std::string dir_var = ::jtest::ForeignDataDir();                                    \
  if (dir_var.empty()) GTEST_SKIP() << "shared/testdata/foreign is not beside the project"
