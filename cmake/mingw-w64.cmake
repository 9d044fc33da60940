# Cross build for 64-bit Windows with Debian's MinGW-w64 compiler (the POSIX-threads
# flavour, which std::thread needs). Programs are linked statically, so that they run
# with no MinGW DLLs beside them, unless JORNEL_MINGW_DLL_RUNTIME is on: the Qt program
# shares the C++ runtime DLLs with Qt's own DLLs. Tests run under Wine unless told
# otherwise. Libraries cross-built into prefixes of their own
# (scripts/build-windows-deps.sh) are named by CMAKE_PREFIX_PATH and searched as the
# MinGW root is, by CMake and by pkg-config.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(JORNEL_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${JORNEL_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${JORNEL_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${JORNEL_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${JORNEL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

list(APPEND CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH})
set(JORNEL_PKG_CONFIG_LIBDIR /usr/${JORNEL_MINGW_PREFIX}/lib/pkgconfig)
foreach(prefix ${CMAKE_PREFIX_PATH})
  string(APPEND JORNEL_PKG_CONFIG_LIBDIR ":${prefix}/lib/pkgconfig")
endforeach()
set(ENV{PKG_CONFIG_LIBDIR} "${JORNEL_PKG_CONFIG_LIBDIR}")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

if(NOT JORNEL_MINGW_DLL_RUNTIME)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
endif()

if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(JORNEL_WINE NAMES wine64 wine PATHS /usr/lib/wine)
  if(JORNEL_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${JORNEL_WINE})
  endif()
endif()
