# Read by CPack once per generator it runs: the zip and the installer of one Windows build share
# every setting but their names.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}-setup")
endif()
