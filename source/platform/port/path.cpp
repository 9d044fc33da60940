// Path spelling: the parts that do not touch the file system.
#include "port/path.h"

#include <cstddef>

namespace xb::port {

namespace {

#ifdef _WIN32
// Output always uses this separator, while IsSep accepts either one on input, so a path written
// for either system splits the same way.
constexpr char kSep = '\\';
#else
constexpr char kSep = '/';
#endif

bool IsSep(char c) { return c == '/' || c == '\\'; }

char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string NativePath(const std::string& path) {
  std::string out = path;
#ifndef _WIN32
  // "X:\dir" names "/dir"; a drive-relative "X:dir" names "dir".
  if (out.size() >= 2 && out[1] == ':' &&
      ((out[0] >= 'A' && out[0] <= 'Z') || (out[0] >= 'a' && out[0] <= 'z'))) {
    out.erase(0, 2);
  }
#endif
  for (char& c : out) {
    if (IsSep(c)) c = kSep;
  }
  return out;
}

std::string DirName(const std::string& path) {
  size_t p = path.find_last_of("/\\");
  if (p == std::string::npos) return "";
  // A separator at index 0 is the root, so "/x" gives "/" rather than the empty string, which
  // means no folder at all.
  if (p == 0) return path.substr(0, 1);
  return path.substr(0, p);
}

std::string BaseName(const std::string& path) {
  size_t p = path.find_last_of("/\\");
  // A trailing separator leaves nothing after it, so "a\b\" yields the empty string.
  if (p == std::string::npos) return path;
  return path.substr(p + 1);
}

std::string UpperAscii(std::string s) {
  for (char& c : s) c = UpperChar(c);
  return s;
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Only ASCII letters fold, so every other byte, accented letters included, must match exactly.
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  }
  return true;
}

}  // namespace xb::port
