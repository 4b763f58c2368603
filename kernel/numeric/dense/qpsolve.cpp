// The dual active-set quadratic programming kernel: Cholesky factor of G with a diagonal shift when
// G is not positive definite, then the Goldfarb-Idnani iteration from the unconstrained minimum,
// adding the most violated constraint and dropping active inequalities whose multipliers would turn
// negative, with a progress test and one round of iterative refinement. Not the built-in.
#include "numeric/dense/qpsolve.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/stoppoll.h"

namespace {

constexpr double VSMALL = 2.220446049250313e-16; // 2^-52
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double COLLAPSE_RATIO = 0.01;          // |x| lost to cancellation below this share of its peak
constexpr int64_t PROGRESS_SPAN = 3;             // iterations between two objective comparisons
constexpr int64_t PROGRESS_WARMUP = 10;          // iterations before the first saved point (at least n)
constexpr int64_t QP_SET_ASIDE = INT64_MIN;      // enter: the constraint was set aside, nothing added

// X is significant with respect to Y: it survives being added to Y in double precision.
inline bool significant(double X, double Y) {
    const double a = std::fabs(X);
    return Y < Y + 0.1 * a && Y + 0.1 * a < Y + 0.2 * a;
}

// Index of R(i, j), i <= j, in the upper triangle packed by columns.
inline int64_t packed(int64_t i, int64_t j) { return j * (j + 1) / 2 + i; }

struct Problem {
    int64_t n, m, meq;
    const double *A, *b, *c, *xl, *xu;
    double* G;
    bool factored; // G holds the upper factor R of the Hessian R'R
};

// Views into the caller's work block, in this order.
struct Work {
    double* u;      // n: multipliers of the active constraints
    double* J;      // n x n row order: R^-1 of G, then rotated so that J' N = [Ract; 0]
    double* Ract;   // n (n + 1) / 2: upper triangle of the active normals, packed by columns
    double* rnorm;  // m: reciprocal row norms (0 for a zero row)
    double* flags;  // n: 1 while neither bound of x_i is active
    double* diag;   // n: G's diagonal on entry
    double* saved;  // n: point of the last progress test
    double *z, *d, *r, *g; // n each: scratch
};

Work carve(double* w, int64_t n, int64_t m) {
    Work k;
    k.u = w;
    k.J = k.u + n;
    k.Ract = k.J + n * n;
    k.rnorm = k.Ract + n * (n + 1) / 2;
    k.flags = k.rnorm + m;
    k.diag = k.flags + n;
    k.saved = k.diag + n;
    k.z = k.saved + n;
    k.d = k.z + n;
    k.r = k.d + n;
    k.g = k.r + n;
    return k;
}

// Constraint numbers from 0: 0..m-1 rows of A, m..m+n-1 lower bounds, m+n.. upper bounds. A signed
// entry of the active list carries the side an equality was entered from.
struct Constraint {
    int64_t k;
    double sign;
};

double constraintDot(const Problem& p, int64_t k, const double* v) {
    if (k < p.m) {
        const double* row = p.A + k * p.n;
        double s = 0.0;
        for (int64_t i = 0; i < p.n; ++i) s += row[i] * v[i];
        return s;
    }
    if (k < p.m + p.n) return v[k - p.m];
    return -v[k - p.m - p.n];
}

double constraintRhs(const Problem& p, int64_t k) {
    if (k < p.m) return p.b[k];
    if (k < p.m + p.n) return p.xl[k - p.m];
    return -p.xu[k - p.m - p.n];
}

// out = J' (sign * normal of k).
void projectNormal(const Problem& p, const Work& w, Constraint con, double* out) {
    const int64_t n = p.n;
    if (con.k < p.m) {
        const double* row = p.A + con.k * n;
        for (int64_t j = 0; j < n; ++j) {
            double s = 0.0;
            for (int64_t i = 0; i < n; ++i) s += w.J[i * n + j] * row[i];
            out[j] = con.sign * s;
        }
        return;
    }
    const bool lower = con.k < p.m + n;
    const int64_t i = lower ? con.k - p.m : con.k - p.m - n;
    const double s = lower ? con.sign : -con.sign;
    for (int64_t j = 0; j < n; ++j) out[j] = s * w.J[i * n + j];
}

// out = H v for the Hessian (G's upper triangle, or R'R when G holds R); tmp holds n doubles.
void hessianTimes(const Problem& p, const double* v, double* out, double* tmp) {
    const int64_t n = p.n;
    const double* G = p.G;
    if (p.factored) {
        for (int64_t i = 0; i < n; ++i) {
            double s = 0.0;
            for (int64_t j = i; j < n; ++j) s += G[i * n + j] * v[j];
            tmp[i] = s;
        }
        for (int64_t j = 0; j < n; ++j) {
            double s = 0.0;
            for (int64_t i = 0; i <= j; ++i) s += G[i * n + j] * tmp[i];
            out[j] = s;
        }
        return;
    }
    for (int64_t i = 0; i < n; ++i) {
        double s = 0.0;
        for (int64_t j = 0; j < n; ++j) s += (j >= i ? G[i * n + j] : G[j * n + i]) * v[j];
        out[i] = s;
    }
}

// Upper Cholesky factor of G into J (row order, zeros below), shifting G's diagonal (saved in
// diag) until every pivot reaches VSMALL. z is scratch for the direction of near-singularity.
void factorWithShift(const Problem& p, const Work& w) {
    const int64_t n = p.n;
    double* G = p.G;
    double* R = w.J;
    for (int64_t i = 0; i < n; ++i) w.diag[i] = G[i * n + i];
    double sigma = 0.0;
    for (int64_t i = 0; i < n; ++i) {
        sigma = std::max(sigma, VSMALL - w.diag[i]);
        for (int64_t j = i + 1; j < n; ++j) {
            const double gij = G[i * n + j], den = std::fabs(w.diag[i] - w.diag[j]) + std::fabs(gij);
            if (den > 0.0) sigma = std::max(sigma, -std::min(w.diag[i], w.diag[j]) + gij * gij / den);
        }
    }
    if (sigma > 0.0) {
        sigma *= 2.0;
        for (int64_t i = 0; i < n; ++i) G[i * n + i] = w.diag[i] + sigma;
    }
    for (;;) {
        int64_t failed = -1;
        double pivot = 0.0;
        for (int64_t j = 0; j < n && failed < 0; ++j) {
            if (baseStopPoll()) return; // the caller asks again and stops
            for (int64_t i = 0; i < j; ++i) {
                double s = G[i * n + j];
                for (int64_t k = 0; k < i; ++k) s -= R[k * n + i] * R[k * n + j];
                R[i * n + j] = s / R[i * n + i];
            }
            pivot = G[j * n + j];
            for (int64_t k = 0; k < j; ++k) pivot -= R[k * n + j] * R[k * n + j];
            if (pivot < VSMALL) failed = j; // a NaN pivot passes: no shift can mend it
            else R[j * n + j] = std::sqrt(pivot);
        }
        if (failed < 0) break;
        // w with w_j = 1 and R(0..j-1) w(0..j-1) = -R(0..j-1, j) has w'Gw = pivot.
        const int64_t j = failed;
        double ww = 1.0;
        for (int64_t i = j - 1; i >= 0; --i) {
            double s = -R[i * n + j];
            for (int64_t k = i + 1; k < j; ++k) s -= R[i * n + k] * w.z[k];
            w.z[i] = s / R[i * n + i];
            ww += w.z[i] * w.z[i];
        }
        sigma = 2.0 * (sigma + VSMALL - pivot / ww);
        for (int64_t i = 0; i < n; ++i) G[i * n + i] = w.diag[i] + sigma;
    }
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = 0; j < i; ++j) R[i * n + j] = 0.0;
}

// The upper triangular block J becomes its inverse, in place.
void invertUpper(double* J, int64_t n) {
    for (int64_t i = n - 1; i >= 0; --i) {
        const double rii = J[i * n + i];
        for (int64_t j = n - 1; j > i; --j) {
            double s = 0.0;
            for (int64_t k = i + 1; k <= j; ++k) s += J[i * n + k] * J[k * n + j];
            J[i * n + j] = -s / rii;
        }
        J[i * n + i] = 1.0 / rii;
    }
}

// Rotates columns a and b of J by (cs, sn): (x, y) -> (cs x + sn y, -sn x + cs y).
void rotateColumns(double* J, int64_t n, int64_t a, int64_t b, double cs, double sn) {
    for (int64_t i = 0; i < n; ++i) {
        const double x = J[i * n + a], y = J[i * n + b];
        J[i * n + a] = cs * x + sn * y;
        J[i * n + b] = -sn * x + cs * y;
    }
}

class DualSolver {
public:
    DualSolver(const Problem& p, const Work& w, double* x, double* active)
        : p_(p), w_(w), x_(x), active_(active) {}

    int64_t run(int64_t maxit);
    int64_t nact() const { return nact_; }
    // Active numbers from 1 and multipliers with the side of each equality folded in.
    void finish();

private:
    const Problem& p_;
    const Work& w_;
    double* x_;
    double* active_;
    int64_t nact_ = 0;
    double xmag_ = 0.0;

    Constraint activeAt(int64_t a) const {
        const double v = active_[a];
        return {int64_t(std::fabs(v)) - 1, v < 0.0 ? -1.0 : 1.0};
    }
    bool isEquality(int64_t a) const { return activeAt(a).k < p_.meq; }
    void setActiveFlag(int64_t k, bool on);
    bool mostViolated(Constraint* out, double* violation);
    void stepDirections(Constraint con);
    void addConstraint(Constraint con, double multiplier);
    void dropConstraint(int64_t l);
    void refine();
    void checkMagnitude();
    bool objectiveGrew();
    void savePoint();
    int64_t enter(Constraint con);
    double dependentSize(Constraint con) const;
    void resetFlags();
};

void DualSolver::setActiveFlag(int64_t k, bool on) {
    if (k < p_.m) w_.rnorm[k] = on ? -std::fabs(w_.rnorm[k]) : std::fabs(w_.rnorm[k]);
    else w_.flags[(k - p_.m) % p_.n] = on ? 0.0 : 1.0;
}

// The most violated constraint among those not active; false when none is violated beyond rounding.
bool DualSolver::mostViolated(Constraint* out, double* violation) {
    const int64_t n = p_.n;
    double best = 0.0;
    bool found = false;
    for (int64_t k = 0; k < p_.m; ++k) {
        if (!(w_.rnorm[k] > 0.0)) continue; // active, or a zero row that always holds
        const double* row = p_.A + k * n;
        double ax = 0.0, size = std::fabs(p_.b[k]);
        for (int64_t i = 0; i < n; ++i) {
            ax += row[i] * x_[i];
            size += std::fabs(row[i] * x_[i]);
        }
        double raw = p_.b[k] - ax, sign = 1.0;
        if (k < p_.meq && raw < 0.0) {
            raw = -raw;
            sign = -1.0;
        }
        if (!(raw > 0.0) || !(size < size + raw && size + raw < size + 1.5 * raw)) continue;
        const double v = raw * w_.rnorm[k];
        if (v > best) {
            best = v;
            *out = {k, sign};
            found = true;
        }
    }
    for (int64_t i = 0; i < n; ++i) {
        if (w_.flags[i] != 1.0) continue;
        const double lo = p_.xl[i] - x_[i], hi = x_[i] - p_.xu[i];
        const double raw = std::max(lo, hi);
        const double size = std::fabs(x_[i]) + std::fabs(lo >= hi ? p_.xl[i] : p_.xu[i]);
        if (!(raw > 0.0) || !(size < size + raw && size + raw < size + 1.5 * raw)) continue;
        if (raw > best) {
            best = raw;
            *out = {lo >= hi ? p_.m + i : p_.m + n + i, 1.0};
            found = true;
        }
    }
    *violation = best;
    return found && best > VSMALL;
}

// d = J' n+, z = J2 d2 (the primal step), r = Ract^-1 d1 (the change of the active multipliers).
void DualSolver::stepDirections(Constraint con) {
    const int64_t n = p_.n, q = nact_;
    projectNormal(p_, w_, con, w_.d);
    for (int64_t i = 0; i < n; ++i) {
        double s = 0.0;
        for (int64_t j = q; j < n; ++j) s += w_.J[i * n + j] * w_.d[j];
        w_.z[i] = s;
    }
    for (int64_t i = q - 1; i >= 0; --i) {
        double s = w_.d[i];
        for (int64_t j = i + 1; j < q; ++j) s -= w_.Ract[packed(i, j)] * w_.r[j];
        w_.r[i] = s / w_.Ract[packed(i, i)];
    }
}

// Enters con with d = J' n+ (from stepDirections): rotations zero d(q+1..n-1).
void DualSolver::addConstraint(Constraint con, double multiplier) {
    const int64_t n = p_.n, q = nact_;
    double* d = w_.d;
    for (int64_t j = n - 1; j > q; --j) {
        const double h = std::hypot(d[j - 1], d[j]);
        if (h == 0.0) continue;
        const double cs = d[j - 1] / h, sn = d[j] / h;
        d[j - 1] = h;
        d[j] = 0.0;
        rotateColumns(w_.J, n, j - 1, j, cs, sn);
    }
    for (int64_t i = 0; i <= q; ++i) w_.Ract[packed(i, q)] = d[i];
    w_.u[q] = multiplier;
    active_[q] = con.sign * double(con.k + 1);
    setActiveFlag(con.k, true);
    nact_ = q + 1;
}

// Removes active position l: later columns of Ract move left and rotations restore the triangle.
void DualSolver::dropConstraint(int64_t l) {
    const int64_t n = p_.n, q = nact_;
    double* cs = w_.z;
    double* sn = w_.d;
    double* col = w_.g;
    for (int64_t j = l + 1; j < q; ++j) {
        for (int64_t i = 0; i <= j; ++i) col[i] = w_.Ract[packed(i, j)];
        for (int64_t t = l; t < j - 1; ++t) {
            const double a = col[t], b = col[t + 1];
            col[t] = cs[t] * a + sn[t] * b;
            col[t + 1] = -sn[t] * a + cs[t] * b;
        }
        const double a = col[j - 1], b = col[j], h = std::hypot(a, b);
        cs[j - 1] = h == 0.0 ? 1.0 : a / h;
        sn[j - 1] = h == 0.0 ? 0.0 : b / h;
        col[j - 1] = h;
        if (h != 0.0) rotateColumns(w_.J, n, j - 1, j, cs[j - 1], sn[j - 1]);
        for (int64_t i = 0; i < j; ++i) w_.Ract[packed(i, j - 1)] = col[i];
        w_.u[j - 1] = w_.u[j];
        active_[j - 1] = active_[j];
    }
    nact_ = q - 1;
    resetFlags();
}

// out += scale * (signed normal of con).
void addNormal(const Problem& p, Constraint con, double scale, double* out) {
    const double s = scale * con.sign;
    if (con.k < p.m) {
        const double* row = p.A + con.k * p.n;
        for (int64_t i = 0; i < p.n; ++i) out[i] += s * row[i];
    } else if (con.k < p.m + p.n) {
        out[con.k - p.m] += s;
    } else {
        out[con.k - p.m - p.n] -= s;
    }
}

// One Newton correction of x and the multipliers towards the Kuhn-Tucker point of the active set:
// g = Hx - c - N u, e = b_A - N'x; dw1 = Ract^-T e, dw2 = -J2'g, du = Ract^-1 (dw1 + J1'g), x += J dw.
void DualSolver::refine() {
    const int64_t n = p_.n, q = nact_;
    double *g = w_.g, *h = w_.d, *e = w_.r, *tmp = w_.z;
    const double* R = w_.Ract;
    hessianTimes(p_, x_, g, tmp);
    for (int64_t i = 0; i < n; ++i) g[i] -= p_.c[i];
    for (int64_t a = 0; a < q; ++a) {
        const Constraint con = activeAt(a);
        addNormal(p_, con, -w_.u[a], g);
        e[a] = con.sign * (constraintRhs(p_, con.k) - constraintDot(p_, con.k, x_));
    }
    for (int64_t j = 0; j < n; ++j) {
        double s = 0.0;
        for (int64_t i = 0; i < n; ++i) s += w_.J[i * n + j] * g[i];
        h[j] = s;
    }
    for (int64_t i = 0; i < q; ++i) { // e becomes dw1 = Ract^-T e
        double s = e[i];
        for (int64_t j = 0; j < i; ++j) s -= R[packed(j, i)] * e[j];
        e[i] = s / R[packed(i, i)];
    }
    for (int64_t i = q - 1; i >= 0; --i) { // h(0..q) becomes du
        double s = e[i] + h[i];
        for (int64_t j = i + 1; j < q; ++j) s -= R[packed(i, j)] * h[j];
        h[i] = s / R[packed(i, i)];
    }
    for (int64_t i = 0; i < n; ++i) {
        double s = 0.0;
        for (int64_t j = 0; j < q; ++j) s += w_.J[i * n + j] * e[j];
        for (int64_t j = q; j < n; ++j) s -= w_.J[i * n + j] * h[j];
        x_[i] += s;
    }
    for (int64_t a = 0; a < q; ++a) w_.u[a] += h[a];
}

// After a step: when |x| has collapsed through cancellation, x and the multipliers are rebuilt
// from the active set alone.
void DualSolver::checkMagnitude() {
    const int64_t n = p_.n;
    double sumx = 0.0;
    for (int64_t i = 0; i < n; ++i)
        sumx += std::fabs(x_[i]) * (std::fabs(p_.G[i * n + i] * x_[i]) + std::fabs(p_.c[i]));
    xmag_ = std::max(xmag_, sumx);
    if (!(sumx < COLLAPSE_RATIO * xmag_)) return;
    for (int64_t i = 0; i < n; ++i) x_[i] = 0.0;
    for (int64_t a = 0; a < nact_; ++a) w_.u[a] = 0.0;
    refine();
    xmag_ = 0.0;
}

// Twice the growth of the objective since the saved point must survive rounding:
// d = sum (x - s)_i ((H (x + s))_i - 2 c_i), D the same over absolute terms, D < D + d < D + 1.5 d.
bool DualSolver::objectiveGrew() {
    const int64_t n = p_.n;
    double *v = w_.g, *hv = w_.z, *tmp = w_.d;
    for (int64_t i = 0; i < n; ++i) v[i] = x_[i] + w_.saved[i];
    hessianTimes(p_, v, hv, tmp);
    double d = 0.0, D = 0.0;
    for (int64_t i = 0; i < n; ++i) {
        const double term = (x_[i] - w_.saved[i]) * (hv[i] - 2.0 * p_.c[i]);
        d += term;
        D += std::fabs(term);
    }
    return D < D + d && D + d < D + 1.5 * d;
}

void DualSolver::savePoint() {
    for (int64_t i = 0; i < p_.n; ++i) w_.saved[i] = x_[i];
}

// Size of the terms of con's residual written through the active constraints, n+ = sum r_j n_j:
// |n+'x| + |b+| + sum |r_j| (|n_j'x| + |b_j|). A residual below its rounding is no violation.
double DualSolver::dependentSize(Constraint con) const {
    double size = std::fabs(constraintDot(p_, con.k, x_)) + std::fabs(constraintRhs(p_, con.k));
    for (int64_t a = 0; a < nact_; ++a) {
        const int64_t k = activeAt(a).k;
        size += std::fabs(w_.r[a]) * (std::fabs(constraintDot(p_, k, x_)) + std::fabs(constraintRhs(p_, k)));
    }
    return size;
}

// Every constraint eligible again but the active ones (those set aside as dependent come back).
void DualSolver::resetFlags() {
    for (int64_t k = 0; k < p_.m; ++k) w_.rnorm[k] = std::fabs(w_.rnorm[k]);
    for (int64_t i = 0; i < p_.n; ++i) w_.flags[i] = 1.0;
    for (int64_t a = 0; a < nact_; ++a) setActiveFlag(activeAt(a).k, true);
}

// Adds con, dropping active inequalities on the way (partial steps); 0, QP_SET_ASIDE, or -k when
// con cannot be satisfied together with the active constraints. A con whose normal depends on the
// active ones and whose violation is rounding is set aside until a constraint leaves the active set.
int64_t DualSolver::enter(Constraint con) {
    const int64_t n = p_.n;
    double slack = con.sign * (constraintDot(p_, con.k, x_) - constraintRhs(p_, con.k)); // < 0
    double uplus = 0.0;
    for (;;) {
        stepDirections(con);
        const int64_t q = nact_;
        double rmax = 0.0;
        for (int64_t a = 0; a < q; ++a) rmax = std::max(rmax, std::fabs(w_.r[a]));
        double t1 = INF;
        int64_t l = -1;
        for (int64_t a = 0; a < q; ++a) { // rounding noise in r is no reason to drop a constraint
            if (isEquality(a) || !(w_.r[a] > 0.0) || !significant(w_.r[a], rmax)) continue;
            const double ratio = w_.u[a] / w_.r[a];
            if (ratio < t1) {
                t1 = ratio;
                l = a;
            }
        }
        double dn = 0.0, ztn = 0.0;
        for (int64_t j = 0; j < n; ++j) {
            const double dd = w_.d[j] * w_.d[j];
            dn += dd;
            if (j >= q) ztn += dd;
        }
        const double t2 = significant(ztn, dn) ? -slack / ztn : INF;
        const double t = std::min(t1, t2);
        if (t == INF && !significant(slack, dependentSize(con))) {
            setActiveFlag(con.k, true); // a combination of active constraints: holds as they do
            return QP_SET_ASIDE;
        }
        if (t == INF) return -(con.k + 1);
        for (int64_t a = 0; a < q; ++a) w_.u[a] -= t * w_.r[a];
        uplus += t;
        if (t2 != INF)
            for (int64_t i = 0; i < n; ++i) x_[i] += t * w_.z[i];
        if (t2 <= t1) {
            projectNormal(p_, w_, con, w_.d);
            addConstraint(con, uplus);
            checkMagnitude();
            return 0;
        }
        w_.u[l] = 0.0;
        dropConstraint(l);
        slack = con.sign * (constraintDot(p_, con.k, x_) - constraintRhs(p_, con.k));
    }
}

int64_t DualSolver::run(int64_t maxit) {
    const int64_t n = p_.n;
    for (int64_t j = 0; j < n; ++j) { // x = J J' c, the unconstrained minimum
        double s = 0.0;
        for (int64_t i = 0; i <= j; ++i) s += w_.J[i * n + j] * p_.c[i];
        w_.z[j] = s;
    }
    for (int64_t i = 0; i < n; ++i) {
        double s = 0.0;
        for (int64_t j = i; j < n; ++j) s += w_.J[i * n + j] * w_.z[j];
        x_[i] = s;
    }
    checkMagnitude();
    int64_t iteration = 1, progress = -std::max<int64_t>(PROGRESS_WARMUP, n);
    bool refining = false;
    for (;;) {
        if (baseStopPoll()) return QP_STOPPED;
        if (refining) refine();
        Constraint con{0, 1.0};
        double violation = 0.0;
        const bool violated = mostViolated(&con, &violation);
        int64_t ending = 1; // 1: go on
        if (!violated) ending = QP_SOLVED;
        ++progress;
        if (ending == 1 && progress == 0) {
            savePoint();
        } else if (ending == 1 && progress >= PROGRESS_SPAN) {
            if (!objectiveGrew()) ending = QP_NO_PROGRESS;
            else {
                progress = 0;
                savePoint();
            }
        }
        if (ending == 1) {
            if (++iteration > maxit) return QP_ITERATION_LIMIT;
            ending = enter(con);
            if (ending == QP_SET_ASIDE) --progress; // x did not move: no iteration for the progress test
            if (ending == 0 || ending == QP_SET_ASIDE) continue;
        }
        if (refining) return ending;
        refining = true; // the first ending: refine and look again
        progress = -1;
    }
}

void DualSolver::finish() {
    for (int64_t a = 0; a < nact_; ++a)
        if (active_[a] < 0.0) {
            active_[a] = -active_[a];
            w_.u[a] = -w_.u[a];
        }
}

} // namespace

int64_t qpWorkSize(int64_t n, int64_t m) { return int64_t((1.5 * double(n) + 10.0) * double(n) + double(m) + 0.5); }

void qpSolveDual(int64_t n, int64_t m, int64_t meq, const double* A, const double* b, const double* c, double* G,
                 const double* xl, const double* xu, double* x, int64_t* nact, double* active, int64_t maxit,
                 int64_t* status, double* work) {
    const Problem p{n, m, std::clamp<int64_t>(meq, 0, m), A, b, c, xl, xu, G, *status == 0};
    const Work w = carve(work, n, m);
    *nact = 0;
    for (int64_t k = 0; k < m; ++k) {
        double s = 0.0;
        for (int64_t i = 0; i < n; ++i) s += A[k * n + i] * A[k * n + i];
        if (s > 0.0) {
            w.rnorm[k] = 1.0 / std::sqrt(s);
            continue;
        }
        w.rnorm[k] = 0.0; // 0 = b_k, or 0 >= b_k < 0: always holds
        if (b[k] != 0.0 && (k < p.meq || b[k] > 0.0)) {
            *status = -(k + 1);
            return;
        }
    }
    for (int64_t i = 0; i < n; ++i) w.flags[i] = 1.0;
    if (p.factored) {
        for (int64_t i = 0; i < n; ++i)
            for (int64_t j = 0; j < n; ++j) w.J[i * n + j] = j >= i ? G[i * n + j] : 0.0;
    } else {
        factorWithShift(p, w);
    }
    const bool stopped = baseStopPoll();
    if (!stopped) invertUpper(w.J, n);
    DualSolver solver(p, w, x, active);
    const int64_t result = stopped ? QP_STOPPED : solver.run(maxit);
    solver.finish();
    if (!p.factored)
        for (int64_t i = 0; i < n; ++i) G[i * n + i] = w.diag[i];
    *nact = solver.nact();
    *status = result;
}

void qpScatterMultipliers(double* general, int64_t m, double* lower, double* upper, int64_t n,
                          const double* multipliers, const double* active, int64_t nact) {
    for (int64_t k = 0; k < m; ++k) general[k] = 0.0;
    for (int64_t i = 0; i < n; ++i) lower[i] = upper[i] = 0.0;
    for (int64_t a = 0; a < nact; ++a) {
        const int64_t k = int64_t(active[a]) - 1;
        if (k < 0 || k >= m + 2 * n) continue;
        if (k < m) general[k] = multipliers[a];
        else if (k < m + n) lower[k - m] = multipliers[a];
        else upper[k - m - n] = multipliers[a];
    }
}
