// Distribution kernels of the discrete, F, Student's t and non-central families, the bracket search
// and zero finder their quantiles share, the Lanczos gamma function, the factorial and the rounded
// remainder. Not the built-ins' broadcasting or missing-value handling; not the gamma and beta cores.
#pragma once

#include <cstdint>

// Error-code values that the kernels return in place of a probability: the position of the
// offending argument of the built-in, or the code for any other failure.
constexpr int32_t DIST_CODE_ARG1 = 1;
constexpr int32_t DIST_CODE_ARG2 = 2;
constexpr int32_t DIST_CODE_ARG3 = 3;
constexpr int32_t DIST_CODE_ARG4 = 4;
constexpr int32_t DIST_CODE_OTHER = 99;

// The error-code value of code (high word 0x7fffffff, low word the code).
double distErrorValue(int32_t code);

// ---- Bracket search and zero finder (reverse communication) ----
//
// The caller zero-fills a record, sets it, puts the start value in x and status 0, then repeats:
// call the step function; while status is 1, evaluate f(x) and call again. Status 0 ends with the
// answer in x; status -1 ends with qleft and qhi telling on which side the answer lies.

struct ZeroFinderState {
    double xxlo, xxhi, abstol, reltol; // settings
    double a, b, c, d, fa, fb, fc, fd; // points of algorithm R and their values
    double fda, fdb, w, mb, tol;
    double xlo, xhi; // current interval
    int32_t ext;     // extrapolation count
    int32_t first;   // the next interpolation is the first (secant)
    int32_t resume;  // 0 start, 1 after f(xxlo), 2 after f(xxhi), 3 iterating
    int32_t signChange; // on the end: the final interval holds a sign change
};

struct RootSearchState {
    double small, big, absstp, relstp, stpmul, abstol, reltol; // settings
    double xsave, fsmall, fbig, step, xlb, xub;
    int32_t increasing, bracketed, atLimit, upwards, exactZero, startOutside;
    int32_t resume; // 0 start .. 6 inside the zero finder
    ZeroFinderState zero;
};

void distZeroFindSet(ZeroFinderState* zf, double xxlo, double xxhi, double abstol, double reltol);
void distZeroFind(ZeroFinderState* zf, int32_t* status, double* x, double fx, int32_t* qleft, int32_t* qhi);

void distRootSearchSet(RootSearchState* rs, double small, double big, double absstp, double relstp, double stpmul,
                       double abstol, double reltol);
void distRootSearch(RootSearchState* rs, int32_t* status, double* x, double fx, int32_t* qleft, int32_t* qhi);

// The settings of the quantile searches: bounds, first steps, step multiplier, tolerances, start.
constexpr double DIST_SEARCH_BIG = 1e300;
constexpr double DIST_SEARCH_STEP = 0.5; // absolute and relative first step
constexpr double DIST_SEARCH_MULTIPLIER = 5;
constexpr double DIST_SEARCH_ABSTOL = 1e-50;
constexpr double DIST_SEARCH_RELTOL = 1e-15;
constexpr double DIST_SEARCH_START = 5;

// Ends of a search run by the loops below.
constexpr int32_t DIST_ROOT_FOUND = 0;
constexpr int32_t DIST_ROOT_BELOW = 1;  // not bracketed: the answer lies below the lower bound
constexpr int32_t DIST_ROOT_ABOVE = 2;  // not bracketed: the answer lies above the upper bound
constexpr int32_t DIST_ROOT_FAILED = 3; // the function gave a NaN (an error code) at a probe

// Loops on the searches above with f(x, context) until they end; the answer is in *x. The
// records are set by the caller (zero-filled, then the Set function).
using DistRootFunction = double (*)(double x, const void* context);
int32_t distZeroFindRun(ZeroFinderState* zf, DistRootFunction f, const void* context, double* x);
int32_t distRootSearchRun(RootSearchState* rs, double start, DistRootFunction f, const void* context, double* x);
// The root of an increasing f on x > 0 (f = F(x) - q of a quantile): the search above from
// DIST_SEARCH_START; an answer below 1e-30 is found again, bracketed in the logarithm of x from the
// smallest normal double to DIST_SEARCH_BIG, then refined in x to DIST_SEARCH_RELTOL; 0
// when f is not below 0 at the smallest normal double, DIST_ROOT_ABOVE when it is below 0 at the top.
int32_t distPositiveQuantileRun(DistRootFunction f, const void* context, double* x);

// ---- Binomial, negative binomial, Poisson, beta quantile, F ----

double binomialCdf(double s, double n, double p);
double binomialCdfInv(double q, double n, double p);
double negBinomialCdf(double s, double r, double p);
double negBinomialCdfInv(double q, double r, double p);
double poissonCdf(double s, double lambda);
double poissonCdfInv(double q, double lambda);
double betaCdfInv(double q, double a, double b);
double fCdfUpper(double f, double nu1, double nu2);
double fncCdf(double f, double nu1, double nu2, double d);
double fncCdfInv(double q, double nu1, double nu2, double d);

// ---- Student's t and non-central kernels ----

constexpr double T_CDF_FAILED = -1.0;          // tCdfUpper with nu <= 0, or a failed beta ratio
constexpr double CHINC_INV_NO_ROOT = -99999.0; // chincCdfInv when the search fails

double tCdfUpper(double t, double nu);
double tCdfUpperInv(double p, double nu);
double tncCdf(double t, double nu, double delta);
double chincCdf(double x, double nu, double d);
double chincCdfInv(double p, double nu, double d);

// ---- Discrete probabilities and closed forms ----

double binomialPmf(double x, double n, double p);
double poissonPmf(double x, double lambda);
double hypergeoPmf(double x, double bigN, double k, double n);
double hypergeoCdf(double x, double bigN, double k, double n);
double genParetoCdf(double x, double mu, double sigma, double xi);
double laplaceCdf(double x, double mu, double b);
double laplaceCdfInv(double p, double mu, double b);

// Saddle-point pieces: x ln(x/m) + m - x, and ln n! - ((n + 1/2) ln n - n + ln(2 pi)/2) for whole n >= 0.
double devianceTerm(double x, double m);
double stirlingError(double n);

