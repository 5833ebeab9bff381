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
  # What the registration order and scripts/check-layers are derived from.
  set_property(GLOBAL APPEND PROPERTY MORVIA_FEATURES ${feature})
  set_property(GLOBAL PROPERTY MORVIA_FEATURE_LIBS_${feature} ${F_LIBS})
  if(pages)
    set_property(GLOBAL PROPERTY MORVIA_FEATURE_PAGE_LIBS_${feature} morvia_${feature} ${F_PAGE_LIBS})
    set_property(GLOBAL PROPERTY MORVIA_FEATURE_HOST_${feature} morvia_${feature}_pages)
  else()
    set_property(GLOBAL PROPERTY MORVIA_FEATURE_HOST_${feature} morvia_${feature})
  endif()
  if(registration)
    set_property(GLOBAL PROPERTY MORVIA_FEATURE_REGISTERS_${feature} TRUE)
  endif()
endfunction()

# Visits one feature library after everything it links among the features' libraries
# (depth first), appending it to MORVIA_FEATURE_ORDER; a library met again while its own
# dependencies are being visited is a cycle, reported with its path.
function(_morvia_visit_feature_lib lib stack)
  get_property(done GLOBAL PROPERTY MORVIA_FEATURE_VISITED_${lib} SET)
  if(done)
    return()
  endif()
  if(lib IN_LIST stack)
    list(APPEND stack ${lib})
    list(JOIN stack " -> " path)
    message(FATAL_ERROR "Features depend on each other in a cycle: ${path}")
  endif()
  list(APPEND stack ${lib})
  get_property(deps GLOBAL PROPERTY MORVIA_FEATURE_DEPS_OF_${lib})
  foreach(dep IN LISTS deps)
    _morvia_visit_feature_lib(${dep} "${stack}")
  endforeach()
  set_property(GLOBAL PROPERTY MORVIA_FEATURE_VISITED_${lib} TRUE)
  set_property(GLOBAL APPEND PROPERTY MORVIA_FEATURE_ORDER ${lib})
endfunction()

# morvia_write_feature_list(<file>)
# Writes the composition root's list of registrations: every feature with a
# <feature>_registration.h, in an order where each comes after the features its
# libraries use (computed from the morvia_add_feature declarations, in the order they
# were declared where the graph leaves a choice). A cycle between the features'
# libraries stops the configuration.
function(morvia_write_feature_list out)
  get_property(features GLOBAL PROPERTY MORVIA_FEATURES)
  set(feature_libs "")
  foreach(f IN LISTS features)
    list(APPEND feature_libs morvia_${f} morvia_${f}_pages)
  endforeach()
  foreach(f IN LISTS features)
    foreach(kind LIBS PAGE_LIBS)
      get_property(libs GLOBAL PROPERTY MORVIA_FEATURE_${kind}_${f})
      set(target morvia_${f})
      if(kind STREQUAL "PAGE_LIBS")
        set(target morvia_${f}_pages)
      endif()
      set(deps "")
      foreach(lib IN LISTS libs)
        if(lib IN_LIST feature_libs)
          list(APPEND deps ${lib})
        endif()
      endforeach()
      set_property(GLOBAL PROPERTY MORVIA_FEATURE_DEPS_OF_${target} ${deps})
    endforeach()
  endforeach()
  foreach(f IN LISTS features)
    _morvia_visit_feature_lib(morvia_${f} "")
    if(TARGET morvia_${f}_pages)
      _morvia_visit_feature_lib(morvia_${f}_pages "")
    endif()
  endforeach()
  get_property(order GLOBAL PROPERTY MORVIA_FEATURE_ORDER)
  set(includes "")
  set(calls "")
  foreach(lib IN LISTS order)
    foreach(f IN LISTS features)
      get_property(host GLOBAL PROPERTY MORVIA_FEATURE_HOST_${f})
      get_property(registers GLOBAL PROPERTY MORVIA_FEATURE_REGISTERS_${f})
      if(host STREQUAL lib AND registers)
        string(REPLACE "_" ";" words ${f})
        set(name "")
        foreach(w IN LISTS words)
          string(SUBSTRING ${w} 0 1 first)
          string(TOUPPER ${first} first)
          string(SUBSTRING ${w} 1 -1 rest)
          string(APPEND name ${first}${rest})
        endforeach()
        string(APPEND includes "#include \"features/${f}/${f}_registration.h\"\n")
        string(APPEND calls "  register${name}Feature(scope, pages);\n")
      endif()
    endforeach()
  endforeach()
  set(text "// Made by CMake from the features' declarations (src/app/features/CMakeLists.txt).\n")
  string(APPEND text "#include \"feature_list.h\"\n\n${includes}\nnamespace morvia {\n\n")
  string(APPEND text "void registerFeatures(Scope& scope, PageRegistry& pages) {\n${calls}}\n\n}  // namespace morvia\n")
  file(CONFIGURE OUTPUT ${out} CONTENT "${text}" @ONLY)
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
