# Build options shared by the whole tree.

option(ORVEX_BUILD_BENCH "Build the benchmarks in bench/" ON)
set(ORVEX_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address,undefined")
# Every source the tree compiles is its own (the libraries it uses come in as system headers), so
# the switch holds all of it to no warning; test.sh and CI turn it on. A false positive is silenced
# at its line with the reason.
option(ORVEX_WERROR "Treat the compiler's warnings as errors" OFF)

# The compiler cache sees paths relative to the tree (base_dir) and leaves the working folder out of
# its keys (hash_dir off), so a fresh clone in another folder is served from the cache.
find_program(ORVEX_CCACHE ccache)
if(ORVEX_CCACHE)
  set(ORVEX_CCACHE_LAUNCHER env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=20G ${ORVEX_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${ORVEX_CCACHE_LAUNCHER})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${ORVEX_CCACHE_LAUNCHER})
endif()

# Line tables only: backtraces keep file and line while the build stays small and links fast.
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")

# The sanitizer and fuzz builds compile each target's sources in batches of a few files (a unity
# build): far less compile work, as each header is read and each inline function generated once a
# batch. The normal build compiles file by file, so a missing include still fails there.
# Files of one target share a batch: file-local names that clash (two helpers of one name in
# anonymous namespaces) would fail only here. The launcher scripts/unity-fallback.sh then compiles
# that batch file by file with a note, so a clash costs time, not the build: rename one of the
# names, or list the file in cmake/OrvexUnity.cmake to compile it on its own.
# -DORVEX_UNITY_BUILD=OFF builds these file by file too.
if(ORVEX_SANITIZE)
  option(ORVEX_UNITY_BUILD "Compile each target's sources in batches" ON)
else()
  option(ORVEX_UNITY_BUILD "Compile each target's sources in batches" OFF)
endif()
# The tests' own code (tests/) is compiled in batches in every build (ORVEX_TEST_UNITY_BUILD); the
# product's code keeps the normal build's file-by-file compile.
option(ORVEX_TEST_UNITY_BUILD "Compile each test target's sources in batches" ON)
set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
set(ORVEX_UNITY_LAUNCHER ${CMAKE_SOURCE_DIR}/scripts/unity-fallback.sh)
# Called in a directory (the tree's top, or tests/) to batch the targets made below it.
macro(orvex_batch_sources)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_C_COMPILER_LAUNCHER ${ORVEX_UNITY_LAUNCHER} ${CMAKE_C_COMPILER_LAUNCHER})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${ORVEX_UNITY_LAUNCHER} ${CMAKE_CXX_COMPILER_LAUNCHER})
  # g++ takes a batch's files for headers, and warns of every test fixture in an anonymous namespace.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
endmacro()
if(ORVEX_UNITY_BUILD)
  orvex_batch_sources()
endif()

# Missing values and error codes are NaNs: IEEE comparisons must hold.
add_compile_options(-fno-fast-math -fno-finite-math-only -Wall -Wextra -Wno-unused-parameter)
if(ORVEX_WERROR)
  add_compile_options(-Werror)
endif()

if(ORVEX_SANITIZE)
  # -O1 is the usual level for sanitizer runs: it compiles much faster than -O2 and keeps reports exact.
  set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
  set(ORVEX_SANITIZERS ${ORVEX_SANITIZE})
  # g++ leaves a double converted to an integer it does not fit out of "undefined" (clang has it).
  if(ORVEX_SANITIZE MATCHES "undefined")
    string(APPEND ORVEX_SANITIZERS ",float-cast-overflow")
  endif()
  add_compile_options(-fsanitize=${ORVEX_SANITIZERS} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  if(ORVEX_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=float-cast-overflow)
  endif()
  add_link_options(-fsanitize=${ORVEX_SANITIZERS})
  # Packed relative relocations keep the tree's instrumented programs and libraries about a quarter
  # smaller (the sanitizer build is most of a CI run's disk).
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" ORVEX_LINKER_HAS_RELR)
  if(ORVEX_LINKER_HAS_RELR)
    add_link_options(-Wl,-z,pack-relative-relocs)
  endif()
endif()

# The tests' own code (tests/) is most of what a build compiles, and its large test functions cost
# g++ most at -O2: the normal build compiles it at -O1 (a third of the time for the largest), the
# sanitizer build unoptimised (still instrumented in full, half the time of -O1). The code they
# test keeps the build's level (-O2, -O1 with the sanitizers). The fuzz build keeps its targets at
# -O1 for speed. -DORVEX_TEST_CODE_OPT= compiles them as the rest.
set(orvex_test_code_opt -O1)
if(ORVEX_SANITIZE AND NOT ORVEX_FUZZ)
  set(orvex_test_code_opt -O0)
elseif(ORVEX_FUZZ)
  set(orvex_test_code_opt "")
endif()
set(ORVEX_TEST_CODE_OPT "${orvex_test_code_opt}" CACHE STRING "Optimisation of the tests' own code, where it differs from the build's")

# The kernel is linked into each program (static), but in the sanitizer and fuzz builds once, as a
# shared library: ~230 test programs each linking the whole instrumented kernel take most of those
# builds' time and disk.
set(ORVEX_KERNEL_LINKAGE STATIC)
if(ORVEX_SANITIZE)
  set(ORVEX_KERNEL_LINKAGE SHARED)
endif()

# Tests on a real X display load Mesa's GL driver, which leaves allocations at exit whose frames
# cannot be named for a suppression: under the sanitizers they are checked for memory errors, not leaks.
set(ORVEX_DISPLAY_TEST_ENV "")
if(ORVEX_SANITIZE)
  set(ORVEX_DISPLAY_TEST_ENV "ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1")
endif()

# Tests whose programs draw graphs through Qt: the leaks of the system libraries under it at exit
# are suppressed, every other leak is reported.
set(ORVEX_GRAPHICS_LEAK_ENV "")
if(ORVEX_SANITIZE)
  set(ORVEX_GRAPHICS_LEAK_ENV "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/graphicslibs.supp:print_suppressions=0")
endif()

# Adds a GoogleTest executable registered with CTest, linked with the shared test support (tests/support).
include(GoogleTest)
find_package(GTest REQUIRED)
function(orvex_add_gtest name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE orvex_kernel orvex_testsupport GTest::gtest GTest::gtest_main GTest::gmock)
  set(properties LABELS unit)
  if(ORVEX_GTEST_ENVIRONMENT) # one VAR=value that the directory's tests run with
    list(APPEND properties ENVIRONMENT ${ORVEX_GTEST_ENVIRONMENT})
  endif()
  if(ORVEX_GTEST_ENVIRONMENT_MODIFICATION) # one VAR=op:value, as CTest's ENVIRONMENT_MODIFICATION
    list(APPEND properties ENVIRONMENT_MODIFICATION ${ORVEX_GTEST_ENVIRONMENT_MODIFICATION})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES ${properties})
endfunction()
