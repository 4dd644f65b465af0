# No layer includes a header of a layer it does not link: every build
# checks the sources before it compiles a layer, so such an include fails
# the build (scripts/check_layers.py, which reads the layers and their links
# from the zq_layer calls).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_target(zq_layer_includes
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/check_layers.py includes ${PROJECT_SOURCE_DIR}
  COMMENT "Checking that no layer includes a higher layer's header" VERBATIM)

# zq_layer(NAME DIR DEPS...) builds one static library from every .cpp in DIR
# (recursively), so adding a file to a layer needs no CMake edit. DEPS are
# the layers below it that it uses: its sources may include their headers
# and no others.
function(zq_layer name dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  add_library(${name} STATIC ${_srcs})
  add_dependencies(${name} zq_layer_includes)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# The test programs' own sources are compiled for a quick build, not for
# speed: at -Og their compile time drops by about a third (more than half of a
# clean build is test code), the optimiser's warnings (uninitialised values,
# bounds) still run, and the libraries under test keep the build type's
# optimisation, so the tests exercise the code the program runs. Empty keeps
# the build type's flags.
set(ZQ_TEST_OPTIMIZATION -Og CACHE STRING "Optimisation flags of the test programs' own sources")

# zq_test_program(TARGET LIBS...) gives the test executable TARGET the test
# programs' settings: headers, GoogleTest and LIBS, flags and the folders the
# tests find their fixtures in.
function(zq_test_program name)
  zq_test_flags(${name})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main)
endfunction()

# zq_test_flags(TARGET): the test programs' headers, flags and definitions,
# which their shared precompiled header is built with too (cmake/pch.cmake).
function(zq_test_flags name)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE ${ZQ_TEST_OPTIMIZATION})
  target_compile_definitions(${name} PRIVATE
    ZQ_FIXTURES="${PROJECT_SOURCE_DIR}/../shared/fixtures"
    ZQ_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ZQ_BINARY_DIR="${PROJECT_BINARY_DIR}")
endfunction()

# zq_tests(NAME DIR LIBS...) builds one GoogleTest executable from every .cpp
# in DIR and registers its tests with CTest.
function(zq_tests name dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  zq_test_program(${name} ${ARGN})
  # Syncs skipped (dbf/disk_sync.h): the tests of crashes turn them back on.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR} PROPERTIES TIMEOUT 300 ENVIRONMENT ZQ_TEST_SKIP_DISK_SYNC=1)
endfunction()

# zq_addon(TARGET DIR FILE_NAME) builds an add-on library from every .cpp in
# DIR as the file FILE_NAME (say "QLVDLL1.DLL", an ELF shared object despite
# its name) in ${PROJECT_BINARY_DIR}/addons.
#
# An add-on must use the program's one runtime: its function table, its
# PUBLIC variables and its error handler. So it links no layer library; its
# references to them stay undefined and bind, when the program loads it with
# dlopen, to the copies the program exports (zq_addon_host). A copy of the
# runtime linked into the add-on would keep a function table and variables of
# its own, and everything the add-on registered would be lost to the program.
# Making the layers shared libraries would also give one copy, but every layer
# an add-on uses (tables, kit, business areas) would then have to be shared;
# exporting from the host keeps the layers static and serves them all.
function(zq_addon target dir file_name)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  string(REGEX MATCH "^[^.]+" _base ${file_name})
  string(REGEX REPLACE "^[^.]+" "" _suffix ${file_name})
  add_library(${target} SHARED ${_srcs})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME ${_base} SUFFIX "${_suffix}" NO_SONAME ON
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/addons)
endfunction()

# zq_addon_host(TARGET LIBS...): the executable TARGET can load add-ons. It
# exports its symbols (-rdynamic) and takes every object of the static LIBS
# whole, so that whatever an add-on calls in them is there to bind to, not
# only what the executable itself happens to use.
function(zq_addon_host target)
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  foreach(lib ${ARGN})
    target_link_options(${target} PRIVATE "LINKER:--whole-archive,$<TARGET_FILE:${lib}>,--no-whole-archive")
    target_link_libraries(${target} PRIVATE ${lib})
  endforeach()
endfunction()

# The checked build of the runtime and the table engine, for CI's sanitizer
# job (scripts/test.sh). zq_checked_layer(NAME DIR) builds DIR's sources
# again as the library NAME, with AddressSanitizer and
# UndefinedBehaviorSanitizer and with the engine's invariant checks
# (`assert`) compiled in. zq_checked_tests(NAME CHECKED_LIBS -- LIBS...
# SOURCES...) builds a test program from SOURCES, compiled the same way,
# that takes CHECKED_LIBS whole in place of the layers they check and links
# LIBS as the build made them: the layers above the engine are not
# compiled again, while the sanitizer's allocator still sees every table
# the engine frees and the engine checks every access it makes. Neither is
# built unless asked for by name.
set(ZQ_CHECKED_FLAGS -O1 -g0 -UNDEBUG -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)

function(zq_checked_layer name dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  add_library(${name} STATIC EXCLUDE_FROM_ALL ${_srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${ZQ_CHECKED_FLAGS})
  set_target_properties(${name} PROPERTIES ZQ_NO_PCH ON)
endfunction()

function(zq_checked_tests name)
  cmake_parse_arguments(_c "" "" "CHECKED;LIBS;SOURCES" ${ARGN})
  add_executable(${name} EXCLUDE_FROM_ALL ${_c_SOURCES})
  zq_test_flags(${name})
  target_compile_options(${name} PRIVATE ${ZQ_CHECKED_FLAGS})
  target_link_options(${name} PRIVATE -fsanitize=address,undefined)
  set(_whole)
  foreach(_lib ${_c_CHECKED})
    list(APPEND _whole "$<LINK_LIBRARY:WHOLE_ARCHIVE,${_lib}>")
  endforeach()
  # The checked libraries come first: every symbol of the layers they check
  # is then defined before the linker meets those layers' own archives,
  # whose members it takes only for symbols still missing.
  target_link_libraries(${name} PRIVATE ${_whole} ${_c_LIBS} GTest::gtest GTest::gtest_main)
  set_target_properties(${name} PROPERTIES ZQ_NO_PCH ON)
endfunction()
