# Small helpers so that every area of App declares itself the same way.

# Precompiled headers for the heavy, stable headers. One set per layer.
set(MORVIA_PCH_CORE <QtCore/QObject> <QtCore/QString> <QtCore/QList> <QtCore/QHash> <QtCore/QDateTime>
    <QtCore/QFuture> <QtCore/QPointer> <functional> <memory> <optional> <string> <vector> <map>)
set(MORVIA_PCH_WIDGETS ${MORVIA_PCH_CORE} <QtWidgets/QWidget> <QtWidgets/QLabel> <QtWidgets/QLayout>
    <QtGui/QPainter>)

# morvia_add_library(<name> [WIDGETS] SOURCES ... LIBS ...)
# A static area of App. Areas register themselves, and App links all of them.
# An area of headers only becomes an interface library that still names what it uses.
function(morvia_add_library name)
  cmake_parse_arguments(L "WIDGETS" "" "SOURCES;LIBS" ${ARGN})
  set(compiled ${L_SOURCES})
  list(FILTER compiled INCLUDE REGEX "\\.(cpp|cc)$")
  if(NOT compiled)
    add_library(${name} INTERFACE ${L_SOURCES})
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src/app ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${L_LIBS})
    if(L_WIDGETS)
      target_link_libraries(${name} INTERFACE Qt6::Widgets)
    endif()
    set_property(GLOBAL APPEND PROPERTY MORVIA_APP_LIBS ${name})
    return()
  endif()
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

# morvia_add_feature(<feature> LIBS ... [PAGE_LIBS ...])
# A feature as two libraries: morvia_<feature> (data, domain and the notifiers of
# presentation/providers: the logic layer, no widgets) and, when it has screens,
# morvia_<feature>_pages (the rest of presentation/, which links Qt Widgets).
function(morvia_add_feature feature)
  cmake_parse_arguments(F "" "" "LIBS;PAGE_LIBS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR}/${feature})
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  set(logic "")
  set(pages "")
  foreach(f IN LISTS files)
    if(f MATCHES "/presentation/" AND NOT f MATCHES "/presentation/providers/")
      list(APPEND pages ${f})
    else()
      list(APPEND logic ${f})
    endif()
  endforeach()
  morvia_add_library(morvia_${feature} SOURCES ${logic} LIBS ${F_LIBS})
  if(pages)
    morvia_add_library(morvia_${feature}_pages WIDGETS SOURCES ${pages} LIBS morvia_${feature} ${F_PAGE_LIBS})
  endif()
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
