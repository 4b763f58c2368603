// Argument conventions of the dataframe built-ins: the call record with its error exits, the
// dataframe test, column references and making a dataframe of a plain value.
// Not the built-ins themselves (dfqueries.cpp, dfsetmeta.cpp, dfjoin.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "values/builtincall.h"

// One call of a dataframe built-in: its arguments above the marker (or the frame base).
struct DfCall : BuiltinCall {
    bool marker = false; // the arguments lie above an optional-argument marker

    // Releases the stack and reports err naming the built-in and, when given, the argument.
    int32_t fail(const ValueCell* a, int32_t err) const;
    int32_t failf(int32_t err, const char* fmt, ...) const __attribute__((format(printf, 3, 4)));
    // A failure that trap 1 turns into the error code as the result (any message written before);
    // without it fail(nullptr, err).
    int32_t failTrappable(int32_t err) const;
    // Releases every argument but the first and leaves `result` in the first argument's (or the
    // marker's) cell; returns the new top.
    int32_t finish(ValueCell* result) const;
    // The built-in's name for messages.
    const char* name() const;
};

// Reads the argument count: 0, or the error exit's return value in *exit.
bool dfBeginCall(DfCall* call, Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed,
                 CallFrame* frame, int32_t top, int32_t opcode, int32_t least, int32_t most, bool withMarker,
                 int32_t* exit);
// A dataframe argument: 0, 731, 436 or 117.
int32_t dfCheckDataframe(const ValueCell* c);
// A reference list: 0, 732 or 71; its element count into *n.
int32_t dfReferenceCount(const ValueCell* ref, int64_t* n);
// The 0-based column that element i of ref names, or a negated error number (messages written).
int64_t dfColumnIndexFromArg(Workspace* ws, const ValueCell* df, ValueCell* ref, int64_t i);
// Elements 0 to n-1 resolved; 0 or the first error (positive).
int32_t dfColumnIndexList(Workspace* ws, const ValueCell* df, ValueCell* ref, int64_t n, std::vector<int64_t>* out);

// A header getter: the text of header i into *text; 0 or an error number.
using DfHeaderGetter = int32_t (*)(Workspace* ws, ValueCell* headers, int64_t count, int64_t i, const char** text);
// Makes a dataframe of a value in place: 0 or an error number (messages written).
int32_t dfEnsureMetainfo(Workspace* ws, ValueCell* c, int32_t sorted, ValueCell* headers, int64_t count,
                         DfHeaderGetter getter);
