// The state built-ins: rndcreatestate, rndgetglobalstate, rndsetglobalstate and rndstateskip.
// Not the draws that take states (rnddraws.cpp, rndmulti.cpp).
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "state/callframe.h"
#include "base/errortable.h"
#include "core/messages.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "random/rngargs.h"
#include "random/rngstream.h"
#include "random/rndhandlers.h"
#include "state/workspace.h"
#include "values/builtincall.h"

namespace {

// Creates, reads, replaces and advances random generator states, which programs see as column
// vectors of doubles. A name is mapped to a generator id, a stream is built from a seed or loaded
// from a vector, and its image is written back as a new vector. The global stream is shared, so it
// is read or replaced only under rngMutex. Arguments are released only once nothing can fail any
// more, so error paths hand StackWhackError an untouched stack.
int32_t fail(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, int32_t err) {
    return StackWhackError(ws, stack, freed, top, err);
}

// Two arguments, neither a reference cell; 0 or ERR_MISSING_ARGS.
int32_t twoArgs(const CallFrame* frame, const ValueCell* stack, int32_t top) {
    if (matCheckCount(frame, top, 2)) return ERR_MISSING_ARGS;
    // The flags of both cells are combined, so one test catches a reference in either.
    if ((stack[top - 1].flags | stack[top].flags) & VF_REFERENCE) return ERR_MISSING_ARGS;
    return 0;
}

// Copies by the stored length, so no terminator is needed. A cell without data gives an empty
// name, which generatorOfName does not know.
std::string lowerName(ValueCell* c) {
    std::string s;
    const int64_t len = valStringLength(c);
    const char* p = static_cast<const char*>(c->data);
    for (int64_t i = 0; p && i < len; ++i) s.push_back(char(std::tolower(static_cast<unsigned char>(p[i]))));
    return s;
}

// A string shorter than the prefix compares unequal, so no length test is needed.
bool startsWith(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

// The decimal number at `from`, 0 when none; numbers beyond 32 bits saturate rather than wrap.
uint32_t leadingNumber(const std::string& s, size_t from) {
    // For mt2203-12, reading from position 7 gives 12. strtoull accepts a minus sign and wraps the
    // value, so -5 becomes a huge number and ends as UINT32_MAX rather than as a small set number.
    const unsigned long long n = std::strtoull(s.c_str() + from, nullptr, 10);
    return n > UINT32_MAX ? UINT32_MAX : uint32_t(n);
}

// Which built-in is asking. Both accept the same names except sfmt19937, which only Create knows.
enum class NameTable { Create, SetGlobal };

// The generator a name selects; 0 for an unknown name. `set` receives a family's set number.
uint32_t generatorOfName(const std::string& s, NameTable table, uint32_t* set) {
    *set = 0;
    if (table == NameTable::Create && s == "sfmt19937") return RNG_SFMT19937;
    if (s == "mt19937fast") return RNG_SFMT19937;
    // The comma expression stores the set number first and then returns the family id; the caller
    // adds the two to get the generator. A missing number leaves the set at 0.
    if (startsWith(s, "mt2203-")) return *set = leadingNumber(s, 7), RNG_MT2203;
    if (s == "mrg32k3a") return RNG_MRG32K3A;
    if (table == NameTable::Create) {
        if (s == "sobol") return RNG_SOBOL;
        // Only the beginning is compared, so longer spellings that start with nieder select the
        // same generator.
        if (startsWith(s, "nieder")) return RNG_NIEDER;
        if (startsWith(s, "wh-")) return *set = leadingNumber(s, 3), RNG_WH;
    } else {
        if (startsWith(s, "wh-")) return *set = leadingNumber(s, 3), RNG_WH;
    }
    if (s == "mt19937") return RNG_MT19937;
    if (table == NameTable::SetGlobal) {
        if (s == "sobol") return RNG_SOBOL;
        if (startsWith(s, "nieder")) return RNG_NIEDER;
    }
    return 0;
}

// The state vector left in the cell `at` after releasing the two arguments; the stream is deleted.
int32_t leaveImage(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, RngStream* s, int32_t at) {
    double* v = nullptr;
    uint64_t rows = 0;
    // The image is taken before the stream is deleted, and the stream goes away whether or not
    // that worked. The caller must not use s afterwards.
    const int32_t err = rngImageVector(s, &v, &rows);
    rngDeleteStream(s);
    if (err) return fail(ws, stack, freed, top, err);
    // Both arguments are released before the result is stored, because the target cell may be one
    // of theirs.
    valRelease(ws, stack + top);
    valRelease(ws, stack + top - 1);
    valSetMatrix(stack + at, v, int64_t(rows), 1);
    return at;
}

} // namespace

// Takes a generator name and a number, which is the seed or, for the two quasi-random generators,
// the dimension. The state vector replaces both arguments.
MAT_BUILTIN(intr_rndcreatestate) {
    if (int32_t err = twoArgs(frame, stack, top)) return fail(ws, stack, freed, top, err);
    ValueCell* name = stack + top - 1;
    double x = 0.0;
    if (int32_t e = argFirstElement(stack + top, ERR_INPUT_2_MUST_MATRIX, &x)) return fail(ws, stack, freed, top, e);
    if (valType(name) != VT_STRING) return fail(ws, stack, freed, top, ERR_INPUT_1_MUST_STRING);
    // The conversion keeps the low 32 bits, so -1 becomes 4294967295.
    const uint32_t seed = rngSeedFromDouble(x); // negative seeds are not the clock here
    uint32_t set = 0;
    const uint32_t g = generatorOfName(lowerName(name), NameTable::Create, &set);
    if (g == 0) return fail(ws, stack, freed, top, ERR_INPUT_1_REQUEST_UNKNOWN);
    // Set numbers start at 1, so a name with no number, which yields 0, is refused. The upper
    // bound keeps g + set within the family.
    if (g == RNG_MT2203 && (set < 1 || set > RNG_MT2203_SETS)) return fail(ws, stack, freed, top, ERR_INPUT_1_REQUEST_UNKNOWN);
    if (g == RNG_WH && (set < 1 || set > RNG_WH_SETS)) return fail(ws, stack, freed, top, ERR_INPUT_1_REQUEST_UNKNOWN);
    // Here the number is a dimension. A -1 arrives as 4294967295 and fails the upper bound; the
    // cast to int32_t shows it as -1 again in the message.
    if (g == RNG_SOBOL && (seed < 1 || seed > RNG_SOBOL_MAX_DIM)) {
        reportErrorf(ws, "Error: Sobol RNG supports between 1 and 40 dimensions.\n Dimension parameter passed in was %d\n",
                     int32_t(seed));
        return fail(ws, stack, freed, top, ERR_ARG_RANGE);
    }
    if (g == RNG_NIEDER && (seed < 1 || seed > RNG_NIEDER_MAX_DIM)) {
        reportErrorf(ws, "Error: Niederreiter RNG supports between 1 and 318 dimensions\n dimension parameter passed in was %d\n",
                     int32_t(seed));
        return fail(ws, stack, freed, top, ERR_ARG_RANGE);
    }
    RngStream* s = nullptr;
    // The generator id is the family id plus the set number; set is 0 for generators without sets.
    if (int32_t st = rngNewStream(&s, g + set, seed)) return fail(ws, stack, freed, top, rngStatusToError(st));
    return leaveImage(ws, stack, freed, top, s, top - 1);
}

MAT_BUILTIN(intr_rndgetglobalstate) {
    // This built-in takes no arguments and pushes one value, so the slot above top must exist
    // before it is written.
    if (top + 1 >= ws->stackSize) return fail(ws, stack, freed, top, ERR_STACK_DEEP);
    double* v = nullptr;
    uint64_t rows = 0;
    int32_t err;
    {
        // The lock keeps another thread from drawing while the image is copied. It is dropped
        // before the stack is touched, as v is by then a private copy.
        std::lock_guard<std::mutex> g(rngMutex);
        RngStream* s = rngGlobalLocked();
        err = s ? rngImageVector(s, &v, &rows) : ERR_NOMEM;
    }
    if (err) return fail(ws, stack, freed, top, err == ERR_NOMEM ? ERR_NOMEM : ERR_FAILED_GET_RNG_GLOBAL);
    valSetMatrix(stack + top + 1, v, int64_t(rows), 1);
    return top + 1;
}

// Takes a generator name and either a seed or a state vector. The new stream is built completely
// before the swap, so on an error the old global stream stays in use.
MAT_BUILTIN(intr_rndsetglobalstate) {
    if (int32_t err = twoArgs(frame, stack, top)) return fail(ws, stack, freed, top, err);
    ValueCell* name = stack + top - 1;
    ValueCell* value = stack + top;
    if (valType(name) != VT_STRING) return fail(ws, stack, freed, top, ERR_INPUT_1_MUST_STRING);
    uint32_t set = 0;
    const uint32_t g = generatorOfName(lowerName(name), NameTable::SetGlobal, &set);
    if (g == 0) return fail(ws, stack, freed, top, ERR_INPUT_1_REQUEST_UNKNOWN);
    RngStream* s = nullptr;
    const uint32_t t = valType(value);
    // A single element is read as a seed; a larger real matrix is taken as a saved state.
    if (t == VT_SCALAR || (t == VT_MAT && value->rows == 1 && value->cols == 1 && value->data)) {
        const double x = t == VT_SCALAR ? value->value : static_cast<const double*>(value->data)[0];
        // Unlike rndcreatestate, a negative number here asks for a seed from the clock.
        const uint32_t seed = rngSeedOrClock(x);
        if ((g == RNG_SOBOL && (seed < 1 || seed > RNG_SOBOL_MAX_DIM)) ||
            (g == RNG_NIEDER && (seed < 1 || seed > RNG_NIEDER_MAX_DIM)))
            return fail(ws, stack, freed, top, ERR_ARG_RANGE);
        // A set number too large for the family's id would name another generator.
        if ((set & RNG_FAMILY_MASK) || rngNewStream(&s, g + set, seed))
            return fail(ws, stack, freed, top, ERR_FAILED_SET_RNG_GLOBAL);
    } else if (t == VT_MAT && value->data && !valIsComplex(value)) {
        if (rngLoadStream(&s, value->data, value->size * sizeof(double)))
            return fail(ws, stack, freed, top, ERR_RANDOM_NUMBER_GENERATOR_STATE);
    } else {
        return fail(ws, stack, freed, top, ERR_RANDOM_NUMBER_GENERATOR_STATE);
    }
    {
        // Only the swap needs the lock; building the stream beforehand keeps other threads'
        // waiting short. The stream now serves as the global one and must not be deleted here.
        std::lock_guard<std::mutex> lock(rngMutex);
        rngReplaceGlobalLocked(s);
    }
    valRelease(ws, value);
    valRelease(ws, name);
    // Both arguments are consumed and nothing is pushed.
    return top - 2;
}

// Takes a count and a state vector and returns the state advanced by that count. The work is done
// on a stream loaded from the vector, and the result is a new vector in the count's cell.
MAT_BUILTIN(intr_rndstateskip) {
    if (int32_t err = twoArgs(frame, stack, top)) return fail(ws, stack, freed, top, err);
    ValueCell* count = stack + top - 1;
    ValueCell* state = stack + top;
    // A single number is refused: a seed is not a state that can be advanced.
    if (valType(state) != VT_MAT || !state->data || state->size <= 1 || valIsComplex(state))
        return fail(ws, stack, freed, top, ERR_RANDOM_NUMBER_GENERATOR_STATE);
    double x = 0.0;
    if (int32_t e = argFirstElement(count, ERR_INPUT_1_WRONG_TYPE, &x))
        return vmIntrinsicError(st, int32_t(OPC_RNDSTATESKIP), count, 1, stack, freed, top, e);
    RngStream* s = nullptr;
    if (int32_t status = rngLoadStream(&s, state->data, state->size * sizeof(double)))
        return fail(ws, stack, freed, top, status == RNG_STATUS_NOMEM ? ERR_NOMEM : ERR_RANDOM_NUMBER_GENERATOR_STATE);
    constexpr double TWO_POW_63 = 9223372036854775808.0;
    // Casting a double outside the 64-bit range is undefined in C++, so such values, and NaN,
    // which fails both comparisons, are passed on as -1. Other values lose their fraction: 2.9
    // skips 2.
    const int64_t n = x > -TWO_POW_63 && x < TWO_POW_63 ? int64_t(x) : -1;
    // A generator may be unable to skip, so this error is translated by rngStatusToError, and the
    // loaded stream has to be deleted first.
    if (int32_t status = rngSkipAhead(s, n)) {
        rngDeleteStream(s);
        return fail(ws, stack, freed, top, rngStatusToError(status));
    }
    double* v = nullptr;
    uint64_t rows = 0;
    int32_t err;
    {
        std::lock_guard<std::mutex> g(rngMutex);
        err = rngImageVector(s, &v, &rows);
    }
    rngDeleteStream(s);
    if (err) return fail(ws, stack, freed, top, err);
    // The count's cell is released before it is reused for the result.
    valRelease(ws, state);
    valRelease(ws, count);
    valSetMatrix(count, v, int64_t(rows), 1);
    return top - 1;
}
