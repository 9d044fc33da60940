// Case-insensitive names on a case-sensitive file system.
//
// The system's files were always found without regard to case ("Jornel.ind" opens
// "JORNEL.IND"). Here every component of a path is looked up in its folder: the exact
// spelling wins when it exists, otherwise the first entry (in byte order, so the
// choice is stable) that matches without regard to ASCII case.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "port/path.h"

namespace xb::port {

namespace {

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// Finds `name` in `dir` ("" = current folder); false when no entry matches.
bool MatchInDir(const std::string& dir, const std::string& name, std::string* found) {
  struct stat st;
  if (lstat(Join(dir, name).c_str(), &st) == 0) {
    *found = name;
    return true;
  }
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return false;
  bool any = false;
  while (struct dirent* e = readdir(d)) {
    std::string entry = e->d_name;
    if (!EqualsNoCase(entry, name)) continue;
    if (!any || entry < *found) *found = entry;
    any = true;
  }
  closedir(d);
  return any;
}

std::string ErrnoText(int err) { return std::strerror(err); }

}  // namespace

std::string ResolveCase(const std::string& path) {
  const std::string native = NativePath(path);
  std::string out;
  size_t i = 0;
  if (!native.empty() && native[0] == '/') {
    out = "/";
    i = 1;
  }
  bool missing = false;  // once a folder is missing, the rest keeps its spelling
  while (i < native.size()) {
    size_t j = native.find('/', i);
    if (j == std::string::npos) j = native.size();
    std::string comp = native.substr(i, j - i);
    if (!comp.empty()) {
      std::string name = comp;
      if (!missing && comp != "." && comp != "..") {
        if (!MatchInDir(out, comp, &name)) {
          missing = true;
          name = comp;
        }
      }
      out = Join(out, name);
    }
    i = j + 1;
  }
  if (!native.empty() && native.back() == '/' && (out.empty() || out.back() != '/')) out += '/';
  return out;
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(ResolveCase(path).c_str(), &st) == 0;
}

Status RemoveFile(const std::string& path) {
  const std::string resolved = ResolveCase(path);
  if (unlink(resolved.c_str()) == 0) return Status::Ok();
  int err = errno;
  if (err == ENOENT) return Status::NotFound("cannot remove " + resolved + ": no such file");
  return Status::IoError("cannot remove " + resolved + ": " + ErrnoText(err));
}

Status RenameFile(const std::string& from, const std::string& to) {
  const std::string src = ResolveCase(from);
  struct stat src_st;
  if (lstat(src.c_str(), &src_st) != 0) {
    return Status::NotFound("cannot rename " + src + ": no such file");
  }
  std::string dst = ResolveCase(to);
  struct stat dst_st;
  if (lstat(dst.c_str(), &dst_st) == 0 && dst_st.st_dev == src_st.st_dev &&
      dst_st.st_ino == src_st.st_ino) {
    // Both names find the same file: the call only changes the spelling.
    const std::string native_to = NativePath(to);
    const std::string dir = DirName(native_to);
    dst = Join(dir.empty() ? "" : ResolveCase(dir), BaseName(native_to));
    if (dst == src) return Status::Ok();
  }
  if (rename(src.c_str(), dst.c_str()) == 0) return Status::Ok();
  return Status::IoError("cannot rename " + src + " to " + dst + ": " + ErrnoText(errno));
}

}  // namespace xb::port
