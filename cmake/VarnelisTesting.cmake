# varnelis_add_test(<name> [PARSER] [TIMEOUT <seconds>] SOURCES <files...> LIBS <targets...>)
# Builds one Qt Test executable and registers it with CTest. A test program
# runs as well on its own as under CTest: it picks Qt's offscreen platform
# unless QT_QPA_PLATFORM names another, gives each test function the limit
# of the whole run (TIMEOUT, below), knows the source and build trees
# through support/build_trees.h, and may use the shared helpers of
# tests/support. PARSER marks a test of the code that reads outside input
# (dBase tables, frames, replies, whole reads): label "parser" and target
# parser_tests, which CI builds again with sanitizers.
#
# The trees' paths are in one small generated source alone, not in a test's
# own source nor on its command line, and Qt's test library does not build
# each test's folders into it (they serve QFINDTESTDATA, which the tests do
# not use): every test compiles the same wherever the tree stands, and a
# compiler cache serves it to any clone.
configure_file(${PROJECT_SOURCE_DIR}/tests/support/build_trees.cpp.in ${CMAKE_BINARY_DIR}/tests/support/build_trees.cpp)
get_target_property(qt_test_definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
list(FILTER qt_test_definitions EXCLUDE REGEX "^QT_TESTCASE_(BUILD|SOURCE)DIR=")
set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${qt_test_definitions}")
add_custom_target(parser_tests)
# The limit of a test's run, in seconds: a few times what the test needs on
# two cores of a busy machine (HACKING.md, CI), so that a machine held to a
# third of its time does not fail it, and a test that hangs is stopped within
# minutes. A test that needs longer says so where it is declared (TIMEOUT).
# The sanitizers make a test two to three times slower: their build gives
# each test VARNELIS_TEST_TIME_FACTOR times its limit. Each test function may
# take its program's whole limit, where Qt's test library would stop one
# after 300 s: CTest gives the program its own, a program run by hand takes
# the default.
set(VARNELIS_TEST_TIMEOUT 120)
if(VARNELIS_SANITIZE)
  set(VARNELIS_TEST_TIME_FACTOR 2)
else()
  set(VARNELIS_TEST_TIME_FACTOR 1)
endif()
# Gives test <test> the limit of <seconds> in a build without sanitizers.
function(varnelis_test_time_limit test seconds)
  math(EXPR limit "${seconds} * ${VARNELIS_TEST_TIME_FACTOR}")
  set_tests_properties(${test} PROPERTIES TIMEOUT ${limit}
    ENVIRONMENT_MODIFICATION "QTEST_FUNCTION_TIMEOUT=set:${limit}000")
endfunction()
# The compile settings every test program has, which the precompiled header
# below is compiled with too.
function(varnelis_test_compile_settings target)
  # A test's own code drives the program, whose libraries keep the build's
  # optimisation: unoptimised, it compiles in a third of the time. The
  # sanitizers slow unoptimised code most, so their tests keep it.
  if(NOT VARNELIS_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
  target_link_libraries(${target} PRIVATE Qt6::Test varnelis_test_support)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
endfunction()

# Linked into every test program: the default limit of a program run by hand.
add_library(varnelis_test_program_defaults OBJECT ${PROJECT_SOURCE_DIR}/tests/support/test_program_defaults.cpp
  ${CMAKE_BINARY_DIR}/tests/support/build_trees.cpp)
set_target_properties(varnelis_test_program_defaults PROPERTIES AUTOMOC OFF)
varnelis_test_compile_settings(varnelis_test_program_defaults)
math(EXPR default_limit "${VARNELIS_TEST_TIMEOUT} * ${VARNELIS_TEST_TIME_FACTOR}")
set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/support/test_program_defaults.cpp TARGET_DIRECTORY varnelis_test_program_defaults
  PROPERTIES COMPILE_DEFINITIONS VARNELIS_TEST_TIMEOUT=${default_limit})
# The Qt and standard headers that most tests read are compiled once, with
# the small target above, and every test program reuses its precompiled
# header (it is included ahead of each of their sources). A precompiled
# header serves only a compile with its own options and macros: the target
# has the tests' settings, and the macros of a test's further libraries (Qt's
# print support) are ones these headers do not read. Clang leaves the
# headers' times out of it, so that the compiler cache serves it, and the
# tests over it, to another clone whose files are newer.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  target_compile_options(varnelis_test_program_defaults PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
endif()
target_precompile_headers(varnelis_test_program_defaults PRIVATE
  <algorithm> <functional> <memory> <optional> <vector>
  <QByteArray> <QDir> <QFile> <QFileInfo> <QList> <QObject> <QProcess> <QString> <QStringList>
  <QTemporaryDir> <QTimer>
  <QAbstractButton> <QApplication> <QButtonGroup> <QCheckBox> <QComboBox> <QDialog> <QGroupBox>
  <QLabel> <QLineEdit> <QPushButton> <QRadioButton> <QToolButton> <QWidget>
  <QSignalSpy> <QTest>)

# A test's classes stand in its .cpp files, each of which includes what moc
# makes of it ("<file>.moc"). moc reads the file alone, without the headers it
# includes: a test class uses none of their macros, and reading Qt's test
# library for each test took moc ten times as long as the file itself (the
# automatic scan, off outside the program's libraries, did so).
function(varnelis_test_moc target)
  set(moc_folder ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc)
  foreach(source IN LISTS ARGN)
    cmake_path(ABSOLUTE_PATH source OUTPUT_VARIABLE path)
    if(NOT path MATCHES "\\.cpp$")
      continue()
    endif()
    file(STRINGS ${path} classes REGEX "Q_OBJECT" LIMIT_COUNT 1)
    if(classes)
      cmake_path(GET path STEM stem)
      add_custom_command(OUTPUT ${moc_folder}/${stem}.moc
        COMMAND Qt6::moc ${path} -o ${moc_folder}/${stem}.moc
        DEPENDS ${path} Qt6::moc
        COMMENT "moc ${stem}.cpp" VERBATIM)
      target_sources(${target} PRIVATE ${moc_folder}/${stem}.moc)
    endif()
  endforeach()
  target_include_directories(${target} PRIVATE ${moc_folder})
endfunction()

function(varnelis_add_test name)
  cmake_parse_arguments(ARG "PARSER" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  varnelis_test_compile_settings(${name})
  target_precompile_headers(${name} REUSE_FROM varnelis_test_program_defaults)
  varnelis_test_moc(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE varnelis_test_program_defaults ${ARG_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT ${VARNELIS_TEST_TIMEOUT})
  endif()
  varnelis_test_time_limit(${name} ${ARG_TIMEOUT})
  if(ARG_PARSER)
    set_tests_properties(${name} PROPERTIES LABELS parser)
    add_dependencies(parser_tests ${name})
  endif()
endfunction()

# varnelis_add_fuzz_target(<name> SOURCES <files...> CORPUS <folder> [LIBS <targets...>])
# A libFuzzer target over the sources, whose entry point is
# LLVMFuzzerTestOneInput, built by a clang build with the sanitizers only
# (HACKING.md, Fuzzing), and part of the target fuzz_targets. The CORPUS
# folder holds its seeds. Every build gets the test <name>_corpus: the same
# entry point run once on each file of the corpus, so that an input a long
# fuzz run found and kept in the corpus is checked by the normal suite ever
# after. A fuzzing build runs the fuzz target itself over the corpus for it
# (-runs=0), other builds a program of the entry point and a plain main. The
# program's sources named among SOURCES come from the libraries that build
# them, so that each build compiles them once: a fuzzing build compiles the
# whole program with libFuzzer's coverage (VARNELIS_FUZZING), which the
# sanitizer tests linking the same libraries do without. A fuzzing build
# also gets the test <name>_fuzz (label fuzz): the target fuzzed from its
# seeds for VARNELIS_FUZZ_SECONDS, its new inputs kept in the build tree.
if(NOT VARNELIS_FUZZING)
  add_library(varnelis_fuzz_replay_main OBJECT ${PROJECT_SOURCE_DIR}/tests/support/fuzz_replay_main.cpp)
  set_target_properties(varnelis_fuzz_replay_main PROPERTIES AUTOMOC OFF)
  target_link_libraries(varnelis_fuzz_replay_main PRIVATE Qt6::Core)
endif()
add_custom_target(fuzz_targets)
set(VARNELIS_FUZZ_SECONDS 10 CACHE STRING "How long each test <name>_fuzz of a fuzzing build fuzzes its target")

# The library of the program that compiles <source> (an absolute path) in
# <out>, or nothing for a file outside src/.
function(varnelis_library_building source out)
  set(${out} "" PARENT_SCOPE)
  set(program_root ${PROJECT_SOURCE_DIR}/src)
  cmake_path(IS_PREFIX program_root ${source} NORMALIZE in_program)
  if(NOT in_program)
    return()
  endif()
  # A library may name files of the folders below its own.
  cmake_path(GET source PARENT_PATH folder)
  while(TRUE)
    if(EXISTS ${folder}/CMakeLists.txt)
      file(RELATIVE_PATH relative ${folder} ${source})
      get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
      foreach(target IN LISTS targets)
        get_target_property(sources ${target} SOURCES)
        if(relative IN_LIST sources OR source IN_LIST sources)
          set(${out} ${target} PARENT_SCOPE)
          return()
        endif()
      endforeach()
    endif()
    if(folder STREQUAL program_root)
      message(FATAL_ERROR "no library of the program compiles ${source}")
    endif()
    cmake_path(GET folder PARENT_PATH folder)
  endwhile()
endfunction()

function(varnelis_add_fuzz_target name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_CORPUS)
    message(FATAL_ERROR "fuzz target ${name} has no seed CORPUS")
  endif()
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_CORPUS})
  set(own_sources "")
  set(libraries "")
  foreach(source IN LISTS ARG_SOURCES)
    cmake_path(ABSOLUTE_PATH source OUTPUT_VARIABLE path)
    varnelis_library_building(${path} library)
    if(library)
      list(APPEND libraries ${library})
    else()
      list(APPEND own_sources ${source})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES libraries)
  if(VARNELIS_FUZZING)
    set(program ${name})
    add_executable(${program} ${own_sources})
    target_compile_options(${program} PRIVATE -fsanitize=fuzzer)
    target_link_options(${program} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzz_targets ${program})
    # libFuzzer writes what it finds into the first folder it is given, so
    # the seeds stay as they are.
    set(found ${CMAKE_CURRENT_BINARY_DIR}/${name}_found)
    file(MAKE_DIRECTORY ${found})
    # An input runs in milliseconds: one that takes a minute hangs, and
    # libFuzzer reports it and keeps it (timeout-<hash> in <name>_artifacts)
    # before CTest's limit, which leaves the run two minutes beyond its time.
    # Its files go into a folder of their own, never the current one, which
    # a target may watch (a slow input on a busy machine is kept too).
    set(artifacts ${CMAKE_CURRENT_BINARY_DIR}/${name}_artifacts)
    file(MAKE_DIRECTORY ${artifacts})
    add_test(NAME ${name}_fuzz COMMAND ${program} ${found} ${corpus}
      -max_total_time=${VARNELIS_FUZZ_SECONDS} -timeout=60 -print_final_stats=1
      -artifact_prefix=${artifacts}/)
    math(EXPR fuzz_limit "${VARNELIS_FUZZ_SECONDS} + 120")
    set_tests_properties(${name}_fuzz PROPERTIES LABELS fuzz TIMEOUT ${fuzz_limit}
      ENVIRONMENT "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
    # An empty folder first: the seeds are run, nothing is written.
    set(replayed ${CMAKE_CURRENT_BINARY_DIR}/${name}_replayed)
    file(MAKE_DIRECTORY ${replayed})
    add_test(NAME ${name}_corpus COMMAND ${program} -runs=0 -timeout=60 ${replayed} ${corpus})
  else()
    set(program ${name}_corpus)
    add_executable(${program} ${own_sources})
    target_link_libraries(${program} PRIVATE varnelis_fuzz_replay_main)
    add_test(NAME ${name}_corpus COMMAND ${program} ${corpus})
  endif()
  target_include_directories(${program} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${program} PRIVATE Qt6::Core ${libraries} ${ARG_LIBS})
  add_dependencies(parser_tests ${program})
  set_tests_properties(${name}_corpus PROPERTIES LABELS parser)
  varnelis_test_time_limit(${name}_corpus ${VARNELIS_TEST_TIMEOUT})
endfunction()
