// Windows keeps no symbol table a running program can ask; the names come from the
// export table of the module that holds each address (the program is linked with all
// its symbols exported), the nearest exported function at or below the address.
// Nothing here allocates or locks, so that the crash report can use it too.
#include <windows.h>

#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "errors/call_stack.h"

namespace {

// "module(name+0xNN) [0xADDR]" into c (size n); the length written.
int FrameText(void* pAddress, char* c, size_t n) {
  const auto nAddress = reinterpret_cast<uintptr_t>(pAddress);
  HMODULE hModule = nullptr;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCSTR>(pAddress), &hModule)) {
    return std::snprintf(c, n, "[0x%llx]", static_cast<unsigned long long>(nAddress));
  }
  char cPath[MAX_PATH] = "";
  GetModuleFileNameA(hModule, cPath, sizeof cPath);
  const char* cModule = std::strrchr(cPath, '\\');
  cModule = cModule != nullptr ? cModule + 1 : cPath;

  const auto nBase = reinterpret_cast<uintptr_t>(hModule);
  const uintptr_t nRva = nAddress - nBase;
  const char* cNombre = nullptr;
  uintptr_t nMejor = 0;
  const auto* oDos = reinterpret_cast<const IMAGE_DOS_HEADER*>(nBase);
  const auto* oNt = reinterpret_cast<const IMAGE_NT_HEADERS*>(nBase + oDos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& oDir =
      oNt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  if (oDir.VirtualAddress != 0 && oDir.Size != 0) {
    const auto* oExp = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(nBase + oDir.VirtualAddress);
    const auto* aFunciones = reinterpret_cast<const DWORD*>(nBase + oExp->AddressOfFunctions);
    const auto* aNombres = reinterpret_cast<const DWORD*>(nBase + oExp->AddressOfNames);
    const auto* aOrdinales = reinterpret_cast<const WORD*>(nBase + oExp->AddressOfNameOrdinals);
    for (DWORD i = 0; i < oExp->NumberOfNames; ++i) {
      const DWORD nFuncion = aFunciones[aOrdinales[i]];
      // An address inside the export directory forwards to another module's function.
      if (nFuncion >= oDir.VirtualAddress && nFuncion < oDir.VirtualAddress + oDir.Size) continue;
      if (nFuncion <= nRva && nFuncion >= nMejor) {
        nMejor = nFuncion;
        cNombre = reinterpret_cast<const char*>(nBase + aNombres[i]);
      }
    }
  }
  if (cNombre == nullptr) {
    return std::snprintf(c, n, "%s(+0x%llx) [0x%llx]", cModule, static_cast<unsigned long long>(nRva),
                         static_cast<unsigned long long>(nAddress));
  }
  return std::snprintf(c, n, "%s(%s+0x%llx) [0x%llx]", cModule, cNombre,
                       static_cast<unsigned long long>(nRva - nMejor),
                       static_cast<unsigned long long>(nAddress));
}

}  // namespace

void PREPARAPILA() {}

int CAPTURAPILA(void** aFrames, int nMax) {
  return RtlCaptureStackBackTrace(0, static_cast<DWORD>(nMax), aFrames, nullptr);
}

std::vector<std::string> NOMBRESPILA(void* const* aFrames, int n) {
  std::vector<std::string> a;
  char c[1024];
  for (int i = 0; i < n; ++i) {
    const int nLen = FrameText(aFrames[i], c, sizeof c);
    a.emplace_back(c, nLen < 0 ? 0 : std::min<size_t>(size_t(nLen), sizeof c - 1));
  }
  return a;
}

void ESCRIBEPILA(void* const* aFrames, int n, int fd) {
  char c[1024];
  for (int i = 0; i < n; ++i) {
    int nLen = FrameText(aFrames[i], c, sizeof c - 2);
    if (nLen < 0) continue;
    if (size_t(nLen) > sizeof c - 3) nLen = int(sizeof c - 3);
    c[nLen++] = '\r';
    c[nLen++] = '\n';
    ::_write(fd, c, static_cast<unsigned>(nLen));
  }
}
