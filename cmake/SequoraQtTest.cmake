# Makes every test function of a QtTest program its own CTest test, with the list taken from
# the program itself (-functions) when CTest starts, so that a function added to the source
# runs without being listed anywhere:
#   sequora_qt_test_functions(TARGET PREFIX prefix [ENVIRONMENT var=value ...])
function(sequora_qt_test_functions target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PREFIX" "ENVIRONMENT")
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${target})
  set(program $<TARGET_FILE:${target}>)
  # The listing needs the same environment as the tests (the offscreen platform, for one).
  set(environment "")
  foreach(variable IN LISTS arg_ENVIRONMENT)
    string(APPEND environment " [==[${variable}]==]")
  endforeach()
  string(CONCAT content
    "if(NOT EXISTS [==[${program}]==])\n"
    "  add_test([==[${arg_PREFIX}NOT_BUILT]==] [==[${program}]==])\n"
    "  return()\n"
    "endif()\n"
    "execute_process(COMMAND [==[${CMAKE_COMMAND}]==] -E env${environment}\n"
    "                        [==[${program}]==] -functions\n"
    "                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)\n"
    "string(REGEX MATCHALL \"[A-Za-z_][A-Za-z_0-9]*\\\\(\\\\)\" functions \"\${listing}\")\n"
    "if(NOT status EQUAL 0 OR NOT functions)\n"
    "  message(WARNING \"${target} -functions: \${status} \${errors}\")\n"
    "  add_test([==[${arg_PREFIX}LISTING]==] [==[${program}]==] -functions)\n"
    "  return()\n"
    "endif()\n"
    "foreach(function IN LISTS functions)\n"
    "  string(REPLACE \"()\" \"\" function \"\${function}\")\n"
    "  add_test(\"${arg_PREFIX}\${function}\" [==[${program}]==] \${function})\n"
    "  set_tests_properties(\"${arg_PREFIX}\${function}\" PROPERTIES\n"
    "                       ENVIRONMENT [==[${arg_ENVIRONMENT}]==])\n"
    "endforeach()\n")
  get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  if(multi_config)
    file(GENERATE OUTPUT ${base}_functions-$<CONFIG>.cmake CONTENT "${content}")
    file(WRITE ${base}_functions.cmake
         "include([==[${base}_functions-]==]\${CTEST_CONFIGURATION_TYPE}.cmake)\n")
  else()
    file(GENERATE OUTPUT ${base}_functions.cmake CONTENT "${content}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_functions.cmake)
endfunction()
