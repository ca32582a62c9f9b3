# `cmake --build <dir> --target package` makes a zip of the programs and the README.
# Included at the end of the top-level CMakeLists.txt, once every program target exists.
include(GNUInstallDirs)

set(pagewisp_programs "")
foreach(program Pagewisp pagewisp-cli)
  if(TARGET ${program})
    list(APPEND pagewisp_programs ${program})
  endif()
endforeach()

if(WIN32)
  # Windows users unpack the zip and start the program: everything sits side by side.
  set(pagewisp_bin_dir .)
  set(pagewisp_doc_dir .)
else()
  set(pagewisp_bin_dir ${CMAKE_INSTALL_BINDIR})
  set(pagewisp_doc_dir ${CMAKE_INSTALL_DOCDIR})
endif()
if(pagewisp_programs)
  install(TARGETS ${pagewisp_programs} RUNTIME DESTINATION ${pagewisp_bin_dir})
endif()
install(FILES README.md DESTINATION ${pagewisp_doc_dir})
# The README shows pictures from docs/.
file(GLOB pagewisp_readme_pictures CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.png)
if(pagewisp_readme_pictures)
  install(FILES ${pagewisp_readme_pictures} DESTINATION ${pagewisp_doc_dir}/docs)
endif()

# What we ship to Windows must start on a bare installation.
if(WIN32 AND pagewisp_programs AND COMMAND pagewisp_check_imports)
  pagewisp_check_imports(package.ImportsOnlyWindowsDlls ${pagewisp_programs})
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_PACKAGE_NAME Pagewisp)
set(CPACK_PACKAGE_VENDOR Pagewisp)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Converts EBK2 e-books into UTF-16LE text files")
if(WIN32)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME})
endif()
set(CPACK_PACKAGE_FILE_NAME "Pagewisp-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME}")
include(CPack)
