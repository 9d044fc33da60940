// Text at the user-interface boundary. Tables hold Windows-1252 bytes and the
// association's files hold DOS code page 850 bytes; the program works in QString and
// converts only where bytes meet the screen, the printer or an outside file.
//
// Decoding never fails: every byte has a character. Encoding turns a character the
// code page cannot hold into '?' (one '?' per character, also for characters outside
// the Basic Multilingual Plane).
#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>
#include <string>
#include <string_view>

namespace xb::qt {

// Windows-1252. The five bytes the code page leaves undefined (81, 8D, 8F, 90, 9D)
// decode to the C1 control of the same number and encode back to it, so that any
// byte string survives a round trip through QString.
QString FromAnsi(std::string_view bytes);
std::string ToAnsi(QStringView text);

// DOS code page 850 (bytes below 0x80 are ASCII, control characters included).
QString FromOem(std::string_view bytes);
std::string ToOem(QStringView text);

// 850 bytes to 1252 bytes, as the import needs them: letters keep their meaning
// (0xA4 'ñ' becomes 0xF1), characters without a 1252 form (box drawing, shades)
// become '?'.
std::string OemToAnsi(std::string_view bytes);
// The same over bytes in place (n of them).
void OemToAnsiInPlace(char* bytes, size_t n);

}  // namespace xb::qt
