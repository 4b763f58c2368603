// Fuzz target: the compiled-program file loader on arbitrary bytes, loaded into a workspace that
// holds values of its own. A refused file must leave them; a loaded one is saved again whole.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "complisting.h"
#include "core/symtable.h"
#include "engine/progfile.h"
#include "fuzzinput.h"
#include "state/program.h"
#include "state/workspace.h"

namespace {

const std::string& filePath() { return fuzzFilePath("progfile"); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(filePath().c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    CompSession s;
    if (s.compileText("kept = 5; text = \"t\";") != 0) return 0;
    const int64_t kept = symLookup(s.ws, "kept", 0);
    if (progFileLoad(s.cp, nullptr, filePath().c_str(), 0, 0) != 0) {
        if (symLookup(s.ws, "kept", 0) != kept) std::abort(); // a refused file touched the workspace
        return 0;
    }
    const std::string again = filePath() + ".again";
    if (progFileSave(s.ws, nullptr, s.cp->code, s.cp->codeLength, again.c_str(), nullptr, nullptr) != 0) std::abort();
    std::remove(again.c_str());
    return 0;
}
