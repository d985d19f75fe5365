# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (the posix thread variant, which
# std::thread and std::mutex need). Used by the preset mingw of CMakePresets.json:
#   cmake --preset mingw && cmake --build --preset mingw
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SEQUORA_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SEQUORA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SEQUORA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${SEQUORA_MINGW_TRIPLET}-windres)

# Libraries and packages come from the mingw sysroot only, never from the Linux host;
# programs (the code generators, wine) come from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${SEQUORA_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread are linked in, so an .exe runs on a bare Windows (or
# Wine) without the compiler's DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Lets CTest and gtest_discover_tests run the Windows test programs on this machine.
find_program(SEQUORA_WINE NAMES wine wine64)
if(SEQUORA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SEQUORA_WINE})
endif()
