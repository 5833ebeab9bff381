# Small helpers so that every area of App declares itself the same way.

# Precompiled headers for the heavy, stable headers. One set per layer.
set(MORVIA_PCH_CORE <QtCore/QObject> <QtCore/QString> <QtCore/QList> <QtCore/QHash> <QtCore/QDateTime>
    <QtCore/QFuture> <QtCore/QPointer> <functional> <memory> <optional> <string> <vector> <map>)
set(MORVIA_PCH_WIDGETS ${MORVIA_PCH_CORE} <QtWidgets/QWidget> <QtWidgets/QLabel> <QtWidgets/QLayout>
    <QtGui/QPainter>)

# morvia_add_library(<name> [WIDGETS] SOURCES ... LIBS ...)
# A static area of App. Areas register themselves, and App links all of them.
function(morvia_add_library name)
  cmake_parse_arguments(L "WIDGETS" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src/app ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${L_LIBS})
  if(L_WIDGETS)
    target_link_libraries(${name} PUBLIC Qt6::Widgets)
    target_precompile_headers(${name} PRIVATE ${MORVIA_PCH_WIDGETS})
  else()
    target_precompile_headers(${name} PRIVATE ${MORVIA_PCH_CORE})
  endif()
  set_property(GLOBAL APPEND PROPERTY MORVIA_APP_LIBS ${name})
endfunction()

# morvia_add_test_suite(<name> [GUI] SOURCES ... LIBS ...)
# One test executable per area; GUI suites get a QApplication on the offscreen platform.
function(morvia_add_test_suite name)
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} morvia_test_support GTest::gtest GTest::gmock)
  if(T_GUI)
    target_link_libraries(${name} PRIVATE morvia_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE morvia_test_main_core)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT 900
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;MORVIA_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp;XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/test-tmp/runtime")
endfunction()

# morvia_add_benchmark(<name> SOURCES ... LIBS ...)
function(morvia_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
