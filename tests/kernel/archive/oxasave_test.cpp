// Name patterns of oxasave.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "archive/oxasave.h"

namespace {

// Letter case is ignored and an empty pattern acts like a lone star. Text before a star must match
// in full, so acq and the empty name both fail.
TEST(OxaMatchName, Patterns) {
    // A 39-letter pattern must still match its equal; the two built from 40 letters must fail,
    // with or without a star.
    const std::string long40(40, 'a'), long39(39, 'a');
    struct Case {
        const char* name;
        std::string pattern;
        bool match;
    } cases[] = {
        {"abc", "*", true},
        {"abc", "", true},
        {"abc", "ABC", true},
        {"abc", "ab", false},
        {"abxyz", "ab*cd", true},   // whatever follows the star is ignored
        {"ABq", "ab*cd", true},
        {"acq", "ab*cd", false},
        {"a", "A", true},
        {"a", "A*", true},
        {"", "a*", false},
        {"aaaa", long39.substr(0, 4) + "*", true},
        {long39.c_str(), long39, true},
        {long39.c_str(), long40, false}, // longer than the limit: nothing
        {"a", long40 + "*", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(oxaMatchName(c.name, c.pattern.data(), c.pattern.size()), c.match)
            << c.name << " / " << c.pattern;
}

} // namespace
