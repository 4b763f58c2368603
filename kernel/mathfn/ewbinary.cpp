// The two-operand element-wise built-ins and `%`: one table entry and one kernel each.
#include <cmath>
#include <cstdint>
#include <limits>

#include "base/errortable.h"
#include "core/opcodes.h"
#include "mathfn/ewframe.h"
#include "mathfn/mfhandlers.h"
#include "numeric/special/bessel.h"
#include "numeric/dist/distcore.h"
#include "numeric/dist/distfamilies.h"
#include "numeric/special/gamma.h"

namespace {

// Largest order the Bessel recurrences are run for.
constexpr double BESSEL_MAX_ORDER = double(std::numeric_limits<int32_t>::max());

// Order by truncation toward zero; a NaN or negative order is refused (104), one beyond the
// recurrences' range too (94).
int32_t besselOrderCheck(double n, double) {
    const double t = std::trunc(n);
    // The negated comparison makes NaN fail along with negative orders. An order of -0.5 passes,
    // because it truncates to -0.0, which compares equal to zero, and is run as order 0.
    if (!(t >= 0.0)) return ERR_ARGUMENT_MUST_POSITIVE;
    if (t > BESSEL_MAX_ORDER) return ERR_ARG_RANGE;
    return 0;
}

double kBesselJ(double n, double x) {
    // The cast is defined only because besselOrderCheck has already refused NaN, negative and too
    // large orders. An order of 2.9 becomes 2 and goes to the general recurrence.
    const int64_t k = int64_t(std::trunc(n));
    if (k == 0) return besselJ0(x);
    if (k == 1) return besselJ1(x);
    return besselJn(k, x);
}

double kBesselY(double n, double x) {
    // Zero and negative x give minus infinity whatever the order, so the routines below see only
    // positive x or NaN, for which this comparison is false.
    if (x <= 0.0) return -std::numeric_limits<double>::infinity();
    const int64_t k = int64_t(std::trunc(n));
    if (k == 0) return besselY0(x);
    if (k == 1) return besselY1(x);
    return besselYn(k, x);
}

int32_t besselKCheck(double n, double x) {
    // A NaN x passes this test, and so does x = 0.
    if (x < 0.0) return ERR_INPUT_2_OUT_RANGE;
    // Fractional orders are an error here, whereas the J and Y check truncates them. An infinite
    // order equals its own truncation, so it passes this line and is caught by the range test
    // below.
    if (std::isnan(n) || std::trunc(n) != n) return ERR_NOT_INTEGER;
    if (std::fabs(n) > BESSEL_MAX_ORDER) return ERR_ARG_RANGE;
    return 0;
}

double kBesselK(double n, double x) {
    // K of order -n equals K of order n, so the sign is dropped: order -3 is computed as order 3.
    // This is why besselKCheck bounds the magnitude and accepts negative orders.
    const int64_t k = int64_t(std::fabs(n));
    double r = 0.0;
    if (k == 0)
        besselK0(x, &r);
    else if (k == 1)
        besselK1(x, &r);
    else
        besselKn(k, x, &r);
    return r;
}

// These wrappers give each function the plain two-double signature that the table's kernel pointer
// needs; std::atan2 and std::fmod are overloaded, and some kernels take their arguments in another
// order or need an extra one.
double kAtan2(double y, double x) { return std::atan2(y, x); }
double kCdfChic(double x, double df) { return chiSquareCdf(x, df, 1); }
// The arguments are swapped: the first operand is a, while gammaCdf takes x first.
double kCdfGam(double a, double x) { return gammaCdf(x, a); }
double kCdfPoisson(double x, double mean) { return poissonCdf(x, mean); }
double kCdfPoissonInv(double p, double mean) { return poissonCdfInv(p, mean); }
double kCdfTc(double x, double df) { return tCdfUpper(x, df); }
double kCdfTci(double p, double df) { return tCdfUpperInv(p, df); }
// The result keeps the sign of x: -7 and 3 give -1.
double kFmod(double x, double y) { return std::fmod(x, y); }
double kPdfPoisson(double x, double mean) { return poissonPmf(x, mean); }
double kModulo(double x, double y) { return roundedMod(x, y); }

// Every p in [0, 1] and every df at least 1, missing elements (test B) accepted; else 94.
int32_t cdftciRange(const double* p, uint64_t np, const double* df, uint64_t ndf) {
    // Each operand is scanned over its own length, so no pairing of elements is needed. The
    // negated range test also refuses a NaN that test B does not recognise as missing.
    for (uint64_t i = 0; i < np; ++i)
        if (!ewMissingB(p[i]) && !(p[i] >= 0.0 && p[i] <= 1.0)) return ERR_ARG_RANGE;
    for (uint64_t i = 0; i < ndf; ++i)
        if (!ewMissingB(df[i]) && !(df[i] >= 1.0)) return ERR_ARG_RANGE;
    return 0;
}

//                                    kernel          check             precheck     missing    complex             nd     scalar reuse2
constexpr EwBinarySpec specAtan2{kAtan2, nullptr, nullptr, EW_MISS_NONE, EW_CPLX_REAL_PARTS, true, true, true};
constexpr EwBinarySpec specBesselJ{kBesselJ, besselOrderCheck, nullptr, EW_MISS_NONE, EW_CPLX_DROP, true, true, true};
constexpr EwBinarySpec specBesselY{kBesselY, besselOrderCheck, nullptr, EW_MISS_NONE, EW_CPLX_DROP, true, true, true};
// The checks differ from those of J and Y, and so does the missing mode.
constexpr EwBinarySpec specBesselK{kBesselK, besselKCheck, nullptr, EW_MISS_B, EW_CPLX_DROP, true, true, true};
constexpr EwBinarySpec specCdfChic{kCdfChic, nullptr, nullptr, EW_MISS_A, EW_CPLX_DROP, false, true, true};
constexpr EwBinarySpec specCdfGam{kCdfGam, nullptr, nullptr, EW_MISS_A, EW_CPLX_DROP, false, true, true};
constexpr EwBinarySpec specCdfPoisson{kCdfPoisson, nullptr, nullptr, EW_MISS_A, EW_CPLX_DROP, false, true, true};
constexpr EwBinarySpec specCdfPoissonInv{kCdfPoissonInv, nullptr, nullptr, EW_MISS_A, EW_CPLX_DROP, false, true, true};
constexpr EwBinarySpec specCdfTc{kCdfTc, nullptr, nullptr, EW_MISS_A, EW_CPLX_DROP, false, true, true};
// The only entry with a precheck: it sees both whole operands at once, where a check sees a single
// pair.
constexpr EwBinarySpec specCdfTci{kCdfTci, nullptr, cdftciRange, EW_MISS_NONE, EW_CPLX_DROP, false, true, true};
constexpr EwBinarySpec specFmod{kFmod, nullptr, nullptr, EW_MISS_NONE, EW_CPLX_COMPONENTS, false, true, true};
constexpr EwBinarySpec specPdfPoisson{kPdfPoisson, nullptr, nullptr, EW_MISS_A, EW_CPLX_DROP, false, true, true};
// The only entry with the last two flags off.
constexpr EwBinarySpec specModulo{kModulo, nullptr, nullptr, EW_MISS_NONE, EW_CPLX_COMPONENTS, false, false, false};

// The table entry is a template argument, so each instance is a separate function with the
// ordinary handler signature and needs no run-time lookup of its kernel.
template <const EwBinarySpec* S>
MAT_BUILTIN(ewTwoOperand) {
    return ewBinary(ws, st, stack, freed, frame, top, *S);
}

} // namespace

// Pairs each opcode with the instance for its table entry. A new function needs a kernel, an entry
// and a line here.
void mfRegisterBinary() {
    vmRegisterHandler(OPC_ATAN2, matEntry<ewTwoOperand<&specAtan2>>);
    vmRegisterHandler(OPC_BESSELJ, matEntry<ewTwoOperand<&specBesselJ>>);
    vmRegisterHandler(OPC_BESSELY, matEntry<ewTwoOperand<&specBesselY>>);
    vmRegisterHandler(OPC_BESSELK, matEntry<ewTwoOperand<&specBesselK>>);
    vmRegisterHandler(OPC_CDFCHIC, matEntry<ewTwoOperand<&specCdfChic>>);
    vmRegisterHandler(OPC_CDFGAM, matEntry<ewTwoOperand<&specCdfGam>>);
    vmRegisterHandler(OPC_CDFPOISSON, matEntry<ewTwoOperand<&specCdfPoisson>>);
    vmRegisterHandler(OPC_CDFPOISSONINV, matEntry<ewTwoOperand<&specCdfPoissonInv>>);
    vmRegisterHandler(OPC_CDFTC, matEntry<ewTwoOperand<&specCdfTc>>);
    vmRegisterHandler(OPC_CDFTCI, matEntry<ewTwoOperand<&specCdfTci>>);
    vmRegisterHandler(OPC_FMOD, matEntry<ewTwoOperand<&specFmod>>);
    vmRegisterHandler(OPC_PDFPOISSON, matEntry<ewTwoOperand<&specPdfPoisson>>);
    vmRegisterHandler(OPC_MODOP, matEntry<ewTwoOperand<&specModulo>>);
}
