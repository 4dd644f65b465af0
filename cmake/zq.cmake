# zq_layer(NAME DIR DEPS...) builds one static library from every .cpp in DIR
# (recursively), so adding a file to a layer needs no CMake edit.
function(zq_layer name dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  add_library(${name} STATIC ${_srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# zq_tests(NAME DIR LIBS...) builds one GoogleTest executable from every .cpp
# in DIR and registers its tests with CTest.
function(zq_tests name dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    ZQ_FIXTURES="${PROJECT_SOURCE_DIR}/../shared/fixtures"
    ZQ_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ZQ_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR} PROPERTIES TIMEOUT 300)
endfunction()
