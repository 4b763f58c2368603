// The draw built-ins' size and parameter errors, one table, called through their handlers with
// the argument marker below the arguments as the executor leaves it.
#define DSFMT_MEXP 19937
#include <dSFMT.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cells.h"
#include "base/errortable.h"
#include "core/opcodes.h"
#include "handlerfixture.h"
#include "random/rndhandlers.h"

namespace {

using Handler = int32_t (*)(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t);

struct ErrorCase {
    const char* what;
    Handler h;
    uint32_t opcode;
    std::vector<ValueCell> (*args)();
    int32_t error;
};

ValueCell marker(uint32_t op) {
    ValueCell c{};
    valMakeMarker(&c, int32_t(op));
    return c;
}

ValueCell s(double v) { return scalarCell(v); }
ValueCell m22() { return matCell(2, 2, {1, 2, 3, 4}); }
ValueCell col(std::vector<double> v) { const int64_t n = int64_t(v.size()); return matCell(n, 1, std::move(v)); }
ValueCell row(std::vector<double> v) { const int64_t n = int64_t(v.size()); return matCell(1, n, std::move(v)); }
ValueCell str() { return stringCell("abc"); }

using RandomHandlers = HandlerFixture;

TEST_F(RandomHandlers, SizeAndParameterErrors) {
    const ErrorCase cases[] = {
        {"rows 0", intr_rndn, OPC_RNDN, [] { return std::vector<ValueCell>{s(0), s(3)}; }, ERR_INCORRECT_INPUT_ROWS_PARAMETER},
        {"rows a string", intr_rndn, OPC_RNDN, [] { return std::vector<ValueCell>{str(), s(3)}; }, ERR_INCORRECT_INPUT_ROWS_PARAMETER},
        {"rows 2x2", intr_rndu, OPC_RNDU, [] { return std::vector<ValueCell>{m22(), s(3)}; }, ERR_INCORRECT_INPUT_ROWS_PARAMETER},
        {"cols negative", intr_rndn, OPC_RNDN, [] { return std::vector<ValueCell>{s(2), s(-1)}; }, ERR_INCORRECT_INPUT_COLS_PARAMETER},
        {"laplace cols 0.5", intr_rndlaplace, OPC_RNDLAPLACE, [] { return std::vector<ValueCell>{s(2), s(0.5), s(0), s(1)}; }, ERR_INCORRECT_INPUT_COLS_PARAMETER},
        {"state 2x2", intr_rndn, OPC_RNDN, [] { return std::vector<ValueCell>{s(2), s(2), m22()}; }, ERR_RANDOM_NUMBER_GENERATOR_STATE},
        {"state not an image", intr_rndu, OPC_RNDU, [] { return std::vector<ValueCell>{s(2), s(2), col({1, 2, 3})}; }, ERR_RANDOM_NUMBER_GENERATOR_STATE},
        {"bernoulli p 2x2", intr_rndbernoulli, OPC_RNDBERNOULLI, [] { return std::vector<ValueCell>{s(2), s(3), m22()}; }, ERR_INCORRECT_INPUT_MUST_EXE},
        {"bernoulli p 1 inside", intr_rndbernoulli, OPC_RNDBERNOULLI, [] { return std::vector<ValueCell>{s(2), s(3), matCell(3, 2, {.5, .5, .5, 1, .5, .5})}; }, ERR_THIRD_INPUT_MUST_BETWEEN},
        {"geo p a string", intr_rndgeo, OPC_RNDGEO, [] { return std::vector<ValueCell>{s(2), s(3), str()}; }, ERR_THIRD_INPUT_WRONG_TYPE},
        {"exp scale 0", intr_rndexp, OPC_RNDEXP, [] { return std::vector<ValueCell>{s(2), s(3), s(0)}; }, ERR_SCALE_ARGUMENT_MUST_POSITIVE_625},
        {"poisson lambda a string", intr_rndpoisson, OPC_RNDPOISSON, [] { return std::vector<ValueCell>{s(2), s(2), str()}; }, ERR_THIRD_INPUT_LAMBDA_MUST_620},
        {"poisson lambda 0", intr_rndpoisson, OPC_RNDPOISSON, [] { return std::vector<ValueCell>{s(2), s(2), s(0)}; }, ERR_THIRD_INPUT_LAMBDA_MUST},
        // A NaN lies in no range: the parameter's own error, never the generator's (616, a bad state).
        {"poisson lambda NaN", intr_rndpoisson, OPC_RNDPOISSON, [] { return std::vector<ValueCell>{s(1), s(1), s(NAN)}; }, ERR_THIRD_INPUT_LAMBDA_MUST},
        {"poisson lambda NaN inside", intr_rndpoisson, OPC_RNDPOISSON, [] { return std::vector<ValueCell>{s(2), s(1), col({1, NAN})}; }, ERR_THIRD_INPUT_LAMBDA_MUST},
        {"exp scale NaN", intr_rndexp, OPC_RNDEXP, [] { return std::vector<ValueCell>{s(2), s(3), s(NAN)}; }, ERR_SCALE_ARGUMENT_MUST_POSITIVE_625},
        {"bernoulli p NaN", intr_rndbernoulli, OPC_RNDBERNOULLI, [] { return std::vector<ValueCell>{s(2), s(3), s(NAN)}; }, ERR_THIRD_INPUT_MUST_BETWEEN},
        {"binomial p NaN", intr_rndbinomial, OPC_RNDBINOMIAL, [] { return std::vector<ValueCell>{s(2), s(2), s(5), s(NAN)}; }, ERR_FOURTH_INPUT_PROBABILITY_MUST},
        {"rayleigh per column -1", intr_rndrayleigh, OPC_RNDRAYLEIGH, [] { return std::vector<ValueCell>{s(2), s(3), row({1, -1, 1})}; }, ERR_SCALE_ARGUMENT_MUST_EXE},
        {"rayleigh rows match, 2 cols", intr_rndrayleigh, OPC_RNDRAYLEIGH, [] { return std::vector<ValueCell>{s(2), s(3), m22()}; }, ERR_THIRD_INPUT_SHAPE_ARGUMENT_618},
        {"chisquare df 0", intr_rndchisquare, OPC_RNDCHISQUARE, [] { return std::vector<ValueCell>{s(2), s(2), s(0)}; }, ERR_THIRD_INPUT_SHAPE_ARGUMENT},
        {"chisquare df 2x2", intr_rndchisquare, OPC_RNDCHISQUARE, [] { return std::vector<ValueCell>{s(2), s(2), m22()}; }, ERR_THIRD_INPUT_SHAPE_ARGUMENT_618},
        {"chisquare nc -1", intr_rndchisquare, OPC_RNDCHISQUARE, [] { return std::vector<ValueCell>{s(2), s(2), s(3), s(-1)}; }, ERR_SCALE_ARGUMENT_MUST_POSITIVE},
        {"beta a per row", intr_rndbeta, OPC_RNDBETA, [] { return std::vector<ValueCell>{s(2), s(3), col({1, 2}), s(1)}; }, ERR_INCORRECT_INPUT_MUST_EXE},
        {"beta b per row", intr_rndbeta, OPC_RNDBETA, [] { return std::vector<ValueCell>{s(2), s(3), s(1), col({1, 2})}; }, ERR_FOURTH_INPUT_MUST_EXE},
        {"beta b 0", intr_rndbeta, OPC_RNDBETA, [] { return std::vector<ValueCell>{s(2), s(3), s(1), s(0)}; }, ERR_FOURTH_INPUT_MUST_POSITIVE},
        {"binomial trials 0", intr_rndbinomial, OPC_RNDBINOMIAL, [] { return std::vector<ValueCell>{s(2), s(2), s(0), s(.5)}; }, ERR_THIRD_INPUT_TRIALS_MUST},
        {"binomial p 1", intr_rndbinomial, OPC_RNDBINOMIAL, [] { return std::vector<ValueCell>{s(2), s(2), s(5), s(1)}; }, ERR_FOURTH_INPUT_PROBABILITY_MUST},
        {"negbinomial p 0", intr_rndnegbinomial, OPC_RNDNEGBINOMIAL, [] { return std::vector<ValueCell>{s(2), s(2), s(5), s(0)}; }, ERR_FOURTH_INPUT_PROBABILITY_MUST},
        {"cauchy scale 1x1 -1", intr_rndcauchy, OPC_RNDCAUCHY, [] { return std::vector<ValueCell>{s(2), s(2), s(0), matCell(1, 1, {-1})}; }, ERR_SCALE_ARGUMENT_MUST_POSITIVE},
        {"cauchy location 2x2", intr_rndcauchy, OPC_RNDCAUCHY, [] { return std::vector<ValueCell>{s(2), s(2), m22(), s(1)}; }, ERR_INCORRECT_INPUT_LOCATION_PARAMETER},
        {"gamma shape 1x2", intr_rndgamma, OPC_RNDGAMMA, [] { return std::vector<ValueCell>{s(2), s(2), row({1, 2}), s(1)}; }, ERR_THIRD_INPUT_SHAPE_ARGUMENT_618},
        {"gamma scale 0", intr_rndgamma, OPC_RNDGAMMA, [] { return std::vector<ValueCell>{s(2), s(2), s(1), s(0)}; }, ERR_SCALE_ARGUMENT_MUST_POSITIVE},
        {"gumbel location 2x2", intr_rndgumbel, OPC_RNDGUMBEL, [] { return std::vector<ValueCell>{s(2), s(3), m22(), s(1)}; }, ERR_SCALE_ARGUMENT_MUST_EXE},
        {"gumbel scale a string", intr_rndgumbel, OPC_RNDGUMBEL, [] { return std::vector<ValueCell>{s(2), s(3), s(0), str()}; }, ERR_THIRD_INPUT_WRONG_TYPE},
        {"laplace scale 0", intr_rndlaplace, OPC_RNDLAPLACE, [] { return std::vector<ValueCell>{s(2), s(3), s(0), s(0)}; }, ERR_FOURTH_INPUT_MUST_POSITIVE},
        {"lognorm mu a string", intr_rndlognorm, OPC_RNDLOGNORM, [] { return std::vector<ValueCell>{s(2), s(3), str(), s(1)}; }, ERR_THIRD_INPUT_SHAPE_ARGUMENT_618},
        {"lognorm sigma 0", intr_rndlognorm, OPC_RNDLOGNORM, [] { return std::vector<ValueCell>{s(2), s(3), s(0), s(0)}; }, ERR_FOURTH_INPUT_MUST_POSITIVE},
        {"weibull shape per row", intr_rndweibull, OPC_RNDWEIBULL, [] { return std::vector<ValueCell>{s(2), s(3), col({1, 2}), s(1)}; }, ERR_THIRD_INPUT_SHAPE_ARGUMENT_618},
        {"weibull scale 0", intr_rndweibull, OPC_RNDWEIBULL, [] { return std::vector<ValueCell>{s(2), s(3), s(1), s(0)}; }, ERR_SCALE_ARGUMENT_MUST_POSITIVE},
        {"hypergeo sample a string", intr_rndhypergeo, OPC_RNDHYPERGEO, [] { return std::vector<ValueCell>{s(2), s(3), s(10), s(3), str()}; }, ERR_INPUT_5_WRONG_TYPE},
        {"mvn mean a string", intr_rndmvn, OPC_RNDMVN, [] { return std::vector<ValueCell>{s(5), str(), m22()}; }, ERR_INCORRECT_INPUT_MEAN_VECTOR},
        {"mvn covariance 2x3", intr_rndmvn, OPC_RNDMVN, [] { return std::vector<ValueCell>{s(5), col({1, 2}), matCell(2, 3, {1, 0, 0, 0, 1, 0})}; }, ERR_INCORRECT_INPUT_COVARIANCE_MATRIX},
        {"mvn mean 1x2", intr_rndmvn, OPC_RNDMVN, [] { return std::vector<ValueCell>{s(5), row({1, 2}), matCell(2, 2, {1, 0, 0, 1})}; }, ERR_MEAN_VECTOR_HAS_INCORRECT},
        {"mvn singular covariance", intr_rndmvn, OPC_RNDMVN, [] { return std::vector<ValueCell>{s(5), col({1, 2}), matCell(2, 2, {1, 1, 1, 1})}; }, ERR_INCORRECT_INPUT_COVARIANCE_MATRIX},
        {"mvn n 0", intr_rndmvn, OPC_RNDMVN, [] { return std::vector<ValueCell>{s(0), col({1, 2}), matCell(2, 2, {1, 0, 0, 1})}; }, ERR_INCORRECT_INPUT_ROWS_PARAMETER},
        {"mvt df a string", intr_rndmvt, OPC_RNDMVT, [] { return std::vector<ValueCell>{s(5), matCell(2, 2, {1, 0, 0, 1}), str()}; }, ERR_FOURTH_INPUT_WRONG_TYPE},
        {"wishart df 1x2", intr_rndwishart, OPC_RNDWISHART, [] { return std::vector<ValueCell>{s(3), matCell(2, 2, {1, 0, 0, 1}), row({3, 3})}; }, ERR_DEGREES_FREEDOM_PARAMETER_MUST},
        {"wishart df a string", intr_rndwishart, OPC_RNDWISHART, [] { return std::vector<ValueCell>{s(3), matCell(2, 2, {1, 0, 0, 1}), str()}; }, ERR_INCORRECT_INPUT_MEAN_VECTOR},
        {"wishart covariance 2x3", intr_rndwishart, OPC_RNDWISHART, [] { return std::vector<ValueCell>{s(3), matCell(2, 3, {1, 0, 0, 0, 1, 0}), s(4)}; }, ERR_INCORRECT_INPUT_COVARIANCE_MATRIX_648},
        {"sampledata of a string", intr_sampledata, OPC_SAMPLEDATA, [] { return std::vector<ValueCell>{str(), s(2)}; }, ERR_INPUT_1_WRONG_TYPE},
        {"sampledata size 0.5", intr_sampledata, OPC_SAMPLEDATA, [] { return std::vector<ValueCell>{col({1, 2, 3}), s(0.5)}; }, ERR_INPUT_MUST_POSITIVE_INTEGER},
        {"sampledata replace a string", intr_sampledata, OPC_SAMPLEDATA, [] { return std::vector<ValueCell>{col({1, 2, 3}), s(2), str()}; }, ERR_INPUT_3_WRONG_TYPE},
        {"sampledata too many rows", intr_sampledata, OPC_SAMPLEDATA, [] { return std::vector<ValueCell>{col({1, 2, 3}), s(4)}; }, ERR_INPUT_2_INVALID},
    };
    for (const ErrorCase& c : cases) {
        std::vector<ValueCell> args = c.args();
        args.insert(args.begin(), marker(c.opcode));
        EXPECT_EQ(call(c.h, args), -c.error) << c.what;
    }
}

// The integer draws are 32-bit integers: a range, count, population or mean past 2^31 - 1 is
// refused with 94 (once clipped to 2147483647 without a word); at the limit they still draw.
TEST_F(RandomHandlers, IntegerDrawsRefuseWhatPassesTheirLimit) {
    const ErrorCase cases[] = {
        {"rndi 0|2^32-1", intr_rndi, OPC_RNDI, [] { return std::vector<ValueCell>{s(3), s(1), col({0, 4294967295.0})}; }, ERR_ARG_RANGE},
        {"rndi 1e9|4e9", intr_rndi, OPC_RNDI, [] { return std::vector<ValueCell>{s(3), s(1), col({1e9, 4e9})}; }, ERR_ARG_RANGE},
        {"rndi -3e9|0", intr_rndi, OPC_RNDI, [] { return std::vector<ValueCell>{s(3), s(1), col({-3e9, 0})}; }, ERR_ARG_RANGE},
        {"poisson 5e9", intr_rndpoisson, OPC_RNDPOISSON, [] { return std::vector<ValueCell>{s(2), s(2), s(5e9)}; }, ERR_ARG_RANGE},
        {"poisson 5e9 in a matrix", intr_rndpoisson, OPC_RNDPOISSON, [] { return std::vector<ValueCell>{s(2), s(1), col({3, 5e9})}; }, ERR_ARG_RANGE},
        {"binomial 1e10 trials", intr_rndbinomial, OPC_RNDBINOMIAL, [] { return std::vector<ValueCell>{s(2), s(2), s(1e10), s(.5)}; }, ERR_ARG_RANGE},
        {"geo 1e-10", intr_rndgeo, OPC_RNDGEO, [] { return std::vector<ValueCell>{s(2), s(2), s(1e-10)}; }, ERR_ARG_RANGE},
        {"negbinomial 5, 1e-9", intr_rndnegbinomial, OPC_RNDNEGBINOMIAL, [] { return std::vector<ValueCell>{s(2), s(2), s(5), s(1e-9)}; }, ERR_ARG_RANGE},
        {"seed 7 + 2^32", intr_rndu, OPC_RNDU, [] { return std::vector<ValueCell>{s(3), s(1), s(4294967303.0)}; }, ERR_ARG_RANGE},
        {"hypergeo 1e10, 4e9, 5e9", intr_rndhypergeo, OPC_RNDHYPERGEO, [] { return std::vector<ValueCell>{s(2), s(2), s(1e10), s(4e9), s(5e9)}; }, ERR_ARG_RANGE},
    };
    for (const ErrorCase& c : cases) {
        std::vector<ValueCell> args = c.args();
        args.insert(args.begin(), marker(c.opcode));
        EXPECT_EQ(call(c.h, args), -c.error) << c.what;
    }
    // At the limit: every draw within it.
    ASSERT_EQ(call(intr_rndi, {marker(OPC_RNDI), s(200), s(1), col({2147483000.0, 2147483647.0}), s(7)}), base + 2);
    for (double v : words(base + 1)) EXPECT_TRUE(v >= 2147483000.0 && v <= 2147483647.0) << v;
    ASSERT_EQ(call(intr_rndbinomial, {marker(OPC_RNDBINOMIAL), s(5), s(1), s(2147483647.0), s(1e-9), s(7)}), base + 2);
    for (double v : words(base + 1)) EXPECT_TRUE(v >= 0.0 && v <= 30.0) << v;
}

TEST_F(RandomHandlers, SeededDrawsLeaveDrawsThenState) {
    const int32_t r = call(intr_rndn, {marker(OPC_RNDN), s(2), s(3), s(42)});
    ASSERT_EQ(r, base + 2); // the marker's cell and the one after it
    EXPECT_EQ(stack[base + 1].rows, 2);
    EXPECT_EQ(stack[base + 1].cols, 3);
    EXPECT_EQ(stack[base + 2].cols, 1);
    const std::vector<double> first = words(base + 1);
    const int32_t again = call(intr_rndn, {marker(OPC_RNDN), s(2), s(3), matCell(1, 1, {42})});
    ASSERT_EQ(again, base + 2);
    EXPECT_EQ(words(base + 1), first);
}

TEST_F(RandomHandlers, RndmtuIsTheDsfmtCloseOpenSequenceAndContinuesThroughItsState) {
    dsfmt_t ref;
    dsfmt_init_gen_rand(&ref, 1234u);
    std::vector<double> expected(1000);
    for (double& x : expected) x = dsfmt_genrand_close_open(&ref);
    ASSERT_EQ(call(intr_rndmtu, {s(1), s(400), s(1234)}), base + 2);
    std::vector<double> got = words(base + 1);
    ValueCell state = stack[base + 2];
    ASSERT_EQ(state.rows, 385);
    stack[base + 2] = ValueCell{}; // the state moves into the next call
    std::vector<double> stateWords(static_cast<double*>(state.data), static_cast<double*>(state.data) + 385);
    freeCell(state);
    ASSERT_EQ(call(intr_rndmtu, {s(1), s(600), matCell(385, 1, stateWords)}), base + 2);
    const std::vector<double> rest = words(base + 1);
    got.insert(got.end(), rest.begin(), rest.end());
    EXPECT_EQ(got, expected);
}

} // namespace
