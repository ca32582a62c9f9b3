# The Debian package of the command line, pagewisp-cli_<version>_<arch>.deb: the program, its manual
# page (made from packaging/pagewisp-cli.1.scd with scdoc), completions for bash, zsh and fish, and
# the documentation folder Debian asks for (copyright, changelog). Included by PagewispPackaging.
set(pagewisp_packaging_dir ${PROJECT_SOURCE_DIR}/packaging)
set(pagewisp_packaging_out ${PROJECT_BINARY_DIR}/packaging)
set(PAGEWISP_PACKAGE_MAINTAINER "Pagewisp developers <pagewisp@example.org>" CACHE STRING
  "Maintainer named in the Debian package and its changelog")

# Debian compresses manual pages and changelogs with gzip -9n: no name or time in the header, so
# the same input gives the same bytes.
find_program(PAGEWISP_SCDOC scdoc)
find_program(PAGEWISP_GZIP gzip REQUIRED)
set(pagewisp_man_page ${pagewisp_packaging_out}/pagewisp-cli.1)
set(pagewisp_package_files "")
if(PAGEWISP_SCDOC)
  add_custom_command(OUTPUT ${pagewisp_man_page} ${pagewisp_man_page}.gz
    COMMAND ${PAGEWISP_SCDOC} < ${pagewisp_packaging_dir}/pagewisp-cli.1.scd > ${pagewisp_man_page}
    COMMAND ${PAGEWISP_GZIP} -9nkf ${pagewisp_man_page}
    DEPENDS ${pagewisp_packaging_dir}/pagewisp-cli.1.scd
    COMMENT "Making the manual page pagewisp-cli.1" VERBATIM)
  list(APPEND pagewisp_package_files ${pagewisp_man_page}.gz)
  install(FILES ${pagewisp_man_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(WARNING "scdoc not found (scripts/setup installs it): the package goes without its manual page")
endif()

configure_file(${pagewisp_packaging_dir}/debian/changelog.in ${pagewisp_packaging_out}/changelog @ONLY)
add_custom_command(OUTPUT ${pagewisp_packaging_out}/changelog.gz
  COMMAND ${PAGEWISP_GZIP} -9nkf ${pagewisp_packaging_out}/changelog
  DEPENDS ${pagewisp_packaging_out}/changelog VERBATIM)
list(APPEND pagewisp_package_files ${pagewisp_packaging_out}/changelog.gz)
add_custom_target(pagewisp_package_files ALL DEPENDS ${pagewisp_package_files})

install(FILES ${pagewisp_packaging_out}/changelog.gz ${pagewisp_packaging_dir}/debian/copyright
  DESTINATION ${pagewisp_doc_dir})
install(FILES ${pagewisp_packaging_dir}/completions/pagewisp-cli.bash
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions RENAME pagewisp-cli)
install(FILES ${pagewisp_packaging_dir}/completions/_pagewisp-cli
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/zsh/vendor-completions)
install(FILES ${pagewisp_packaging_dir}/completions/pagewisp-cli.fish
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/fish/vendor_completions.d)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_NAME pagewisp-cli)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PAGEWISP_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The first line of the package's description is CPACK_PACKAGE_DESCRIPTION_SUMMARY.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "pagewisp-cli reads e-books in the EBK2 container format (*.ebk, *.ebk2) and
writes each book's text into a text file, UTF-16LE by default or UTF-8.
It converts many books at once, walks folders, never leaves a half-written
text behind, and can check books or save what still reads of damaged ones.")
