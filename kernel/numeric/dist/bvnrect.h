// Bivariate normal rectangle probabilities with absolute error bounds: Owen's T values and their
// differences, normal interval probabilities and saturating arithmetic, each carrying a bound.
// Phi is the interpreter's normalCdf (numeric/distcore.h). Not the lower-orthant kernel (bvn.h).
#pragma once

// Work record of one rectangle: error bounds of the last operations and the endpoint values.
// Zeroed by its owner before each element; each kernel writes only the fields named for it.
struct BvnRectState {
    double totalErr;      // error bound of the element
    double intervalErr;   // last bvnIntervalProb
    double diffErr;       // last bvnOwensTDiff / bvnOwensTDiffSmall
    double scratch;
    double cornerErr;     // last bvnCornerTerm
    double diffHErr;      // last bvnOwensTDiffH
    double scratchValue;
    double owensTErr;     // last bvnOwensTErr
    double phiLo1, phiLo1Err, phiLo2, phiLo2Err, phiHi1, phiHi1Err, phiHi2, phiHi2Err;
    double p1, p1Err, p2, p2Err; // the two interval probabilities
    double degenerateErr; // last bvnRectangleDegenerate
    double smallTErr;     // last bvnOwensTSmall
};
static_assert(sizeof(BvnRectState) == 22 * sizeof(double));

double bvnSafeAdd(double x, double y);
double bvnSafeDiv(double x, double y);
double bvnSafeMul(double x, double y);
double normalCdfErrBound(double x, double p);
double errProductBound(double x, double ex, double y, double ey);

// atan(a)/(2pi) - T(h, a) by Owen's series, terms summed while they exceed tol.
double owensTSeries(double h, double a, double tol);
// 1: expand T(h, a) about a = 1; 0: otherwise; -1: a outside [0, 1].
int owensTNearOne(double h, double a);

double bvnIntervalProb(BvnRectState* st, double a, double w);         // Phi(a + w) - Phi(a)
double bvnOwensTSmall(BvnRectState* st, double h, double a, double phiH); // T(h, a), 0 <= a <= 1
double bvnOwensTErr(BvnRectState* st, double h, double a, double phiH, double phiErr); // T(h, a)
// T(g1, a) - T(g2, a) for g2 = g1 + delta, 0 <= a <= 1.
double bvnOwensTDiffH(BvnRectState* st, double g1, double a, double delta, double phiG1, double phiErr, double g2);
// T(h, a2) - T(h, a1) for a2 = a1 + delta, a1 >= 0 (the small form: |a1| <= 1 or |a2| <= 1).
double bvnOwensTDiffSmall(BvnRectState* st, double h, double a1, double delta, double phiH, double phiErr,
                          double a2);
double bvnOwensTDiff(BvnRectState* st, double h, double a1, double delta, double phiH, double phiErr, double a2);
// T(p, s(q2)) - T(p, s(q1)) with s(q) = (q/p - r)/s.
double bvnCornerTerm(BvnRectState* st, double p, double q1, double w, double q2, double s, double r,
                     double phiP, double phiErr);
// The rectangle for r = 0 (oneMinusR2 == 1) or |r| = 1 (oneMinusR2 == 0).
double bvnRectangleDegenerate(BvnRectState* st, double oneMinusR2, double r, double lo1, double hi1, double lo2,
                              double hi2);
// P(h < X < h + dh, k < Y < k + dk), widths signed, clipped into [-1, 1]; -1 when |r| > 1.
// The bound is in st->totalErr.
double bvnRectangle(BvnRectState* st, double h, double dh, double k, double dk, double r);
