# Gives a Windows program its icon, version resource and manifest (visual styles, per-monitor
# DPI awareness, Windows 10 and 11): sequora_windows_resources(TARGET "description").
set(SEQUORA_WINDOWS_RESOURCES ${CMAKE_CURRENT_LIST_DIR}/../app/windows)

function(sequora_windows_resources target description)
  set(SEQUORA_RC_TARGET ${target})
  set(SEQUORA_RC_DESCRIPTION ${description})
  string(REPLACE "-" "." SEQUORA_MANIFEST_NAME ${target})
  set(SEQUORA_ICON ${SEQUORA_WINDOWS_RESOURCES}/sequora.ico)
  set(SEQUORA_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
  configure_file(${SEQUORA_WINDOWS_RESOURCES}/sequora.manifest.in ${SEQUORA_MANIFEST} @ONLY)
  configure_file(${SEQUORA_WINDOWS_RESOURCES}/sequora.rc.in
                 ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc APPEND PROPERTY
               OBJECT_DEPENDS ${SEQUORA_ICON} ${SEQUORA_MANIFEST})
  if(MSVC)
    # The linker merges this manifest into its own; the execution level is this one's.
    target_sources(${target} PRIVATE ${SEQUORA_MANIFEST})
    target_link_options(${target} PRIVATE /MANIFESTUAC:NO)
  else()
    set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc APPEND PROPERTY
                 COMPILE_DEFINITIONS SEQUORA_RC_MANIFEST)
  endif()
endfunction()
