# One static library per layer, made of every .cpp under the layer's folders. Component types register
# themselves from static initialisers, so consumers link layers whole (sk_link_whole) or the linker would
# drop the types that only data files name.

include(${CMAKE_CURRENT_LIST_DIR}/SourceKinds.cmake)

# The warnings every target of ours compiles with. Aggregates with default member values are filled by
# designated initializers on purpose, so a member left out is no fault.
function(sk_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
endfunction()

# The common precompiled header, built once by the engine's target and reused by every other target.
function(sk_use_common_pch target)
  if(NOT SK_PCH)
    return()
  endif()
  if(target STREQUAL "engine")
    target_precompile_headers(engine PRIVATE "${CMAKE_SOURCE_DIR}/cmake/pch/common.h")
  else()
    target_precompile_headers(${target} REUSE_FROM engine)
  endif()
endfunction()

# sk_add_layer(name folder... [EXCLUDE regex...])
function(sk_add_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "EXCLUDE")
  set(sources)
  foreach(dir IN LISTS arg_UNPARSED_ARGUMENTS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  foreach(regex IN LISTS arg_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${regex}")
  endforeach()
  sk_filter_sources(sources)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  sk_warnings(${name})
  sk_use_common_pch(${name})
endfunction()

function(sk_link_layer name lower)
  target_link_libraries(${name} PUBLIC "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lower}>")
endfunction()

# Links the layers whole so that every registered component type is present.
function(sk_link_whole target)
  foreach(lib IN LISTS ARGN)
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  endforeach()
endfunction()
