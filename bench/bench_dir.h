// A temporary folder a benchmark program works in, removed when the program ends.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace bench {

struct TempFolder {
  std::string path;
  explicit TempFolder(const char* prefix) {
    std::string tmpl = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    path = mkdtemp(tmpl.data());
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

}  // namespace bench
