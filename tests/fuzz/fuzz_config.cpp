// Fuzz target: reading an arbitrary orvex.cfg into a new workspace.
// The input is the file as it stands; a few environment variables give $(NAME) references
// something to find, one of them referring to itself.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

#include "engine/configfile.h"
#include "engine/enginesetup.h"
#include "state/threadslots.h"
#include "state/workspace.h"

namespace {

void discard(const char*) {}

const char* tempRoot() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

// An empty folder of this process's own, made once and removed at exit.
char homeMade[4096];
const std::string& homeFolder() {
    static const std::string home = [] {
        snprintf(homeMade, sizeof homeMade, "%s/orvex-fuzz-home-XXXXXX", tempRoot());
        if (!mkdtemp(homeMade)) return std::string("/nonexistent/");
        std::atexit([] { rmdir(homeMade); });
        return std::string(homeMade) + "/";
    }();
    return home;
}

const std::string& configPath() {
    static const std::string path = [] {
        setenv("FUZZ_DIR", "/tmp/fuzz", 1);
        setenv("FUZZ_SELF", "a$(FUZZ_SELF)", 1);
        setenv("FUZZ_TWICE", "$(FUZZ_TWICE)$(FUZZ_TWICE)", 1);
        setenv("PACKAGEDIR", "/tmp/fuzz/pkg", 1);
        // Wildcard path entries are expanded under the home folder, as in a started engine: here
        // an empty folder, not the whole file system from "/".
        engSetHome(homeFolder().c_str(), 1);
        return std::string(tempRoot()) + "/orvex-fuzz-" + std::to_string(getpid()) + ".cfg";
    }();
    return path;
}

// The fields the reader fills with allocated texts.
void releaseTexts(Workspace* ws) {
    for (char** p : {&ws->srcPathConfigured, &ws->srcPath, &ws->extraLibPathConfigured, &ws->extraLibPath,
                     &ws->packageDir}) {
        std::free(*p);
        *p = nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = configPath();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    bool written = std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0 || !written) return 0;

    EngineThreadSlots saved = engThreadSlots();
    engThreadSlots().errorOutput = discard;
    auto ws = std::make_unique<Workspace>();
    read_config_file(path.c_str(), ws.get());
    releaseTexts(ws.get());
    engThreadSlots() = saved;
    unlink(path.c_str());
    return 0;
}
