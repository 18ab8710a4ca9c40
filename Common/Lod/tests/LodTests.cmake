# The loader tests bind a real module: a small test plug-in built here, and
# pack it compressed with Debian's liblzf as an independent LZF compressor.
add_library(testapp MODULE ${CMAKE_CURRENT_LIST_DIR}/testplugin/testapp.c)
if(TARGET corelib_tests)
  add_dependencies(corelib_tests testapp)
  find_package(liblzf CONFIG QUIET)
  if(liblzf_FOUND)
    target_link_libraries(corelib_tests PRIVATE liblzf::liblzf)
    target_compile_definitions(corelib_tests PRIVATE LOD_HAVE_LIBLZF=1)
  endif()
endif()
