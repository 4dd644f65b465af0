# Precompiled headers: the standard library, Qt and GoogleTest headers are
# parsed once per target instead of once per source. Only headers that come
# from outside the project go in: a change to a project header then rebuilds
# what includes it, as without precompiled headers, and not the whole target.
#
# ccache: a developer who builds through ccache keeps its hits only with
#   ccache --set-config sloppiness=pch_defines,time_macros
# (the header is passed with -include, which ccache otherwise refuses to
# cache). Without that setting ccache compiles everything itself.
#
# Off by default: paired compiles of sampled sources (with and without the
# header, on a loaded machine) saved 10-20% of a source's CPU time with the
# standard library and GoogleTest, and lost time where a Qt-free source
# loaded the Qt header (170 MB to map); a whole clean build has not yet been
# measured both ways on a quiet machine. Turn it on where that measurement
# shows a gain. Either way a source must include what it uses.
option(ZQ_PCH "Precompile the standard library, Qt and GoogleTest headers" OFF)

set(ZQ_PCH_STD
  <algorithm> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem> <fstream> <functional> <map>
  <memory> <optional> <set> <sstream> <string> <string_view> <utility> <vector>)
set(ZQ_PCH_QT
  <QApplication> <QWidget> <QPainter> <QLabel> <QLineEdit> <QComboBox> <QScrollBar> <QTabWidget>
  <QImage> <QTimer> <QPushButton> <QPlainTextEdit> <QFontMetrics>)
set(ZQ_PCH_TEST <gtest/gtest.h>)

# zq_precompile(TARGET HEADER_LISTS...): TARGET precompiles the headers of
# the named lists (ZQ_PCH_STD, ZQ_PCH_QT, ZQ_PCH_TEST), if it exists.
function(zq_precompile target)
  if(NOT ZQ_PCH OR NOT TARGET ${target})
    return()
  endif()
  set(_headers)
  foreach(_list ${ARGN})
    list(APPEND _headers ${${_list}})
  endforeach()
  target_precompile_headers(${target} PRIVATE ${_headers})
  # libstdc++ 12 silences three false warnings of GCC 12 about its own
  # string copies with diagnostic pragmas in <bits/char_traits.h>, and
  # GCC 12 does not keep those pragmas in a precompiled header: the
  # warnings then fire on every string concatenation the optimiser
  # inlines. Off where the header is precompiled, on GCC 12 only.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
  endif()
endfunction()

# Which targets precompile what: those whose sources include these headers
# often enough for the one parse to be worth its load in every source.
function(zq_precompile_targets)
  zq_precompile(zq_kit ZQ_PCH_STD ZQ_PCH_QT)
  foreach(_layer zq_xbase zq_dbf zq_runner zq_ui zq_common zq_data zq_accounting zq_shell zq_reports zq_viewer)
    zq_precompile(${_layer} ZQ_PCH_STD)
  endforeach()
  # Few test sources include Qt: the test programs precompile without it.
  foreach(_test test_kit test_ui test_app test_xbase test_dbf test_dbf_damage test_common test_accounting test_data test_shell
                test_reports test_viewer test_zqgen test_chart test_chart_scripts test_accounting_entry)
    zq_precompile(${_test} ZQ_PCH_STD ZQ_PCH_TEST)
  endforeach()
endfunction()
