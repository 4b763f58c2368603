// commandeerm and commandeersa: a block that the engine's allocator lent to foreign code becomes a
// matrix's or string array's own data. Only recorded blocks of sufficient size are adopted.
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/dblconvert.h"
#include "base/errortable.h"
#include "values/lentblocks.h"
#include "core/matcreate.h"
#include "core/stackwhack.h"
#include "matrix/create/createhandlers.h"
#include "matrix/mathandlers.h"
#include "values/builtincall.h"

namespace {

enum class Adopt { Matrix, StringArray };


// Bytes a string array of n elements uses in block (bytes long): the entry table and the
// characters up to the last element's terminator; 0 when an entry leaves the block or an
// element lacks its terminator.
uint64_t stringArrayBytes(const unsigned char* block, uint64_t bytes, uint64_t n) {
    const unsigned __int128 table = (unsigned __int128)n * STRARRAY_ENTRY_BYTES;
    if (table > bytes) return 0;
    const uint64_t chars = bytes - uint64_t(table);
    const unsigned char* text = block + uint64_t(table);
    uint64_t used = 0;
    for (uint64_t i = 0; i < n; i++) {
        StrArrayEntry e;
        std::memcpy(&e, block + i * STRARRAY_ENTRY_BYTES, sizeof e);
        if (e.length < 1 || e.offset > chars || e.length > chars - e.offset) return 0;
        if (text[e.offset + e.length - 1] != 0) return 0;
        if (i == n - 1) used = e.offset + e.length;
    }
    return uint64_t(table) + used;
}

int32_t adopt(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top, Adopt kind) {
    if (int32_t err = matCheckArgs(frame, stack, top, 3)) return StackWhackError(ws, stack, freed, top, err);
    double r = 0, c = 0, address = 0;
    int32_t err = argFirstElement(builtinArg(stack, top, 3, 1), ERR_TYPE_MISMATCH, &r, ARG_EMPTY);
    if (!err) err = argFirstElement(builtinArg(stack, top, 3, 2), ERR_TYPE_MISMATCH, &c, ARG_EMPTY);
    if (!err) err = argFirstElement(builtinArg(stack, top, 3, 3), ERR_TYPE_MISMATCH, &address, ARG_EMPTY);
    const uint64_t rows = truncU64(r), cols = truncU64(c);
    const unsigned __int128 n = (unsigned __int128)rows * cols;
    if (!err && (rows == 0 || cols == 0 || n > MAT_CREATE_MAX_ELEMENTS)) err = ERR_TYPE_MISMATCH;
    if (err) return StackWhackError(ws, stack, freed, top, err);

    void* block = reinterpret_cast<void*>(std::bit_cast<uintptr_t>(address));
    size_t bytes = 0;
    if (!block || !lentBlockTake(block, &bytes)) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    uint64_t words;
    if (kind == Adopt::Matrix) {
        words = uint64_t(n);
        if (words > bytes / sizeof(double)) words = 0;
    } else {
        words = valWordsFor(stringArrayBytes(static_cast<const unsigned char*>(block), bytes, uint64_t(n)));
        if (words && words * 8 > bytes) { // the last word is partly outside the block: pad it
            void* grown = std::realloc(block, size_t(words) * 8);
            if (!grown) {
                lentBlockRecord(block, bytes);
                return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
            }
            std::memset(static_cast<char*>(grown) + bytes, 0, size_t(words) * 8 - bytes);
            block = grown;
        }
    }
    if (!words) { // the block stays lent, as it was
        lentBlockRecord(block, bytes);
        return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    }

    matReleaseRest(ws, stack, top, 3);
    ValueCell* res = builtinArg(stack, top, 3, 1);
    valReleaseAny(ws, res);
    valSetMatrix(res, block, int64_t(rows), int64_t(cols));
    if (kind == Adopt::StringArray) res->flags = VT_STRARRAY;
    res->size = words;
    return matResultIndex(top, 3);
}

} // namespace

MAT_BUILTIN(intr_commandeerm) { return adopt(ws, stack, freed, frame, top, Adopt::Matrix); }

MAT_BUILTIN(intr_commandeersa) { return adopt(ws, stack, freed, frame, top, Adopt::StringArray); }
