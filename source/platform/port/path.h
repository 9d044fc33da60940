// File names as the system knows them: case-insensitive, written with
// backslashes and drive roots. Every mapping to the host's conventions lives here.
#pragma once

#include <string>

#include "port/status.h"

namespace xb::port {

// Turns a path as the system writes it (".\jornel.ini", "C:\Seg\x.zip") into the
// host's form: separators become the native one; on POSIX a drive root "X:" is dropped
// so that "X:\Seg" names "/Seg".
std::string NativePath(const std::string& path);

// Finds the file or folder that a path names without regard to case, component by
// component ("Jornel.dat", "jornel.dat" and "JORNEL.DAT" are one file). Returns the
// spelling that exists on disk; when nothing matches, the last component keeps the
// spelling given (a new file takes the name it is created with). The path is first
// passed through NativePath.
std::string ResolveCase(const std::string& path);

// True when ResolveCase finds an existing entry.
bool Exists(const std::string& path);

// Case-insensitive remove and rename (the target keeps the spelling given unless a
// file of that name exists in another case, which is then replaced).
Status RemoveFile(const std::string& path);
Status RenameFile(const std::string& from, const std::string& to);

// Directory part and file part of a native path ("" and the path when no separator).
std::string DirName(const std::string& path);
std::string BaseName(const std::string& path);

// Upper-cases ASCII letters only (file names, aliases, field names).
std::string UpperAscii(std::string s);
bool EqualsNoCase(const std::string& a, const std::string& b);

}  // namespace xb::port
