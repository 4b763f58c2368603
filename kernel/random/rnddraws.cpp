// The univariate draw built-ins: rndn, rndu, rndi and the parameterised distributions, one common
// procedure driven by a table of members. Not the legacy generators (rndlegacy.cpp).
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/errortable.h"
#include "core/messages.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "random/rngargs.h"
#include "random/rngdist.h"
#include "random/rngstream.h"
#include "random/rndhandlers.h"
#include "core/argmarker.h"

namespace {

// Fills a rows x cols result with random draws for a family of built-ins. Each call finds its
// arguments on the stack, checks sizes and parameters, opens the random stream, draws into a fresh
// block and hands block and stream to a common finish or failure routine. Most distributions share
// one procedure steered by a table row that gives argument count, error codes and order of checks;
// normal, uniform, chi-square, integer and hypergeometric draws have their own. Integer generators
// write 32-bit values that are then widened to doubles. Until the finish or failure routine takes
// the block, each error exit must free it.
constexpr double SQRT2 = 1.4142135623730951;
// With at most 2^53 elements, the byte count of a block of doubles is at most 2^56 and cannot wrap
// in 64 bits.
constexpr uint64_t MAX_ELEMENTS = (uint64_t(1) << 53);

// How a parameter covers the result, in the order the forms are tried.
enum FormBits : uint8_t { FORM_SINGLE = 1, FORM_ELEMENT = 2, FORM_ROW = 4, FORM_COL = 8, FORM_ALL = 15 };

// OpenUnit excludes both 0 and 1, which the divisions by a probability in discreteLimit depend on.
// None accepts every value.
enum class Range : uint8_t { None, Positive, NonNegative, OpenUnit };

// What one parameter may look like and which error each kind of failure gives. forms is a set of
// FormBits; a shape whose bit is absent is refused as not conformable even if it would fit.
struct ParamRule {
    uint8_t forms;
    int32_t wrongKind;
    int32_t notConformable;
    int32_t outOfRange;
    Range range;
};

// A parameter that has passed its checks: a view into the argument's own data, so the argument
// cell must stay in place until the draws are done.
struct Param {
    FormBits form = FORM_SINGLE;
    const double* v = nullptr;
    // Element i, j of the result picks its parameter by form. With 4 columns, i = 1 and j = 2 read
    // v[6] in the element form, v[1] in the row form and v[2] in the column form.
    double at(uint64_t i, uint64_t j, uint64_t cols) const {
        switch (form) {
        case FORM_SINGLE: return v[0];
        case FORM_ELEMENT: return v[i * cols + j];
        case FORM_ROW: return v[i];
        default: return v[j];
        }
    }
};

// A NaN (a missing value too) lies in no range: it is refused as the range's error, never handed
// to the generator (whose refusal read as a bad state vector).
bool outOfRange(double x, Range r) {
    switch (r) {
    // The tests are written as negated comparisons because a comparison with NaN is false; x <=
    // 0.0 would let a NaN through.
    case Range::Positive: return !(x > 0.0);
    case Range::NonNegative: return !(x >= 0.0);
    case Range::OpenUnit: return !(x > 0.0 && x < 1.0);
    default: return false;
    }
}

// 0, or the rule's error. Every element the parameter contributes is range-tested.
int32_t readParam(const ValueCell* c, uint64_t rows, uint64_t cols, const ParamRule& rule, Param* p) {
    // Only a scalar or a non-empty real matrix gets as far as the range test. Other types and
    // empty matrices give wrongKind, a complex matrix notConformable.
    const uint32_t t = valType(c);
    uint64_t count = 0;
    if (t == VT_SCALAR) {
        p->form = FORM_SINGLE;
        p->v = &c->value;
        count = 1;
    } else if (t == VT_MAT && !valIsEmpty(c) && c->data) {
        if (valIsComplex(c)) return rule.notConformable;
        const uint64_t r = uint64_t(c->rows), k = uint64_t(c->cols);
        p->v = static_cast<const double*>(c->data);
        count = r * k;
        // The order settles shapes that fit several forms: a 3x1 parameter for a 3x1 result is
        // taken as the element form before the row form is tried. The element form compares
        // counts, not shapes, so a 1x6 parameter also serves a 2x3 result and is read row by row.
        if (count == 1 && (rule.forms & FORM_SINGLE)) p->form = FORM_SINGLE;
        else if (count == rows * cols && (rule.forms & FORM_ELEMENT)) p->form = FORM_ELEMENT;
        else if (r == rows && k == 1 && (rule.forms & FORM_ROW)) p->form = FORM_ROW;
        else if (r == rows) return rule.notConformable;
        else if (r == 1 && k == cols && (rule.forms & FORM_COL)) p->form = FORM_COL;
        else return rule.notConformable;
    } else {
        return rule.wrongKind;
    }
    // The whole parameter is tested before anything is drawn, so a bad last element costs no
    // draws.
    for (uint64_t i = 0; i < count; ++i)
        if (outOfRange(p->v[i], rule.range)) return rule.outOfRange;
    return 0;
}

enum class Dist : uint8_t {
    Bernoulli, Geometric, Exponential, Poisson, Rayleigh, Beta, Binomial, Cauchy, Gamma, Gumbel, Laplace,
    Lognormal, NegBinomial, Weibull
};

// Must agree with drawBlock: the distributions named here write iout there, and paramDraw
// allocates iout only for them.
bool isDiscrete(Dist d) {
    return d == Dist::Bernoulli || d == Dist::Geometric || d == Dist::Poisson || d == Dist::Binomial ||
           d == Dist::NegBinomial;
}

// Converts towards zero and clamps, since converting a double outside the int32_t range is
// undefined in C++. 2147483647.9 gives 2147483647, 1e10 gives INT32_MAX, -1e10 gives INT32_MIN and
// NaN gives 0.
int32_t truncI32(double x) {
    // The bound lies one below INT32_MIN because -2147483648.5 still truncates to a value that
    // fits. A NaN fails this comparison too and is sorted out by x != x.
    if (!(x > -2147483649.0)) return x != x ? 0 : INT32_MIN;
    if (x >= 2147483648.0) return INT32_MAX;
    return int32_t(x);
}

// n draws of one distribution with parameters a and b.
int32_t drawBlock(Dist d, RngStream* s, uint64_t n, double* out, int32_t* iout, double a, double b) {
    switch (d) {
    case Dist::Bernoulli: return rngiBernoulli(s, n, iout, a);
    case Dist::Geometric: return rngiGeometric(s, n, iout, a);
    case Dist::Poisson: return rngiPoisson(s, n, iout, a);
    case Dist::Binomial: return rngiBinomial(s, n, iout, truncI32(a), b);
    case Dist::NegBinomial: return rngiNegBinomial(s, n, iout, a, b);
    case Dist::Exponential: return rngdExponential(s, n, out, 0.0, a);
    // The scale is multiplied by the square root of 2 before the generator sees it: a scale of 1.0
    // goes in as 1.4142135623730951.
    case Dist::Rayleigh: return rngdRayleigh(s, n, out, 0.0, a * SQRT2);
    case Dist::Beta: return rngdBeta(s, n, out, a, b, 0.0, 1.0);
    case Dist::Cauchy: return rngdCauchy(s, n, out, a, b);
    case Dist::Gamma: return rngdGamma(s, n, out, a, 0.0, b);
    case Dist::Gumbel: return rngdGumbel(s, n, out, a, b);
    case Dist::Laplace: return rngdLaplace(s, n, out, a, b);
    case Dist::Lognormal: return rngdLognormal(s, n, out, a, b, 0.0, 1.0);
    case Dist::Weibull: return rngdWeibull(s, n, out, a, 0.0, b);
    }
    return RNG_STATUS_BAD_ARG;
}

// The largest 32-bit integer bounds every integer draw: a count or mean beyond it is refused before
// drawing, naming the limit (94), as is a draw beyond it (RNG_STATUS_INT_RANGE).
int32_t beyondIntDraws(Workspace* ws, const char* name, const char* what) {
    reportErrorf(ws, "'%s': %s passes 2147483647, the largest integer a draw holds\n", name, what);
    return ERR_ARG_RANGE;
}

// 0, or 94 when a discrete distribution's trials or mean pass the largest integer draw.
int32_t discreteLimit(Workspace* ws, Dist d, double a, double b) {
    switch (d) {
    case Dist::Poisson: return a > RNG_INT_MAX ? beyondIntDraws(ws, "rndpoisson", "the mean lambda") : 0;
    case Dist::Binomial: return a > RNG_INT_MAX ? beyondIntDraws(ws, "rndbinomial", "the number of trials") : 0;
    case Dist::Geometric:
        // With p = 0.25 the mean is 3 and passes; with p = 1e-10 it is about 1e10 and is refused.
        return (1.0 - a) / a > RNG_INT_MAX ? beyondIntDraws(ws, "rndgeo", "the mean (1-p)/p") : 0;
    case Dist::NegBinomial:
        // For k = 10 and p = 0.5 the mean is 10 * (0.5 / 0.5) = 10.
        return a * ((1.0 - b) / b) > RNG_INT_MAX ? beyondIntDraws(ws, "rndnegbinomial", "the mean k(1-p)/p") : 0;
    default: return 0;
    }
}

// One table row per distribution. rules[0] belongs to the third argument and rules[1] to the
// fourth; with nParams 1 the second rule is left empty and never read.
struct Member {
    uint32_t opcode;
    Dist dist;
    int32_t nParams;
    ParamRule rules[2];
    bool streamFirst;      // the seed or state is opened before the parameters are checked
    bool refuseZeroDim;    // a dimension that truncates to 0 is refused
};

// Shared by the distributions whose only parameter is a probability; all four forms are allowed.
constexpr ParamRule P_PROB{FORM_ALL, ERR_THIRD_INPUT_WRONG_TYPE, ERR_INCORRECT_INPUT_MUST_EXE, ERR_THIRD_INPUT_MUST_BETWEEN,
                           Range::OpenUnit};

// The row decides which error wins when several arguments are bad, so changing a flag changes what
// the user sees. An outOfRange of 0 stands only beside Range::None, whose test never fails; with
// another range that 0 would read as success.
const Member MEMBERS[] = {
    {OPC_RNDBERNOULLI, Dist::Bernoulli, 1, {P_PROB, {}}, false, false},
    {OPC_RNDGEO, Dist::Geometric, 1, {P_PROB, {}}, false, false},
    {OPC_RNDEXP, Dist::Exponential, 1,
     {{FORM_ALL, ERR_THIRD_INPUT_WRONG_TYPE, ERR_SCALE_ARGUMENT_MUST_EXE, ERR_SCALE_ARGUMENT_MUST_POSITIVE_625, Range::Positive}, {}},
     true, false},
    {OPC_RNDPOISSON, Dist::Poisson, 1,
     {{FORM_ALL, ERR_THIRD_INPUT_LAMBDA_MUST_620, ERR_THIRD_INPUT_LAMBDA_MUST_620, ERR_THIRD_INPUT_LAMBDA_MUST, Range::Positive}, {}},
     false, false},
    {OPC_RNDRAYLEIGH, Dist::Rayleigh, 1,
     {{FORM_ALL, ERR_THIRD_INPUT_WRONG_TYPE, ERR_SCALE_ARGUMENT_MUST_EXE, ERR_SCALE_ARGUMENT_MUST_POSITIVE_625, Range::Positive}, {}},
     false, false},
    {OPC_RNDBETA, Dist::Beta, 2,
     {{FORM_SINGLE | FORM_ELEMENT, ERR_THIRD_INPUT_WRONG_TYPE, ERR_INCORRECT_INPUT_MUST_EXE, ERR_THIRD_INPUT_MUST_POSITIVE, Range::Positive},
      {FORM_SINGLE | FORM_ELEMENT, ERR_FOURTH_INPUT_WRONG_TYPE, ERR_FOURTH_INPUT_MUST_EXE, ERR_FOURTH_INPUT_MUST_POSITIVE, Range::Positive}},
     false, false},
    {OPC_RNDBINOMIAL, Dist::Binomial, 2,
     {{FORM_SINGLE | FORM_ELEMENT, ERR_THIRD_INPUT_WRONG_TYPE, ERR_INCORRECT_INPUT_MUST_EXE, ERR_THIRD_INPUT_TRIALS_MUST, Range::Positive},
      {FORM_SINGLE | FORM_ELEMENT, ERR_FOURTH_INPUT_WRONG_TYPE, ERR_FOURTH_INPUT_MUST_EXE, ERR_FOURTH_INPUT_PROBABILITY_MUST, Range::OpenUnit}},
     false, false},
    {OPC_RNDNEGBINOMIAL, Dist::NegBinomial, 2,
     {{FORM_SINGLE | FORM_ELEMENT, ERR_THIRD_INPUT_WRONG_TYPE, ERR_INCORRECT_INPUT_MUST_EXE, ERR_THIRD_INPUT_MUST_POSITIVE, Range::Positive},
      {FORM_SINGLE | FORM_ELEMENT, ERR_FOURTH_INPUT_WRONG_TYPE, ERR_FOURTH_INPUT_MUST_EXE, ERR_FOURTH_INPUT_PROBABILITY_MUST, Range::OpenUnit}},
     false, false},
    {OPC_RNDWEIBULL, Dist::Weibull, 2,
     {{FORM_SINGLE | FORM_ELEMENT, ERR_THIRD_INPUT_WRONG_TYPE, ERR_THIRD_INPUT_SHAPE_ARGUMENT_618, ERR_THIRD_INPUT_SHAPE_ARGUMENT, Range::Positive},
      {FORM_SINGLE | FORM_ELEMENT, ERR_FOURTH_INPUT_WRONG_TYPE, ERR_SCALE_ARGUMENT_MUST_SCALAR, ERR_SCALE_ARGUMENT_MUST_POSITIVE, Range::Positive}},
     false, false},
    {OPC_RNDLOGNORM, Dist::Lognormal, 2,
     {{FORM_SINGLE | FORM_ELEMENT, ERR_THIRD_INPUT_SHAPE_ARGUMENT_618, ERR_THIRD_INPUT_SHAPE_ARGUMENT_618, 0, Range::None},
      {FORM_SINGLE | FORM_ELEMENT, ERR_FOURTH_INPUT_WRONG_TYPE, ERR_FOURTH_INPUT_MUST_EXE, ERR_FOURTH_INPUT_MUST_POSITIVE, Range::Positive}},
     false, false},
    {OPC_RNDGAMMA, Dist::Gamma, 2,
     {{FORM_SINGLE, ERR_THIRD_INPUT_SHAPE_ARGUMENT_618, ERR_THIRD_INPUT_SHAPE_ARGUMENT_618, ERR_THIRD_INPUT_SHAPE_ARGUMENT, Range::Positive},
      {FORM_SINGLE, ERR_SCALE_ARGUMENT_MUST_SCALAR, ERR_SCALE_ARGUMENT_MUST_SCALAR, ERR_SCALE_ARGUMENT_MUST_POSITIVE, Range::Positive}},
     true, false},
    {OPC_RNDCAUCHY, Dist::Cauchy, 2,
     {{FORM_SINGLE, ERR_INCORRECT_INPUT_LOCATION_PARAMETER, ERR_INCORRECT_INPUT_LOCATION_PARAMETER, 0, Range::None},
      {FORM_SINGLE, ERR_FOURTH_INPUT_WRONG_TYPE, ERR_SCALE_ARGUMENT_MUST_SCALAR, ERR_SCALE_ARGUMENT_MUST_POSITIVE, Range::Positive}},
     false, false},
    {OPC_RNDGUMBEL, Dist::Gumbel, 2,
     {{FORM_SINGLE, ERR_THIRD_INPUT_WRONG_TYPE, ERR_SCALE_ARGUMENT_MUST_EXE, 0, Range::None},
      {FORM_SINGLE, ERR_THIRD_INPUT_WRONG_TYPE, ERR_SCALE_ARGUMENT_MUST_SCALAR, ERR_FOURTH_INPUT_MUST_POSITIVE, Range::Positive}},
     false, false},
    {OPC_RNDLAPLACE, Dist::Laplace, 2,
     {{FORM_SINGLE, ERR_THIRD_INPUT_WRONG_TYPE, ERR_SCALE_ARGUMENT_MUST_EXE, 0, Range::None},
      {FORM_SINGLE, ERR_THIRD_INPUT_WRONG_TYPE, ERR_SCALE_ARGUMENT_MUST_SCALAR, ERR_FOURTH_INPUT_MUST_POSITIVE, Range::Positive}},
     false, true},
};

// Null for an opcode without a row. paramDraw uses the result unchecked, so every opcode passed to
// it needs a row in MEMBERS.
const Member* memberOf(uint32_t op) {
    for (const Member& m : MEMBERS)
        if (m.opcode == op) return &m;
    return nullptr;
}

int32_t fail(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, int32_t err) {
    return StackWhackError(ws, stack, freed, top, err);
}

// The call's frame: marker, argument count and rows x cols.
struct Call {
    int32_t mark = 0;
    int32_t n = 0;
    uint64_t rows = 0, cols = 0;
    // Arguments count from 1, as arg(0) is the marker cell: 1 is rows, 2 is columns, and
    // parameters start at 3.
    ValueCell* arg(ValueCell* stack, int32_t i) const { return stack + mark + i; }
};

// Fills c and returns 0, or returns the error and leaves the stack as it is for the caller to
// clean up. Sizes are read before any parameter, so a bad row count is reported ahead of a bad
// parameter.
int32_t openCall(ValueCell* stack, CallFrame* frame, int32_t top, uint32_t op, int32_t minArgs, int32_t maxArgs,
                 bool refuseZero, Call* c) {
    const int32_t d = valFindArgMarker(minArgs, maxArgs, int32_t(op), frame, stack, top);
    if (d < 0) return ERR_MISSING_ARGS;
    // With top = 10 and three arguments the marker is cell 7 and the arguments are cells 8 to 10.
    c->mark = top - d;
    c->n = d;
    // References are refused first, before the size and parameter code reads any cell as a value.
    for (int32_t i = 1; i <= d; ++i)
        if (c->arg(stack, i)->flags & VF_REFERENCE) return ERR_MISSING_ARGS;
    if (valGetPositiveSize(c->arg(stack, 1), &c->rows) || (refuseZero && c->rows == 0))
        return ERR_INCORRECT_INPUT_ROWS_PARAMETER;
    if (valGetPositiveSize(c->arg(stack, 2), &c->cols) || (refuseZero && c->cols == 0))
        return ERR_INCORRECT_INPUT_COLS_PARAMETER;
    // Dividing the limit avoids computing rows * cols before it is known to fit. The test for zero
    // columns keeps the division defined; a 5x0 result passes with a count of 0.
    if (c->rows > MAX_ELEMENTS || c->cols > MAX_ELEMENTS || (c->cols && c->rows > MAX_ELEMENTS / c->cols))
        return ERR_TOO_LARGE;
    return 0;
}

// The result block of rows x cols doubles (at least one, so an empty result still has a block).
double* allocResult(uint64_t count) { return static_cast<double*>(std::malloc(sizeof(double) * (count ? count : 1))); }

int32_t finish(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, const Call& c, RngDrawStream& ds,
               double* out) {
    return rngFinishDraw(ws, stack, freed, top, c.mark, c.n, ds, out, c.rows, c.cols);
}

// Adds a message for the one status that needs it, then passes stream and block on. Callers return
// at once and must not free out afterwards.
int32_t drawFail(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, RngDrawStream& ds, double* out,
                 int32_t status) {
    if (status == RNG_STATUS_INT_RANGE) reportErrorf(ws, "a draw passes 2147483647, the largest integer a draw holds\n");
    return rngDrawFailed(ws, stack, freed, top, ds, out, status);
}

// The Rayleigh per-column form reports its range failure as 626 and a matrix with the result's row
// count but more columns as 618; the table's rule covers the other forms.
int32_t rayleighShape(ValueCell* stack, const Call& c) {
    const ValueCell* p = c.arg(stack, 3);
    if (valType(p) != VT_MAT || valIsComplex(p) || !p->data) return 0;
    const uint64_t pr = uint64_t(p->rows), pc = uint64_t(p->cols), cnt = pr * pc;
    if (cnt == 1 || cnt == c.rows * c.cols) return 0;
    if (pr == c.rows && pc > 1) return ERR_THIRD_INPUT_SHAPE_ARGUMENT_618;
    const double* v = static_cast<const double*>(p->data);
    if (pr == 1 && pc == c.cols)
        for (uint64_t k = 0; k < cnt; ++k)
            if (v[k] <= 0.0) return ERR_SCALE_ARGUMENT_MUST_EXE;
    return 0;
}

// The common procedure. Its order matters: sizes, the Rayleigh special case, an early stream if
// the row asks for it, parameters, integer limits, memory, the stream if still closed, then the
// draws.
int32_t paramDraw(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top, uint32_t op) {
    const Member& m = *memberOf(op);
    Call c;
    if (int32_t err = openCall(stack, frame, top, op, 2 + m.nParams, 3 + m.nParams, m.refuseZeroDim, &c))
        return fail(ws, stack, freed, top, err);
    if (m.dist == Dist::Rayleigh)
        if (int32_t err = rayleighShape(stack, c)) return fail(ws, stack, freed, top, err);
    // The state is the one optional argument and comes last: with two parameters, four arguments
    // mean no state and five mean that the fifth is the state.
    const bool hasState = c.n == 3 + m.nParams;
    RngDrawStream ds;
    auto openStream = [&]() { return rngOpenStateArgument(hasState ? c.arg(stack, c.n) : nullptr, ds); };
    // With a bad state and a bad parameter together, a streamFirst row reports the state, the
    // others the parameter. Without a state argument nothing is opened yet.
    if (m.streamFirst && hasState)
        if (int32_t err = openStream()) return fail(ws, stack, freed, top, err);
    Param p[2];
    for (int32_t k = 0; k < m.nParams; ++k)
        if (int32_t err = readParam(c.arg(stack, 3 + k), c.rows, c.cols, m.rules[k], &p[k]))
            return fail(ws, stack, freed, top, err);
    // Checks each element's combination of parameters, since for the negative binomial the mean
    // depends on both. An empty result runs no check here.
    if (isDiscrete(m.dist))
        for (uint64_t i = 0; i < c.rows; ++i)
            for (uint64_t j = 0; j < c.cols; ++j)
                if (int32_t err = discreteLimit(ws, m.dist, p[0].at(i, j, c.cols), m.nParams > 1 ? p[1].at(i, j, c.cols) : 0.0))
                    return fail(ws, stack, freed, top, err);
    const uint64_t count = c.rows * c.cols;
    double* out = allocResult(count);
    // The integer generators need a 32-bit buffer of their own; for the continuous distributions
    // iout stays null, and later code uses that as its test.
    int32_t* iout = isDiscrete(m.dist) ? static_cast<int32_t*>(std::malloc(sizeof(int32_t) * (count ? count : 1))) : nullptr;
    if (!out || (isDiscrete(m.dist) && !iout)) {
        std::free(out);
        std::free(iout);
        return fail(ws, stack, freed, top, ERR_NOMEM);
    }
    // Skipped when the stream was already opened above; opening it twice would start from the
    // argument again.
    if (!ds.stream)
        if (int32_t err = openStream()) {
            std::free(out);
            std::free(iout);
            return fail(ws, stack, freed, top, err);
        }
    const bool single = p[0].form == FORM_SINGLE && (m.nParams < 2 || p[1].form == FORM_SINGLE);
    int32_t status = RNG_OK;
    if (single) {
        // Constant parameters need just one generator call for the whole block.
        status = drawBlock(m.dist, ds.stream, count, out, iout, p[0].v[0], m.nParams > 1 ? p[1].v[0] : 0.0);
    } else {
        // Varying parameters need one call per element, row by row, so the stream is used up in
        // the order of the result's elements. The first failing status ends both loops.
        for (uint64_t i = 0; i < c.rows && status == RNG_OK; ++i)
            for (uint64_t j = 0; j < c.cols && status == RNG_OK; ++j) {
                const uint64_t e = i * c.cols + j;
                status = drawBlock(m.dist, ds.stream, 1, out + e, iout ? iout + e : nullptr, p[0].at(i, j, c.cols),
                                   m.nParams > 1 ? p[1].at(i, j, c.cols) : 0.0);
            }
    }
    if (iout) {
        // Widening is skipped after a failure, but the buffer is freed either way.
        for (uint64_t i = 0; i < count && status == RNG_OK; ++i) out[i] = double(iout[i]);
        std::free(iout);
    }
    if (status != RNG_OK) return drawFail(ws, stack, freed, top, ds, out, status);
    return finish(ws, stack, freed, top, c, ds, out);
}

enum class Plain { Normal, Uniform };

// Draws without parameters: rows, columns and an optional state as third argument. The result
// block is allocated before the stream is opened, so a failed opening has to free it.
int32_t plainDraw(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top, uint32_t op,
                  Plain kind) {
    Call c;
    if (int32_t err = openCall(stack, frame, top, op, 2, 3, false, &c)) return fail(ws, stack, freed, top, err);
    const uint64_t count = c.rows * c.cols;
    double* out = allocResult(count);
    if (!out) return fail(ws, stack, freed, top, ERR_NOMEM);
    RngDrawStream ds;
    if (int32_t err = rngOpenStateArgument(c.n == 3 ? c.arg(stack, 3) : nullptr, ds)) {
        std::free(out);
        return fail(ws, stack, freed, top, err);
    }
    const int32_t status =
        kind == Plain::Normal ? rngdGaussian(ds.stream, count, out, 0.0, 1.0) : rngdUniform(ds.stream, count, out, 0.0, 1.0);
    if (status != RNG_OK) return drawFail(ws, stack, freed, top, ds, out, status);
    return finish(ws, stack, freed, top, c, ds, out);
}

// The chi-square draws: central gamma draws, plus Poisson-mixed gamma draws for a non-centrality,
// element by element (its Poisson count, that many degrees' gamma, the central gamma), so that a
// draw taken in pieces gives the one draw's numbers.
int32_t chiSquare(RngStream* s, uint64_t count, double* out, double df, double lambda) {
    // A chi-square with df degrees is a gamma with shape df / 2 and scale 2, so the central case
    // needs one call for the whole block.
    if (lambda == 0.0) return rngdGamma(s, count, out, df / 2.0, 0.0, 2.0);
    int32_t status = RNG_OK;
    for (uint64_t i = 0; i < count && status == RNG_OK; ++i) {
        int32_t k = 0;
        double extra = 0.0;
        status = rngiPoisson(s, 1, &k, lambda / 2.0);
        // A count k adds a gamma with shape k and scale 2. For df = 4 and lambda = 6 the mean of k
        // is 3, the added part averages 6 and the central part 4, together df + lambda = 10. With
        // k = 0 nothing is added and no gamma is drawn, as a gamma needs a shape above 0.
        if (status == RNG_OK && k != 0) status = rngdGamma(s, 1, &extra, double(k), 0.0, 2.0);
        if (status == RNG_OK) status = rngdGamma(s, 1, out + i, df / 2.0, 0.0, 2.0);
        if (status == RNG_OK) out[i] += extra;
    }
    return status;
}

} // namespace

MAT_BUILTIN(intr_rndn) { return plainDraw(ws, stack, freed, frame, top, OPC_RNDN, Plain::Normal); }
MAT_BUILTIN(intr_rndu) { return plainDraw(ws, stack, freed, frame, top, OPC_RNDU, Plain::Uniform); }
// The opcode serves twice in the calls below: openCall hands it to the marker search, and memberOf
// finds the distribution's row by it.
MAT_BUILTIN(intr_rndbernoulli) { return paramDraw(ws, stack, freed, frame, top, OPC_RNDBERNOULLI); }
MAT_BUILTIN(intr_rndgeo) { return paramDraw(ws, stack, freed, frame, top, OPC_RNDGEO); }
MAT_BUILTIN(intr_rndexp) { return paramDraw(ws, stack, freed, frame, top, OPC_RNDEXP); }
MAT_BUILTIN(intr_rndpoisson) { return paramDraw(ws, stack, freed, frame, top, OPC_RNDPOISSON); }
MAT_BUILTIN(intr_rndbeta) { return paramDraw(ws, stack, freed, frame, top, OPC_RNDBETA); }
MAT_BUILTIN(intr_rndbinomial) { return paramDraw(ws, stack, freed, frame, top, OPC_RNDBINOMIAL); }
MAT_BUILTIN(intr_rndcauchy) { return paramDraw(ws, stack, freed, frame, top, OPC_RNDCAUCHY); }
MAT_BUILTIN(intr_rndgamma) { return paramDraw(ws, stack, freed, frame, top, OPC_RNDGAMMA); }
MAT_BUILTIN(intr_rndgumbel) { return paramDraw(ws, stack, freed, frame, top, OPC_RNDGUMBEL); }
MAT_BUILTIN(intr_rndlaplace) { return paramDraw(ws, stack, freed, frame, top, OPC_RNDLAPLACE); }
MAT_BUILTIN(intr_rndlognorm) { return paramDraw(ws, stack, freed, frame, top, OPC_RNDLOGNORM); }
MAT_BUILTIN(intr_rndnegbinomial) { return paramDraw(ws, stack, freed, frame, top, OPC_RNDNEGBINOMIAL); }
MAT_BUILTIN(intr_rndweibull) { return paramDraw(ws, stack, freed, frame, top, OPC_RNDWEIBULL); }

MAT_BUILTIN(intr_rndrayleigh) { return paramDraw(ws, stack, freed, frame, top, OPC_RNDRAYLEIGH); }

// Arguments are rows, columns, degrees of freedom, an optional non-centrality and an optional
// state. The state can only be the fifth, so giving one requires the fourth as well.
MAT_BUILTIN(intr_rndchisquare) {
    Call c;
    if (int32_t err = openCall(stack, frame, top, OPC_RNDCHISQUARE, 3, 5, false, &c))
        return fail(ws, stack, freed, top, err);
    RngDrawStream ds;
    // A given state is opened before the parameters are checked, so its error comes first; without
    // one, the stream is opened after the allocation.
    if (c.n == 5)
        if (int32_t err = rngOpenStateArgument(c.arg(stack, 5), ds)) return fail(ws, stack, freed, top, err);
    const ParamRule dfRule{FORM_SINGLE, ERR_THIRD_INPUT_SHAPE_ARGUMENT_618, ERR_THIRD_INPUT_SHAPE_ARGUMENT_618,
                           ERR_THIRD_INPUT_SHAPE_ARGUMENT, Range::Positive};
    const ParamRule ncRule{FORM_SINGLE, ERR_SCALE_ARGUMENT_MUST_SCALAR, ERR_SCALE_ARGUMENT_MUST_SCALAR,
                           ERR_SCALE_ARGUMENT_MUST_POSITIVE, Range::NonNegative};
    Param df, nc;
    if (int32_t err = readParam(c.arg(stack, 3), c.rows, c.cols, dfRule, &df)) return fail(ws, stack, freed, top, err);
    double lambda = 0.0;
    if (c.n >= 4) {
        if (int32_t err = readParam(c.arg(stack, 4), c.rows, c.cols, ncRule, &nc)) return fail(ws, stack, freed, top, err);
        // The argument is squared before use: 3 gives lambda = 9 and so a Poisson mean of 4.5.
        // With 0 or no fourth argument the draws take the central path.
        lambda = nc.v[0] * nc.v[0];
    }
    const uint64_t count = c.rows * c.cols;
    double* out = allocResult(count);
    if (!out) return fail(ws, stack, freed, top, ERR_NOMEM);
    if (!ds.stream)
        if (int32_t err = rngOpenStateArgument(nullptr, ds)) {
            std::free(out);
            return fail(ws, stack, freed, top, err);
        }
    const int32_t status = chiSquare(ds.stream, count, out, df.v[0], lambda);
    if (status != RNG_OK) return drawFail(ws, stack, freed, top, ds, out, status);
    return finish(ws, stack, freed, top, c, ds, out);
}

// Without a range the draws are whole 32-bit words from 0 to 4294967295; with one they are
// integers from start to end, both included.
MAT_BUILTIN(intr_rndi) {
    Call c;
    if (int32_t err = openCall(stack, frame, top, OPC_RNDI, 2, 4, false, &c)) return fail(ws, stack, freed, top, err);
    const int32_t op = int32_t(OPC_RNDI);
    int32_t a = 0, b = 0;
    const bool ranged = c.n >= 3;
    if (ranged) {
        ValueCell* r = c.arg(stack, 3);
        // The range must be one column holding start, then end; a 1x2 row is refused.
        if (valType(r) != VT_MAT || r->rows != 2 || r->cols != 1 || !r->data || valIsComplex(r))
            return vmIntrinsicErrorf(st, op, r, 3, stack, freed, top, ERR_THIRD_INPUT_WRONG_TYPE,
                                     "'range' must be a 2x1 vector");
        const double* v = static_cast<const double*>(r->data);
        // Infinities and NaN are refused before the comparisons below, which a NaN would pass.
        if (!std::isfinite(v[0]))
            return vmIntrinsicErrorf(st, op, r, 3, stack, freed, top, ERR_INVALID_INPUT_NAN_INF, "start range invalid");
        if (!std::isfinite(v[1]))
            return vmIntrinsicErrorf(st, op, r, 3, stack, freed, top, ERR_INVALID_INPUT_NAN_INF, "end range invalid");
        if (v[0] > v[1])
            return vmIntrinsicErrorf(st, op, r, 3, stack, freed, top, ERR_INPUT_3_WRONG_TYPE,
                                     "end range must be greater than start range");
        // After this test truncI32 never has to clamp, and since truncation keeps order, a <= b
        // holds.
        if (v[0] < -RNG_INT_MAX - 1.0 || v[1] > RNG_INT_MAX) {
            reportErrorf(ws, "'rndi': the range passes -2147483648 ... 2147483647, the integers a draw holds\n");
            return fail(ws, stack, freed, top, ERR_ARG_RANGE);
        }
        // Fractions are cut towards zero: a range of 1.2 to 1.8 becomes 1 to 1 and takes the
        // branch for equal ends.
        a = truncI32(v[0]);
        b = truncI32(v[1]);
    }
    const uint64_t count = c.rows * c.cols;
    double* out = allocResult(count);
    uint32_t* bits = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * (count ? count : 1)));
    if (!out || !bits) {
        std::free(out);
        std::free(bits);
        return fail(ws, stack, freed, top, ERR_NOMEM);
    }
    RngDrawStream ds;
    if (int32_t err = rngOpenStateArgument(c.n == 4 ? c.arg(stack, 4) : nullptr, ds)) {
        std::free(out);
        std::free(bits);
        return fail(ws, stack, freed, top, err);
    }
    int32_t status = RNG_OK;
    if (!ranged) {
        status = rngiBits32(ds.stream, count, bits);
        // Every unsigned 32-bit value is exact in a double.
        for (uint64_t i = 0; i < count; ++i) out[i] = double(bits[i]);
    } else if (a == b) { // start = end: that integer everywhere, no draw needed
        // The stream is opened but not advanced here, so a state passed through this call yields
        // the same numbers next time.
        for (uint64_t i = 0; i < count; ++i) out[i] = double(a);
    } else {
        // One buffer serves both generators; reading it as int32_t is allowed because the two
        // types differ only in sign.
        int32_t* ib = reinterpret_cast<int32_t*>(bits);
        // [a, end] as [a, end + 1); end at the top of the 32-bit range takes the 64-bit path.
        if (b == INT32_MAX) {
            // Here b + 1 would overflow int32_t, so the width is computed in 64 bits. From
            // INT32_MIN it is 2^32, and its product with a 32-bit word still fits in uint64_t.
            const uint64_t range = uint64_t(int64_t(b) - a + 1);
            status = rngiBits32(ds.stream, count, bits);
            // The high half of the product scales a word to 0 ... range - 1. With a = 2147483646
            // the range is 2, and the word 2147483648 gives 1, so the result is 2147483647.
            for (uint64_t i = 0; i < count; ++i) out[i] = double(int64_t(a) + int64_t((uint64_t(bits[i]) * range) >> 32));
        } else {
            status = rngiUniform(ds.stream, count, ib, a, b + 1);
            for (uint64_t i = 0; i < count; ++i) out[i] = double(ib[i]);
        }
    }
    std::free(bits);
    if (status != RNG_OK) return drawFail(ws, stack, freed, top, ds, out, status);
    return finish(ws, stack, freed, top, c, ds, out);
}

// Takes three size parameters, each of which may be single, per row, per column or per element.
// Shapes are judged by valVectorShape instead of readParam, so errors are tied to the argument's
// position.
MAT_BUILTIN(intr_rndhypergeo) {
    Call c;
    if (int32_t err = openCall(stack, frame, top, OPC_RNDHYPERGEO, 5, 6, false, &c))
        return fail(ws, stack, freed, top, err);
    static const int32_t KIND_ERRORS[3] = {ERR_INPUT_3_WRONG_TYPE, ERR_INPUT_4_WRONG_TYPE, ERR_INPUT_5_WRONG_TYPE};
    static const char* const CONFORM_TEXT[3] = {
        "'rndHyperGeo' : input 3  must be conformable with requested 'rows' and 'cols'\n",
        "'rndHyperGeo' : input 4 must be conformable with requested 'rows' and 'cols'\n",
        "'rndHyperGeo' : input 5 must be conformable with requested 'rows' and 'cols'\n"};
    Param p[3];
    for (int32_t k = 0; k < 3; ++k) {
        ValueCell* v = c.arg(stack, 3 + k);
        if (valType(v) != VT_SCALAR && valType(v) != VT_MAT) return fail(ws, stack, freed, top, KIND_ERRORS[k]);
        int32_t rowMatch = 0, colMatch = 0;
        const int32_t shape = valVectorShape(v, c.rows, c.cols, &rowMatch, &colMatch);
        // The negative codes are told apart first: out of memory, then -1 as a wrong kind; any
        // other negative shape, like a complex value, is reported as not conformable.
        if (shape == -ERR_NOMEM) return fail(ws, stack, freed, top, ERR_NOMEM);
        if (shape == -1) return fail(ws, stack, freed, top, KIND_ERRORS[k]);
        if (shape < 0 || valIsComplex(v)) {
            reportErrorf(ws, "%s", CONFORM_TEXT[k]);
            return fail(ws, stack, freed, top, ERR_ARGUMENTS_NOT_CONFORMABLE);
        }
        p[k].v = static_cast<const double*>(v->data);
        p[k].form = shape == 1 ? FORM_SINGLE : shape == 2 ? FORM_ROW : shape == 3 ? FORM_COL : FORM_ELEMENT;
    }
    // Sizes above the 32-bit limit are refused here, since truncI32 below would quietly clamp them
    // to INT32_MAX.
    for (uint64_t i = 0; i < c.rows; ++i)
        for (uint64_t j = 0; j < c.cols; ++j)
            for (int32_t k = 0; k < 3; ++k)
                if (p[k].at(i, j, c.cols) > RNG_INT_MAX)
                    return fail(ws, stack, freed, top, beyondIntDraws(ws, "rndhypergeo", "a population or sample size"));
    const uint64_t count = c.rows * c.cols;
    double* out = allocResult(count);
    int32_t* iout = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * (count ? count : 1)));
    if (!out || !iout) {
        std::free(out);
        std::free(iout);
        return fail(ws, stack, freed, top, ERR_NOMEM);
    }
    RngDrawStream ds;
    if (int32_t err = rngOpenStateArgument(c.n == 6 ? c.arg(stack, 6) : nullptr, ds)) {
        std::free(out);
        std::free(iout);
        return fail(ws, stack, freed, top, err);
    }
    int32_t status = RNG_OK;
    const bool single = p[0].form == FORM_SINGLE && p[1].form == FORM_SINGLE && p[2].form == FORM_SINGLE;
    if (single) {
        // The generator gets the third argument, then the fifth, then the fourth. The order
        // differs from the call's and must match in the loop below, or the result would depend on
        // the parameters' shape.
        status = rngiHypergeometric(ds.stream, count, iout, truncI32(p[0].v[0]), truncI32(p[2].v[0]), truncI32(p[1].v[0]));
    } else {
        // If one parameter varies, every element gets its own call, and at() repeats the
        // parameters that stay constant.
        for (uint64_t i = 0; i < c.rows && status == RNG_OK; ++i)
            for (uint64_t j = 0; j < c.cols && status == RNG_OK; ++j)
                status = rngiHypergeometric(ds.stream, 1, iout + i * c.cols + j, truncI32(p[0].at(i, j, c.cols)),
                                            truncI32(p[2].at(i, j, c.cols)), truncI32(p[1].at(i, j, c.cols)));
    }
    for (uint64_t i = 0; i < count && status == RNG_OK; ++i) out[i] = double(iout[i]);
    std::free(iout);
    if (status != RNG_OK) return drawFail(ws, stack, freed, top, ds, out, status);
    return finish(ws, stack, freed, top, c, ds, out);
}
