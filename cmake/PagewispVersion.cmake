# project(... VERSION ...) is the only place the version is written; everything else is made from it
# in the build tree: a header for C++ and the resource scripts, and the Windows manifest.
# Targets that need either link pagewisp_version, which puts the folder on their include path (the
# resource compiler's too, which also looks there for the files a script names).
set(pagewisp_generated_dir "${PROJECT_BINARY_DIR}/generated")
configure_file(${CMAKE_CURRENT_LIST_DIR}/pagewisp_version.h.in ${pagewisp_generated_dir}/pagewisp_version.h @ONLY)

# The manifest's assemblyIdentity carries four numbers.
set(PAGEWISP_MANIFEST_TEMPLATE "${PROJECT_SOURCE_DIR}/ui/Pagewisp.manifest.in")
set(PAGEWISP_MANIFEST "")
if(WIN32 AND EXISTS "${PAGEWISP_MANIFEST_TEMPLATE}")
  set(PAGEWISP_MANIFEST "${pagewisp_generated_dir}/Pagewisp.manifest")
  configure_file(${PAGEWISP_MANIFEST_TEMPLATE} ${PAGEWISP_MANIFEST} @ONLY)
endif()

add_library(pagewisp_version INTERFACE)
target_include_directories(pagewisp_version INTERFACE ${pagewisp_generated_dir})

# pagewisp_version_resource(source): the resource script `source` of the current folder takes the
# version header (and the manifest, when there is one); it is compiled again when either changes.
function(pagewisp_version_resource source)
  set_property(SOURCE ${source} APPEND PROPERTY OBJECT_DEPENDS
    ${pagewisp_generated_dir}/pagewisp_version.h ${PAGEWISP_MANIFEST})
endfunction()
