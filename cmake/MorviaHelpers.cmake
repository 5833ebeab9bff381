# Small helpers so that every area of App declares itself the same way.

# Precompiled headers for the heavy, stable headers. One set per layer.
set(MORVIA_PCH_CORE <QtCore/QObject> <QtCore/QString> <QtCore/QList> <QtCore/QHash> <QtCore/QDateTime>
    <QtCore/QFuture> <QtCore/QPointer> <functional> <memory> <optional> <string> <vector> <map>)
set(MORVIA_PCH_WIDGETS ${MORVIA_PCH_CORE} <QtWidgets/QWidget> <QtWidgets/QLabel> <QtWidgets/QLayout>
    <QtGui/QPainter>)

# Each set is compiled once, by a small host library, and the areas reuse it
# (REUSE_FROM) instead of compiling their own copy. GCC uses a precompiled header only
# when the definitions match exactly, so each host sees what its areas see: the logic
# areas (morvia_pch_core), the logic areas above the gRPC layer, which add -pthread
# (morvia_pch_grpc), and the widget areas (morvia_pch_widgets). -Winvalid-pch reports
# an area whose definitions drift from its host's.
add_compile_options(-Winvalid-pch)
file(WRITE ${CMAKE_BINARY_DIR}/morvia_pch_host.cpp "// Hosts a shared precompiled header.\n")
add_library(morvia_pch_core STATIC ${CMAKE_BINARY_DIR}/morvia_pch_host.cpp)
target_link_libraries(morvia_pch_core PUBLIC Qt6::Core Qt6::Gui Qt6::Network Qt6::Concurrent)
target_precompile_headers(morvia_pch_core PRIVATE ${MORVIA_PCH_CORE})
add_library(morvia_pch_grpc STATIC ${CMAKE_BINARY_DIR}/morvia_pch_host.cpp)
target_link_libraries(morvia_pch_grpc PUBLIC Qt6::Core Qt6::Gui Qt6::Network Qt6::Concurrent)
target_compile_options(morvia_pch_grpc PRIVATE -pthread)
target_precompile_headers(morvia_pch_grpc PRIVATE ${MORVIA_PCH_CORE})
add_library(morvia_pch_widgets STATIC ${CMAKE_BINARY_DIR}/morvia_pch_host.cpp)
target_link_libraries(morvia_pch_widgets PUBLIC Qt6::Core Qt6::Gui Qt6::Network Qt6::Concurrent Qt6::Widgets
  Qt6::Svg Qt6::DBus)
target_compile_options(morvia_pch_widgets PRIVATE -pthread)
target_precompile_headers(morvia_pch_widgets PRIVATE ${MORVIA_PCH_WIDGETS})
set_target_properties(morvia_pch_core morvia_pch_grpc morvia_pch_widgets PROPERTIES AUTOMOC OFF AUTORCC OFF)

# morvia_add_library(<name> [WIDGETS] [OWN_PCH] [PCH_FROM <host>] SOURCES ... LIBS ...)
# A static area of App. Areas register themselves, and App links all of them. An area
# reuses the precompiled header of morvia_pch_core (logic) or morvia_pch_widgets
# (WIDGETS) unless PCH_FROM names another host; with OWN_PCH it compiles its own.
# An area of headers only becomes an interface library that still names what it uses.
function(morvia_add_library name)
  cmake_parse_arguments(L "WIDGETS;OWN_PCH" "PCH_FROM" "SOURCES;LIBS" ${ARGN})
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
    # The same Qt modules as the widgets' precompiled header, whose definitions must match.
    target_link_libraries(${name} PUBLIC Qt6::Widgets Qt6::Svg Qt6::DBus)
  endif()
  if(L_OWN_PCH AND L_WIDGETS)
    target_precompile_headers(${name} PRIVATE ${MORVIA_PCH_WIDGETS})
  elseif(L_OWN_PCH)
    target_precompile_headers(${name} PRIVATE ${MORVIA_PCH_CORE})
  elseif(L_PCH_FROM)
    target_precompile_headers(${name} REUSE_FROM ${L_PCH_FROM})
  elseif(L_WIDGETS)
    target_precompile_headers(${name} REUSE_FROM morvia_pch_widgets)
  else()
    target_precompile_headers(${name} REUSE_FROM morvia_pch_core)
  endif()
  set_property(GLOBAL APPEND PROPERTY MORVIA_APP_LIBS ${name})
endfunction()

# morvia_add_feature(<feature> [LOGIC_PCH <host>] LIBS ... [PAGE_LIBS ...])
# A feature as two libraries: morvia_<feature> (data, domain and the notifiers of
# presentation/providers: the logic layer, no widgets) and, when it has screens,
# morvia_<feature>_pages (the rest of presentation/, which links Qt Widgets). The
# feature's registration (<feature>_registration.*, beside data/ and presentation/)
# registers its pages, so it goes with them; a feature without screens keeps it in the
# logic library.
function(morvia_add_feature feature)
  cmake_parse_arguments(F "" "LOGIC_PCH" "LIBS;PAGE_LIBS" ${ARGN})
  if(NOT F_LOGIC_PCH)
    set(F_LOGIC_PCH morvia_pch_grpc)  # most features use the server API
  endif()
  set(dir ${CMAKE_CURRENT_SOURCE_DIR}/${feature})
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  set(logic "")
  set(pages "")
  set(registration "")
  foreach(f IN LISTS files)
    if(f MATCHES "/${feature}/${feature}_registration\\.(h|cpp)$")
      list(APPEND registration ${f})
    elseif(f MATCHES "/presentation/" AND NOT f MATCHES "/presentation/providers/")
      list(APPEND pages ${f})
    else()
      list(APPEND logic ${f})
    endif()
  endforeach()
  if(pages)
    list(APPEND pages ${registration})
  else()
    list(APPEND logic ${registration})
  endif()
  morvia_add_library(morvia_${feature} PCH_FROM ${F_LOGIC_PCH} SOURCES ${logic} LIBS ${F_LIBS})
  if(pages)
    morvia_add_library(morvia_${feature}_pages WIDGETS SOURCES ${pages} LIBS morvia_${feature} ${F_PAGE_LIBS})
  endif()
endfunction()

# morvia_add_test_suite(<name> [GUI] [NO_UNITY] SOURCES ... LIBS ... [CASES ...])
# One test executable per area; GUI suites get a QApplication on the offscreen platform.
# NO_UNITY keeps a suite out of the unity build where its files cannot share one
# translation unit (fixtures of one name, namespace-wide using directives).
# CASES (GoogleTest filters) makes each filter a test of its own, so ctest can run long
# cases beside each other; whatever no filter names runs as <name>.rest.
function(morvia_add_test_suite name)
  cmake_parse_arguments(T "GUI;NO_UNITY" "" "SOURCES;LIBS;CASES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_NO_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} morvia_test_support GTest::gtest GTest::gmock)
  if(T_GUI)
    target_link_libraries(${name} PRIVATE morvia_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE morvia_test_main_core)
  endif()
  set(tests ${name})
  if(T_CASES)
    set(tests)
    foreach(filter IN LISTS T_CASES)
      string(REGEX REPLACE "[^A-Za-z0-9]+" "_" label "${filter}")
      string(REGEX REPLACE "_$" "" label "${label}")
      add_test(NAME ${name}.${label} COMMAND ${name} --gtest_filter=${filter})
      # Long cases start first, so a clean run does not end waiting on one of them.
      set_tests_properties(${name}.${label} PROPERTIES COST 1000)
      list(APPEND tests ${name}.${label})
    endforeach()
    list(JOIN T_CASES ":" named)
    add_test(NAME ${name}.rest COMMAND ${name} --gtest_filter=-${named})
    list(APPEND tests ${name}.rest)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  set_tests_properties(${tests} PROPERTIES
    TIMEOUT 900
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;MORVIA_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp;XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/test-tmp/runtime")
endfunction()

# morvia_add_gallery(<name> SOURCES ... LIBS ...)
# Screenshot scenes for people to look at, written as GoogleTest cases over the suites'
# fixtures: built with the tests (so they keep compiling), run by hand, never by ctest.
function(morvia_add_gallery name)
  cmake_parse_arguments(G "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${G_SOURCES})
  target_link_libraries(${name} PRIVATE ${G_LIBS} morvia_test_support GTest::gtest GTest::gmock morvia_test_main_gui)
endfunction()

# morvia_add_benchmark(<name> SOURCES ... LIBS ...)
# Runs with the benchmarks' shared main (benchmarks/support/bench_main.cpp).
function(morvia_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark morvia_bench_main)
endfunction()
