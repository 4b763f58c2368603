// __regex_match and __regex_replace over RE2: case-insensitive unanchored matching and global replacement.
// Not the path wildcards (core/paths.cpp); nothing is kept between calls.
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <re2/re2.h>

#include "base/stoppoll.h"
#include "values/blockalloc.h"
#include "state/callframe.h"
#include "base/kstrlist.h"
#include "values/kbufvalue.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "extdata/exthandlers.h"
#include "extdata/exttext.h"

namespace {

// Runs two stack built-ins on RE2, both case-insensitive through the shared options. The match
// built-in broadcasts patterns and texts against each other and fills a matrix of 0 and 1; the
// replace built-in compiles one pattern and rewrites a string or the elements of a string array.
// Texts travel as pieces that borrow the argument's bytes, so both built-ins finish their result
// before they release an argument. A pattern or replacement that RE2 rejects is carried in a
// RegexFault to a common error exit.
bool isTextValue(const ValueCell* c) {
    const uint32_t t = valType(c);
    return t == VT_STRING || (t == VT_STRARRAY && c->data);
}

void shapeOf(const ValueCell* c, int64_t* rows, int64_t* cols) {
    if (valType(c) == VT_STRARRAY) {
        *rows = c->rows;
        *cols = c->cols;
    } else {
        *rows = *cols = 1;
    }
}

// Takes the stored length instead of looking for a terminator, so zero bytes inside an element
// stay part of the text. The piece is valid only while the cell keeps its string.
re2::StringPiece elementPiece(ValueCell* c, uint64_t i) {
    const int64_t n = valStringElementLength(c, i);
    return re2::StringPiece(valStringElement(c, i), size_t(n > 0 ? n : 0));
}

RE2::Options regexOptions() {
    RE2::Options o; // the library's defaults but for case; parse errors come back as our own error
    o.set_case_sensitive(false);
    o.set_log_errors(false);
    return o;
}

// The library's reason for a pattern it could not compile, or for a replacement the pattern cannot fill.
struct RegexFault {
    // Null means no fault, which is what intr___regex_replace tests after its two checks.
    const char* what = nullptr; // "pattern" or "replacement"
    std::string reason;
};

bool patternFailed(const RE2& re, RegexFault* fault) {
    if (re.ok()) return false;
    fault->what = "pattern";
    fault->reason = re.error();
    return true;
}

int32_t regexFaultExit(ExecState* st, int32_t op, ValueCell* stack, FreedBlockSet** freed, int32_t top, int32_t n,
                       const RegexFault& fault) {
    return vmIntrinsicErrorf(st, op, nullptr, n, stack, freed, top, ERR_INVALID_ARG, "invalid regular expression %s: %s",
                             fault.what, fault.reason.c_str());
}

// Text and length of the pattern or replacement argument: a string's stored length, else up to the terminator.
bool argText(Workspace* ws, ValueCell* c, re2::StringPiece* out) {
    int32_t e;
    const char* p = valToCStr(ws, c, &e);
    if (e || !p) return false;
    const uint32_t t = valType(c);
    // Text that valToCStr gives for a type other than the two string types has no stored length to
    // use, so it is measured up to its terminator.
    const int64_t n = (t == VT_STRING || t == VT_STRARRAY) ? valStringLength(c) : int64_t(std::strlen(p));
    *out = re2::StringPiece(p, size_t(n > 0 ? n : 0));
    return true;
}

// Fills the 0/1 result of every (pattern, text) pair of the broadcast shape; false on a pattern that
// does not compile.
bool matchAll(ValueCell* pat, ValueCell* txt, const BroadcastShape& bs, double* r, RegexFault* fault) {
    int64_t pr, pc, tr, tc;
    shapeOf(pat, &pr, &pc);
    shapeOf(txt, &tr, &tc);
    const RE2::Options opt = regexOptions();
    const uint64_t total = uint64_t(bs.rows) * uint64_t(bs.cols);
    // With one pattern per result cell there is nothing to reuse, so each is compiled, used and
    // dropped, and one RE2 is held at a time. Otherwise compiled patterns are kept: 1x3 patterns
    // against 4x3 texts give 12 cells but only 3 cache slots.
    const bool perElement = uint64_t(pr) * uint64_t(pc) == total && total > 1;
    std::vector<std::unique_ptr<RE2>> cache(perElement ? 0 : size_t(pr * pc)); // broadcast patterns compile once
    for (int64_t i = 0; i < bs.rows; ++i) {
        for (int64_t j = 0; j < bs.cols; ++j) {
            // A dimension of size 1 stays at index 0 and so repeats along the result. With 1x3
            // patterns and 4x3 texts at i = 2, j = 1, pk is 0 * 3 + 1 = 1 and tk is 2 * 3 + 1 = 7.
            const uint64_t pk = uint64_t((pr == 1 ? 0 : i) * pc + (pc == 1 ? 0 : j));
            const uint64_t tk = uint64_t((tr == 1 ? 0 : i) * tc + (tc == 1 ? 0 : j));
            std::unique_ptr<RE2> own;
            RE2* re;
            if (perElement) {
                own = std::make_unique<RE2>(elementPiece(pat, pk), opt);
                re = own.get();
            } else {
                if (!cache[pk]) cache[pk] = std::make_unique<RE2>(elementPiece(pat, pk), opt);
                re = cache[pk].get();
            }
            if (patternFailed(*re, fault)) return false;
            r[i * bs.cols + j] = RE2::PartialMatch(elementPiece(txt, tk), *re) ? 1.0 : 0.0;
        }
    }
    return true;
}

// The bytes of the UTF-8 character at p (before end): its length when well formed, else 1.
size_t utf8Length(const char* p, const char* end) {
    const auto c = static_cast<unsigned char>(*p);
    // The lead byte gives the length. ASCII, stray continuation bytes and bytes from 0xf8 up give
    // 1, and the next line also rules out reading past end.
    const size_t n = c < 0xc0 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : c < 0xf8 ? 4 : 1;
    if (n == 1 || size_t(end - p) < n) return 1;
    uint32_t rune = c & (0x7f >> n);
    for (size_t i = 1; i < n; ++i) {
        const auto t = static_cast<unsigned char>(p[i]);
        if ((t & 0xc0) != 0x80) return 1;
        rune = rune << 6 | (t & 0x3f);
    }
    constexpr uint32_t LEAST[] = {0, 0, 0x80, 0x800, 0x10000}; // shorter forms are not well formed
    // The bytes c3 a9 give 3 << 6 | 0x29 = 0xe9, which is at least 0x80, so the length is 2. The
    // bytes c0 80 give 0, below 0x80, and count as a single byte.
    return rune < LEAST[n] || rune > 0x10ffff ? 1 : n;
}

// The text with every match of re replaced, as the library's global replacement gives it: an empty
// match right after a match is passed over by one character. ERR_NOMEM, or ERR_USER_INTERRUPT at a
// stop request (a poll every so many matches).
int32_t replaceIn(re2::StringPiece text, const RE2& re, re2::StringPiece repl, std::string* out, StopPollSteps& poll) {
    try {
        // Slot 0 holds the whole match and the others its groups, up to the highest one repl
        // names: \2 needs three slots.
        const int groups = 1 + RE2::MaxSubmatch(repl);
        std::vector<re2::StringPiece> match(static_cast<size_t>(groups));
        const char* p = text.data();
        const char* const end = p + text.size();
        const char* lastEnd = nullptr;
        bool replaced = false;
        out->clear();
        // p == end is still searched, so an empty match after the last character is found.
        // Replacing b* by x in "abc" puts x before a, copies a, turns b into x, copies c and adds
        // x at the end: "xaxcx".
        while (p <= end) {
            if (poll()) return ERR_USER_INTERRUPT;
            // The whole text is passed with a start offset, not just the rest of it, so that ^ and
            // \b are judged in their real surroundings. With a cut-off rest, ^ would match anew
            // after each replacement.
            if (!re.Match(text, size_t(p - text.data()), text.size(), RE2::UNANCHORED, match.data(), groups)) break;
            const re2::StringPiece& m = match[0];
            out->append(p, size_t(m.data() - p));
            if (m.data() == lastEnd && m.empty()) { // no empty match where the last one ended
                if (p == end) break;
                // Stepping over a whole character keeps the next search from starting between its
                // bytes.
                const size_t n = re.options().encoding() == RE2::Options::EncodingUTF8 ? utf8Length(p, end) : 1;
                out->append(p, n);
                p += n;
                continue;
            }
            re.Rewrite(out, repl, match.data(), groups);
            p = m.data() + m.size();
            lastEnd = p;
            replaced = true;
        }
        if (!replaced) out->assign(text.data(), text.size());
        else if (p < end) out->append(p, size_t(end - p));
        return 0;
    } catch (const std::bad_alloc&) {
        return ERR_NOMEM;
    }
}

} // namespace

int32_t intr___regex_match(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                           int32_t top) {
    if (top - frame->top < 2) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* pat = &stack[top - 1];
    ValueCell* txt = &stack[top];
    if ((pat->flags | txt->flags) & VF_REFERENCE) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    if (!isTextValue(pat) || !isTextValue(txt)) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    BroadcastShape bs{};
    if (valBroadcastShape(pat, txt, &bs)) return StackWhackError(ws, stack, freed, top, ERR_ARGUMENTS_NOT_CONFORMABLE);
    const uint64_t n = uint64_t(bs.rows) * uint64_t(bs.cols);
    // At least one element is requested, so an empty shape does not ask for a block of zero bytes.
    auto* r = static_cast<double*>(valBlockAlloc(8 * (n ? n : 1)));
    if (!r) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    RegexFault fault;
    try {
        if (!matchAll(pat, txt, bs, r, &fault)) {
            std::free(r);
            return regexFaultExit(st, int32_t(OPC_REGEX_MATCH_PRIV), stack, freed, top, 2, fault);
        }
    } catch (const std::bad_alloc&) {
        std::free(r);
        return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    }
    // The pieces borrowed from both arguments are no longer needed here. The result takes the
    // pattern's slot, the lower of the two, so the new top is one less.
    valRelease(ws, txt);
    valRelease(ws, pat);
    valSetMatrix(pat, r, bs.rows, bs.cols);
    return top - 1;
}

int32_t intr___regex_replace(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed,
                             CallFrame* frame, int32_t top) {
    if (top - frame->top < 3) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* txt = &stack[top - 2];
    for (int32_t k = top - 2; k <= top; ++k)
        if (stack[k].flags & VF_REFERENCE) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    re2::StringPiece pattern, repl;
    if (!argText(ws, &stack[top - 1], &pattern) || !argText(ws, &stack[top], &repl))
        return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    const uint32_t t = valType(txt);
    if (t != VT_STRING && !(t == VT_STRARRAY && txt->data))
        return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    std::unique_ptr<RE2> re;
    try {
        re = std::make_unique<RE2>(pattern, regexOptions());
    } catch (const std::bad_alloc&) {
        return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    }
    RegexFault fault;
    // The replacement is checked only once the pattern has compiled, because the check needs its
    // group count. A \2 against a pattern with one group fails here, before any text is rewritten.
    if (!patternFailed(*re, &fault) && !re->CheckRewriteString(repl, &fault.reason)) fault.what = "replacement";
    if (fault.what) return regexFaultExit(st, int32_t(OPC_REGEX_REPLACE_PRIV), stack, freed, top, 3, fault);
    ValueCell result{};
    std::string out;
    // One poll object serves all elements, so its steps run on from one string to the next.
    StopPollSteps poll;
    if (t == VT_STRING) {
        if (int32_t err = replaceIn(elementPiece(txt, 0), *re, repl, &out, poll))
            return StackWhackError(ws, stack, freed, top, err);
        if (extSetStringBytes(&result, out.data(), out.size())) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    } else {
        const uint64_t n = uint64_t(txt->rows) * uint64_t(txt->cols);
        KStrList list{};
        if (kstrlistInit(&list, n)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        for (uint64_t k = 0; k < n; ++k) {
            int32_t err = replaceIn(elementPiece(txt, k), *re, repl, &out, poll);
            // A failure part-way drops the whole list; the arguments are still unreleased on the
            // stack for the error exit.
            if (!err && kstrlistAppendN(&list, out.data(), int64_t(out.size()))) err = ERR_NOMEM;
            if (err) {
                kstrlistFree(&list);
                return StackWhackError(ws, stack, freed, top, err);
            }
        }
        if (kstrlistToColumn(&list, &result)) {
            kstrlistFree(&list);
            return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        }
    }
    // pattern and repl may point into these cells, so they are released only after the last
    // replacement. The result then goes into the lowest slot.
    for (int32_t k = top; k >= top - 2; --k) valRelease(ws, &stack[k]);
    *txt = result;
    return top - 2;
}
