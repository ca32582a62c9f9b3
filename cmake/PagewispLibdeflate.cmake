# Provides the target pagewisp_libdeflate when libdeflate can be had; the engine inflates with it
# first wherever the target exists.
#
# Native builds use the system's library (Debian's libdeflate-dev). Debian ships no libdeflate for
# mingw-w64, so the Windows build compiles it from Debian's source package, which
# `scripts/setup windows` unpacks into ~/.cache/pagewisp/libdeflate-<version> (nothing of it is kept
# in this repository). PAGEWISP_LIBDEFLATE_SOURCE_DIR names another unpacked source tree.
include_guard(GLOBAL)

set(PAGEWISP_LIBDEFLATE_SOURCE_DIR "" CACHE PATH
  "libdeflate source tree for the Windows build (empty: the newest ~/.cache/pagewisp/libdeflate-*)")

# Sets out_var to the source tree to build from, or to "" when there is none.
function(_pagewisp_libdeflate_source out_var)
  set(${out_var} "" PARENT_SCOPE)
  if(PAGEWISP_LIBDEFLATE_SOURCE_DIR)
    set(candidates "${PAGEWISP_LIBDEFLATE_SOURCE_DIR}")
  else()
    if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
      set(cache "$ENV{XDG_CACHE_HOME}/pagewisp")
    else()
      set(cache "$ENV{HOME}/.cache/pagewisp")
    endif()
    file(GLOB candidates LIST_DIRECTORIES true "${cache}/libdeflate-*")
    list(SORT candidates COMPARE NATURAL ORDER DESCENDING)
  endif()
  foreach(dir IN LISTS candidates)
    if(EXISTS "${dir}/libdeflate.h" AND EXISTS "${dir}/lib/deflate_decompress.c")
      set(${out_var} "${dir}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

if(NOT PAGEWISP_USE_LIBDEFLATE OR TARGET pagewisp_libdeflate)
  return()
endif()

if(WIN32)
  _pagewisp_libdeflate_source(libdeflate_source)
  if(NOT libdeflate_source)
    message(STATUS "libdeflate source not found (scripts/setup windows fetches it, or set "
                   "PAGEWISP_LIBDEFLATE_SOURCE_DIR): the Windows build inflates with zlib alone")
    return()
  endif()
  file(STRINGS "${libdeflate_source}/libdeflate.h" version_line REGEX "#define LIBDEFLATE_VERSION_STRING")
  string(REGEX REPLACE ".*\"(.*)\".*" "\\1" version "${version_line}")
  message(STATUS "Inflating with libdeflate ${version} first, built from ${libdeflate_source}")

  # The files and flags of the library's own Makefile: its portable sources and the CPU feature
  # probes (the x86 and arm ones each compile to nothing on the other architecture).
  file(GLOB libdeflate_sources CONFIGURE_DEPENDS
    "${libdeflate_source}/lib/*.c" "${libdeflate_source}/lib/x86/*.c" "${libdeflate_source}/lib/arm/*.c")
  add_library(pagewisp_libdeflate STATIC ${libdeflate_sources})
  set_target_properties(pagewisp_libdeflate PROPERTIES C_STANDARD 99 C_EXTENSIONS OFF OUTPUT_NAME deflate)
  target_compile_options(pagewisp_libdeflate PRIVATE -O2 -fomit-frame-pointer)
  target_include_directories(pagewisp_libdeflate PUBLIC "${libdeflate_source}")
  # Linked into the programs we ship, so its licence goes into the package beside ours.
  set_property(TARGET pagewisp_libdeflate PROPERTY PAGEWISP_LICENSE_FILE "${libdeflate_source}/COPYING")
else()
  find_path(LIBDEFLATE_INCLUDE_DIR libdeflate.h)
  find_library(LIBDEFLATE_LIBRARY deflate)
  if(NOT LIBDEFLATE_INCLUDE_DIR OR NOT LIBDEFLATE_LIBRARY)
    message(STATUS "libdeflate not found: inflating with zlib alone")
    return()
  endif()
  message(STATUS "Inflating with libdeflate first: ${LIBDEFLATE_LIBRARY}")
  add_library(pagewisp_libdeflate INTERFACE)
  target_include_directories(pagewisp_libdeflate INTERFACE "${LIBDEFLATE_INCLUDE_DIR}")
  target_link_libraries(pagewisp_libdeflate INTERFACE "${LIBDEFLATE_LIBRARY}")
endif()
