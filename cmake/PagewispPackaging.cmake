# `cmake --build <dir> --target package` makes what users install: for Windows the zip and the
# installer (cmake/PagewispInstaller.cmake), natively the Debian package of the command line
# (cmake/PagewispDebian.cmake). Included at the end of the top-level CMakeLists.txt, once every
# program target exists.
include(GNUInstallDirs)

set(pagewisp_programs "")
foreach(program Pagewisp pagewisp-cli)
  if(TARGET ${program})
    list(APPEND pagewisp_programs ${program})
  endif()
endforeach()

if(WIN32)
  # Windows users unpack the zip (or the installer does) and start the program: everything side by side.
  set(pagewisp_bin_dir .)
  set(pagewisp_doc_dir .)
else()
  # Debian names a package's documentation folder after the package.
  set(pagewisp_bin_dir ${CMAKE_INSTALL_BINDIR})
  set(pagewisp_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/pagewisp-cli)
endif()
if(pagewisp_programs)
  install(TARGETS ${pagewisp_programs} RUNTIME DESTINATION ${pagewisp_bin_dir})
endif()
install(FILES README.md DESTINATION ${pagewisp_doc_dir})

if(WIN32)
  # Our licence, and that of every library linked into the programs from source, side by side;
  # Windows opens only named types with a double click, hence the .txt.
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${pagewisp_doc_dir} RENAME LICENSE.txt)
  if(TARGET pagewisp_libdeflate)
    get_target_property(libdeflate_license pagewisp_libdeflate PAGEWISP_LICENSE_FILE)
    if(libdeflate_license)
      install(FILES ${libdeflate_license} DESTINATION ${pagewisp_doc_dir} RENAME LICENSE-libdeflate.txt)
    endif()
  endif()
  # The README shows pictures of the desktop program from docs/.
  file(GLOB pagewisp_readme_pictures CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.png)
  if(pagewisp_readme_pictures)
    install(FILES ${pagewisp_readme_pictures} DESTINATION ${pagewisp_doc_dir}/docs)
  endif()
endif()

# What we ship to Windows must start on a bare installation.
if(WIN32 AND pagewisp_programs AND COMMAND pagewisp_check_imports)
  pagewisp_check_imports(package.ImportsOnlyWindowsDlls ${pagewisp_programs})
endif()

set(CPACK_STRIP_FILES TRUE)
set(CPACK_PACKAGE_NAME Pagewisp)
set(CPACK_PACKAGE_VENDOR Pagewisp)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Converts EBK2 e-books into UTF-16LE text files")
# Settings that differ between the generators of one build are made when CPack runs.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/CPackOptions.cmake)
if(WIN32)
  set(CPACK_SYSTEM_NAME win64)
  include(PagewispInstaller)
else()
  set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME})
  include(PagewispDebian)
endif()
set(CPACK_PACKAGE_FILE_NAME "Pagewisp-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME}")
include(CPack)
