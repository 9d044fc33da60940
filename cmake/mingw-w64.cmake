# Cross build for 64-bit Windows with Debian's MinGW-w64 compiler (the POSIX-threads
# flavour, which std::thread needs). Programs are linked statically, so that they run
# with no MinGW DLLs beside them; tests run under Wine unless told otherwise.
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

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(JORNEL_WINE NAMES wine64 wine PATHS /usr/lib/wine)
  if(JORNEL_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${JORNEL_WINE})
  endif()
endif()
