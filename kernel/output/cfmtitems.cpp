// Output rows of sprintf and __formatstr: a single row measured, allocated at its final size and
// written with the same arguments; many rows written one by one into one reused buffer; a long
// column formatted in waves of chunks of rows on the task pool, each chunk into its own reused
// buffer, joined in order.
#include "output/cfmtitems.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "base/kstrlist.h"
#include "values/blockalloc.h"
#include "values/kbufvalue.h"
#include "values/valuecell.h"
#include "output/cfmt.h"
#include "output/outerrors.h"
#include "state/interrupts.h"

namespace {

constexpr size_t CFMT_ROW_FIRST_BYTES = 256; // the row buffer's first size; it grows to the longest row
constexpr int64_t CFMT_CHUNK_ROWS = 4096;   // rows of one task; a column this long or shorter stays serial

// The rows of one chunk: their texts with terminators one after the other, each text's length
// with its terminator, and the error of the first row that failed (0 when none did).
struct RowChunk {
    std::vector<char> chars;
    std::vector<uint64_t> lengths;
    size_t used = 0;
    int32_t error = 0;
};

// Formats rows first..last-1 into the chunk. A row's text ends at its first terminator, as a
// string list keeps it.
void formatChunk(Workspace* ws, const CfmtProgram& format, ValueCell* inputs, int64_t first, int64_t last,
                 RowChunk* c) {
    c->used = 0;
    c->error = 0;
    c->lengths.clear();
    try {
        c->lengths.reserve(size_t(last - first));
        if (c->chars.size() < 2 * CFMT_ROW_FIRST_BYTES) c->chars.resize(2 * CFMT_ROW_FIRST_BYTES);
        for (int64_t r = first; r < last; ++r) {
            if (r == first + 1) { // room for rows as long as the first, and some more
                const size_t guess = (c->used * size_t(last - first)) / 8 * 9 + 2 * CFMT_ROW_FIRST_BYTES;
                if (c->chars.size() < guess) c->chars.resize(guess);
            }
            if (c->chars.size() - c->used < CFMT_ROW_FIRST_BYTES) c->chars.resize(c->chars.size() * 2);
            int64_t n = cfmtRun(ws, c->chars.data() + c->used, c->chars.size() - c->used, format, inputs, r);
            if (n >= 0 && uint64_t(n) >= c->chars.size() - c->used) { // a longer row: room for it, once
                c->chars.resize(c->used + size_t(n) + 1 + c->chars.size());
                n = cfmtRun(ws, c->chars.data() + c->used, c->chars.size() - c->used, format, inputs, r);
            }
            if (n < 0) {
                c->error = int32_t(n);
                return;
            }
            const size_t len = std::strlen(c->chars.data() + c->used) + 1;
            c->lengths.push_back(len);
            c->used += len;
        }
    } catch (const std::bad_alloc&) {
        c->error = -ERR_NOMEM;
    }
}

// Dataframe items read their label and date texts through the workspace's metadata registry,
// which is not shared between threads: only columns without them are split into tasks.
bool rowsShareable(const ValueCell* inputs, int32_t count) {
    for (int32_t k = 0; k < count; ++k)
        if (valIsDataframe(&inputs[k])) return false;
    return true;
}

// body(k) for every chunk k on the task pool. Isolated: while it waits, this thread takes no other
// task of its arena, such as another thread task of a threadfor, which would run on top of this
// run's per-thread state.
template <class Body>
void eachChunk(size_t chunks, const Body& body) {
    tbb::this_task_arena::isolate([&] {
        tbb::parallel_for(tbb::blocked_range<size_t>(0, chunks, 1), [&](const tbb::blocked_range<size_t>& b) {
            for (size_t k = b.begin(); k != b.end(); ++k) body(k);
        });
    });
}

// Chunks formatted at once: a few per thread, so that the chunk buffers stay small and are
// reused from wave to wave while the column's block grows.
size_t chunksPerWave() {
    const int threads = tbb::this_task_arena::max_concurrency();
    return size_t(threads > 2 ? threads : 2) * 4;
}

// Rows 0..R-1 formatted in waves of chunks on the task pool, each wave laid out at the end of
// the block of an R x 1 string array (*column, *blockWords) as it grows: 0, or the negated error
// of the first row that failed. The block is reserved for the remaining rows at the longest row
// so far (pages not yet written take no memory) and cut to its size at the end.
int32_t formatColumnInChunks(Workspace* ws, const CfmtProgram& format, ValueCell* inputs, int64_t R,
                             char** column, uint64_t* blockWords) {
    const size_t chunks = size_t((R + CFMT_CHUNK_ROWS - 1) / CFMT_CHUNK_ROWS);
    const size_t wave = chunksPerWave();
    std::vector<RowChunk> parts;
    try {
        parts.resize(wave < chunks ? wave : chunks);
    } catch (const std::bad_alloc&) {
        return -ERR_NOMEM;
    }
    const uint64_t table = uint64_t(R) * STRARRAY_ENTRY_BYTES;
    char* block = nullptr;
    uint64_t capacity = 0, chars = 0, longest = 0;
    std::vector<uint64_t> at(parts.size()); // each chunk's place in the character area
    for (size_t w0 = 0; w0 < chunks; w0 += wave) {
        if (engStopPoll()) { // between waves, on the thread of the run
            std::free(block);
            return -ERR_USER_INTERRUPT;
        }
        const size_t n = chunks - w0 < wave ? chunks - w0 : wave;
        eachChunk(n, [&](size_t k) {
            const int64_t first = int64_t(w0 + k) * CFMT_CHUNK_ROWS;
            const int64_t last = first + CFMT_CHUNK_ROWS < R ? first + CFMT_CHUNK_ROWS : R;
            formatChunk(ws, format, inputs, first, last, &parts[k]);
        });
        uint64_t need = chars;
        for (size_t k = 0; k < n; ++k) {
            if (parts[k].error) {
                std::free(block);
                return parts[k].error;
            }
            at[k] = need;
            need += parts[k].used;
            for (uint64_t len : parts[k].lengths) longest = len > longest ? len : longest;
        }
        if (table + need > capacity) {
            const uint64_t done = uint64_t(w0 + n) * uint64_t(CFMT_CHUNK_ROWS);
            const uint64_t rest = done < uint64_t(R) ? uint64_t(R) - done : 0;
            const uint64_t want = valWordsFor(table + need + rest * (longest + longest / 4)) * 8;
            char* grown = static_cast<char*>(block ? std::realloc(block, size_t(want)) : valBlockAlloc(size_t(want)));
            if (!grown) {
                std::free(block);
                return -ERR_NOMEM;
            }
            block = grown;
            capacity = want;
        }
        auto* entries = reinterpret_cast<StrArrayEntry*>(block);
        eachChunk(n, [&](size_t k) {
            const RowChunk& c = parts[k];
            uint64_t offset = at[k];
            StrArrayEntry* e = entries + (w0 + k) * size_t(CFMT_CHUNK_ROWS);
            for (uint64_t len : c.lengths) {
                *e++ = StrArrayEntry{offset, len};
                offset += len;
            }
            std::memcpy(block + table + at[k], c.chars.data(), c.used);
        });
        chars = need;
    }
    const uint64_t words = valWordsFor(table + chars);
    if (words * 8 < capacity) // a smaller block keeps its place
        if (char* cut = static_cast<char*>(std::realloc(block, size_t(words * 8)))) block = cut;
    std::memset(block + table + chars, 0, size_t(words * 8 - table - chars));
    *column = block;
    *blockWords = words;
    return 0;
}

} // namespace

int64_t cfmtFormatRow(Workspace* ws, char** text, const char* format, ValueCell* inputs, int32_t count, int64_t row) {
    *text = nullptr;
    int64_t n = cfmtMeasure(ws, format, inputs, count, row);
    if (n < 0) return n;
    uint64_t size = (uint64_t(n) + 1 + 7) & ~uint64_t(7);
    char* t = static_cast<char*>(std::malloc(size));
    if (!t) return -ERR_NOMEM;
    std::memset(t + size - 8, 0, 8);
    int64_t m = cfmtToBuffer(ws, t, uint64_t(n) + 1, format, inputs, count, row);
    if (m < 0 || m != n) {
        std::free(t);
        return m < 0 ? m : -ERR_NOMEM;
    }
    *text = t;
    return n + 1;
}

int32_t cfmtFormatItems(Workspace* ws, const char* format, ValueCell* inputs, int32_t count, ValueCell* result,
                        ValueCell* stack, int32_t top) {
    int64_t R = 1;
    for (int32_t k = 0; k < count; ++k) {
        ValueCell* c = &inputs[k];
        uint32_t t = valType(c);
        if (valIsEmpty(c) && t != VT_SCALAR) return -ERR_MATRIX_EMPTY;
        if (t == VT_ARRAY) return CFMT_ITEMS_NDARRAY;
        if (t == VT_SPARSEMAT) return CFMT_ITEMS_SPARSE;
        if (t == VT_OSTRUCT || t == VT_POSTRUCT) return CFMT_ITEMS_STRUCT;
        int64_t rows = (t == VT_MAT || t == VT_STRARRAY) ? c->rows : 1;
        if (rows > 1 && R > 1 && rows != R) return -ERR_ARGUMENTS_NOT_CONFORMABLE;
        if (rows > R) R = rows;
    }
    auto releaseArgs = [&] {
        for (ValueCell* c = stack + top; c > result; --c) valRelease(ws, c);
    };
    if (R == 1) {
        char* text;
        int64_t size = cfmtFormatRow(ws, &text, format, inputs, count, 0);
        if (size < 0) return int32_t(size);
        releaseArgs();
        valSetString(result, text, uint64_t(size));
        return 0;
    }
    CfmtProgram program;
    if (cfmtCompile(format, count, &program)) return -ERR_NOMEM;
    if (R > CFMT_CHUNK_ROWS && rowsShareable(inputs, count)) {
        char* block;
        uint64_t words;
        if (int32_t e = formatColumnInChunks(ws, program, inputs, R, &block, &words)) return e;
        releaseArgs();
        result->flags = VT_STRARRAY; // as a string list becomes a column
        result->rows = R;
        result->cols = 1;
        result->size = words;
        result->data = block;
        return 0;
    }
    KStrList list{};
    if (kstrlistInit(&list, uint64_t(R))) return -ERR_NOMEM;
    std::vector<char> text(CFMT_ROW_FIRST_BYTES);
    for (int64_t r = 0; r < R; ++r) {
        int64_t n = engStopPollAt(r) ? -ERR_USER_INTERRUPT : cfmtRun(ws, text.data(), text.size(), program, inputs, r);
        if (n >= 0 && uint64_t(n) >= text.size()) { // a longer row: the buffer grows to it, once
            try {
                text.resize(size_t(n) + 1);
            } catch (const std::bad_alloc&) {
                n = -ERR_NOMEM;
            }
            if (n >= 0) n = cfmtRun(ws, text.data(), text.size(), program, inputs, r);
        }
        if (n < 0 || kstrlistAppend(&list, text.data())) {
            kstrlistFree(&list);
            return n < 0 ? int32_t(n) : -ERR_NOMEM;
        }
    }
    releaseArgs();
    if (kstrlistToColumn(&list, result)) {
        kstrlistFree(&list);
        return -ERR_NOMEM; // the arguments are gone; the caller's exit releases the rest
    }
    return 0;
}
