# The Windows installer, Pagewisp-<version>-win64-setup.exe, made beside the zip by CPack's NSIS
# generator with Debian's makensis, from our own script (packaging/windows/NSIS.template.in): per
# user under %LOCALAPPDATA%\Programs\Pagewisp, a Start menu shortcut, an entry in Apps & features and
# "Open with" for .ebk and .ebk2, all under HKCU, texts in Simplified Chinese. Included by PagewispPackaging.
set(CPACK_GENERATOR ZIP)
find_program(PAGEWISP_MAKENSIS makensis)
if(PAGEWISP_MAKENSIS)
  list(APPEND CPACK_GENERATOR NSIS)
else()
  message(WARNING "makensis not found (scripts/setup windows installs nsis): the package target makes the zip alone")
endif()
set(CPACK_MODULE_PATH ${PROJECT_SOURCE_DIR}/packaging/windows)
set(CPACK_NSIS_EXECUTABLE ${PAGEWISP_MAKENSIS})
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/ui/Pagewisp.ico)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Pagewisp)
