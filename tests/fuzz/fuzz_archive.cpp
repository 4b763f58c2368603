// Fuzz target: the archive reader on arbitrary file contents: the open and header checks, the
// directory, every entry read whole (sparse matrices and structures by their block readers, the
// structures as the definitions of the seeds) and one record read by number.
// Input: a selector byte (the record number to read alone), then the file's bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "archive/oxaaccess.h"
#include "fuzzinput.h"
#include "archive/oxaread.h"
#include "archive/oxasparse.h"
#include "archive/oxastruct.h"
#include "values/structdef.h"
#include "core/structvalue.h"
#include "values/valuecell.h"
#include "core/valsparse.h"
#include "files/io/fileio.h"
#include "state/workspace.h"

namespace {

const std::string& filePath() { return fuzzFilePath("archive"); }

// node { struct leaf a; string array names; struct leaf b; array arr; }
// leaf { scalar x; matrix m; sparse matrix sp; string s; }: the definitions of the seeds.
Workspace* seedWorkspace() {
    static StructMemberDef leaf[] = {{VT_SCALAR, 0, "x"}, {VT_MAT, 0, "m"}, {VT_SPARSEMAT, 0, "sp"}, {VT_STRING, 0, "s"}};
    static StructMemberDef node[] = {{VT_OSTRUCT, 0, "a"}, {VT_STRARRAY, 0, "names"}, {VT_OSTRUCT, 0, "b"}, {VT_ARRAY, 0, "arr"}};
    static StructDef defs[] = {{4, 0, "leaf", leaf}, {4, 1, "node", node}};
    static Workspace* ws = [] {
        auto* w = new Workspace();
        w->structDefs = {2, defs};
        return w;
    }();
    return ws;
}

void readEntry(const OxaArchive* a, const ArchiveEntry* e) {
    ValueCell v{};
    if (e->type == OXA_SPARSE) {
        if (oxaReadSparseValue(a, e, &v) == 0) valFreeSparse(&v);
        return;
    }
    if (e->type == OXA_STRUCT) {
        char name[36];
        (void)oxaReadStructTypeName(a, e, name);
        Workspace* ws = seedWorkspace();
        for (int32_t d = 0; d < ws->structDefs.count; ++d)
            if (oxaReadStructValue(ws, a, e, d, &v) == 0) structValueFree(ws, &v);
        return;
    }
    if (oxaReadValue(a, e, &v) == 0) std::free(v.data);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    FILE* f = std::fopen(filePath().c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    ValueCell name{};
    char path[1100];
    std::snprintf(path, sizeof path, "%s", filePath().c_str());
    valSetString(&name, path, std::strlen(path) + 1);
    OxaArchive a;
    if (oxaOpenArchive(&name, FILEIO_READ, &a) != 0) return 0;
    ArchiveEntry e{};
    if (oxaReadRecord(&a, data[0], &e) == 0 && oxaCheckEntry(&a, &e) == 0) readEntry(&a, &e);
    if (oxaReadDirectory(&a) != 0) return 0;
    for (size_t k = 0; k < a.entries.size(); ++k) {
        if (oxaEntryAt(&a, k, &e) == 0) readEntry(&a, &e);
    }
    return 0;
}
