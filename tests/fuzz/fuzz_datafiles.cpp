// Fuzz target: the readers of matrix, string and procedure files, number text files and
// structure files on arbitrary file contents.
// Input: a selector byte (reader and what a load asks for), then the file's bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <unistd.h>

#include "values/structdef.h"
#include "core/structvalue.h"
#include "values/valuecell.h"
#include "files/matfiles/asciiload.h"
#include "files/matfiles/matfile.h"
#include "files/matfiles/structfile.h"
#include "state/workspace.h"

namespace {

StructMemberDef pointMembers[] = {{VT_SCALAR, 0, "x"}, {VT_MAT, 0, "y"}};
StructMemberDef shapeMembers[] = {{VT_STRING, 0, "name"}, {VT_OSTRUCT, 0, "corner"}, {VT_STRARRAY, 0, "tags"},
                                  {VT_ARRAY, 0, "a"}};
StructDef defs[] = {{2, 0, "Point", pointMembers}, {4, 1, "Shape", shapeMembers}};

Workspace* workspace() {
    static Workspace* ws = [] {
        auto* w = new Workspace{};
        w->structDefs = {2, defs};
        w->complexChar = 'i';
        return w;
    }();
    return ws;
}

// The input's file, removed at exit by the object that holds its name.
struct DataFile {
    std::string path;
    ~DataFile() { std::remove(path.c_str()); }
};

const std::string& filePath() {
    static const DataFile file{[] {
        const char* tmp = std::getenv("TMPDIR");
        return std::string(tmp && *tmp ? tmp : "/tmp") + "/orvex-fuzz-datafile-" + std::to_string(getpid());
    }()};
    return file.path;
}

void release(Workspace* ws, ValueCell* c) {
    if (valType(c) == VT_OSTRUCT) structValueFree(ws, c);
    else std::free(c->data);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t sel = data[0];
    FILE* f = std::fopen(filePath().c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    Workspace* ws = workspace();
    ValueCell out{};
    switch (sel % 4) {
    case 0: case 1: {
        static const uint32_t magics[] = {0, MAGIC_V92_MATRIX, MAGIC_V92_STRING, MAGIC_V92_PROC};
        const int32_t kind = (sel >> 2) % 4;
        if (matfileRead(ws, nullptr, filePath().c_str(), kind, magics[(sel >> 4) % 4], sel % 4, &out) == 0) release(ws, &out);
        break;
    }
    case 2:
        if (asciiReadFile(ws, nullptr, filePath().c_str(), &out) == 0) release(ws, &out);
        break;
    default:
        if (structFileRead(ws, filePath().c_str(), (sel >> 2) % 2, &out) == 0) release(ws, &out);
        break;
    }
    return 0;
}
