// The call stack of the running thread, as each system keeps it: the unwinder and the
// dynamic symbol table on POSIX, the stack walk and the modules' export tables on
// Windows. Every line reads "module(function+0x1c) [0x...]", the function's name still
// mangled, or without it where the module does not name the address.
#pragma once

#include <string>
#include <vector>

inline constexpr int kMaxFrames = 64;

// Loads what CAPTURAPILA needs, so that a fatal-signal handler does not load it.
void PREPARAPILA();
// The return addresses of the stack, innermost first (at most nMax); how many there
// are. Safe inside a fatal-signal handler once PREPARAPILA ran.
int CAPTURAPILA(void** aFrames, int nMax);
// One line per frame.
std::vector<std::string> NOMBRESPILA(void* const* aFrames, int n);
// The same lines written to a file descriptor with async-signal-safe calls only.
void ESCRIBEPILA(void* const* aFrames, int n, int fd);
