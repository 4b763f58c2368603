// SAS, Stata and SPSS files: the __rs built-ins over the statistical-package layer, and the
// handles of kind 4 that the query built-ins and close serve.
#include "files/statpkg/rsfiles.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <unistd.h>

#include "core/dispatch.h"
#include "base/errortable.h"
#include "core/messages.h"
#include "core/opcodes.h"
#include "base/paths.h"
#include "core/stackwhack.h"
#include "core/trap.h"
#include "values/valuecell.h"
#include "files/datasets/datasethandlers.h"
#include "files/dataframes/dfargs.h"
#include "files/io/filetable.h"
#include "rsbridge/rsbridge.h"
#include "state/execstate.h"
#include "state/interrupts.h"
#include "state/filehandle.h"
#include "state/workspace.h"

namespace {

// The one byte taken off is the terminator's: a path of exactly RS_PATH_MAX characters still fits
// when intr_rsopen copies strlen + 1 bytes into the record's name.
constexpr size_t RS_PATH_MAX = sizeof FileHandleRecord::name - 1; // what a handle holds whole
constexpr size_t RS_ENCODING_MAX = 99;
constexpr int32_t RS_MESSAGES_SHOWN = 4;

// A handle keeps its bridge context as raw pointer bytes in kindIds, so the field must be at least
// as wide as a pointer or the copy in intr_rsopen would overrun it.
static_assert(sizeof(RsContext*) <= sizeof(FileHandleRecord::kindIds));

// Copies the pointer out byte by byte, the reverse of the memcpy in intr_rsopen, so kindIds needs
// no pointer alignment. The bytes mean a context only in a record of kind FILE_KIND_RSBRIDGE,
// which is why the built-ins run handleArg first.
RsContext* contextOf(const FileHandleRecord& r) {
    RsContext* c;
    std::memcpy(&c, r.kindIds, sizeof c);
    return c;
}

int32_t closeHandle(FileHandleRecord* r) { return rs_orvex_context_close(contextOf(*r)); }

// Null covers both a cell that is no string and a string cell without data, so callers report the
// two alike. The pointer belongs to the cell and must not be used after the argument is released.
const char* stringArg(const ValueCell* c) {
    if (valType(c) != VT_STRING || !c->data) return nullptr;
    return static_cast<const char*>(c->data);
}

// A file argument made absolute into out (RS_PATH_MAX + 1 bytes at least): 0, wrongType when it
// is not a string or not a path, or ERR_PATH_TOO_LONG when it is longer than a handle holds.
int32_t pathArg(const ValueCell* c, char* out, int32_t wrongType) {
    const char* s = stringArg(c);
    if (!s) return wrongType;
    // Tested before the copy, so that snprintf can never cut a long name short and leave a
    // different path that might exist.
    if (std::strlen(s) > RS_PATH_MAX) return ERR_PATH_TOO_LONG;
    std::snprintf(out, RS_PATH_MAX + 1, "%s", s);
    // The name is rewritten in place and can grow by the current folder, so a name that passed the
    // first length test has to pass a second one.
    if (pathMakeAbsolute(out) == 0) return std::strlen(out) <= RS_PATH_MAX ? 0 : ERR_PATH_TOO_LONG;
    // Not made absolute: a relative name that the current folder makes too long, or no path.
    char cwd[PATH_MAX];
    // The joined length is folder, slash and name: a folder of 200 characters and a name of 100
    // make 200 + 1 + 100 = 301. An absolute name or a failing getcwd leaves tooLong false, and the
    // caller's wrongType is returned.
    const bool tooLong = s[0] != '/' && getcwd(cwd, sizeof cwd) && std::strlen(cwd) + 1 + std::strlen(s) > RS_PATH_MAX;
    return tooLong ? ERR_PATH_TOO_LONG : wrongType;
}

// A name of 99 characters passes and one of 100 gives null, which callers report as a wrong type,
// the same as for an argument that is no string.
const char* encodingArg(const ValueCell* c) {
    const char* s = stringArg(c);
    return s && std::strlen(s) <= RS_ENCODING_MAX ? s : nullptr;
}

// The layer's failure (a damaged or truncated file): its first messages, then 117; under trap 1
// no messages and the error code 117 as the result. Rows that do not fit in memory (rc
// RS_NO_MEMORY): the message, then 30, which trap 1 turns into the result.
int32_t failWithMessages(const DfCall& call, void* messages, int32_t count, int rc = 1) {
    // Polled before the return code is looked at, since a read broken off by a stop request also
    // arrives here as a failure and would otherwise be reported as a damaged file.
    if (engStopPoll()) { // the read ended at a stop request: no messages of its own
        std::free(messages);
        return call.fail(nullptr, ERR_USER_INTERRUPT);
    }
    // Comes before the trap test because the messages are shown here in either trap mode;
    // failTrappable then settles whether error 30 stops the program or becomes the result.
    if (rc == RS_NO_MEMORY) {
        rsReportMessages(call.ws, messages, count);
        return call.failTrappable(ERR_NOMEM);
    }
    if (call.st->trapFlags & TRAP_RETURN_CODES) {
        std::free(messages);
        ValueCell code{};
        valSetErrorCode(call.ws, &code, ERR_INVALID_ARG);
        // The first argument is released by hand before call.finish, as in the other built-ins
        // here that end with it.
        valRelease(call.ws, call.arg(1));
        return call.finish(&code);
    }
    // The buffer passes to rsReportMessages, which releases it on every path, so it must not be
    // freed again here.
    rsReportMessages(call.ws, messages, count);
    return call.fail(nullptr, ERR_INVALID_ARG);
}

// The language's empty matrix, or a column of n doubles over data (taken over).
int32_t columnOrEmpty(ValueCell* out, double* data, int32_t n) {
    // A buffer that comes with a count of 0 is still freed, so the caller gives up data whatever
    // the outcome. A nonzero return comes only from making the empty matrix, and callers turn it
    // into ERR_NOMEM.
    if (!data || n <= 0) {
        std::free(data);
        return valSetEmptyMatrix(out);
    }
    valSetMatrix(out, data, n, 1);
    return 0;
}

// A handle argument of kind 4: 0, 80 or 85.
int32_t handleArg(Workspace* ws, const ValueCell* c, int32_t* slot) {
    // On 0 the slot is in range, in use and of the bridge's kind, which is what contextOf relies
    // on.
    if (valGetInt(c, slot) != 0) return ERR_FILE_HANDLE_MUST_INTEGER;
    // The range tests must stay first, since they guard the lookups that index the table by slot.
    // The upper bound is inclusive: slot FILE_HANDLE_SLOTS itself is accepted. A closed handle and
    // one of another kind give the same error.
    if (*slot < FILE_TABLE_FIRST_SLOT || *slot > FILE_HANDLE_SLOTS || !fileTableInUse(ws, *slot) ||
        ws->files[*slot].kind != FILE_KIND_RSBRIDGE)
        return ERR_INVALID_FILE_TYPE;
    return 0;
}

// False means the call has ended: the handler must return *exit at once and leave call alone. On
// true the arguments can be reached through call.arg, counted from 1.
bool beginCall(DfCall* call, VmContext& ctx, int32_t top, uint32_t opcode, int32_t args, int32_t tooFew,
               int32_t* exit) {
    // Too few arguments show as fewer cells above the frame or an assignment target among them.
    bool few = top - ctx.frame->top < args;
    // Skipped when the count is already short, so no cell below the frame is read. With args 3 it
    // looks at top, top - 1 and top - 2.
    for (int32_t k = 0; !few && k < args; ++k) few = (ctx.stack[top - k].flags & VF_REFERENCE) != 0;
    if (few) {
        *exit = StackWhackError(ctx.ws, ctx.stack, ctx.freed, top, tooFew);
        return false;
    }
    return datasetBeginCall(call, ctx, top, opcode, args, exit);
}

} // namespace

// Takes over buffer on every path: it is freed, or it becomes the cell's data. Callers therefore
// never free it afterwards, even on a nonzero return. Earlier contents of the cell are overwritten
// without being released.
int32_t valFromBridgeStringArray(ValueCell* c, int64_t rows, int64_t cols, void* buffer) {
    if (!buffer || rows <= 0 || cols <= 0) {
        // No rows or columns gives a 1 by 1 array holding an empty string, not an empty matrix, so
        // the result is of string array type in either case.
        std::free(buffer);
        const char* empty = "";
        return valSetStringArray(c, 1, 1, &empty);
    }
    // Widened before multiplying, so that large row and column counts do not overflow a narrower
    // type.
    const uint64_t n = uint64_t(rows) * uint64_t(cols);
    // The buffer starts with one entry per element and the last entry is taken to end the text, so
    // its offset plus length gives the text's extent. This holds only while the bridge stores the
    // texts in element order.
    const auto* last = static_cast<const StrArrayEntry*>(buffer) + (n - 1);
    c->flags = VT_STRARRAY;
    c->rows = rows;
    c->cols = cols;
    c->data = buffer;
    // Counts two words per entry plus the text: 3 elements whose last entry has offset 10 and
    // length 6 give 2 * 3 + valWordsFor(16).
    c->size = 2 * n + valWordsFor(last->offset + last->length);
    c->value = 0;
    c->aux = 0;
    return 0;
}

// Takes over messages whatever the count. The buffer is wrapped in a temporary string array so
// that valStringElement can pick out the texts; of 7 messages the first 4 are shown.
void rsReportMessages(Workspace* ws, void* messages, int32_t count) {
    if (messages && count > 0) {
        ValueCell texts{};
        if (valFromBridgeStringArray(&texts, count, 1, messages) == 0) {
            for (int32_t i = 0; i < count && i < RS_MESSAGES_SHOWN; ++i)
                reportErrorf(ws, "%s\n", valStringElement(&texts, uint64_t(i)));
            // Releases the message buffer too, which the cell has owned since the wrap succeeded.
            valRelease(ws, &texts);
        }
        return; // the buffer is the cell's, or released by the failed make
    }
    std::free(messages);
}

// The slot is not checked here: the caller must already know that it is an open handle of the
// bridge's kind. Returns 0, ERR_INVALID_ARG when the bridge fails, or the error of making the
// array.
int32_t rsHandleHeaders(Workspace* ws, int32_t slot, ValueCell* out) {
    void* names = nullptr;
    int32_t count = 0;
    if (rs_orvex_context_get_headers(contextOf(ws->files[slot]), &names, &count) != 0) {
        std::free(names);
        return ERR_INVALID_ARG;
    }
    return valFromBridgeStringArray(out, count, 1, names);
}

int32_t intr_rsheaders(VmContext& ctx, int32_t top) {
    DfCall call;
    int32_t exit;
    if (!beginCall(&call, ctx, top, OPC_RSHEADERS_PRIV, 2, ERR_MISSING_ARGS, &exit)) return exit;
    char path[RS_PATH_MAX + 8];
    if (const int32_t e = pathArg(call.arg(1), path, ERR_INPUT_1_WRONG_TYPE)) return call.fail(call.arg(1), e);
    const char* encoding = encodingArg(call.arg(2));
    if (!encoding) return call.fail(call.arg(2), ERR_INPUT_2_WRONG_TYPE);
    void* messages = nullptr;
    void* names = nullptr;
    int32_t messageCount = 0, count = 0;
    // On failure both buffers still belong to this function: names is freed here, and messages
    // goes to failWithMessages, which disposes of it.
    if (rs_orvex_headers(path, encoding, &messages, &messageCount, &names, &count) != 0) {
        std::free(names);
        return failWithMessages(call, messages, messageCount);
    }
    std::free(messages);
    ValueCell result{};
    // Nothing to free on this exit, because the failed make has already released names.
    if (valFromBridgeStringArray(&result, count, 1, names) != 0) return call.fail(nullptr, ERR_NOMEM);
    valRelease(ctx.ws, call.arg(1));
    return call.finish(&result);
}

// Opens the context, fetches the column types, then takes a table slot. Until the slot is filled
// the context and the type bytes belong to this function, so each failure exit after the open has
// to close the context and free what it holds.
int32_t intr_rsopen(VmContext& ctx, int32_t top) {
    DfCall call;
    int32_t exit;
    if (!beginCall(&call, ctx, top, OPC_RSOPEN_PRIV, 3, ERR_MISSING_ARGS, &exit)) return exit;
    char path[RS_PATH_MAX + 8];
    if (const int32_t e = pathArg(call.arg(1), path, ERR_INPUT_1_WRONG_TYPE)) return call.fail(call.arg(1), e);
    char catalog[RS_PATH_MAX + 8] = "";
    const char* cat = stringArg(call.arg(2));
    if (!cat) return call.fail(call.arg(2), ERR_INPUT_2_WRONG_TYPE);
    // An empty catalog name skips pathArg and reaches the bridge as an empty string; made
    // absolute, it would no longer be empty.
    if (const int32_t e = *cat ? pathArg(call.arg(2), catalog, ERR_INPUT_2_WRONG_TYPE) : 0) return call.fail(call.arg(2), e);
    const char* encoding = encodingArg(call.arg(3));
    if (!encoding) return call.fail(call.arg(3), ERR_INPUT_3_WRONG_TYPE);
    void* messages = nullptr;
    int32_t messageCount = 0, rows = 0, cols = 0;
    RsContext* context = nullptr;
    if (rs_orvex_context_open(path, catalog, encoding, &messages, &messageCount, &rows, &cols, &context) != 0)
        return failWithMessages(call, messages, messageCount);
    std::free(messages);
    double* types = nullptr;
    int32_t typeCount = 0;
    if (rs_orvex_context_get_header_types_extended(context, &types, &typeCount) != 0) {
        std::free(types);
        rs_orvex_context_close(context);
        return call.fail(nullptr, ERR_INVALID_ARG);
    }
    // At least one byte is asked for, so a null result can only mean that memory ran out, even for
    // a file without columns.
    auto* typeBytes = static_cast<uint8_t*>(std::calloc(size_t(cols > 0 ? cols : 1), 1));
    if (!typeBytes) {
        std::free(types);
        rs_orvex_context_close(context);
        return call.fail(nullptr, ERR_NOMEM);
    }
    // Bounded by both counts: with 5 columns and 3 types, bytes 3 and 4 keep the 0 from calloc.
    for (int32_t j = 0; j < cols && j < typeCount; ++j) typeBytes[j] = uint8_t(int32_t(types[j]));
    std::free(types);
    int32_t slot;
    {
        // Held until the record is filled, so that no other holder of the mutex finds a slot that
        // is taken but has no context yet.
        std::lock_guard<std::mutex> lock(ctx.ws->filesMutex);
        slot = fileTableTakeSlotLocked(ctx.ws, FILE_STATE_OS);
        if (slot >= 0) {
            FileHandleRecord& r = ctx.ws->files[slot];
            r.kind = FILE_KIND_RSBRIDGE;
            // The file is read through the bridge's context, so the record has no descriptor of
            // its own.
            r.fd = -1;
            std::memcpy(r.kindIds, &context, sizeof context);
            r.rows = rows;
            r.cols = cols;
            r.columnTypes = typeBytes;
            std::memcpy(r.name, path, std::strlen(path) + 1); // at most RS_PATH_MAX (pathArg)
        }
    }
    // Handled outside the locked block, so closing the context does not hold up other users of the
    // file table.
    if (slot < 0) {
        std::free(typeBytes);
        rs_orvex_context_close(context);
        return call.fail(nullptr, ERR_TOO_MANY_FILES_OPEN);
    }
    ValueCell result{};
    valSetScalar(&result, slot);
    valRelease(ctx.ws, call.arg(1));
    return call.finish(&result);
}

// Leaves two results, labels in the first argument's cell and levels in the second's. The stack
// depth does not change, so it returns top itself and does not go through call.finish.
int32_t intr_rslookupf(VmContext& ctx, int32_t top) {
    DfCall call;
    int32_t exit;
    if (!beginCall(&call, ctx, top, OPC_RSLOOKUPF_PRIV, 2, ERR_MISSING_ARGS, &exit)) return exit;
    int32_t slot = 0, variable = 0;
    if (int32_t e = handleArg(ctx.ws, call.arg(1), &slot)) return call.fail(call.arg(1), e);
    if (valGetInt(call.arg(2), &variable) != 0) return call.fail(call.arg(2), ERR_TYPE_MISMATCH);
    double* levels = nullptr;
    void* labels = nullptr;
    int32_t levelCount = 0, labelCount = 0;
    if (rs_orvex_context_get_lookups(contextOf(ctx.ws->files[slot]), variable, &levels, &levelCount, &labels,
                                     &labelCount) != 0) {
        std::free(levels);
        std::free(labels);
        return call.fail(nullptr, ERR_INVALID_ARG);
    }
    ValueCell names{}, values{};
    if (valFromBridgeStringArray(&names, labelCount, 1, labels) != 0) {
        // Only levels is left to free, as labels was released by the failed make.
        std::free(levels);
        return call.fail(nullptr, ERR_NOMEM);
    }
    if (columnOrEmpty(&values, levels, levelCount) != 0) {
        valRelease(ctx.ws, &names);
        return call.fail(nullptr, ERR_NOMEM);
    }
    // Both cells are released only once both results exist; until then a failure leaves the
    // arguments whole. The plain assignments that follow would otherwise lose their old data.
    valRelease(ctx.ws, call.arg(1));
    valRelease(ctx.ws, call.arg(2));
    *call.arg(1) = names;
    *call.arg(2) = values;
    return top;
}

int32_t intr_rslookupindicesf(VmContext& ctx, int32_t top) {
    DfCall call;
    int32_t exit;
    if (!beginCall(&call, ctx, top, OPC_RSLOOKUPINDICESF_PRIV, 1, ERR_MISSING_ARGS, &exit)) return exit;
    int32_t slot = 0;
    if (int32_t e = handleArg(ctx.ws, call.arg(1), &slot)) return call.fail(call.arg(1), e);
    double* indices = nullptr;
    int32_t count = 0;
    if (rs_orvex_context_get_lookup_idxs(contextOf(ctx.ws->files[slot]), &indices, &count) != 0) {
        std::free(indices);
        return call.fail(nullptr, ERR_INVALID_ARG);
    }
    ValueCell result{};
    // The buffer has been given up to columnOrEmpty even when it fails, so indices must not be
    // freed here.
    if (columnOrEmpty(&result, indices, count) != 0) return call.fail(nullptr, ERR_NOMEM);
    valRelease(ctx.ws, call.arg(1));
    return call.finish(&result);
}

// __rsreadm and __rsreadsa.
int32_t intr_rsread(VmContext& ctx, int32_t top) {
    const uint32_t opcode = ctx.opcode;
    // The two opcodes share the argument checks and differ only in the bridge call and the type of
    // the result.
    const bool strings = opcode == OPC_RSREADSA_PRIV;
    DfCall call;
    int32_t exit;
    if (!beginCall(&call, ctx, top, opcode, 4, ERR_PARAM_COUNT, &exit)) return exit;
    char path[RS_PATH_MAX + 8];
    if (const int32_t e = pathArg(call.arg(1), path, ERR_INPUT_1_WRONG_TYPE)) return call.fail(call.arg(1), e);
    const char* encoding = encodingArg(call.arg(2));
    if (!encoding) return call.fail(call.arg(2), ERR_INPUT_2_WRONG_TYPE);
    ValueCell* range = call.arg(3);
    const double* rowRange = nullptr;
    // An empty or complex matrix, one without exactly two elements, or a scalar leaves rowRange
    // null and gets the message below; other types fail at once.
    if (valType(range) == VT_MAT && range->data && !valIsEmpty(range) && !valIsComplex(range)) {
        // Only the element count is tested, so a 1 by 2 row passes as well as a 2 by 1 column.
        if (range->rows * range->cols == 2) rowRange = static_cast<const double*>(range->data);
    } else if (valType(range) != VT_MAT && valType(range) != VT_SCALAR) {
        return call.fail(range, ERR_INPUT_3_WRONG_TYPE);
    }
    if (!rowRange) {
        reportErrorf(ctx.ws, "'rsdata' : row range must be 2x1 vector\n");
        return call.fail(nullptr, ERR_INPUT_2_WRONG_TYPE);
    }
    ValueCell* columns = call.arg(4);
    const double* columnList = nullptr;
    int32_t columnCount = 0;
    // Declared out here because columnList may point to it, and it must live until the bridge call
    // has returned.
    double one = 0;
    if (valType(columns) == VT_SCALAR) {
        one = columns->value;
        columnList = &one;
        columnCount = 1;
    } else if (valType(columns) != VT_MAT || valIsComplex(columns)) {
        return call.fail(columns, ERR_INPUT_4_WRONG_TYPE);
    } else if (!valIsEmpty(columns)) {
        // An empty matrix never gets here and goes to the bridge as a null list with count 0. A
        // matrix that is not empty but has no data counts as 0 elements and is refused.
        const int64_t n = columns->data ? columns->rows * columns->cols : 0;
        if (n < 1) return call.fail(columns, ERR_FOURTH_INPUT_MUST_POSITIVE);
        // The bridge takes a 32-bit count, so a longer list is refused before the cast below could
        // cut the number down.
        if (n > INT32_MAX) return call.fail(columns, ERR_INPUT_4_WRONG_TYPE);
        columnList = static_cast<const double*>(columns->data);
        columnCount = int32_t(n);
    }
    void* messages = nullptr;
    int32_t messageCount = 0, rows = 0, cols = 0;
    ValueCell result{};
    if (strings) {
        void* texts = nullptr;
        // The code is kept, not just tested, because failWithMessages treats RS_NO_MEMORY
        // differently from a damaged file.
        if (const int rc = rs_orvex_string_data(ctx.ws, path, encoding, &messages, &messageCount, &texts, &rows,
                                                &cols, rowRange, columnList, columnCount)) {
            std::free(texts);
            return failWithMessages(call, messages, messageCount, rc);
        }
        if (valFromBridgeStringArray(&result, rows, cols, texts) != 0) {
            // Only messages remains to be freed, since texts went to the failed make.
            std::free(messages);
            return call.fail(nullptr, ERR_NOMEM);
        }
    } else {
        double* data = nullptr;
        if (const int rc = rs_orvex_data_only(path, encoding, &messages, &messageCount, &data, &rows, &cols,
                                              rowRange, columnList, columnCount)) {
            std::free(data);
            return failWithMessages(call, messages, messageCount, rc);
        }
        // A selection without rows or columns becomes the language's empty matrix, and a buffer
        // that came with it is freed.
        if (!data || rows <= 0 || cols <= 0) {
            std::free(data);
            if (valSetEmptyMatrix(&result) != 0) {
                std::free(messages);
                return call.fail(nullptr, ERR_NOMEM);
            }
        } else {
            // The cell takes over data, so there is no free on this path.
            valSetMatrix(&result, data, rows, cols);
        }
    }
    std::free(messages);
    valRelease(ctx.ws, call.arg(1));
    return call.finish(&result);
}

// Must run before programs use these opcodes or close a handle of this kind: the closer is what
// ends the bridge's context.
void filesStatpkgRegisterHandlers() {
    fileTableSetKindCloser(FILE_KIND_RSBRIDGE, closeHandle);
    // Lets the bridge poll for a stop request during a long read. The lambda captures nothing, so
    // it converts to a plain function pointer, and it turns the poll into 1 or 0.
    rs_orvex_set_stop_test([]() -> int { return engStopPoll() ? 1 : 0; });
    vmRegisterHandler(OPC_RSOPEN_PRIV, intr_rsopen);
    vmRegisterHandler(OPC_RSHEADERS_PRIV, intr_rsheaders);
    vmRegisterHandler(OPC_RSLOOKUPF_PRIV, intr_rslookupf);
    vmRegisterHandler(OPC_RSLOOKUPINDICESF_PRIV, intr_rslookupindicesf);
    vmRegisterHandler(OPC_RSREADM_PRIV, intr_rsread);
    vmRegisterHandler(OPC_RSREADSA_PRIV, intr_rsread);
}
