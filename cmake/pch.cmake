# Precompiled headers: the standard library, Qt and GoogleTest headers are
# parsed once instead of once per source. Only headers that come from
# outside the project go in: a change to a project header then rebuilds
# what includes it, as without precompiled headers, and not the whole target.
#
# Three headers are built: one for the GUI kit (the standard library and
# Qt: nearly every kit source includes Qt), one every other layer library
# shares (the standard library) and one every test program shares (the
# standard library and GoogleTest). A header is only valid for sources
# compiled with the flags it was built with, and within each group the
# flags are the same; -Winvalid-pch turns a header the compiler would
# quietly skip into a warning, an error under ZQ_WERROR.
#
# On in scripts/test.sh (a fresh machine, CI): measured there on two cores
# (see README.md). Off by default because a developer's ccache keeps its
# hits only with
#   ccache --set-config sloppiness=pch_defines,time_macros
# (the header is passed with -include, which ccache otherwise refuses to
# cache). Either way a source must include what it uses.
option(ZQ_PCH "Precompile the standard library, Qt and GoogleTest headers" OFF)

set(ZQ_PCH_STD
  <algorithm> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem> <fstream> <functional> <map>
  <memory> <optional> <set> <sstream> <string> <string_view> <utility> <vector>)
set(ZQ_PCH_QT
  <QApplication> <QWidget> <QPainter> <QLabel> <QLineEdit> <QComboBox> <QScrollBar> <QTabWidget>
  <QImage> <QTimer> <QPushButton> <QPlainTextEdit> <QFontMetrics>)
set(ZQ_PCH_TEST <gtest/gtest.h>)

# The flags every source that uses a precompiled header needs.
function(_zq_pch_flags target)
  # -fPIC throughout: the header's object libraries are compiled with it,
  # as is everything that links Qt, while an executable alone would get
  # -fPIE, and a header is refused where the two differ.
  target_compile_options(${target} PRIVATE -Winvalid-pch -fPIC)
  # libstdc++ 12 silences three false warnings of GCC 12 about its own
  # string copies with diagnostic pragmas in <bits/char_traits.h>, and
  # GCC 12 does not keep those pragmas in a precompiled header: the
  # warnings then fire on every string concatenation the optimiser
  # inlines. Off where the header is precompiled, on GCC 12 only.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
  endif()
endfunction()

# Every target defined in DIR and the folders under it, into OUT.
function(_zq_targets_under dir out)
  get_property(_found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_sub ${_subdirs})
    _zq_targets_under(${_sub} _more)
    list(APPEND _found ${_more})
  endforeach()
  set(${out} ${_found} PARENT_SCOPE)
endfunction()

# zq_precompile_targets(), at the end of the top-level list: the kit, every
# other layer library (zq_*) and every test program (those that link
# GoogleTest) precompile, new ones without a CMake edit.
function(zq_precompile_targets)
  if(NOT ZQ_PCH)
    return()
  endif()
  # The shared headers are built by two object libraries of one empty
  # source each, with the flags of their group.
  set(_empty ${PROJECT_BINARY_DIR}/zq_pch_empty.cpp)
  file(CONFIGURE OUTPUT ${_empty} CONTENT "")
  add_library(zq_pch_layers OBJECT ${_empty})
  target_precompile_headers(zq_pch_layers PRIVATE ${ZQ_PCH_STD})
  _zq_pch_flags(zq_pch_layers)
  add_library(zq_pch_tests OBJECT ${_empty})
  zq_test_flags(zq_pch_tests)
  target_link_libraries(zq_pch_tests PRIVATE GTest::gtest)
  target_precompile_headers(zq_pch_tests PRIVATE ${ZQ_PCH_STD} ${ZQ_PCH_TEST})
  _zq_pch_flags(zq_pch_tests)

  _zq_targets_under(${PROJECT_SOURCE_DIR} _targets)
  foreach(_t ${_targets})
    # The checked build's targets have flags of their own (zq.cmake).
    get_target_property(_no_pch ${_t} ZQ_NO_PCH)
    if(_no_pch)
      continue()
    endif()
    get_target_property(_type ${_t} TYPE)
    get_target_property(_links ${_t} LINK_LIBRARIES)
    if(_t STREQUAL "zq_kit")
      target_precompile_headers(${_t} PRIVATE ${ZQ_PCH_STD} ${ZQ_PCH_QT})
    elseif(_type STREQUAL "STATIC_LIBRARY" AND _t MATCHES "^zq_")
      target_precompile_headers(${_t} REUSE_FROM zq_pch_layers)
    elseif(_type STREQUAL "EXECUTABLE" AND "GTest::gtest" IN_LIST _links)
      target_precompile_headers(${_t} REUSE_FROM zq_pch_tests)
    else()
      continue()
    endif()
    _zq_pch_flags(${_t})
    # A source given other optimisation flags of its own than its target's
    # cannot use the target's header (GCC 12 crashes on it): it parses its
    # headers itself.
    get_target_property(_sources ${_t} SOURCES)
    foreach(_s ${_sources})
      get_source_file_property(_options ${_s} TARGET_DIRECTORY ${_t} COMPILE_OPTIONS)
      if(_options MATCHES "(^|;)-O")
        set_source_files_properties(${_s} TARGET_DIRECTORY ${_t} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endforeach()
  endforeach()
endfunction()
