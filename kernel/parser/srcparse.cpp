// The second parser's driver: scan and parse, the token supplier, and the thread-loop slice
// analysis that the grammar's actions feed. Not the grammar itself (srcgrammar.y).
#include "parser/srcparse.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <strings.h>

#include "base/errortable.h"
#include "core/messages.h"
#include "hashpool/strhash.h"
#include "parser/srcanalysis.h"
#include "base/globallocks.h"

int srcpparse(ScanResult* result, size_t* pos); // generated from srcgrammar.y

namespace {

// The analysis state of the parse in progress; parserMutex guards it.
struct AnalysisState {
    ScanResult* result = nullptr;
    int32_t lastSupplied = -1;
    const SrcCompilerContext* ctx = nullptr;
    bool inBody = false;
    int32_t loopDepth = 0;
    int32_t vforLevel = 0;
    std::vector<int32_t> targets, uses;
    std::vector<SliceRecord> targetSlices, useSlices;
};
AnalysisState g;

void releaseLists() {
    std::vector<int32_t>().swap(g.targets);
    std::vector<int32_t>().swap(g.uses);
    std::vector<SliceRecord>().swap(g.targetSlices);
    std::vector<SliceRecord>().swap(g.useSlices);
}

void resetAnalysis(ScanResult* result, const SrcCompilerContext* ctx) {
    releaseLists();
    g.result = result;
    g.ctx = ctx;
    g.lastSupplied = -1;
    g.inBody = false;
    g.loopDepth = 0;
    g.vforLevel = 0;
}

bool isPunct(const TokenRecord& rec, const char* text) {
    return rec.kind == TK_PUNCT && strcmp(rec.text, text) == 0;
}

bool neverParsed(const TokenRecord& rec) { return rec.kind == TK_COMMENT || rec.kind == TK_SKIP; }

bool validRange(int32_t first, int32_t last) {
    return g.result && first >= 0 && first <= last && static_cast<size_t>(last) < g.result->tokens.size();
}

// A slice's name: its text before " [", or the whole text.
std::string sliceName(const SliceRecord& s) {
    size_t at = s.text.find(" [");
    return at == std::string::npos ? s.text : s.text.substr(0, at);
}

bool sameName(const char* a, const std::string& b) { return strcasecmp(a, b.c_str()) == 0; }

void appendIndex(std::vector<int32_t>& list, int32_t token) {
    if (!g.inBody || token < 0) return;
    try {
        list.push_back(token);
    } catch (const std::bad_alloc&) {
        // dropped: the check sees less
    }
}

void markRange(const SliceRecord& s, int32_t errnum) {
    for (int32_t k = s.first; k <= s.last; ++k) g.result->tokens[k].error = errnum;
}

bool digitsOnly(const char* text) {
    if (!*text) return false;
    for (const char* p = text; *p; ++p)
        if (*p < '0' || *p > '9') return false;
    return true;
}

// The parts of vfor($level): the built-in's name and the level's digits.
bool isVforName(const TokenRecord& rec) { return rec.kind == TK_BUILTIN && strcasecmp(rec.text, "vfor") == 0; }
bool isLevel(const TokenRecord& rec, int32_t level) {
    return rec.kind == TK_NUMBER && digitsOnly(rec.text) && strlen(rec.text) < 10 && atoi(rec.text) == level;
}

// Whether the tokens of one index (parentheses aside) name the pass's own element: the loop
// variable itself, or vfor($level) of this loop.
bool ownIndex(const TokenRecord* const* t, int32_t n) {
    if (n == 1) return t[0]->kind == TK_LOOP_VAR;
    return n == 3 && isVforName(*t[0]) && isPunct(*t[1], "$") && isLevel(*t[2], g.vforLevel);
}

// Whether some index of the slice's first bracket is the pass's own; false without a bracket.
bool ownIndexed(const SliceRecord& s) {
    const std::vector<TokenRecord>& tok = g.result->tokens;
    const TokenRecord* index[3];
    int32_t n = 0, depth = 0;
    for (int32_t k = s.first; k <= s.last && k < static_cast<int32_t>(tok.size()); ++k) {
        const TokenRecord& rec = tok[k];
        if (neverParsed(rec) || rec.kind == TK_ISEP) continue; // blanks that only separate
        if (isPunct(rec, "[")) {
            if (++depth == 1) continue;
        } else if (isPunct(rec, "]")) {
            if (--depth == 0) return ownIndex(index, n);
        } else if (depth == 1 && isPunct(rec, ",")) {
            if (ownIndex(index, n)) return true;
            n = 0;
            continue;
        } else if (depth == 1 && (isPunct(rec, "(") || isPunct(rec, ")"))) {
            continue;
        }
        if (depth >= 1) {
            if (n < 3) index[n] = &rec;
            ++n;
        }
    }
    return false;
}

// The check at threadendfor over the body's lists.
void checkBody() {
    std::vector<TokenRecord>& tok = g.result->tokens;
    const int32_t count = static_cast<int32_t>(tok.size());
    for (size_t i = 0; i < g.targets.size(); ++i) {
        TokenRecord& t = tok[g.targets[i]];
        bool earlier = false;
        for (size_t j = 0; j < i && !earlier; ++j) earlier = strcasecmp(tok[g.targets[j]].text, t.text) == 0;
        if (earlier) continue;
        int32_t e = count;
        for (int32_t k = g.targets[i] + 1; k < count; ++k)
            if (tok[k].text[0] == ';') { e = k; break; }
        for (int32_t u : g.uses) {
            if (u > e) break;
            if (strcasecmp(tok[u].text, t.text) == 0) { t.error = ERR_THREADFOR_BROADCAST_LHS_ERROR; break; }
        }
        if (t.error) continue;
        for (const SliceRecord& s : g.useSlices) {
            if (s.first > e) break;
            if (strcasecmp(tok[s.first].text, t.text) == 0) { t.error = ERR_THREADFOR_BROADCAST_LHS_ERROR; break; }
        }
        if (t.error) continue;
        for (const SliceRecord& s : g.targetSlices) {
            if (s.first > e) break;
            if (strcasecmp(tok[s.first].text, t.text) == 0) { t.error = ERR_THREADFOR_SLICE_INDEXING_ERROR; break; }
        }
    }
    for (size_t i = 0; i < g.targetSlices.size(); ++i) {
        const SliceRecord& s = g.targetSlices[i];
        if (!s.usesLoopVar) continue;
        const std::string name = sliceName(s);
        for (int32_t t : g.targets)
            if (sameName(tok[t].text, name)) {
                markRange(s, ERR_THREADFOR_SLICE_INDEXING_ERROR);
                tok[t].error = ERR_THREADFOR_SLICE_INDEXING_ERROR;
            }
        for (int32_t u : g.uses)
            if (sameName(tok[u].text, name)) {
                markRange(s, ERR_THREADFOR_SLICE_INDEXING_ERROR);
                tok[u].error = ERR_THREADFOR_SLICE_INDEXING_ERROR;
            }
        const uint64_t sig = srcSliceSignature(*g.result, s);
        for (size_t j = 0; j < g.targetSlices.size(); ++j) {
            const SliceRecord& s2 = g.targetSlices[j];
            if (j == i || strcasecmp(sliceName(s2).c_str(), name.c_str()) != 0) continue;
            if (strcasecmp(s2.text.c_str(), s.text.c_str()) == 0) continue;
            const uint64_t sig2 = srcSliceSignature(*g.result, s2);
            const uint32_t lo = static_cast<uint32_t>(sig), hi = static_cast<uint32_t>(sig >> 32);
            const uint32_t lo2 = static_cast<uint32_t>(sig2), hi2 = static_cast<uint32_t>(sig2 >> 32);
            if ((lo != 0 && lo == lo2) || (hi != 0 && hi == hi2)) continue;
            markRange(s, ERR_THREADFOR_SLICE_INDEXING_ERROR);
            markRange(s2, ERR_THREADFOR_SLICE_INDEXING_ERROR);
        }
        for (const SliceRecord& u : g.useSlices) {
            if (strcasecmp(sliceName(u).c_str(), name.c_str()) != 0) continue;
            if (strcasecmp(u.text.c_str(), s.text.c_str()) == 0) continue;
            markRange(s, ERR_THREADFOR_SLICE_INDEXING_ERROR);
            markRange(u, ERR_THREADFOR_SLICE_INDEXING_ERROR);
        }
    }
    // A matrix the body never assigns whole is shared by the passes: an indexed write of it at
    // another index than the pass's own (x[1], x[i+1]) races with the other passes.
    for (const SliceRecord& s : g.targetSlices) {
        if (s.text.find(" [") == std::string::npos) continue;
        bool whole = false;
        for (int32_t t : g.targets) whole = whole || strcasecmp(tok[t].text, tok[s.first].text) == 0;
        if (!whole && !ownIndexed(s)) markRange(s, ERR_THREADFOR_SLICE_INDEXING_ERROR);
    }
}

// Watches the tokens in the first bracket for vfor($level): returns true at its ")".
class VforCall {
public:
    explicit VforCall(int32_t level) : level_(level) {}
    bool feed(const TokenRecord& rec) {
        switch (step_) {
        case 1: step_ = isPunct(rec, "(") ? 2 : 0; break;
        case 2: step_ = isPunct(rec, "$") ? 3 : 0; break;
        case 3: step_ = isLevel(rec, level_) ? 4 : 0; break;
        case 4: step_ = 0; if (isPunct(rec, ")")) return true; break;
        default: step_ = 0; break;
        }
        if (step_ == 0 && isVforName(rec)) step_ = 1;
        return false;
    }
private:
    int32_t level_;
    int32_t step_ = 0;
};

} // namespace

int32_t srcNextToken(int32_t* value, ScanResult* result, size_t* pos) {
    std::vector<TokenRecord>& tok = result->tokens;
    while (*pos < tok.size()) {
        TokenRecord& rec = tok[*pos];
        if (neverParsed(rec)) { ++*pos; continue; }
        if (rec.kind == TK_KEYWORD && strcasecmp(rec.text, "dataloop") == 0) {
            for (++*pos; *pos < tok.size(); ) {
                TokenRecord& skipped = tok[(*pos)++];
                skipped.error = 0;
                if (skipped.kind == TK_KEYWORD && strcasecmp(skipped.text, "endata") == 0) break;
            }
            continue;
        }
        *value = static_cast<int32_t>(*pos);
        g.lastSupplied = static_cast<int32_t>(*pos);
        ++*pos;
        int32_t token = srcTokenNumber(rec);
        return token < 0 ? TOK_UNKNOWN : token;
    }
    return 0;
}

int32_t srcRecordSlice(std::vector<SliceRecord>& list, int32_t first, int32_t last) {
    if (!validRange(first, last)) return 0;
    std::vector<TokenRecord>& tok = g.result->tokens;
    try {
        SliceRecord s;
        VforCall vfor(g.vforLevel);
        int32_t depth = 0;
        for (int32_t k = first; k <= last; ++k) {
            const TokenRecord& rec = tok[k];
            if (neverParsed(rec)) continue;
            size_t len = strlen(rec.text);
            if (s.text.size() + len + 1 > SRC_SLICE_TEXT_MAX) {
                tok[first].error = ERR_STATEMENT_TOO_LONG;
                return ERR_STATEMENT_TOO_LONG;
            }
            s.text.append(rec.text, len).push_back(' ');
            if (isPunct(rec, "[")) {
                if (depth == 1) vfor.feed(rec);
                ++depth;
            } else if (isPunct(rec, "]")) {
                --depth;
                if (depth == 1) vfor.feed(rec);
            } else if (depth == 1) {
                if (rec.kind == TK_LOOP_VAR || vfor.feed(rec)) s.usesLoopVar = 1;
            }
        }
        s.first = first;
        s.last = last;
        s.startLine = static_cast<uint32_t>(tok[first].startLine);
        s.startColumn = static_cast<uint32_t>(tok[first].startColumn);
        s.endLine = static_cast<uint32_t>(tok[last].endLine);
        s.endColumn = static_cast<uint32_t>(tok[last].endColumn);
        list.push_back(std::move(s));
    } catch (const std::bad_alloc&) {
        return ERR_NOMEM;
    }
    return 0;
}

uint64_t srcSliceSignature(const ScanResult& result, const SliceRecord& slice) {
    uint64_t sig = 0;
    uint32_t h = 0;
    bool usesLoopVar = false, single = true;
    int32_t depth = 0;
    const int32_t end = std::min<int32_t>(slice.last, static_cast<int32_t>(result.tokens.size()) - 1);
    for (int32_t k = slice.first; k >= 0 && k <= end; ++k) {
        const TokenRecord& rec = result.tokens[k];
        if (isPunct(rec, "[")) { ++depth; continue; }
        if (isPunct(rec, "]")) {
            if (depth == 1) {
                if (usesLoopVar) {
                    if (single) sig = (sig & 0xffffffff00000000ull) | h;
                    else sig = (sig & 0xffffffffull) | (static_cast<uint64_t>(h) << 32);
                }
                break;
            }
            --depth;
            continue;
        }
        if (depth != 1) continue;
        if (isPunct(rec, ",")) {
            if (usesLoopVar && h != 0) sig = (sig & 0xffffffff00000000ull) | h;
            h = 0;
            usesLoopVar = false;
            single = false;
            continue;
        }
        h = 289u * h + 17u * strHash32(rec.text) + static_cast<uint32_t>(rec.kind);
        if (rec.kind == TK_LOOP_VAR) usesLoopVar = true;
    }
    return sig;
}

void srcpTarget(int32_t token) { appendIndex(g.targets, token); }
void srcpUse(int32_t token) { appendIndex(g.uses, token); }

void srcpTargetSlice(int32_t first, int32_t end) {
    if (g.inBody) srcRecordSlice(g.targetSlices, first, end - 1);
}

void srcpUseSlice(int32_t first) {
    if (g.inBody) srcRecordSlice(g.useSlices, first, g.lastSupplied - 1);
}

void srcpLoopOpen() { ++g.loopDepth; }
void srcpLoopClose() {
    if (g.loopDepth > 0) --g.loopDepth;
}

void srcpThreadFor() {
    g.inBody = true;
    ++g.loopDepth;
    g.vforLevel = g.ctx ? g.ctx->loopNestCount : g.loopDepth;
}

void srcpThreadEndFor() {
    if (g.loopDepth > 0) --g.loopDepth;
    g.inBody = false;
    if (g.result) checkBody(); // at the body's vfor level
    g.vforLevel = 0;
    releaseLists();
}

void srcParseMarkSyntaxError(ScanResult* result) {
    if (result->tokens.empty()) return;
    size_t at = g.lastSupplied >= 0 ? static_cast<size_t>(g.lastSupplied) : result->tokens.size() - 1;
    result->tokens[at].error = ERR_SYNTAX;
}

namespace {

int32_t parseWith(ScanResult* result, size_t* pos, const SrcCompilerContext* ctx) {
    resetAnalysis(result, ctx);
    int32_t rc = srcpparse(result, pos);
    resetAnalysis(nullptr, nullptr);
    return rc;
}

} // namespace

int32_t srcParse(ScanResult* result, size_t* pos) { return parseWith(result, pos, nullptr); }

namespace {

ScanResult* scanParse(const SrcCompilerContext* ctx, Workspace* ws, const char* sourceName, const char* text,
                      size_t len, bool report) {
    std::lock_guard<std::mutex> lock(parserMutex);
    ScanResult* result = srcScan(ws, sourceName, text, len);
    if (!result || result->failure) {
        if (report) writeOutputText("\nOut Of Memory during SCAN\n");
        return srcScanResultFree(result);
    }
    if (result->errorCount != 0) {
        if (report) writeOutputText("\nErrors during SCAN; skipping PARSE\n");
        return result;
    }
    size_t pos = 0;
    if (parseWith(result, &pos, ctx) == SRC_PARSE_EXHAUSTED && report)
        writeOutputText("\nOut Of Memory during PARSE\n");
    return result;
}

} // namespace

ScanResult* srcScanParse(const SrcCompilerContext* ctx, Workspace* ws, const char* sourceName,
                         const char* text, size_t len) {
    return scanParse(ctx, ws, sourceName, text, len, true);
}

ScanResult* srcScanParseQuiet(Workspace* ws, const char* sourceName, const char* text, size_t len) {
    return scanParse(nullptr, ws, sourceName, text, len, false);
}
