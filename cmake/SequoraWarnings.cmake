# Warnings are per target so that third-party code is never held to them.
function(sequora_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /permissive-)
    if(SEQUORA_WERROR)
      target_compile_options(${target} PRIVATE /WX)
    endif()
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                             -Wsign-conversion -Wnon-virtual-dtor)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # GCC 12 reports std::string concatenation at -O2 and above as overlapping copies
      # (GCC bug 105329), a false alarm that would fail every optimised build.
      target_compile_options(${target} PRIVATE -Wno-restrict)
    endif()
    if(SEQUORA_WERROR)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endif()
endfunction()
