// The tokenizeinstruction built-in: the tokens of a source text with their kinds, positions and
// scan errors. Not the scanner (srcscan.l) nor the parser (srcparse.cpp).
#include "parser/tokenize.h"

#include <cstdlib>
#include <cstring>

#include "values/blockalloc.h"
#include "state/callframe.h"
#include "base/errortable.h"
#include "base/kstrlist.h"
#include "values/kbufvalue.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "parser/srcparse.h"

namespace {

// Replaces a text on the evaluation stack by two results: a column of token texts in the
// argument's own cell and a matrix with one row per token in the cell above. The text is scanned
// and parsed first, then the list and the matrix block are filled side by side from the token
// records, and only then is the argument released. Each failure exit frees what is held at that
// point and leaves through StackWhackError.
constexpr int64_t TOKEN_ROW_FIELDS = 6; // kind, start column, end column, start line, end line, error

void setMissing(ValueCell* c) {
    *c = ValueCell{};
    valSetMissing(c);
    c->size = 1;
    c->rows = 1;
    c->cols = 1;
}

} // namespace

int32_t intr_tokenizeinstruction(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame,
                                 int32_t top) {
    // Arguments are counted from the frame's base, or from 0 without a frame; only the topmost
    // cell is read.
    if (top - (frame ? frame->top : 0) < 1) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* arg = &stack[top];
    if (arg->flags & VF_REFERENCE) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    int32_t err = 0;
    const char* text = valToCStr(ws, arg, &err);
    if (err || !text) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    const size_t len = strlen(text);
    // An empty text is not scanned at all, so a null scan is an error only when len is not 0.
    ScanResult* scan = len ? srcScanParse(nullptr, ws, "<buffer>", text, len) : nullptr;
    if (len && !scan) return StackWhackError(ws, stack, freed, top, ERR_INVALID_ARG);
    const size_t count = scan ? scan->tokens.size() : 0;
    if (count == 0) { // no token: two missing values
        srcScanResultFree(scan);
        valRelease(ws, arg);
        setMissing(arg);
        setMissing(&stack[top + 1]);
        return top + 1;
    }
    KStrList list{};
    if (int32_t rc = kstrlistInit(&list, count)) {
        srcScanResultFree(scan);
        return StackWhackError(ws, stack, freed, top, rc);
    }
    double* rows = static_cast<double*>(valBlockAlloc(count * TOKEN_ROW_FIELDS * sizeof(double)));
    if (!rows) {
        kstrlistFree(&list);
        srcScanResultFree(scan);
        return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    }
    for (size_t i = 0; i < count; ++i) {
        const TokenRecord& rec = scan->tokens[i];
        if (int32_t rc = kstrlistAppend(&list, rec.text)) {
            std::free(rows);
            kstrlistFree(&list);
            srcScanResultFree(scan);
            return StackWhackError(ws, stack, freed, top, rc);
        }
        // Rows lie one after another: token 2 starts at element 12, and its error is element 17.
        double* row = rows + i * TOKEN_ROW_FIELDS;
        row[0] = double(rec.kind);
        row[1] = double(rec.startColumn);
        row[2] = double(rec.endColumn);
        row[3] = double(rec.startLine);
        row[4] = double(rec.endLine);
        row[5] = double(rec.error);
    }
    srcScanResultFree(scan);
    // The argument is released only here, after the last use of its text, because its cell takes
    // the first result.
    valRelease(ws, arg);
    *arg = ValueCell{};
    if (int32_t rc = kstrlistToColumn(&list, arg)) {
        std::free(rows);
        kstrlistFree(&list);
        return StackWhackError(ws, stack, freed, top, rc);
    }
    stack[top + 1] = ValueCell{};
    // The block now belongs to the result cell and is no longer freed here.
    valSetMatrix(&stack[top + 1], rows, int64_t(count), TOKEN_ROW_FIELDS);
    return top + 1;
}
