// The operator families: for each comparison and element-wise logical operator, what it accepts and which
// element rule it applies. Not the handlers; they are templates over these traits.
#pragma once

#include <cstdint>

#include "state/workspace.h"
#include "relational/relrules.h"

// The relation of a family, as the sparse kernels name it.
enum RelRelation : int32_t { REL_EQ, REL_NE, REL_LT, REL_LE, REL_GT, REL_GE };

// Calls body(rule) with the rule instance for the operands' imaginary offsets (0 for a real operand).
template <template <bool, bool> class R, class Body>
inline void relWithComplexRule(double setting, int64_t lOff, int64_t rOff, Body&& body) {
    if (lOff && rOff) body(R<true, true>{setting, lOff, rOff});
    else if (lOff) body(R<true, false>{setting, lOff, 0});
    else if (rOff) body(R<false, true>{setting, 0, rOff});
    else body(R<false, false>{setting, 0, 0});
}

// Traits every family gives:
//   kStrings       strings of at most 8 characters compare as character elements
//   kComplexParts  the rule reads imaginary parts (else the real block only)
//   kSparse        sparse operands go to the sparse kernels (else 71)
//   kTextPrep      text against a dataframe is converted first
//   kRelation      the relation of the sparse kernels
//   withRule(ws, lOff, rOff, body)

struct RelFamEq {
    static constexpr bool kStrings = true, kComplexParts = true, kSparse = true, kTextPrep = true;
    static constexpr RelRelation kRelation = REL_EQ;
    template <class Body> static void withRule(const Workspace* ws, int64_t lOff, int64_t rOff, Body&& body) {
        relWithComplexRule<RelEqRule>(ws->missingEqual, lOff, rOff, body);
    }
};
struct RelFamNe {
    static constexpr bool kStrings = true, kComplexParts = true, kSparse = true, kTextPrep = true;
    static constexpr RelRelation kRelation = REL_NE;
    template <class Body> static void withRule(const Workspace* ws, int64_t lOff, int64_t rOff, Body&& body) {
        relWithComplexRule<RelNeRule>(ws->missingSecond, lOff, rOff, body);
    }
};

template <class Rule, RelRelation Rel, bool ReadsSetting>
struct RelFamOrder {
    static constexpr bool kStrings = false, kComplexParts = false, kSparse = true, kTextPrep = true;
    static constexpr RelRelation kRelation = Rel;
    template <class Body> static void withRule(const Workspace* ws, int64_t, int64_t, Body&& body) {
        if constexpr (ReadsSetting) body(Rule{ws->missingEqual});
        else body(Rule{}); // the strict orderings never read a setting and may run without a workspace
    }
};
using RelFamLe = RelFamOrder<RelLeRule, REL_LE, true>;
using RelFamGe = RelFamOrder<RelGeRule, REL_GE, true>;
using RelFamLt = RelFamOrder<RelLtRule, REL_LT, false>;
using RelFamGt = RelFamOrder<RelGtRule, REL_GT, false>;

template <class Rule, bool TextPrep>
struct RelFamLogical {
    static constexpr bool kStrings = false, kComplexParts = false, kSparse = false, kTextPrep = TextPrep;
    static constexpr RelRelation kRelation = REL_EQ; // unused: no sparse form
    template <class Body> static void withRule(const Workspace*, int64_t, int64_t, Body&& body) { body(Rule{}); }
};
using RelFamAnd = RelFamLogical<RelAndRule, false>;
using RelFamOr = RelFamLogical<RelOrRule, false>;
using RelFamXor = RelFamLogical<RelXorRule, false>;
using RelFamEqv = RelFamLogical<RelEqvRule, true>; // only .eqv converts text against a dataframe
