// The dllcall statement: finds the function (through the address cache, else by name), passes the
// address of each argument's data and calls it on the System V AMD64 convention, every argument a
// pointer and the result a 32-bit int. Not the library table (foreignlib.cpp).
//
// Site layout (the word after DLLCALL first):
//   i32 cache index (-1 as compiled), pad to 8, u32 stamp generation, u32 stamp serial,
//   i32 L (name length + 1), L bytes of name and NUL, pad to 4, i32 R flag, i32 V flag, i32 N,
//   pad to 8, N x {i64 kind, i64 place} from the last argument to the first.
#include "engine/foreignlibcall.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include "compiler/dllstmt.h"
#include "core/assignplace.h"
#include "state/callframe.h"
#include "core/codewords.h"
#include "core/errors.h"
#include "base/errortable.h"
#include "core/messages.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "core/symtable.h"
#include "values/valuecell.h"
#include "engine/foreignlib.h"
#include "values/dfrelease.h"
#include "state/execstate.h"
#include "base/globallocks.h"
#include "state/threadslots.h"
#include "state/workspace.h"

namespace {

constexpr int32_t DLLCALL_NAME_MAX = 32;                 // characters of a function name
constexpr int32_t VM_INTERNAL_DLLCALL_COUNT = 191;       // an argument count beyond the call forms
constexpr int32_t DLLCALL_WRONG_FORM = 1;                // dllcallInvoke's result without a call
constexpr size_t DETAIL_LEN = 48;

// One direct call form per argument count: arguments 0..k-1 of the array as k pointer parameters.
template <size_t... I>
int32_t callForm(void* function, void* const* args, std::index_sequence<I...>) {
    using Form = int (*)(decltype((void)I, static_cast<void*>(nullptr))...);
    return int32_t(reinterpret_cast<Form>(function)(args[I]...));
}

using CallForm = int32_t (*)(void*, void* const*);

template <size_t K>
int32_t callK(void* function, void* const* args) {
    return callForm(function, args, std::make_index_sequence<K>{});
}

template <size_t... K>
constexpr std::array<CallForm, sizeof...(K)> makeForms(std::index_sequence<K...>) {
    return {&callK<K + 1>...};
}

const std::array<CallForm, DLLCALL_MAX_ARGS> CALL_FORMS = makeForms(std::make_index_sequence<DLLCALL_MAX_ARGS>{});

const uint32_t* align8(const uint32_t* p) { return reinterpret_cast<const uint32_t*>(codeQwordAt(p)); }

int32_t dllError(ExecState* st, int32_t err, const char* detail) {
    vmRaiseError(st, nullptr, err, detail, int32_t(st->fileId), int32_t(st->line), st->srcFile, int32_t(st->srcLine),
                 &st->errorCounter);
    return -1;
}

// The local's own block at this call level: a copy when it is held by another. 0 or ERR_NOMEM.
int32_t privateCopy(Workspace* ws, ExecState* st, ValueCell* c) {
    const uint32_t own = c->flags & VF_OWNERSHIP;
    const bool shared = (c->flags & VF_STATIC) != 0 ||
                        (own == VF_FRAME && asgOwnerDepth(c->flags) != uint32_t(st->callDepth % 4096));
    if (!shared || !c->data) return 0;
    const size_t bytes = size_t(c->size) * sizeof(double);
    void* copy = malloc(bytes ? bytes : 1);
    if (!copy) return ERR_NOMEM;
    if ((c->flags & VF_METADATA) && valType(c) == VT_MAT) dfRetainMetainfo(ws, uint32_t(c->value));
    std::memcpy(copy, c->data, bytes);
    c->data = copy;
    asgMarkFrame(c, st->callDepth);
    return 0;
}

} // namespace

int32_t dllcallInvoke(void* function, void* const* args, int32_t n) {
    if (n < 1 || n > DLLCALL_MAX_ARGS) return DLLCALL_WRONG_FORM;
    return CALL_FORMS[size_t(n - 1)](function, args);
}

int32_t intr_dllcall(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, const uint32_t** pc,
                     int32_t top) {
    if (top != st->frame->top) return StackWhackError(ws, stack, freed, top, ERR_PARAM_COUNT);
    uint32_t* site = const_cast<uint32_t*>(*pc); // the cache words are rewritten in place
    auto* index = reinterpret_cast<int32_t*>(site);
    uint32_t* stamp = const_cast<uint32_t*>(align8(site + 1));
    const int32_t nameBytes = int32_t(stamp[2]);
    const char* codeName = reinterpret_cast<const char*>(stamp + 3);
    char name[DLLCALL_NAME_MAX + 1];
    std::snprintf(name, sizeof name, "%.*s", int(nameBytes > 0 ? std::min(nameBytes - 1, DLLCALL_NAME_MAX) : 0), codeName);
    const uint32_t* p = reinterpret_cast<const uint32_t*>(codeName + ((nameBytes + 3) & ~3));
    const int32_t check = int32_t(p[0]), vector = int32_t(p[1]), n = int32_t(p[2]);
    const uint32_t* desc = align8(p + 3);

    std::unique_lock<std::mutex> lock(dlibMutex);
    void* function = *index >= 0 ? dlibCacheLookup(*index, stamp[0], stamp[1]) : nullptr;
    if (!function) {
        if (nameBytes < 1 || nameBytes > DLLCALL_NAME_MAX + 1 || codeName[nameBytes - 1] != '\0') function = nullptr;
        else function = dlibFindFunction(name);
        if (!function) {
            lock.unlock();
            return dllError(st, ERR_CANNOT_FIND_DLL_FUNCTION, name);
        }
        dlibCacheAdd(DlibCallSite{index, &stamp[0], &stamp[1]}, function);
    }
    if (n < 0 || (n > DLLCALL_MAX_ARGS && !vector) || n > DLLCALL_MAX_VECTOR_ARGS) {
        lock.unlock();
        return vmInternalError(ws, VM_INTERNAL_DLLCALL_COUNT);
    }
    void* args[DLLCALL_MAX_VECTOR_ARGS + 1];
    for (int32_t i = 0; i < n; ++i) {
        int64_t kind, place;
        std::memcpy(&kind, desc + 4 * i, 8);
        std::memcpy(&place, desc + 4 * i + 2, 8);
        ValueCell* c = nullptr;
        const bool local = kind == OPC_LMAT;
        if (kind == OPC_MAT || kind == OPC_STRING) {
            SymbolValue* v = symValueByOffset(ws, place);
            c = v ? &v->cell : nullptr;
        } else if (local) {
            const int32_t at = st->frame->argBase + int32_t(place);
            c = place >= 1 && at <= top ? &stack[at] : nullptr;
        }
        if (!c) {
            lock.unlock();
            return dllError(st, ERR_ARG_TYPE, nullptr);
        }
        void* address = nullptr;
        const int32_t type = valType(c);
        if (valIsEmpty(c) && (type == VT_SCALAR || type == VT_MAT || type == VT_STRING || type == VT_STRARRAY ||
                              type == VT_ARRAY)) {
            lock.unlock();
            return dllError(st, ERR_NOT_INITIALIZED, nullptr); // nothing to pass the address of
        }
        switch (type) {
        case VT_SCALAR:
            address = &c->value;
            break;
        case VT_MAT: case VT_STRING: case VT_STRARRAY: case VT_ARRAY:
            if (c->rows == 0 || !c->data) {
                lock.unlock();
                return dllError(st, ERR_NOT_INITIALIZED, nullptr);
            }
            if (local && privateCopy(ws, st, c)) {
                lock.unlock();
                return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
            }
            address = c->data;
            break;
        case 0:
            lock.unlock();
            return dllError(st, ERR_NOT_INITIALIZED, nullptr);
        default: {
            char detail[DETAIL_LEN];
            if (type == VT_OSTRUCT) std::snprintf(detail, sizeof detail, "structure (%d)", int(type));
            else if (type == VT_SPARSEMAT) std::snprintf(detail, sizeof detail, "sparse matrix (%d)", int(type));
            else std::snprintf(detail, sizeof detail, "(%d)", int(type));
            lock.unlock();
            return dllError(st, ERR_ILLEGAL_TYPE_DLLCALL, detail);
        }
        }
        args[n - 1 - i] = address;
    }
    args[n] = nullptr;
    dlibCallEnter();
    lock.unlock();

    int32_t callTop = top;
    EngineThreadSlots& slots = engThreadSlots();
    slots.top = &callTop;
    slots.stack = stack;
    int32_t result;
    if (n == 0) result = int32_t(reinterpret_cast<int (*)()>(function)());
    else if (vector) result = int32_t(reinterpret_cast<int (*)(void**)>(function)(args));
    else result = dllcallInvoke(function, args, n);
    dlibCallLeave();

    if (check && result != 0) {
        reportErrorf(ws, "DLLCALL - error return (%d)\n", int(result));
        return -1;
    }
    *pc = reinterpret_cast<const uint32_t*>(desc + 4 * n);
    return callTop;
}
