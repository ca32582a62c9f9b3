# cmake -DOBJDUMP=<objdump> -DFILES=<a.exe|b.exe> -P PagewispCheckImports.cmake
# Fails when an executable imports a DLL beyond those every Windows installation has: our programs
# are copied onto machines as they are, with no runtime DLL beside them.

cmake_policy(SET CMP0057 NEW)  # IN_LIST

set(windows_own_dlls
  kernel32 user32 gdi32 comdlg32 comctl32 shell32 shlwapi ole32 oleaut32 advapi32 version
  msvcrt ucrtbase ntdll ws2_32 bcrypt)

if(NOT OBJDUMP OR NOT FILES)
  message(FATAL_ERROR "usage: cmake -DOBJDUMP=<objdump> -DFILES=<a.exe|b.exe> -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
string(REPLACE "|" ";" FILES "${FILES}")

set(failed FALSE)
foreach(file IN LISTS FILES)
  execute_process(COMMAND "${OBJDUMP}" -p "${file}"
    OUTPUT_VARIABLE dump ERROR_VARIABLE error RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${file} failed: ${error}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${dump}")
  if(NOT lines)
    message(FATAL_ERROR "${file}: no import table found; is it a Windows executable?")
  endif()
  set(dlls "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^DLL Name: *" "" dll "${line}")
    string(STRIP "${dll}" dll)
    list(APPEND dlls "${dll}")
    string(TOLOWER "${dll}" name)
    string(REGEX REPLACE "\\.dll$" "" name "${name}")
    if(NOT name IN_LIST windows_own_dlls AND NOT name MATCHES "^api-ms-win-")
      message("${file}: imports ${dll}, which Windows does not ship")
      set(failed TRUE)
    endif()
  endforeach()
  message(STATUS "${file}: ${dlls}")
endforeach()
if(failed)
  message(FATAL_ERROR "imports beyond Windows' own DLLs: link runtimes and libraries statically")
endif()
