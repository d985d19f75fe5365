# What `cmake --install` puts in place and what CPack packs. On Windows the folder must run on a
# machine that has neither Qt nor the Visual C++ runtime: both are copied beside the program.

include(GNUInstallDirs)

if(TARGET sequora)
  install(TARGETS sequora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(WIN32 AND NOT CMAKE_CROSSCOMPILING)
    # Brings Qt's deployment commands and version into this directory's scope.
    find_package(Qt6 REQUIRED COMPONENTS Core)
    if(Qt6_VERSION VERSION_GREATER_EQUAL 6.5)
      # The compiler runtime comes from InstallRequiredSystemLibraries below, as DLLs beside
      # the program rather than an installer inside the package.
      qt_generate_deploy_app_script(TARGET sequora OUTPUT_SCRIPT sequora_deploy_script
                                    NO_COMPILER_RUNTIME)
      install(SCRIPT ${sequora_deploy_script})
    elseif(Qt6_VERSION VERSION_GREATER_EQUAL 6.3)
      qt_generate_deploy_app_script(TARGET sequora FILENAME_VARIABLE sequora_deploy_script)
      install(SCRIPT ${sequora_deploy_script})
    else()
      message(WARNING "Qt ${Qt6_VERSION} cannot deploy itself (6.3 or later can): the installed "
                      "folder will need Qt's DLLs copied beside sequora.exe with windeployqt.")
    endif()
  endif()
endif()

if(TARGET sequora-cli)
  install(TARGETS sequora-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

if(MSVC)
  # msvcp140.dll and vcruntime140*.dll; the universal C runtime is part of Windows 10 and 11.
  set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION ${CMAKE_INSTALL_BINDIR})
  set(CMAKE_INSTALL_UCRT_LIBRARIES FALSE)
  include(InstallRequiredSystemLibraries)
endif()

set(CPACK_PACKAGE_NAME Sequora)
set(CPACK_PACKAGE_VENDOR Sequora)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "REAPER project to AviUtl object file converter")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR TGZ)
endif()
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
include(CPack)
