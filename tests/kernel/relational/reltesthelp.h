// Test fixture of the relational operators: builds value cells, runs a two-operand handler as the executor
// does, and releases whatever the cells still own at the end.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "cells.h"
#include "values/valuecell.h"
#include "state/workspace.h"
#include "relational/relational.h"

using RelBinary = int32_t (*)(Workspace*, ValueCell*, ValueCell*);

inline double bitsToDouble(uint64_t b) { return std::bit_cast<double>(b); }
inline uint64_t doubleBits(double d) { return std::bit_cast<uint64_t>(d); }

const double kMissing = nanCode(0);                          // a missing value
const double kErrorCode = nanCode(42);                       // an error-code value
const double kNanClassOnly = bitsToDouble(0x7ff4000000000000); // NaN class, not missing
const double kNanOutside = bitsToDouble(0x7ff0000000000001);   // a NaN outside the NaN class
const double kNanOutside2 = bitsToDouble(0x7ff0000000000002);
const double kInf = __builtin_inf();

class RelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ws = std::make_unique<Workspace>();
        ws->missingEqual = 1.0;
        ws->missingSecond = 0.0;
    }
    void TearDown() override {
        for (ValueCell& c : pool) valReleaseAny(ws.get(), &c);
    }

    ValueCell& cell() { return pool.emplace_back(ValueCell{}); }

    ValueCell& scalar(double x) { return pool.emplace_back(scalarCell(x)); }
    // An owned rows x cols matrix; imaginary parts make it complex.
    ValueCell& mat(int64_t rows, int64_t cols, std::vector<double> re, std::vector<double> im = {}) {
        return pool.emplace_back(im.empty() ? matCell(rows, cols, std::move(re))
                                            : complexCell(rows, cols, std::move(re), std::move(im)));
    }
    // An N-dimensional array of the given orders.
    ValueCell& nd(std::vector<double> orders, std::vector<double> re, std::vector<double> im = {}) {
        const bool complex = !im.empty();
        if (complex) {
            size_t e = 1;
            for (double o : orders) e *= size_t(o);
            re.resize(e, 0.0);
            im.resize(e, 0.0);
            re.insert(re.end(), im.begin(), im.end());
        }
        ValueCell& c = pool.emplace_back(arrayCell(std::move(orders), std::move(re), complex));
        c.cols = 1;
        return c;
    }
    ValueCell& str(const char* s) { return pool.emplace_back(stringCell(s)); }
    ValueCell& strArray() { return pool.emplace_back(stringArrayCell(1, 2, {"a", "b"})); }
    // A matrix cell whose block belongs to another holder.
    ValueCell& borrowed(ValueCell& owner) {
        ValueCell& c = cell();
        c = owner;
        c.flags |= VF_STATIC;
        return c;
    }

    // Runs a handler like the executor: on success the right cell is dropped.
    int32_t run(RelBinary op, ValueCell& l, ValueCell& r) {
        int32_t e = op(ws.get(), &l, &r);
        if (e == 0) consume(r);
        return e;
    }
    static void consume(ValueCell& r) {
        r.flags = VF_SCALAR_STATIC;
        r.data = nullptr;
    }

    static std::vector<double> real(const ValueCell& c) {
        if (valType(&c) == VT_SCALAR) return {c.value};
        const auto* p = static_cast<const double*>(c.data);
        const size_t skip = valType(&c) == VT_ARRAY ? size_t(c.rows) : 0;
        const size_t n = valIsComplex(&c) ? (c.size - skip) / 2 : c.size - skip;
        return std::vector<double>(p + skip, p + skip + n);
    }
    static std::vector<double> imag(const ValueCell& c) {
        const auto* p = static_cast<const double*>(c.data);
        const size_t skip = valType(&c) == VT_ARRAY ? size_t(c.rows) : 0;
        const size_t n = (c.size - skip) / 2;
        return std::vector<double>(p + skip + n, p + skip + 2 * n);
    }
    static std::vector<double> orders(const ValueCell& c) {
        const auto* p = static_cast<const double*>(c.data);
        return std::vector<double>(p, p + c.rows);
    }

    std::unique_ptr<Workspace> ws;
    std::deque<ValueCell> pool;
};
