// The judgement of an HDF5 reader child's death: the library's (skipped) or ours (a crash of
// the fuzz target). The reports are shaped as the address sanitizer, undefined-behaviour
// sanitizer and libFuzzer print them in the fuzz build.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "h5child.h"

namespace {

// The module part of a library frame. Its "libhdf5" is what frameOf matches, before it looks at
// anything else in the line.
const char* const LIB = "(/lib/x86_64-linux-gnu/libhdf5_serial.so.103+0x1a2b3c)";

struct Case {
    const char* what;
    std::string report;
    bool librarys;
    // Null where the death is ours: the name is then not compared.
    const char* where;
};

// Builds a line that isFrame accepts: spaces, '#', digits, then " 0x". The " in " marks it as
// symbolized, and frameName returns what follows up to the next space, such as "H5C_protect".
// Frames joined without other text between them count as one stack.
std::string frame(int n, const std::string& rest) { return "    #" + std::to_string(n) + " 0x7f12345678 in " + rest + "\n"; }

} // namespace

TEST(H5ChildDeath, TheLibrarysAreToldFromOurs) {
    // Has a ".cpp:" source like our frames, but "compiler-rt" is tested first, so the frame is
    // neither and the next one decides.
    const std::string asanRuntime = "__asan_memcpy /build/llvm-toolchain-14-X/compiler-rt/lib/asan/asan_interceptors_memintrinsics.cpp:22:3";
    const std::string ours = "sendTexts(Reader&, long, long, long, int, unsigned long long const*, unsigned long) "
                             "/work/wt/other/connectors/h5read/h5read.cpp:245:13";
    // A ".h:" source under /usr/ is neither, so the search goes on to the frame that called the
    // vector.
    const std::string vectorHeader = "std::vector<char, std::allocator<char> >::vector(unsigned long) /usr/include/c++/12/bits/stl_vector.h:556:9";
    // A line that is not a frame ends a stack, so the text before "allocated by" makes the
    // allocation a second stack with a verdict of its own. In the overrun of our buffer the first
    // stack gives the library and the second gives ours, and one such stack is enough for false.
    // In the overrun of the library's own buffer both give the library, and the name stays that of
    // the first stack. A "runtime error:" is ours before any frame is read.
    const Case cases[] = {
        {"a negative memcpy size inside the library",
         "==1==ERROR: AddressSanitizer: negative-size-param: (size=-8)\n" + frame(0, asanRuntime) +
             frame(1, std::string("H5C_protect ") + LIB) + frame(2, std::string("H5AC_protect ") + LIB) +
             frame(3, std::string("H5Dopen2 ") + LIB) + frame(4, "openSet(Reader&, std::string const&) /src/connectors/h5read/h5read.cpp:120:5") +
             "\nSUMMARY: AddressSanitizer: negative-size-param\n",
         true, "H5C_protect"},
        {"a segmentation fault in the library, unsymbolized",
         "==1==ERROR: AddressSanitizer: SEGV on unknown address 0x000000000010\n"
         "    #0 0x7f1 (/lib/x86_64-linux-gnu/libhdf5_serial.so.103+0x99)\n" +
             frame(1, "readBlock(Reader&) /src/connectors/h5read/h5read.cpp:200:1"),
         true, "(/lib/x86_64-linux-gnu/libhdf5_serial.so.103+0x99)"},
        {"an abort inside the library, caught by the fuzzer's handler",
         "==1== ERROR: libFuzzer: deadly signal\n" +
             frame(0, "__sanitizer_print_stack_trace /build/llvm-toolchain-14-X/compiler-rt/lib/asan/asan_stack.cpp:87:3") +
             frame(1, "fuzzer::PrintStackTrace() /build/llvm-toolchain-14-X/compiler-rt/lib/fuzzer/FuzzerUtil.cpp:210:5") +
             frame(2, "__pthread_kill_implementation nptl/pthread_kill.c:44:76") + frame(3, "abort stdlib/abort.c:79:7") +
             frame(4, std::string("H5FL_reg_free ") + LIB),
         true, "H5FL_reg_free"},
        {"a crash in our code", "==1==ERROR: AddressSanitizer: heap-buffer-overflow on address 0x1\n" + frame(0, asanRuntime) + frame(1, ours),
         false, nullptr},
        {"the library overrunning a buffer that we sized",
         "==1==ERROR: AddressSanitizer: heap-buffer-overflow on address 0x1\nWRITE of size 16 at 0x1 thread T0\n" +
             frame(0, asanRuntime) + frame(1, std::string("H5T__conv_s_s ") + LIB) +
             "\n0x1 is located 0 bytes to the right of 8-byte region\nallocated by thread T0 here:\n" +
             frame(0, "operator new(unsigned long) /build/llvm-toolchain-14-X/compiler-rt/lib/asan/asan_new_delete.cpp:95:3") +
             frame(1, vectorHeader) + frame(2, ours),
         false, nullptr},
        {"the library overrunning a buffer of its own",
         "==1==ERROR: AddressSanitizer: heap-buffer-overflow on address 0x1\n" + frame(0, asanRuntime) +
             frame(1, std::string("H5O__attr_decode ") + LIB) + "\nallocated by thread T0 here:\n" +
             frame(0, "malloc /build/llvm-toolchain-14-X/compiler-rt/lib/asan/asan_malloc_linux.cpp:69:3") +
             frame(1, std::string("H5FL_blk_malloc ") + LIB),
         true, "H5O__attr_decode"},
        {"undefined behaviour (only our code is instrumented for it)",
         "/src/connectors/h5read/h5read.cpp:300:7: runtime error: signed integer overflow\n" + frame(0, std::string("H5Aread ") + LIB),
         false, nullptr},
        {"a segmentation fault in our code under the library's call, unsymbolized",
         "==1==ERROR: AddressSanitizer: SEGV on unknown address 0x000000000010\n"
         "    #0 0x7f2 (/work/build-fuzz/kernel/liborvex_kernel.so+0x4d2)\n"
         "    #1 0x7f1 (/lib/x86_64-linux-gnu/libhdf5_serial.so.103+0x99)\n",
         false, nullptr},
        {"a report without a frame of either", "==1==ERROR: AddressSanitizer: SEGV\n" + frame(0, "abort stdlib/abort.c:79:7"), false, nullptr},
    };
    for (const Case& c : cases) {
        std::string where;
        EXPECT_EQ(fuzzH5CrashIsLibrarys(c.report, &where), c.librarys) << c.what;
        // The name can be set even when the verdict is ours, as in the overrun of our buffer,
        // where the first stack names H5T__conv_s_s.
        if (c.where) {
            EXPECT_EQ(where, c.where) << c.what;
        }
    }
}

#if defined(__SANITIZE_ADDRESS__)
// These conditions must stay the same as those for H5CHILD_SANITIZED in h5child.cpp, or the test
// expects the wrong form of report.
#define SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SANITIZED_BUILD 1
#endif
#endif

namespace {

// Kept out of line so that its address has a function name of its own to be found.
__attribute__((noinline)) int markedFunction(int x) { return x * 3 + 1; }

} // namespace

// A reader's report names its frames by module and offset; the target symbolizes them.
TEST(H5ChildDeath, UnsymbolizedFramesOfOurCodeAreSymbolizedHere) {
    volatile int keep = markedFunction(2);
    (void)keep;
    // The function's first instruction. The symbolizer is handed this address plus one and takes
    // the one off again.
    const void* pc = reinterpret_cast<const void*>(&markedFunction);
    Dl_info info{};
    // On failure info holds no module name or base to build the frame from, so the test stops
    // here.
    ASSERT_NE(dladdr(pc, &info), 0);
    char frame[512];
    // The offset is the address less the module's load base: base 0x1000 and address 0x1234 give
    // "+0x234". fuzzH5SymbolizedReport adds the two again and symbolizes only when the sum is the
    // frame's address. Without " in " the line counts as unsymbolized.
    std::snprintf(frame, sizeof frame, "    #0 %p (%s+0x%zx)\n", pc, info.dli_fname,
                  size_t(reinterpret_cast<uintptr_t>(pc) - reinterpret_cast<uintptr_t>(info.dli_fbase)));
    // Frame 1's address, 0x7f1, lies in no module loaded here, so its line must come through
    // unchanged.
    const std::string report = std::string("==1==ERROR: AddressSanitizer: SEGV on unknown address 0x10\n") + frame +
                               "    #1 0x7f1 (/lib/x86_64-linux-gnu/libhdf5_serial.so.103+0x99)\n"
                               "SUMMARY: AddressSanitizer: SEGV\n";
    const std::string symbolized = fuzzH5SymbolizedReport(report);
    std::string where;
    // Holds in both builds: by the source path once symbolized, else by the module path of this
    // program, which must not begin with /usr/ or /lib. Frame 0 decides the stack, so the
    // library's frame below it has no say.
    EXPECT_FALSE(fuzzH5CrashIsLibrarys(symbolized, &where)) << symbolized;
#ifdef SANITIZED_BUILD
    // Source and function are looked for apart, so the exact line number and layout do not matter.
    EXPECT_NE(symbolized.find("h5child_test.cpp:"), std::string::npos) << symbolized;
    EXPECT_NE(symbolized.find("markedFunction"), std::string::npos) << symbolized;
#else
    EXPECT_EQ(symbolized, report);
#endif
    EXPECT_NE(symbolized.find("libhdf5_serial.so.103+0x99"), std::string::npos) << symbolized;
}
