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

#include "core/valuecell.h"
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

    ValueCell& scalar(double x) {
        ValueCell& c = cell();
        valSetScalar(&c, x);
        return c;
    }
    // An owned rows x cols matrix; imaginary parts make it complex.
    ValueCell& mat(int64_t rows, int64_t cols, std::vector<double> re, std::vector<double> im = {}) {
        ValueCell& c = cell();
        const size_t n = size_t(rows * cols);
        re.resize(n, 0.0);
        auto* p = static_cast<double*>(malloc((im.empty() ? n : 2 * n) * sizeof(double) + 8));
        if (n) memcpy(p, re.data(), n * sizeof(double));
        if (!im.empty() && n) {
            im.resize(n, 0.0);
            memcpy(p + n, im.data(), n * sizeof(double));
        }
        valSetMatrix(&c, p, rows, cols);
        c.size = im.empty() ? n : 2 * n;
        c.flags = VT_MAT | (im.empty() ? 0 : VF_COMPLEX);
        return c;
    }
    // An N-dimensional array of the given orders.
    ValueCell& nd(std::vector<double> orders, std::vector<double> re, std::vector<double> im = {}) {
        ValueCell& c = cell();
        size_t e = 1;
        for (double o : orders) e *= size_t(o);
        re.resize(e, 0.0);
        const size_t words = orders.size() + (im.empty() ? e : 2 * e);
        auto* p = static_cast<double*>(malloc(words * sizeof(double)));
        memcpy(p, orders.data(), orders.size() * sizeof(double));
        memcpy(p + orders.size(), re.data(), e * sizeof(double));
        if (!im.empty()) {
            im.resize(e, 0.0);
            memcpy(p + orders.size() + e, im.data(), e * sizeof(double));
        }
        c.flags = VT_ARRAY | (im.empty() ? 0 : VF_COMPLEX);
        c.data = p;
        c.size = words;
        c.rows = int64_t(orders.size());
        c.cols = 1;
        return c;
    }
    ValueCell& str(const char* s) {
        ValueCell& c = cell();
        valSetStringDup(&c, s);
        return c;
    }
    ValueCell& strArray() {
        ValueCell& c = cell();
        const char* items[] = {"a", "b"};
        valSetStringArray(&c, 1, 2, items);
        return c;
    }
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
