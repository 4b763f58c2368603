// Distribution cores: normal kernels, log-gamma and incomplete gamma helpers, the special
// functions under them, the incomplete gamma and beta ratios. Plain scalars; no built-in handling.
#pragma once

#include <cstdint>

// ---- Normal distribution (tail flag: 0 lower, non-zero upper) ----
double normalCdf(double x, int32_t upper);        // a NaN x is returned unchanged
double normalCdfClamped(double x, int32_t upper); // NaN passed through; result never 0 or 1
double normalQuantile(double p);                  // no range check; 0 <= p <= 1 expected
int32_t normalQuantileInPlace(double* values, int64_t count); // 0: an element outside [0, 1]
int32_t normalPdfInPlace(double* values, double mean, double sd, int64_t count);
int32_t lognormalPdfInPlace(double* values, double mean, double sd, int64_t count);

// ---- Log-gamma and incomplete gamma helpers (-1 marks invalid arguments) ----
double lnGammaStirling(double x);
double peizerPrattG(double x);
double gammaIncomplete(double x, double p, int32_t upper);        // x limit, p shape
double gammaIncompleteChecked(double x, double p, int32_t upper); // NaN x, then NaN p, passed through

// ---- Special functions ----
double distLog1pSeries(double x);   // ln(1 + x)
double distLog1p(double a);         // ln(1 + a)
double distExpm1(double x);         // e^x - 1
double distRlog(double x);          // x - 1 - ln x
double distRlog1(double x);         // x - ln(1 + x)
double distExpSum(int32_t mu, double x); // e^(mu + x)
double distErf(double x);
double distErfc(int32_t scaled, double x); // erfc(x), or e^(x^2) erfc(x) when scaled != 0
double distGam1(double a);          // 1/Gamma(a + 1) - 1, -0.5 <= a <= 1.5
double distLnGamma1p(double a);     // ln Gamma(1 + a), -0.2 <= a <= 1.25
double distLnGamma(double a);       // ln Gamma(a), a > 0
double distGamma(double a);         // Gamma(a); 0 where not representable
double distLnGammaCody(double a);   // ln Gamma(a), a > 0
double distDigamma(double x);       // psi(x); 0 at 0 and beyond the largest usable argument
double distLnGammaSum(double a, double b);    // ln Gamma(a + b), 1 <= a, b <= 2
double distLnGammaRatio(double a, double b);  // ln(Gamma(b) / Gamma(a + b)), b >= 8
double distBetaCorrection(double a, double b); // del(a) + del(b) - del(a + b), a, b >= 8
double distLnBeta(double a, double b);        // ln B(a, b)

// ---- Incomplete gamma ratio; gamma and chi-square kernels ----
// *p = 2 marks invalid arguments (*q is then left unchanged).
void distGammaRatio(double a, double x, double* p, double* q);
void distGammaRatioSmallA(double a, double x, double r, double eps, double* p, double* q);
double gammaCdf(double y, double a); // P(a, y), or 2 for invalid arguments
double chiSquareCdf(double x, double nu, int32_t upper);        // -1 for invalid arguments
double chiSquareCdfChecked(double x, double nu, int32_t upper); // NaN x, then NaN nu, passed through

// ---- Incomplete beta ratio and the beta kernel ----
// Error numbers of distBetaRatio.
constexpr int32_t DIST_BETA_NEGATIVE_PARAMETER = 1;
constexpr int32_t DIST_BETA_BOTH_PARAMETERS_ZERO = 2;
constexpr int32_t DIST_BETA_X_OUT_OF_RANGE = 3;
constexpr int32_t DIST_BETA_LARGE_A_FAILED = 8; // the large-a expansion's term sum broke down

// w = I_x(a, b), w1 = 1 - I_x(a, b); returns the error number (0 success).
int32_t distBetaRatio(double a, double b, double x, double y, double* w, double* w1);
double betaCdf(double x, double a, double b); // -1 when distBetaRatio reports an error
double distBetaPowerSeries(double a, double b, double x, double eps);
double distBetaUpShift(double a, double b, double x, double y, int32_t n, double eps);
// Adds the expansion to *w. *ierr: 0 done; 1 its part lies below the smallest double (*w unchanged);
// 2 it cannot be formed or its term sum stops being positive (*w unchanged, a failure).
void distBetaLargeA(double a, double b, double x, double y, double* w, double eps, int32_t* ierr);
double distBetaFraction(double a, double b, double x, double y, double lambda, double eps);
double distBetaAsymptotic(double a, double b, double lambda, double eps);
double distBetaFactor(double a, double b, double x, double y);
double distBetaFactorScaled(int32_t mu, double a, double b, double x, double y);
