# A cross build (for Windows with mingw-w64) finds no packages in its sysroot. The two that
# Sequora needs are taken from Debian's packages on the build machine, never downloaded:
# nlohmann/json is header-only, and GoogleTest is compiled from the sources that the
# googletest package ships.

set(SEQUORA_HOST_PACKAGES ${CMAKE_BINARY_DIR}/host-packages)

if(SEQUORA_BUILD_CLI)
  find_package(nlohmann_json 3 QUIET)
  if(NOT nlohmann_json_FOUND)
    find_path(SEQUORA_HOST_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include
              NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    # Only the library's own folder is exposed: /usr/include itself would put the Linux C
    # headers in front of the Windows ones.
    set(_json_dir ${SEQUORA_HOST_PACKAGES}/nlohmann_json)
    file(MAKE_DIRECTORY ${_json_dir}/include)
    file(CREATE_LINK ${SEQUORA_HOST_JSON_INCLUDE}/nlohmann ${_json_dir}/include/nlohmann
         SYMBOLIC COPY_ON_ERROR)
    file(WRITE ${_json_dir}/nlohmann_jsonConfig.cmake
         "if(NOT TARGET nlohmann_json::nlohmann_json)\n"
         "  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)\n"
         "  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES\n"
         "    INTERFACE_INCLUDE_DIRECTORIES \"${_json_dir}/include\")\n"
         "endif()\n")
    find_file(SEQUORA_HOST_JSON_VERSION nlohmann_jsonConfigVersion.cmake
              PATHS /usr/share/cmake/nlohmann_json /usr/lib/cmake/nlohmann_json
              NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    configure_file(${SEQUORA_HOST_JSON_VERSION} ${_json_dir}/nlohmann_jsonConfigVersion.cmake COPYONLY)
    set(nlohmann_json_DIR ${_json_dir} CACHE PATH "nlohmann/json for the cross build" FORCE)
  endif()
endif()

if(SEQUORA_BUILD_TESTS)
  find_package(GTest QUIET)
  if(NOT GTest_FOUND)
    find_path(SEQUORA_GOOGLETEST_SOURCE googletest/CMakeLists.txt PATHS /usr/src/googletest
              NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${SEQUORA_GOOGLETEST_SOURCE}/googletest
                     ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
    # Newer GoogleTest releases name their targets like the installed package does.
    if(NOT TARGET GTest::gtest)
      add_library(GTest::gtest ALIAS gtest)
      add_library(GTest::gtest_main ALIAS gtest_main)
    endif()
  endif()
endif()
