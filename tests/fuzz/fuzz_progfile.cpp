// Fuzz target: the compiled-program file loader and the procedure-file reader on arbitrary
// bytes. A program file is loaded into a workspace that holds values of its own: a refused file
// must leave them; a loaded one is saved again whole, and its code runs when it holds only words
// that compute in memory. Bytes with the procedure-file mark are read as a procedure file that
// replaces a one-argument procedure, which then runs when its body computes in memory.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "complisting.h"
#include "core/symbols.h"
#include "core/symtable.h"
#include "engine/progfile.h"
#include "files/matfiles/matfile.h"
#include "fuzzinput.h"
#include "fuzzrun.h"
#include "state/callframe.h"
#include "state/program.h"
#include "state/workspace.h"

namespace {

const std::string& filePath() { return fuzzFilePath("progfile"); }

void fuzzProgramFile() {
    CompSession s;
    if (s.compileText("kept = 5; text = \"t\";") != 0) return;
    const int64_t kept = symLookup(s.ws, "kept", 0);
    if (progFileLoad(s.cp, nullptr, filePath().c_str(), 0, 0) != 0) {
        if (symLookup(s.ws, "kept", 0) != kept) std::abort(); // a refused file touched the workspace
        return;
    }
    const std::string again = filePath() + ".again";
    if (progFileSave(s.ws, nullptr, s.cp->code, s.cp->codeLength, again.c_str(), nullptr, nullptr, 0) != 0) std::abort();
    std::remove(again.c_str());
    if (s.cp->code && fuzzRunnable(s.listing())) fuzzRun(s);
}

// The listing of a verified procedure body: its code between the header and the descriptors.
std::vector<std::string> bodyListing(const CompSession& s, const ValueCell& proc) {
    ProcHeader h;
    std::memcpy(&h, proc.data, sizeof h);
    const auto* base = static_cast<const uint8_t*>(proc.data) + sizeof h;
    return compListCode(s.ws, base, h.descriptorOffset - int64_t(sizeof h));
}

void fuzzProcedureFile() {
    CompSession s;
    if (s.compileText("proc (1) = f(a); retp(a); endp;") != 0) return;
    ValueCell out{};
    if (matfileRead(s.ws, nullptr, filePath().c_str(), MF_PROC, MAGIC_V92_PROC, 0, &out) != 0) return;
    SymbolValue* f = symValueByOffset(s.ws, symLookup(s.ws, "f", 0));
    if (!f || valType(&out) != VT_PROC || procArgCount(&out) != 1 || procReturnCount(&out) != 1 ||
        !fuzzRunnable(bodyListing(s, out), {"PROCRET", "RETP"})) {
        std::free(out.data);
        return;
    }
    std::free(f->cell.data);
    f->cell = out;
    s.resetProgram();
    if (s.compileText("r = f(2);") == 0) fuzzRun(s);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* file = std::fopen(filePath().c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    uint32_t magic = 0;
    if (size >= 8) std::memcpy(&magic, data + 4, 4);
    if (magic == MAGIC_V92_PROC) fuzzProcedureFile();
    else fuzzProgramFile();
    return 0;
}
