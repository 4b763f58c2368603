// The bracket search and Bus and Dekker's zero finder (algorithm R) in reverse communication: the
// caller evaluates the function between calls. All state is in the caller's records.
#include "numeric/dist/distfamilies.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "base/stoppoll.h"

namespace {

// Resume points of the bracket search.
enum : int32_t {
    RS_START = 0,
    RS_AFTER_SMALL = 1,
    RS_AFTER_BIG = 2,
    RS_AFTER_START = 3,
    RS_STEP_UP = 4,
    RS_STEP_DOWN = 5,
    RS_ZERO_FINDER = 6,
};

// Resume points of the zero finder.
enum : int32_t {
    ZF_START = 0,
    ZF_AFTER_LO = 1,
    ZF_AFTER_HI = 2,
    ZF_ITERATING = 3,
};

constexpr int32_t kBisectAfter = 3; // extrapolation steps before a bisection is forced

// Whether u and v do not differ in sign; compared directly, as a product of tiny values underflows to zero.
bool sameSignOrZero(double u, double v) { return u == 0 || v == 0 || (u < 0) == (v < 0); }

// Moves to the end with the smaller |f| as b (the first part of each iteration) and either ends
// the search or proposes the next point in x.
void zeroIterate(ZeroFinderState* z, int32_t* status, double* x) {
    if (std::fabs(z->fc) < std::fabs(z->fb)) {
        if (z->c != z->a) {
            z->d = z->a;
            z->fd = z->fa;
        }
        z->a = z->b;
        z->fa = z->fb;
        z->xlo = z->c;
        z->b = z->xlo;
        z->fb = z->fc;
        z->c = z->a;
        z->fc = z->fa;
    }
    z->tol = 0.5 * std::fmax(z->abstol, z->reltol * std::fabs(z->xlo));
    z->mb = (z->c + z->b) * 0.5 - z->b;
    if (!(std::fabs(z->mb) > z->tol)) {
        z->xhi = z->c;
        z->signChange = (z->fc >= 0 && z->fb <= 0) || (z->fc < 0 && z->fb >= 0);
        *status = z->signChange ? 0 : -1;
        *x = z->xlo;
        z->resume = ZF_START;
        return;
    }
    if (z->ext > kBisectAfter) {
        z->w = z->mb;
    } else {
        const double tol = std::copysign(z->tol, z->mb);
        double p = (z->b - z->a) * z->fb;
        double q;
        if (z->first) {
            q = z->fa - z->fb;
            z->first = 0;
        } else {
            z->fdb = (z->fd - z->fb) / (z->d - z->b);
            z->fda = (z->fd - z->fa) / (z->d - z->a);
            p = z->fda * p;
            q = z->fdb * z->fa - z->fda * z->fb;
        }
        if (p < 0) {
            p = -p;
            q = -q;
        }
        if (z->ext == kBisectAfter) p *= 2;
        if (p == 0 || p <= q * tol) {
            z->w = tol;
        } else if (p < z->mb * q) {
            z->w = p / q;
        } else {
            z->w = z->mb;
        }
    }
    z->d = z->a;
    z->fd = z->fa;
    z->a = z->b;
    z->fa = z->fb;
    z->b += z->w;
    z->xlo = z->b;
    *x = z->xlo;
    z->resume = ZF_ITERATING;
    *status = 1;
}

void zeroRestart(ZeroFinderState* z) {
    z->c = z->a;
    z->fc = z->fa;
    z->ext = 0;
}

} // namespace

void distZeroFindSet(ZeroFinderState* zf, double xxlo, double xxhi, double abstol, double reltol) {
    zf->xxlo = xxlo;
    zf->xxhi = xxhi;
    zf->abstol = abstol;
    zf->reltol = reltol;
}

void distZeroFind(ZeroFinderState* z, int32_t* status, double* x, double fx, int32_t* qleft, int32_t* qhi) {
    if (*status <= 0) z->resume = ZF_START;
    switch (z->resume) {
    case ZF_START:
        z->xlo = z->xxlo;
        z->xhi = z->xxhi;
        z->b = z->xlo;
        *x = z->b;
        z->resume = ZF_AFTER_LO;
        *status = 1;
        return;
    case ZF_AFTER_LO:
        z->fb = fx;
        z->xlo = z->xhi;
        z->a = z->xlo;
        *x = z->a;
        z->resume = ZF_AFTER_HI;
        *status = 1;
        return;
    case ZF_AFTER_HI:
        if (z->fb < 0 && fx < 0) {
            *status = -1;
            *qleft = fx < z->fb;
            *qhi = 0;
            z->resume = ZF_START;
            return;
        }
        if (z->fb > 0 && fx > 0) {
            *status = -1;
            *qleft = fx > z->fb;
            *qhi = 1;
            z->resume = ZF_START;
            return;
        }
        z->fa = fx;
        z->first = 1;
        zeroRestart(z);
        zeroIterate(z, status, x);
        return;
    default: // ZF_ITERATING
        z->fb = fx;
        if (sameSignOrZero(z->fc, z->fb)) {
            zeroRestart(z);
        } else if (z->w == z->mb) {
            z->ext = 0;
        } else {
            z->ext += 1;
        }
        zeroIterate(z, status, x);
        return;
    }
}

void distRootSearchSet(RootSearchState* rs, double small, double big, double absstp, double relstp, double stpmul,
                       double abstol, double reltol) {
    rs->small = small;
    rs->big = big;
    rs->absstp = absstp;
    rs->relstp = relstp;
    rs->stpmul = stpmul;
    rs->abstol = abstol;
    rs->reltol = reltol;
}

namespace {

// Evaluation requests of the bracket search.
void request(RootSearchState* rs, int32_t resume, int32_t* status, double* x, double at) {
    *x = at;
    rs->resume = resume;
    *status = 1;
}

void finish(RootSearchState* rs, int32_t* status, int32_t result) {
    *status = result;
    rs->resume = RS_START;
}

// Runs the zero finder over [xlb, xub]; status 0 ends with x at its lower end.
void runZeroFinder(RootSearchState* rs, int32_t* status, double* x, double fx) {
    int32_t zleft = 0, zhi = 0;
    distZeroFind(&rs->zero, status, x, fx, &zleft, &zhi);
    if (*status == 1) {
        rs->resume = RS_ZERO_FINDER;
        return;
    }
    *x = rs->zero.xlo;
    finish(rs, status, 0);
}

void stepUp(RootSearchState* rs, int32_t* status, double* x) {
    rs->xub = std::fmin(rs->xlb + rs->step, rs->big);
    request(rs, RS_STEP_UP, status, x, rs->xub);
}

void stepDown(RootSearchState* rs, int32_t* status, double* x) {
    rs->xlb = std::fmax(rs->xub - rs->step, rs->small);
    request(rs, RS_STEP_DOWN, status, x, rs->xlb);
}

void startZeroFinder(RootSearchState* rs, int32_t* status, double* x) {
    distZeroFindSet(&rs->zero, rs->xlb, rs->xub, rs->abstol, rs->reltol);
    *status = 0;
    runZeroFinder(rs, status, x, 0);
}

} // namespace

void distRootSearch(RootSearchState* rs, int32_t* status, double* x, double fx, int32_t* qleft, int32_t* qhi) {
    if (*status <= 0) rs->resume = RS_START;
    switch (rs->resume) {
    case RS_START:
        rs->startOutside = !(rs->small <= *x && *x <= rs->big);
        if (rs->startOutside) std::fputs("ERROR 47938: Incorrect Inputs\n", stdout);
        rs->xsave = *x;
        request(rs, RS_AFTER_SMALL, status, x, rs->small);
        return;
    case RS_AFTER_SMALL:
        rs->fsmall = fx;
        request(rs, RS_AFTER_BIG, status, x, rs->big);
        return;
    case RS_AFTER_BIG:
        rs->fbig = fx;
        rs->increasing = rs->fbig > rs->fsmall;
        if (rs->increasing ? rs->fsmall > 0 : rs->fsmall < 0) {
            *qleft = 1;
            *qhi = rs->increasing;
            finish(rs, status, -1);
            return;
        }
        if (rs->increasing ? rs->fbig < 0 : rs->fbig > 0) {
            *qleft = 0;
            *qhi = !rs->increasing;
            finish(rs, status, -1);
            return;
        }
        rs->step = std::fmax(rs->absstp, rs->relstp * std::fabs(rs->xsave));
        request(rs, RS_AFTER_START, status, x, rs->xsave);
        return;
    case RS_AFTER_START:
        rs->exactZero = fx == 0;
        if (rs->exactZero) {
            finish(rs, status, 0);
            return;
        }
        rs->upwards = (rs->increasing && fx < 0) || (!rs->increasing && fx > 0);
        if (rs->upwards) {
            rs->xlb = rs->xsave;
            stepUp(rs, status, x);
        } else {
            rs->xub = rs->xsave;
            stepDown(rs, status, x);
        }
        return;
    case RS_STEP_UP: {
        rs->bracketed = (rs->increasing && fx >= 0) || (!rs->increasing && fx <= 0);
        rs->atLimit = rs->xub >= rs->big;
        if (!rs->bracketed && !rs->atLimit) {
            rs->step *= rs->stpmul;
            rs->xlb = rs->xub;
            stepUp(rs, status, x);
            return;
        }
        if (rs->atLimit && !rs->bracketed) {
            *qleft = 0;
            *qhi = !rs->increasing;
            *x = rs->big;
            finish(rs, status, -1);
            return;
        }
        startZeroFinder(rs, status, x);
        return;
    }
    case RS_STEP_DOWN: {
        rs->bracketed = (rs->increasing && fx <= 0) || (!rs->increasing && fx >= 0);
        rs->atLimit = rs->xlb <= rs->small;
        if (!rs->bracketed && !rs->atLimit) {
            rs->step *= rs->stpmul;
            rs->xub = rs->xlb;
            stepDown(rs, status, x);
            return;
        }
        if (rs->atLimit && !rs->bracketed) {
            *qleft = 1;
            *qhi = rs->increasing;
            *x = rs->small;
            finish(rs, status, -1);
            return;
        }
        startZeroFinder(rs, status, x);
        return;
    }
    default: // RS_ZERO_FINDER
        runZeroFinder(rs, status, x, fx);
        return;
    }
}

namespace {

template <class Step, class State>
int32_t runSearch(Step step, State* state, double start, DistRootFunction f, const void* context, double* x) {
    int32_t status = 0, qleft = 0, qhi = 0;
    double fx = 0;
    *x = start;
    for (;;) {
        step(state, &status, x, fx, &qleft, &qhi);
        if (status != 1) break;
        if (baseStopPoll()) return DIST_ROOT_FAILED; // the element loop above asks for the stop
        fx = f(*x, context);
        if (std::isnan(fx)) return DIST_ROOT_FAILED;
    }
    if (status == 0) return DIST_ROOT_FOUND;
    return qleft ? DIST_ROOT_BELOW : DIST_ROOT_ABOVE;
}

} // namespace

int32_t distZeroFindRun(ZeroFinderState* zf, DistRootFunction f, const void* context, double* x) {
    return runSearch(distZeroFind, zf, zf->xxlo, f, context, x);
}

int32_t distRootSearchRun(RootSearchState* rs, double start, DistRootFunction f, const void* context, double* x) {
    return runSearch(distRootSearch, rs, start, f, context, x);
}

namespace {

// the search in x ends on an absolute tolerance of 1e-50: answers below this go on in the logarithm
constexpr double kLinearAbove = 1e-30;
constexpr double kLogStageTol = 1e-3; // the logarithm stage ends on a bracket within this factor e^tol
// absolute tolerance of the stage in x: a few of the smallest doubles, so the relative one decides
constexpr double kTinyAbsTol = 4 * std::numeric_limits<double>::denorm_min();
constexpr int32_t kFloorStepBits = 64; // the floor of the search moves up by 2^64 at a time,
constexpr int32_t kFloorSteps = 15;    // at most to 2^-62

struct LogTarget {
    DistRootFunction f;
    const void* context;
};

double inLog(double u, const void* context) {
    const auto* t = static_cast<const LogTarget*>(context);
    return t->f(std::exp(u), t->context);
}

} // namespace

int32_t distPositiveQuantileRun(DistRootFunction f, const void* context, double* x) {
    RootSearchState rs{};
    distRootSearchSet(&rs, 0, DIST_SEARCH_BIG, DIST_SEARCH_STEP, DIST_SEARCH_STEP, DIST_SEARCH_MULTIPLIER,
                      DIST_SEARCH_ABSTOL, DIST_SEARCH_RELTOL);
    if (int32_t r = distRootSearchRun(&rs, DIST_SEARCH_START, f, context, x); r != DIST_ROOT_FOUND || *x > kLinearAbove)
        return r;
    // the smallest normal double: below it a ratio's argument may be subnormal, where the incomplete
    // beta ratio has no value; the floor moves up while the function has none
    double lo = std::numeric_limits<double>::min();
    double flo = f(lo, context);
    for (int32_t k = 0; std::isnan(flo) && k < kFloorSteps; ++k) flo = f(lo = std::ldexp(lo, kFloorStepBits), context);
    if (std::isnan(flo)) return DIST_ROOT_FAILED;
    if (flo >= 0) { // the quantile lies below the floor
        *x = 0;
        return DIST_ROOT_FOUND;
    }
    const LogTarget target{f, context};
    ZeroFinderState zf{};
    distZeroFindSet(&zf, std::log(lo), std::log(DIST_SEARCH_BIG), kLogStageTol, 0);
    double u;
    if (int32_t r = distZeroFindRun(&zf, inLog, &target, &u); r != DIST_ROOT_FOUND) return r;
    const double a = std::exp(std::fmin(zf.xlo, zf.xhi)), b = std::exp(std::fmax(zf.xlo, zf.xhi));
    ZeroFinderState fine{};
    distZeroFindSet(&fine, a, b, kTinyAbsTol, DIST_SEARCH_RELTOL);
    return distZeroFindRun(&fine, f, context, x);
}
