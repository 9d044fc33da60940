// File names between Qt and the port layer. The port layer takes names as the system's
// narrow calls do: UTF-8 on Linux, the ANSI code page on Windows (its "A" functions),
// which is what QFile::encodeName gives on each. A name passed as UTF-8 on Windows
// would miss any folder with an accent ("C:\Users\José\AppData\Local\Temp").
#pragma once

#include <QString>
#include <string>

namespace xb::qt {

std::string PortPath(const QString& path);
QString FromPortPath(const std::string& path);

// The name as the port layer resolves it (case, separators), back as a QString.
QString ResolvedPath(const QString& path);

}  // namespace xb::qt
