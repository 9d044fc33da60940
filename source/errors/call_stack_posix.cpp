/*
 * Maps the stack calls onto the execinfo unwinder; NOMBRESPILA copies each symbol string before
 * the one block that backtrace_symbols returned is freed.
 */
#include <execinfo.h>

#include <cstdlib>
#include <memory>

#include "errors/call_stack.h"

void PREPARAPILA() {
  void* aFrames[4];
  backtrace(aFrames, 4);  // the first call loads the unwinder
}

int CAPTURAPILA(void** aFrames, int nMax) { return backtrace(aFrames, nMax); }

std::vector<std::string> NOMBRESPILA(void* const* aFrames, int n) {
  std::unique_ptr<char*, void (*)(void*)> aNombres(backtrace_symbols(aFrames, n), std::free);
  std::vector<std::string> a;
  // A failed lookup yields no lines.
  if (!aNombres) return a;
  for (int i = 0; i < n; ++i) a.emplace_back(aNombres.get()[i]);
  return a;
}

void ESCRIBEPILA(void* const* aFrames, int n, int fd) { backtrace_symbols_fd(aFrames, n, fd); }
