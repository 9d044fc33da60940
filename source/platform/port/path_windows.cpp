// Windows file names are already case-insensitive: resolving fixes the separators and
// takes each component's spelling from the disk, so that names come out as they do on
// POSIX (where the spelling on disk is what opens the file).
#include <windows.h>

#include "port/path.h"

namespace xb::port {

namespace {

std::string LastErrorText() { return "Windows error " + std::to_string(GetLastError()); }

// How many leading characters name a root: "C:\", "C:", "\\server\share\", "\".
size_t RootLength(const std::string& p) {
  if (p.size() >= 2 && p[0] == '\\' && p[1] == '\\') {
    size_t server_end = p.find('\\', 2);
    if (server_end == std::string::npos) return p.size();
    size_t share_end = p.find('\\', server_end + 1);
    return share_end == std::string::npos ? p.size() : share_end + 1;
  }
  if (p.size() >= 2 && p[1] == ':') return p.size() >= 3 && p[2] == '\\' ? 3 : 2;
  return !p.empty() && p[0] == '\\' ? 1 : 0;
}

// The spelling on disk of `name` in the folder `dir` ("" = current folder).
bool SpellingOnDisk(const std::string& dir, const std::string& name, std::string* found) {
  if (name.find_first_of("*?") != std::string::npos) return false;
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA((dir + name).c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return false;
  FindClose(h);
  // A short (8.3) name finds the long one: the file is the same, the name given stays.
  if (!EqualsNoCase(data.cFileName, name)) return false;
  *found = data.cFileName;
  return true;
}

}  // namespace

std::string ResolveCase(const std::string& path) {
  const std::string native = NativePath(path);
  const size_t root = RootLength(native);
  std::string out = native.substr(0, root);
  bool missing = false;  // once a folder is missing, the rest keeps its spelling
  size_t i = root;
  while (i < native.size()) {
    size_t j = native.find('\\', i);
    if (j == std::string::npos) j = native.size();
    std::string comp = native.substr(i, j - i);
    if (!comp.empty() && !missing && comp != "." && comp != "..") {
      std::string name;
      if (SpellingOnDisk(out, comp, &name)) {
        comp = name;
      } else {
        missing = true;
      }
    }
    out += comp;
    if (j < native.size()) out += '\\';
    i = j + 1;
  }
  return out;
}

bool Exists(const std::string& path) {
  return GetFileAttributesA(NativePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

Status RemoveFile(const std::string& path) {
  const std::string native = ResolveCase(path);
  if (DeleteFileA(native.c_str())) return Status::Ok();
  DWORD err = GetLastError();
  if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) {
    return Status::NotFound("cannot remove " + native + ": no such file");
  }
  return Status::IoError("cannot remove " + native + ": " + LastErrorText());
}

Status RenameFile(const std::string& from, const std::string& to) {
  const std::string src = ResolveCase(from);
  if (GetFileAttributesA(src.c_str()) == INVALID_FILE_ATTRIBUTES) {
    return Status::NotFound("cannot rename " + src + ": no such file");
  }
  // A file that exists under the target name in another case is replaced under its
  // own spelling, as on POSIX.
  std::string dst = ResolveCase(to);
  if (EqualsNoCase(dst, src)) {
    // Both names find the same file: the call only changes the spelling.
    const std::string native_to = NativePath(to);
    const std::string dir = DirName(native_to);
    dst = dir.empty() ? "" : ResolveCase(dir);
    if (!dst.empty() && dst.back() != '\\' && dst.back() != ':') dst += '\\';
    dst += BaseName(native_to);
    if (dst == src) return Status::Ok();
  }
  if (MoveFileExA(src.c_str(), dst.c_str(), MOVEFILE_REPLACE_EXISTING)) return Status::Ok();
  return Status::IoError("cannot rename " + src + " to " + dst + ": " + LastErrorText());
}

}  // namespace xb::port
