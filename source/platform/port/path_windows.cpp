// Windows file names are already case-insensitive: resolving only fixes separators.
#include <windows.h>

#include "port/path.h"

namespace xb::port {

namespace {

std::string LastErrorText() { return "Windows error " + std::to_string(GetLastError()); }

}  // namespace

std::string ResolveCase(const std::string& path) { return NativePath(path); }

bool Exists(const std::string& path) {
  return GetFileAttributesA(NativePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

Status RemoveFile(const std::string& path) {
  const std::string native = NativePath(path);
  if (DeleteFileA(native.c_str())) return Status::Ok();
  DWORD err = GetLastError();
  if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) {
    return Status::NotFound("cannot remove " + native + ": no such file");
  }
  return Status::IoError("cannot remove " + native + ": " + LastErrorText());
}

Status RenameFile(const std::string& from, const std::string& to) {
  const std::string src = NativePath(from);
  const std::string dst = NativePath(to);
  if (GetFileAttributesA(src.c_str()) == INVALID_FILE_ATTRIBUTES) {
    return Status::NotFound("cannot rename " + src + ": no such file");
  }
  if (MoveFileExA(src.c_str(), dst.c_str(), MOVEFILE_REPLACE_EXISTING)) return Status::Ok();
  return Status::IoError("cannot rename " + src + " to " + dst + ": " + LastErrorText());
}

}  // namespace xb::port
