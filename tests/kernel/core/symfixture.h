// Test fixture of the symbol built-ins: a workspace with symbol tables, a run state at the main
// level, a value stack and a freed-block set; program output and error reports are captured.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "values/structdef.h"
#include "values/freedblocks.h"
#include "core/sourcefiles.h"
#include "core/stackwhack.h"
#include "core/symtable.h"
#include "values/valuecell.h"
#include "core/wsnew.h"
#include "state/execstate.h"
#include "errorcapture.h"
#include "hashpool/addressset.h"

// The text is static because the output hook is a plain function pointer without an object. It
// outlives a test, so SetUp clears it, and a test that captures twice clears it in between.
struct OutputCapture {
    static inline std::string text;
    static void onOutput(const char* t) { text += t; }
};

class SymbolTest : public ErrorReportTest {
protected:
    static constexpr int32_t kStackCells = 64;
    // Counts the unnamed directory entry 0 too, so 15 names fit.
    static constexpr int32_t kCapacity = 16;

    void SetUp() override {
        ErrorReportTest::SetUp();
        // The tables must exist before a derived SetUp calls a define helper, since each of those
        // goes through symLookup. An ASSERT that fails here returns from SetUp at once and leaves
        // the later members unset.
        ASSERT_EQ(symTablesCreate(ws.get(), kCapacity), 0);
        ws->stackSize = 2000;
        ws->screenOn = 1;
        ws->coreleft = 1000000.0;
        ws->sourceFiles = srcFileTableCreate();
        exec = new ExecState{};
        exec->ws = ws.get();
        exec->frame = &exec->frames[0];
        ASSERT_EQ(freedBlockSetCreate(&freed), 0);
        memset(stack, 0, sizeof stack);
        OutputCapture::text.clear();
        engThreadSlots().programOutput = &OutputCapture::onOutput;
    }

    void TearDown() override {
        // Starts at 1 because a push raises top first, so cell 0 is never filled by one. It visits
        // the whole stack and not just the cells up to top, as tests set top back to 0 while
        // blocks are still held.
        for (int32_t i = 1; i < kStackCells; ++i)
            if (stack[i].data) valReleaseAny(ws.get(), &stack[i]);
        // The symbols' values are cleared while the tables that list them still exist; the tables
        // themselves go afterwards.
        wsNew(ws.get());
        symTablesFree(ws.get());
        srcFileTableFree(ws->sourceFiles);
        tbbAddressHashFree(ws->cleanupHandlers);
        freedBlockSetDestroy(&freed);
        delete exec;
        ErrorReportTest::TearDown();
    }

    // The global's value entry, created when new.
    SymbolValue* global(const char* name) {
        // The last argument 1 makes the lookup insert an absent name. The result is a byte offset
        // into the value table, not an index, hence the second call to turn it into an entry.
        int64_t off = symLookup(ws.get(), name, 1);
        EXPECT_GT(off, 0) << name;
        return symValueByOffset(ws.get(), off);
    }
    static void makeStatic(ValueCell* c) { c->flags |= VF_STATIC; }

    void defineScalar(const char* name, double x) {
        SymbolValue* v = global(name);
        valSetScalar(&v->cell, x);
        v->kind = VT_SCALAR;
    }
    // Fills the elements with consecutive numbers in storage order: 3 by 4 with the default start
    // gives 1 to 12. The block comes from calloc and the cell keeps it.
    void defineMatrix(const char* name, int64_t rows, int64_t cols, double first = 1.0) {
        SymbolValue* v = global(name);
        auto* d = static_cast<double*>(calloc(size_t(rows * cols), sizeof(double)));
        for (int64_t k = 0; k < rows * cols; ++k) d[k] = first + double(k);
        valSetMatrix(&v->cell, d, rows, cols);
        makeStatic(&v->cell);
        v->kind = VT_MAT;
    }
    void defineString(const char* name, const char* s) {
        SymbolValue* v = global(name);
        valSetStringDup(&v->cell, s);
        makeStatic(&v->cell);
        v->kind = VT_STRING;
    }
    void defineUninitialized(const char* name, int16_t kind) {
        SymbolValue* v = global(name);
        // Rows, columns, size and data all become zero, which leaves a symbol that has a kind but
        // no value.
        memset(&v->cell, 0, sizeof v->cell);
        v->cell.flags = uint32_t(kind) | VF_STATIC;
        v->kind = kind;
    }
    // A 1-d array of the given order holding 0, 1, 2, ...
    void defineArray(const char* name, const std::initializer_list<double>& orders) {
        SymbolValue* v = global(name);
        uint64_t n = 1;
        for (double o : orders) n *= uint64_t(o);
        // The block holds the orders first and the elements after them: {2, 3} needs 2 + 6 = 8
        // words, or 64 bytes.
        uint64_t words = orders.size() + n;
        auto* d = static_cast<double*>(calloc(words, sizeof(double)));
        uint64_t k = 0;
        for (double o : orders) d[k++] = o;
        // k still equals the number of orders after the loop above, so the elements start right
        // behind them.
        for (uint64_t e = 0; e < n; ++e) d[k + e] = double(e);
        memset(&v->cell, 0, sizeof v->cell);
        v->cell.flags = VT_ARRAY | VF_STATIC;
        v->cell.rows = int64_t(orders.size());
        v->cell.size = words;
        v->cell.data = d;
        v->kind = VT_ARRAY;
    }
    // A structure definition without members; its index in the table is returned.
    int32_t addStructDef(const char* name) {
        StructDefTable& t = ws->structDefs;
        // realloc may move the table, so a reference to a definition taken before this call is
        // stale afterwards; d is therefore bound only after it.
        t.defs = static_cast<StructDef*>(realloc(t.defs, size_t(t.count + 1) * sizeof(StructDef)));
        StructDef& d = t.defs[t.count];
        memset(&d, 0, sizeof d);
        strncpy(d.name, name, STRUCT_NAME_LEN);
        d.index = t.count;
        return t.count++;
    }
    // A structure of two members per element: a scalar and a matrix of two elements; defIndex goes in
    // the value word.
    void defineStruct(const char* name, int32_t defIndex, int64_t rows = 1, int64_t cols = 1) {
        SymbolValue* v = global(name);
        const uint32_t members = 2;
        // Each element takes two consecutive records, x and then y, so a 2 by 3 structure has 12
        // records and the loop steps by 2.
        uint64_t records = members * uint64_t(rows * cols);
        auto* m = static_cast<StructMember*>(calloc(records, sizeof(StructMember)));
        for (uint64_t r = 0; r < records; r += members) {
            m[r].type = VT_SCALAR;
            strcpy(m[r].name, "x");
            m[r + 1].type = VT_MAT;
            strcpy(m[r + 1].name, "y");
            valSetScalar(&m[r].cell, 7.0);
            // Every element gets its own block for y, because each member cell refers to its data
            // separately.
            auto* d = static_cast<double*>(malloc(2 * sizeof(double)));
            d[0] = 1.5;
            d[1] = 2.5;
            valSetMatrix(&m[r + 1].cell, d, 1, 2);
            makeStatic(&m[r + 1].cell);
        }
        memset(&v->cell, 0, sizeof v->cell);
        // The value word is read as bits, not as a number: the member count sits in the upper 32
        // bits and the definition index in the lower 32. The cast to uint32_t keeps a negative
        // index from spreading into the count.
        v->cell.value = std::bit_cast<double>((uint64_t(members) << 32) | uint32_t(defIndex));
        v->cell.flags = VT_OSTRUCT | VF_STATIC;
        v->cell.rows = rows;
        v->cell.cols = cols;
        // The size is in 8-byte words, so the record size is divided by 8 before it is multiplied
        // by the number of records.
        v->cell.size = records * (sizeof(StructMember) / 8);
        v->cell.data = m;
        v->kind = VT_OSTRUCT;
    }
    // A procedure with a code block of the given bytes (0: undefined) and counts.
    void defineProc(const char* name, int16_t kind, uint64_t codeBytes, uint32_t returns, uint32_t args,
                    bool refersGlobals) {
        SymbolValue* v = global(name);
        memset(&v->cell, 0, sizeof v->cell);
        v->cell.flags = uint32_t(kind) | (returns << PROC_RETURNS_SHIFT) | (args << PROC_ARGS_SHIFT) |
                        (refersGlobals ? PROC_REFERS_GLOBALS : 0); // counts use bits 8-29, marks included
        // With zero bytes the data pointer, size and rows stay zero from the memset, which is how
        // a procedure without a body looks.
        if (codeBytes) {
            v->cell.data = calloc(1, codeBytes);
            // Rounds up to whole words: 64 bytes give 8 and 65 give 9. The exact byte count is
            // kept in rows.
            v->cell.size = (codeBytes + 7) / 8;
            v->cell.rows = int64_t(codeBytes);
        }
        v->kind = kind;
    }

    // Pushes onto the value stack.
    void pushString(const char* s) { valSetStringDup(&stack[++top], s); }
    void pushScalar(double x) { valSetScalar(&stack[++top], x); }
    // Makes a single column with one row for each value, in the order given.
    void pushMatrix(std::initializer_list<double> column) {
        auto* d = static_cast<double*>(malloc(column.size() * sizeof(double)));
        size_t k = 0;
        for (double x : column) d[k++] = x;
        valSetMatrix(&stack[++top], d, int64_t(column.size()), 1);
    }
    // An 8-byte name as a double, as a character element holds it.
    static double nameAsDouble(const char* s) {
        char b[8] = {};
        // Copies at most eight bytes. A shorter name is padded with zeros, while one of eight or
        // more fills the double and has no terminator.
        memcpy(b, s, strnlen(s, 8));
        return std::bit_cast<double>(b);
    }

    ExecState* exec = nullptr;
    FreedBlockSet* freed = nullptr;
    ValueCell stack[kStackCells];
    // Index of the topmost filled cell; 0 means that the stack is empty.
    int32_t top = 0;
};
