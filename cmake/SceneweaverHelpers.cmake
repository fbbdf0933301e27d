# sw_library(<name> [DEPS ...]): one library per source folder; every .cpp/.c below
# the folder belongs to it (new files are picked up at the next build).
function(sw_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  # A folder's main.cpp is the entry point of an executable, not part of its library.
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# sw_test_dirs(<root> DEPS ...): one GoogleTest executable per folder below <root>
# that holds .cpp files, named test_<folder path with '_'>.
function(sw_test_dirs root)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${root}/*.cpp)
  set(dirs "")
  foreach(f ${all})
    get_filename_component(d ${f} DIRECTORY)
    list(APPEND dirs ${d})
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  foreach(d ${dirs})
    file(GLOB srcs CONFIGURE_DEPENDS ${d}/*.cpp)
    file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${d})
    string(REPLACE "/" "_" tname "test_${rel}")
    add_executable(${tname} ${srcs})
    target_link_libraries(${tname} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${tname} PRIVATE SW_SOURCE_DIR="${CMAKE_SOURCE_DIR}" SW_BINARY_DIR="${CMAKE_BINARY_DIR}")
    # Folders of X11-only tests carry the label x11; the test command runs them under
    # xvfb-run (scripts/test.sh).
    set(env "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;SW_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
    if(rel IN_LIST SW_X11_TEST_DIRS)
      gtest_discover_tests(${tname} DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "${env}" LABELS x11
        DISCOVERY_TIMEOUT 60)
    else()
      gtest_discover_tests(${tname} DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "${env}"
        DISCOVERY_TIMEOUT 60)
    endif()
  endforeach()
endfunction()
