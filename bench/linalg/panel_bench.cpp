// The panelled factorisations against the math kit's one calls: wall time of each (best of a few
// runs, alternating), the widest gap between the panelled form's stop polls (the least over the
// runs) and its stop latency, the time from a stop request raised at a point of the work to the
// return. Sizes: ORDER for the square jobs, ROWS x COLS for the tall least squares, given on the
// command line as "lu 5000", "solve 5000" (one right-hand side), "chol 5000", "zchol 3000"
// (complex), "zsolve 1500" (the complex one-column /), "invpd 5000", "ldl 4000", "qr 3000", "eig 3000", "ls 2000000 50".
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/orvex.h"
#include "linalgkit/linalgkit.h"
#include "numeric/dense/paneleig.h"
#include "numeric/dense/panelfactor.h"
#include "state/interrupts.h"

namespace {

using Clock = std::chrono::steady_clock;
using Matrix = std::vector<double>;

// The difference is signed: it comes out negative when b lies before a, which timeJob can meet
// when a job ends before its stop request is raised.
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The matrix is stored by columns, and the generator starts from the same seed in each call, so
// equal sizes give equal values and repeated program runs time the same data. The random entries
// lie between -1 and 1; diagonal is then added on top of the random diagonal entry.
Matrix randomMatrix(lk_int rows, lk_int cols, double diagonal) {
    std::mt19937_64 gen(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Matrix a(size_t(rows) * size_t(cols));
    for (double& v : a) v = u(gen);
    // Entry (i, i) sits at i * rows + i: with rows = 3 these are the elements 0, 4 and 8. The
    // bound min(rows, cols) keeps the index inside tall or wide matrices too.
    for (lk_int i = 0; i < std::min(rows, cols); ++i) a[size_t(i) * size_t(rows) + size_t(i)] += diagonal;
    return a;
}

// A'A + n I of the n x n a: positive definite.
Matrix positiveDefinite(lk_int n, const Matrix& a) {
    Matrix s(size_t(n) * size_t(n));
    const double one = 1.0, zero = 0.0;
    lk_int N = n;
    // The product fills both triangles of s, so the result can be handed to factorisations that
    // read either "L" or "U".
    dgemm("T", "N", &N, &N, &N, &one, a.data(), &N, a.data(), &N, &zero, s.data(), &N);
    // A'A alone has no eigenvalue below zero but may have some at or near it; adding n to the
    // diagonal lifts them all to about n or more, so a Cholesky factorisation does not break down.
    for (lk_int i = 0; i < n; ++i) s[size_t(i) * size_t(n) + size_t(i)] += double(n);
    return s;
}

// One comparison: the same work as a library call and in its panelled form. Both callables
// overwrite the matrices they are given, so timeJob passes them copies and keeps a and b as the
// untouched input. panelled returns 0 when it ran to its end and another value when it gave up
// early; the result of oneCall is not reported.
struct Job {
    std::string name;
    std::function<void(Matrix&, Matrix&)> oneCall;
    std::function<int32_t(Matrix&, Matrix&)> panelled;
    // b is the right-hand side or second matrix, and stays empty for jobs that work on a alone.
    Matrix a, b;
};

// The largest time between two polls of the panelled form (and from its start and to its end): the
// stop latency's bound that no timing of the request can miss.
Clock::time_point lastPoll;
// Shared by gapPoll and timeJob, without a lock. timeJob resets both values before each timed
// panelled run, and puts the former poll back before it starts worker threads.
double widestGap = 0.0;
// Stands in for the normal poll during the timed runs: it notes the time since the previous call,
// then passes on the answer of engStopPoll, so a stop request still takes effect while gaps are
// measured.
bool gapPoll() {
    const auto t = Clock::now();
    widestGap = std::max(widestGap, seconds(lastPoll, t));
    lastPoll = t;
    return engStopPoll();
}

// Best wall time of the one call and of the panelled form over runs, alternating.
void timeJob(Job& job, int runs) {
    // The huge starting times lose to the first real measurement, so no special case is needed for
    // the first run. gap starts at 0 and does need one, further down.
    double best1 = 1e300, bestP = 1e300, gap = 0.0;
    for (int r = 0; r < runs; ++r) {
        // The copies are made before the clock starts, so copying the input is not part of either
        // time.
        Matrix a = job.a, b = job.b;
        auto t0 = Clock::now();
        job.oneCall(a, b);
        best1 = std::min(best1, seconds(t0, Clock::now()));
        // The one call has overwritten a and b, so both are restored for the panelled form to
        // start from the same input.
        a = job.a, b = job.b;
        widestGap = 0.0;
        const PanelPoll previous = panelInstallPoll(gapPoll);
        // lastPoll must start together with the clock; otherwise the first gap would reach back to
        // the previous run, taking in the one call and the copies.
        t0 = lastPoll = Clock::now();
        job.panelled(a, b);
        // This closing call counts the stretch from the last poll inside the job to its return,
        // which would otherwise go unseen. A job that did not poll at all reports its whole
        // duration as the gap.
        gapPoll();
        panelInstallPoll(previous);
        bestP = std::min(bestP, seconds(t0, Clock::now()));
        // Each run gives its own widest gap and the smallest of these is kept, since other load on
        // the machine can only lengthen them. Gaps of 0.05, 0.03 and 0.04 s give 0.03. The first
        // run assigns directly because a minimum with the initial 0 would stay 0.
        gap = r == 0 ? widestGap : std::min(gap, widestGap);
    }
    // A ratio above 1 means the panelled form is slower than the one call: 2.2 s against 2.0 s
    // prints 1.100.
    std::printf("%-28s one call %8.3f s  panelled %8.3f s  ratio %.3f  widest gap between polls %.3f s\n",
                job.name.c_str(), best1, bestP, bestP / best1, gap);
    // Stop latency: a request at 10 %, 30 %, 50 %, 70 % and 90 % of the panelled time.
    double worst = 0.0;
    std::printf("%-28s stop latency:", "");
    for (double f : {0.1, 0.3, 0.5, 0.7, 0.9}) {
        // These copies belong to this round alone; the job may be cut off midway and leave them
        // half worked.
        Matrix a = job.a, b = job.b;
        std::atomic<bool> done{false};
        Clock::time_point end;
        int32_t rc = 0;
        // The job runs on a thread of its own so that this one is free to raise the request while
        // the work is under way. The worker takes its own end time, which leaves the cost of
        // waking this thread out of the latency.
        std::thread worker([&] {
            rc = job.panelled(a, b);
            end = Clock::now();
            done = true;
        });
        // The delay is a share of the best panelled time: with bestP = 2 s and f = 0.3 the request
        // comes about 0.6 s after the worker was started.
        std::this_thread::sleep_for(std::chrono::duration<double>(bestP * f));
        // Taken before the request is raised, so the time the request itself takes counts towards
        // the latency.
        const auto raised = Clock::now();
        ORVEX_StopAll();
        // The join must come before rc and end are read: it is what makes the worker's plain
        // writes to them visible here.
        worker.join();
        // Cleared only once the worker has returned, so the request cannot vanish before the job
        // sees it, and before the next round, which would otherwise be stopped at once.
        ORVEX_ClearStopAll();
        const double latency = seconds(raised, end);
        // Starting from 0, worst is not pulled down by a negative latency from a job that had
        // ended before the request.
        worst = std::max(worst, latency);
        // "(done)" marks a round in which the job returned 0, so it finished in spite of the
        // request; its figure is then the time left to the end of the work, not the time of a
        // stop.
        std::printf(" %.3f%s", latency, rc == 0 ? "(done)" : "");
    }
    std::printf("  worst %.3f s\n", worst);
}

} // namespace

// Arguments are read as pairs of a kind and an order, with a second size for "ls". All jobs are
// built first and then timed in the order given, so the input matrices of every job are in memory
// together. A kind that is not known adds no job, and a last word without a number is ignored.
int main(int argc, char** argv) {
    std::vector<Job> jobs;
    const int runs = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string kind = argv[i];
        // Text that is not a number reads as 0.
        const lk_int n = std::atoll(argv[i + 1]);
        if (kind == "lu") {
            Job j{"inverse (LU) order " + std::to_string(n),
                  [n](Matrix& a, Matrix&) {
                      lk_int N = n, info = 0, lwork = 64 * n;
                      std::vector<lk_int> piv(static_cast<size_t>(n));
                      Matrix work(static_cast<size_t>(lwork));
                      // The factors and pivots of dgetrf stay in a and piv, and dgetri turns them
                      // into the inverse in place, so the two calls together make up the job.
                      dgetrf(&N, &N, a.data(), &N, piv.data(), &info);
                      dgetri(&N, a.data(), &N, piv.data(), work.data(), &lwork, &info);
                  },
                  [n](Matrix& a, Matrix&) {
                      lk_int info = 0;
                      std::vector<lk_int> piv(static_cast<size_t>(n));
                      int32_t rc = panelLu(n, n, a.data(), n, piv.data(), &info);
                      // A nonzero rc means the factorisation was cut short, so the inverse is not
                      // attempted on half-made factors and the code is passed on.
                      return rc ? rc : panelLuInverse(n, a.data(), n, piv.data(), &info);
                  },
                  randomMatrix(n, n, 4.0), {}};
            jobs.push_back(std::move(j));
        } else if (kind == "chol") {
            Matrix a = randomMatrix(n, n, 0.0);
            // a is needed only to form s here; the job keeps a copy of s.
            Matrix s = positiveDefinite(n, a);
            Job j{"Cholesky order " + std::to_string(n),
                  [n](Matrix& a, Matrix&) {
                      lk_int N = n, info = 0;
                      dpotrf("L", &N, a.data(), &N, &info);
                  },
                  [n](Matrix& a, Matrix&) {
                      lk_int info = 0;
                      return panelCholesky("L", n, a.data(), n, &info);
                  },
                  s, {}};
            jobs.push_back(std::move(j));
        } else if (kind == "solve") {
            Job j{"solve (LU) order " + std::to_string(n),
                  [n](Matrix& a, Matrix& b) {
                      lk_int N = n, K = 1, info = 0;
                      std::vector<lk_int> piv(static_cast<size_t>(n));
                      dgesv(&N, &K, a.data(), &N, piv.data(), b.data(), &N, &info);
                  },
                  [n](Matrix& a, Matrix& b) {
                      lk_int info = 0;
                      std::vector<lk_int> piv(static_cast<size_t>(n));
                      return panelSolve(n, 1, a.data(), n, piv.data(), b.data(), n, &info);
                  },
                  randomMatrix(n, n, 4.0), randomMatrix(n, 1, 0.0)};
            jobs.push_back(std::move(j));
        } else if (kind == "zsolve") {
            // The complex one-column solve of /: the real system [[Ar, -Ai], [Ai, Ar]] of order 2n in
            // row order, factored by steps as its column-order reading, against zgesv of order n on the
            // interleaved copy and against dgesv of order 2n; each with its copies of the split parts.
            const lk_int m = 2 * n;
            const Matrix split = randomMatrix(n, m, 0.0); // real parts, then imaginary parts
            // Expands the split parts into the real matrix of order m = 2n, writing each complex
            // entry to four places. With n = 2 and m = 4, entry (0, 1) has its real part in a[1]
            // and its imaginary part in a[5]; it sets e[1] and e[11] to the real part, e[3] to
            // minus the imaginary part and e[9] to the imaginary part.
            auto embed = [n, m](const Matrix& a, Matrix& e) {
                e.resize(size_t(m) * size_t(m));
                for (lk_int i = 0; i < n; ++i)
                    for (lk_int j = 0; j < n; ++j) {
                        const double re = a[size_t(i * n + j)], im = a[size_t(n * n + i * n + j)];
                        e[size_t(i * m + j)] = re, e[size_t(i * m + n + j)] = -im;
                        e[size_t((n + i) * m + j)] = im, e[size_t((n + i) * m + n + j)] = re;
                    }
            };
            // Both jobs of this kind share this lambda. Building e happens inside it and so counts
            // in the panelled time, as the copies in the one calls do in theirs.
            auto panelled = [embed, m](Matrix& a, Matrix& b) {
                Matrix e;
                embed(a, e);
                lk_int info = 0;
                std::vector<lk_int> piv(static_cast<size_t>(m));
                return panelSolveTransposed(m, 1, e.data(), m, piv.data(), b.data(), m, &info);
            };
            jobs.push_back(Job{"complex / against zgesv " + std::to_string(n),
                               [n](Matrix& a, Matrix& b) {
                                   std::vector<lk_complex16> z(size_t(n) * size_t(n)), x(static_cast<size_t>(n));
                                   for (lk_int i = 0; i < n; ++i)
                                       for (lk_int j = 0; j < n; ++j)
                                           z[size_t(j * n + i)] = {a[size_t(i * n + j)], a[size_t(n * n + i * n + j)]};
                                   // The right-hand side is split as well: the first n values of b
                                   // are real parts and the next n imaginary parts.
                                   for (lk_int i = 0; i < n; ++i) x[size_t(i)] = {b[size_t(i)], b[size_t(n + i)]};
                                   lk_int N = n, K = 1, info = 0;
                                   std::vector<lk_int> piv(static_cast<size_t>(n));
                                   zgesv(&N, &K, z.data(), &N, piv.data(), x.data(), &N, &info);
                               },
                               panelled, split, randomMatrix(m, 1, 0.0)});
            jobs.push_back(Job{"complex / against dgesv " + std::to_string(m),
                               [embed, m](Matrix& a, Matrix& b) {
                                   Matrix e;
                                   embed(a, e);
                                   lk_int M = m, K = 1, info = 0;
                                   std::vector<lk_int> piv(static_cast<size_t>(m));
                                   dgesv(&M, &K, e.data(), &M, piv.data(), b.data(), &M, &info);
                               },
                               panelled, split, randomMatrix(m, 1, 0.0)});
        } else if (kind == "invpd" || kind == "ldl" || kind == "zchol") {
            Matrix a = randomMatrix(n, n, 0.0);
            Matrix s = positiveDefinite(n, a);
            if (kind == "invpd") {
                jobs.push_back(Job{"invpd order " + std::to_string(n),
                                   [n](Matrix& a, Matrix&) {
                                       lk_int N = n, info = 0;
                                       // Unlike the "chol" job, this one factors the upper
                                       // triangle, and dpotri then has to be given the same "U" to
                                       // find the factor.
                                       dpotrf("U", &N, a.data(), &N, &info);
                                       dpotri("U", &N, a.data(), &N, &info);
                                   },
                                   [n](Matrix& a, Matrix&) {
                                       lk_int info = 0;
                                       const int32_t rc = panelCholesky("U", n, a.data(), n, &info);
                                       return rc ? rc : panelCholeskyInverse(n, a.data(), n, &info);
                                   },
                                   s, {}});
            } else if (kind == "ldl") {
                for (lk_int i = 0; i < n; ++i) s[size_t(i) * size_t(n) + size_t(i)] -= 2.0 * double(n); // indefinite
                jobs.push_back(Job{"ldl order " + std::to_string(n),
                                   [n](Matrix& a, Matrix&) {
                                       lk_int N = n, info = 0, lwork = -1;
                                       double q = 0.0;
                                       std::vector<lk_int> piv(static_cast<size_t>(n));
                                       // With lwork = -1 dsytrf does no factorisation and only
                                       // writes the best workspace size to q; the second call does
                                       // the work. The query and the allocation fall within the
                                       // timed one call.
                                       dsytrf("L", &N, a.data(), &N, piv.data(), &q, &lwork, &info);
                                       lwork = lk_int(q);
                                       Matrix work(static_cast<size_t>(lwork));
                                       dsytrf("L", &N, a.data(), &N, piv.data(), work.data(), &lwork, &info);
                                   },
                                   [n](Matrix& a, Matrix&) {
                                       lk_int info = 0;
                                       std::vector<lk_int> piv(static_cast<size_t>(n));
                                       return panelSymmetricIndefinite(n, a.data(), n, piv.data(), &info);
                                   },
                                   s, {}});
            } else { // the complex matrix s + i (a - a') / 2, stored interleaved
                // Two doubles per complex entry, so the matrix fits the Matrix type of Job and is
                // cast to the complex type only at the calls.
                Matrix z(2 * s.size());
                for (lk_int j = 0; j < n; ++j)
                    for (lk_int i = 0; i < n; ++i) {
                        z[2 * size_t(j * n + i)] = s[size_t(j * n + i)];
                        // The difference changes sign when i and j are swapped and is 0 on the
                        // diagonal, which makes the matrix Hermitian: entries 0.6 and -0.2 give
                        // imaginary parts 0.4 and -0.4. Each is below 1 in size, so the n added to
                        // the diagonal of s outweighs them and the matrix stays positive definite.
                        z[2 * size_t(j * n + i) + 1] = 0.5 * (a[size_t(j * n + i)] - a[size_t(i * n + j)]);
                    }
                jobs.push_back(Job{"complex Cholesky order " + std::to_string(n),
                                   [n](Matrix& a, Matrix&) {
                                       lk_int N = n, info = 0;
                                       zpotrf("L", &N, reinterpret_cast<lk_complex16*>(a.data()), &N, &info);
                                   },
                                   [n](Matrix& a, Matrix&) {
                                       lk_int info = 0;
                                       return panelCholeskyComplex("L", n, reinterpret_cast<lk_complex16*>(a.data()), n,
                                                                   &info);
                                   },
                                   z, {}});
            }
        } else if (kind == "qr") {
            Job j{"QR order " + std::to_string(n),
                  [n](Matrix& a, Matrix&) {
                      lk_int N = n, info = 0, lwork = 64 * n;
                      // tau takes the scalar factors of the n reflectors; the reflectors
                      // themselves replace a. Q is not formed by either form of this job.
                      Matrix work(static_cast<size_t>(lwork)), tau(static_cast<size_t>(n));
                      dgeqrf(&N, &N, a.data(), &N, tau.data(), work.data(), &lwork, &info);
                  },
                  [n](Matrix& a, Matrix&) {
                      lk_int info = 0;
                      Matrix tau(static_cast<size_t>(n));
                      return panelQr(n, n, a.data(), n, tau.data(), &info);
                  },
                  randomMatrix(n, n, 0.0), {}};
            jobs.push_back(std::move(j));
        } else if (kind == "eig") {
            // The random matrix is not symmetric, but dsyevr is told "U" and reads only the upper
            // triangle, which it takes as describing a symmetric one.
            Matrix a = randomMatrix(n, n, 0.0);
            Job j{"symmetric eigenpairs order " + std::to_string(n),
                  [n](Matrix& a, Matrix&) {
                      lk_int N = n, m = 0, info = 0, zero = 0, lwork = -1, liwork = -1, iq = 0;
                      const double none = 0.0, tol = 1e-15;
                      double q = 0.0;
                      Matrix w(static_cast<size_t>(n)), z(static_cast<size_t>(n) * static_cast<size_t>(n));
                      std::vector<lk_int> supp(static_cast<size_t>(2 * n));
                      // Both lwork and liwork are -1, so this call only reports the two workspace
                      // sizes, in q and iq. Range "A" asks for all eigenvalues, so the interval
                      // bounds and index bounds passed as none and zero are not read.
                      dsyevr("V", "A", "U", &N, a.data(), &N, &none, &none, &zero, &zero, &tol, &m, w.data(), z.data(),
                             &N, supp.data(), &q, &lwork, &iq, &liwork, &info);
                      lwork = lk_int(q);
                      liwork = iq;
                      Matrix work(static_cast<size_t>(lwork));
                      std::vector<lk_int> iwork(static_cast<size_t>(liwork));
                      dsyevr("V", "A", "U", &N, a.data(), &N, &none, &none, &zero, &zero, &tol, &m, w.data(), z.data(),
                             &N, supp.data(), work.data(), &lwork, iwork.data(), &liwork, &info);
                  },
                  [n](Matrix& a, Matrix&) {
                      lk_int info = 0;
                      Matrix w(static_cast<size_t>(n)), z(static_cast<size_t>(n) * static_cast<size_t>(n));
                      std::vector<lk_int> supp(static_cast<size_t>(2 * n));
                      return panelSymmetricEigen(n, a.data(), n, 1e-15, w.data(), z.data(), n, supp.data(), &info);
                  },
                  a, {}};
            jobs.push_back(std::move(j));
        } else if (kind == "svd" || kind == "svdv" || kind == "svdqr") {
            // dgesdd "N", dgesdd "A", dgesvd "O", "A" against their steps.
            const bool qr = kind == "svdqr", vectors = kind != "svd";
            // qr is tested first because vectors is true for "svdqr" as well.
            const char* label = qr ? "SVD by dgesvd O,A order " : vectors ? "SVD by dgesdd A order " : "singular values order ";
            Job j{label + std::to_string(n),
                  [n, qr, vectors](Matrix& a, Matrix&) {
                      lk_int N = n, info = 0, lwork = -1;
                      double q = 0.0;
                      // Without vectors u and vt shrink to one element, enough for a valid
                      // pointer, since dgesdd "N" does not refer to them. This saves two n x n
                      // matrices.
                      Matrix s(static_cast<size_t>(n)), u(vectors ? size_t(n) * size_t(n) : 1), vt(u.size());
                      std::vector<lk_int> iwork(size_t(8 * n));
                      if (qr) {
                          // "O" writes the left vectors over a, so u is passed but not filled; vt
                          // receives the right ones.
                          dgesvd("O", "A", &N, &N, a.data(), &N, s.data(), u.data(), &N, vt.data(), &N, &q, &lwork,
                                 &info);
                          lwork = lk_int(q);
                          Matrix work(static_cast<size_t>(lwork));
                          dgesvd("O", "A", &N, &N, a.data(), &N, s.data(), u.data(), &N, vt.data(), &N, work.data(),
                                 &lwork, &info);
                          // Returns before the dgesdd calls below, which would otherwise run on
                          // the overwritten a.
                          return;
                      }
                      const char* job = vectors ? "A" : "N";
                      dgesdd(job, &N, &N, a.data(), &N, s.data(), u.data(), &N, vt.data(), &N, &q, &lwork,
                             iwork.data(), &info);
                      lwork = lk_int(q);
                      Matrix work(static_cast<size_t>(lwork));
                      dgesdd(job, &N, &N, a.data(), &N, s.data(), u.data(), &N, vt.data(), &N, work.data(), &lwork,
                             iwork.data(), &info);
                  },
                  [n, qr, vectors](Matrix& a, Matrix&) {
                      lk_int info = 0;
                      Matrix s(static_cast<size_t>(n)), u(vectors ? size_t(n) * size_t(n) : 1), vt(u.size());
                      // The driver follows the one call: QR iteration stands against dgesvd,
                      // divide and conquer against dgesdd. A null u goes in when only singular
                      // values are wanted.
                      return panelSvd(qr ? SvdDriver::QrIteration : SvdDriver::DivideAndConquer, n, n, a.data(), n,
                                      s.data(), vectors ? u.data() : nullptr, n, n, vt.data(), n, &info);
                  },
                  randomMatrix(n, n, 0.0), {}};
            jobs.push_back(std::move(j));
        } else if (kind == "hess" || kind == "geev" || kind == "schur" || kind == "sygv") {
            // dgehrd + dorghr, dgeev "N","N", dgees "V" and dsygv "V" against their steps.
            Matrix a = randomMatrix(n, n, 0.0), b = kind == "sygv" ? positiveDefinite(n, randomMatrix(n, n, 0.0)) : Matrix{};
            if (kind == "sygv")
                for (lk_int j = 0; j < n; ++j)
                    for (lk_int r = 0; r < j; ++r) a[size_t(j) * size_t(n) + size_t(r)] = a[size_t(r) * size_t(n) + size_t(j)];
            Job j{kind + " order " + std::to_string(n),
                  [n, kind](Matrix& a, Matrix& b) {
                      lk_int N = n, one = 1, info = 0, lwork = 64 * n + 4160, sdim = 0;
                      // w has room for 2n values: "geev" and "schur" keep real parts in the first
                      // n and imaginary parts in the second n, "hess" keeps its reflector factors
                      // there and "sygv" its n eigenvalues.
                      Matrix work(static_cast<size_t>(lwork)), w(static_cast<size_t>(2 * n)), v;
                      double none = 0.0;
                      if (kind == "hess") {
                          dgehrd(&N, &one, &N, a.data(), &N, w.data(), work.data(), &lwork, &info);
                          // dorghr builds the orthogonal matrix over a from the reflectors that
                          // dgehrd left in a and w, so it has to follow directly.
                          dorghr(&N, &one, &N, a.data(), &N, w.data(), work.data(), &lwork, &info);
                      } else if (kind == "geev") {
                          // No eigenvectors are asked for, so none is only a placeholder for both
                          // vector arrays, with a leading dimension of 1.
                          dgeev("N", "N", &N, a.data(), &N, w.data(), w.data() + n, &none, &one, &none, &one,
                                work.data(), &lwork, &info);
                      } else if (kind == "schur") {
                          v.resize(size_t(n) * size_t(n));
                          std::vector<lk_logical> bwork(static_cast<size_t>(n));
                          // "N" means the eigenvalues are not sorted, so the null selection
                          // function is not called.
                          dgees("V", "N", nullptr, &N, a.data(), &N, &sdim, w.data(), w.data() + n, v.data(), &N,
                                work.data(), &lwork, bwork.data(), &info);
                      } else {
                          // The address of one selects problem type 1, A x = lambda B x. The
                          // vectors replace a, and b is overwritten by its Cholesky factor.
                          dsygv(&one, "V", "U", &N, a.data(), &N, b.data(), &N, w.data(), work.data(), &lwork, &info);
                      }
                  },
                  [n, kind](Matrix& a, Matrix& b) {
                      lk_int info = 0, sdim = 0;
                      Matrix w(static_cast<size_t>(2 * n)), v;
                      if (kind == "hess") {
                          const int32_t rc = panelHessenberg(n, 1, n, a.data(), n, w.data());
                          // As in the "lu" job, the second step runs only if the first was not
                          // stopped.
                          return rc ? rc : panelHessenbergQ(n, 1, n, a.data(), n, w.data());
                      }
                      if (kind == "geev") return panelEigenvalues(n, a.data(), n, w.data(), w.data() + n, &info);
                      // Placed after the "hess" and "geev" returns, so those two do not allocate
                      // the n x n vector matrix they have no use for.
                      v.resize(size_t(n) * size_t(n));
                      if (kind == "schur")
                          return panelSchur(nullptr, n, a.data(), n, &sdim, w.data(), w.data() + n, v.data(), n, &info);
                      return panelSymmetricDefinite(n, a.data(), n, b.data(), n, w.data(), v.data(), n, &info);
                  },
                  a, b};
            jobs.push_back(std::move(j));
        } else if (kind == "ls" && i + 2 < argc) {
            const lk_int c = std::atoll(argv[i + 2]);
            // Steps over the extra size, so that this kind uses three arguments. In "ls 2000000 50
            // lu 5000" i goes from 1 to 2 here and to 4 in the loop header, where "lu" stands.
            ++i;
            Job j{"least squares " + std::to_string(n) + " x " + std::to_string(c),
                  [n, c](Matrix& a, Matrix& b) {
                      lk_int M = n, N = c, K = 1, info = 0, lwork = 64 * (c + 1);
                      Matrix work(static_cast<size_t>(lwork));
                      // dgels puts the solution in the first c values of b, which has to be n long
                      // because it comes in as the right-hand side.
                      dgels("N", &M, &N, &K, a.data(), &M, b.data(), &M, work.data(), &lwork, &info);
                  },
                  [n, c](Matrix& a, Matrix& b) {
                      lk_int info = 0;
                      return panelLeastSquares(n, c, 1, a.data(), n, b.data(), n, &info);
                  },
                  randomMatrix(n, c, 0.0), randomMatrix(n, 1, 0.0)};
            jobs.push_back(std::move(j));
        }
    }
    // Reached with no arguments, with unknown kinds only, or with "ls" lacking its second size;
    // the exit status 2 tells this apart from a finished run.
    if (jobs.empty()) {
        std::fprintf(stderr,
                     "usage: %s lu N | solve N | zsolve N | chol N | zchol N | invpd N | ldl N | qr N | eig N | svd N | svdv N |"
                     " svdqr N | hess N | geev N | schur N | sygv N | ls ROWS COLS ...\n",
                     argv[0]);
        return 2;
    }
    for (Job& j : jobs) timeJob(j, runs);
    return 0;
}
