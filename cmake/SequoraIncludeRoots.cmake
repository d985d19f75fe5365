# Code includes from the repository's root ("conversion/paths.h"), yet a target may see only the
# folders of its own layer and of the layers below it: conversion/ sees conversion/, effects/
# sees conversion/ and effects/, ui/ sees those and ui/. So each folder gets an include root of
# its own in the build tree, holding a link to that folder alone; a target puts its folder's root
# on its public include path, and a consumer sees the roots of what it links and nothing more.
# An include against the layering then fails to build (tests/CMakeLists.txt shows it does).

set(SEQUORA_INCLUDE_ROOTS ${PROJECT_BINARY_DIR}/include-roots)

# The include root of a source folder: sequora_include_root(OUT FOLDER [AS NAME]) sets OUT to
# a folder that holds one entry NAME (the folder's own name unless given) leading to FOLDER.
function(sequora_include_root out folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "AS" "")
  get_filename_component(name ${folder} NAME)
  if(arg_AS)
    set(name ${arg_AS})
  endif()
  set(source ${PROJECT_SOURCE_DIR}/${folder})
  set(root ${SEQUORA_INCLUDE_ROOTS}/${name})
  set(${out} ${root} PARENT_SCOPE)
  set(link ${root}/${name})
  file(REAL_PATH ${source} wanted)
  if(EXISTS ${root}/copied)
    # Copied before: copied again below, so that edited headers are seen.
  elseif(EXISTS ${link})
    file(REAL_PATH ${link} resolved)
    if(resolved STREQUAL wanted)
      return()
    endif()
    if(NOT IS_SYMLINK ${link})
      message(FATAL_ERROR "${link} leads elsewhere than ${source}: remove the build folder")
    endif()
    # The checkout has moved since the link was made.
    file(REMOVE ${link})
  elseif(IS_SYMLINK ${link})
    # A link to a checkout that is no longer there.
    file(REMOVE ${link})
  endif()
  file(MAKE_DIRECTORY ${root})
  set(failed 1)
  if(NOT EXISTS ${root}/copied)
    file(CREATE_LINK ${source} ${link} SYMBOLIC RESULT failed)
    if(failed AND CMAKE_HOST_WIN32)
      # Without developer mode Windows refuses symbolic links, but any user may make a junction.
      file(TO_NATIVE_PATH ${link} native_link)
      file(TO_NATIVE_PATH ${source} native_source)
      execute_process(COMMAND cmd /c mklink /J ${native_link} ${native_source}
                      RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
    endif()
  endif()
  if(failed)
    # A file system without links of any kind gets a copy of the headers, copied again
    # whenever one of them changes (CMake runs again first).
    message(STATUS "No link possible at ${link}: the headers of ${folder} are copied")
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${source} ${source}/*.h ${source}/*.inc)
    foreach(header IN LISTS headers)
      configure_file(${source}/${header} ${link}/${header} COPYONLY)
    endforeach()
    file(TOUCH ${root}/copied)
  endif()
endfunction()

# Puts the include root of FOLDER on TARGET's public include path:
# sequora_include_folder(TARGET FOLDER [AS NAME]).
function(sequora_include_folder target folder)
  sequora_include_root(root ${folder} ${ARGN})
  target_include_directories(${target} PUBLIC ${root})
endfunction()
