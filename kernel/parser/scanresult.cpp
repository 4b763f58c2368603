// The token recorder of the second parser: reclassification, definitions, print state and symbols.
// Not the scanner's rules (srcscan.l).
#include "parser/scanresult.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>
#include <cstring>
#include <new>
#include <strings.h>

#include "core/libsymbols.h"
#include "base/errortable.h"
#include "core/symtable.h"
#include "values/valuecell.h"
#include "parser/scansession.h"
#include "state/enginelock.h"
#include "state/workspace.h"

namespace {

constexpr size_t POOL_CHUNK = 1 << 16; // bytes of a pool chunk; longer texts get a chunk of their own

std::string lowerCase(const char* name) {
    std::string key(name);
    for (char& ch : key) ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
    return key;
}

const char* const kBuiltins[] = {
#define ORVEX_SRC_BUILTIN(name) name,
#include "parser/builtinnames.def"
#undef ORVEX_SRC_BUILTIN
};
const char* const kStmtKeywords[] = {
#define ORVEX_SRC_STMTKEYWORD(name) name,
#include "parser/stmtkeywords.def"
#undef ORVEX_SRC_STMTKEYWORD
};

struct TextToken { const char* text; int32_t token; };
const TextToken kKeywordTokens[] = {
#define ORVEX_SRC_KEYWORD(text, token) {text, token},
#include "parser/keywords.def"
#undef ORVEX_SRC_KEYWORD
};
const TextToken kOperatorTokens[] = {
#define ORVEX_SRC_OPERATOR(text, token) {text, token},
#include "parser/operators.def"
#undef ORVEX_SRC_OPERATOR
};
const TextToken kDirectiveTokens[] = {
#define ORVEX_SRC_DIRECTIVE(text, token) {text, token},
#include "parser/directives.def"
#undef ORVEX_SRC_DIRECTIVE
};
const TextToken kPunctTokens[] = {
#define ORVEX_SRC_PUNCT(text, token) {text, token},
#include "parser/punctuation.def"
#undef ORVEX_SRC_PUNCT
};

// The names of a list in lower case, for lookups without case in constant time.
template <size_t N>
std::unordered_set<std::string> lowerSet(const char* const (&list)[N]) {
    std::unordered_set<std::string> set;
    for (const char* w : list) set.insert(lowerCase(w));
    return set;
}

template <size_t N>
int32_t findToken(const TextToken (&table)[N], const char* text, bool noCase) {
    for (const TextToken& e : table)
        if ((noCase ? strcasecmp(e.text, text) : strcmp(e.text, text)) == 0) return e.token;
    return TOK_UNKNOWN;
}

bool isTerminator(int32_t k, const char* t) {
    return k == TK_PUNCT && (!strcmp(t, ";") || !strcmp(t, ";;") || !strcmp(t, ":") || !strcmp(t, "EOPP"));
}

bool namesEqual(const char* a, const char* b, bool withCase) {
    return (withCase ? strcmp(a, b) : strcasecmp(a, b)) == 0;
}

int32_t workspaceSymbolType(Workspace* ws, const char* name) {
    if (!ws) return 0;
    int64_t off = symFind(ws, name);
    if (off < 0) return 0;
    SymbolValue* v = symValueByOffset(ws, off);
    return v ? (v->kind & 0x7f) : 0;
}

// Whether the workspace's active library index lists name (its first 32 characters) as a keyword.
bool libraryKeyword(Workspace* ws, const char* name) {
    LibraryIndex* li = ws ? static_cast<LibraryIndex*>(ws->libIndex) : nullptr;
    if (!li) return false;
    if (li->lock) engLockShared(li->lock);
    const LibSymbolEntry* e = libIndexFindSymbol(li, name);
    bool keyword = e && e->type == VT_KEYWORD;
    if (li->lock) engLockRelease(li->lock);
    return keyword;
}

// Kind after the definitions in force (step 4 of recording); may set an error.
int32_t applyDefinitions(const ScanResult& r, const char* t, int32_t k, int32_t& err) {
    // Only entries of the same name without case can match: walk those, from the latest.
    auto found = r.definitionIndex.find(lowerCase(t));
    static const std::vector<size_t> none;
    const std::vector<size_t>& entries = found == r.definitionIndex.end() ? none : found->second;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const TokenRecord& d = r.definitions[*it];
        if (d.error) continue;
        if (d.kind == TK_DEFINECS_NAME) {
            if (k == TK_DEFINE_NAME) {
                if (!namesEqual(d.text, t, false)) continue;
                err = ERR_DUPLICATE_DEFINE;
                return k;
            }
            if (!namesEqual(d.text, t, true)) continue;
            if (k == TK_UNDEF_NAME) return TK_UNDEF_DEFINECS;
            if (k == TK_DEFINECS_NAME || k == TK_INCLUDE_FILE || k == TK_VERSION) return k;
            return TK_MACROCS_REF;
        }
        if (d.kind == TK_DEFINE_NAME) {
            if (!namesEqual(d.text, t, false)) continue;
            if (k == TK_DEFINECS_NAME) { err = ERR_DUPLICATE_DEFINE; return k; }
            if (k == TK_UNDEF_NAME) return TK_UNDEF_DEFINE;
            if (k == TK_DEFINE_NAME || k == TK_INCLUDE_FILE || k == TK_VERSION) return k;
            return TK_MACRO_REF;
        }
        bool cs = d.kind == TK_UNDEF_DEFINECS;
        if (!namesEqual(d.text, t, cs)) continue;
        if (k == TK_UNDEF_NAME) { err = ERR_SYMBOL_NOT_DEFINED; return cs ? TK_UNDEF_DEFINECS : TK_UNDEF_DEFINE; }
        if (k == TK_IFDEF_NAME) return TK_MACRO_REF;
        return k;
    }
    if (k == TK_IFDEF_NAME) return TK_MACRO_REF;
    if (k == TK_UNDEF_NAME) { err = ERR_SYMBOL_NOT_DEFINED; return TK_UNDEF_DEFINE; }
    return k;
}

SymbolRecord* newSymbol(ScanSession& s, const char* name, int32_t kind, int32_t scope, int64_t line,
                        int64_t col) {
    auto rec = std::make_unique<SymbolRecord>();
    rec->name = name;
    rec->kind = kind;
    rec->scopeClass = scope;
    rec->line = static_cast<uint32_t>(line);
    rec->column = static_cast<uint32_t>(col);
    rec->owner = s.result->pool.add(s.owner.c_str(), s.owner.size());
    s.result->symbolStore.push_back(std::move(rec));
    return s.result->symbolStore.back().get();
}

// The first global record of a name (without case).
SymbolRecord* findGlobal(const ScanResult& r, const char* t) {
    auto it = r.globalIndex.find(lowerCase(t));
    return it == r.globalIndex.end() ? nullptr : it->second;
}

void addGlobal(ScanResult& r, SymbolRecord* rec) {
    r.globals.push_back(rec);
    r.globalIndex.emplace(lowerCase(rec->name), rec);
}

SymbolRecord* findByName(const std::vector<SymbolRecord*>& list, const char* t) {
    for (SymbolRecord* rec : list)
        if (strcasecmp(rec->name, t) == 0) return rec;
    return nullptr;
}

// Symbol bookkeeping of one token; may change the kind and the error.
SymbolRecord* noteSymbol(ScanSession& s, const char* t, int32_t& k, int32_t& err, int64_t line,
                         int64_t col, bool atStart) {
    ScanResult& r = *s.result;
    ScannerContext& c = s.ctx;
    if (k == TK_KEYWORD && strcasecmp(t, "endp") == 0) {
        s.owner = s.procName = "main";
        c.declaringLocals = c.inProcDefinition = c.inFnDefinition = false;
        r.visibleLocals.clear();
        r.fnLocalCount = 0;
        return &r.placeholder;
    }
    if (c.inFnDefinition && k == TK_PUNCT && t[0] == ';') {
        r.visibleLocals.resize(r.visibleLocals.size() - std::min<size_t>(r.fnLocalCount, r.visibleLocals.size()));
        s.owner = s.procName;
        c.declaringLocals = c.inFnDefinition = false;
        r.fnLocalCount = 0;
        return &r.placeholder;
    }
    if (c.inThreadFor && k == TK_KEYWORD && strcasecmp(t, "threadendfor") == 0) {
        c.inThreadFor = false;
        r.currentLoopVar = nullptr;
        return &r.placeholder;
    }
    if (err) return nullptr;
    if (k == TK_USER_KEYWORD || k == TK_USER_PROC || k == TK_USER_FN) {
        SymbolRecord* rec = findGlobal(r, t);
        if (!rec) {
            int32_t type = c.newIsFirst ? 0 : workspaceSymbolType(s.ws, t);
            if (type != 0 && type != VT_KEYWORD && type != VT_PROC && type != VT_FUN) {
                err = k == TK_USER_KEYWORD ? ERR_ILLEGAL_REDEFINITION_USER_KEYWORD
                    : k == TK_USER_PROC    ? ERR_ILLEGAL_REDEFINITION_PROCEDURE
                                           : ERR_ILLEGAL_REDEFINITION_FUNCTION;
                return nullptr;
            }
            rec = newSymbol(s, t, k, 1, line, col);
            addGlobal(r, rec);
        } else {
            rec->name = t;
            rec->kind = k;
            rec->scopeClass = 1;
            rec->line = static_cast<uint32_t>(line);
            rec->column = static_cast<uint32_t>(col);
            rec->owner = r.pool.add(s.owner.c_str(), s.owner.size());
        }
        s.owner = t;
        if (k != TK_USER_FN) s.procName = t;
        return rec;
    }
    if (k == TK_LOOP_VAR) {
        SymbolRecord* rec = newSymbol(s, t, k, c.inProcDefinition || c.inFnDefinition ? 2 : 1, line, col);
        r.loopVars.push_back(rec);
        r.currentLoopVar = rec;
        return rec;
    }
    if (k != TK_NAME) return nullptr;
    if (c.inThreadFor && r.currentLoopVar && strcasecmp(r.currentLoopVar->name, t) == 0) {
        k = TK_LOOP_VAR;
        return r.currentLoopVar;
    }
    if (c.inProcDefinition || c.inFnDefinition) {
        if (c.declaringLocals) {
            SymbolRecord* rec = newSymbol(s, t, TK_NAME, 2, line, col);
            r.locals.push_back(rec);
            r.visibleLocals.push_back(rec);
            if (c.inFnDefinition) ++r.fnLocalCount;
            return rec;
        }
        if (SymbolRecord* rec = findByName(r.visibleLocals, t)) {
            k = rec->kind;
            return rec;
        }
    }
    if (!atStart) return nullptr;
    if (SymbolRecord* rec = findGlobal(r, t)) {
        k = rec->kind;
        return rec;
    }
    if ((!c.newIsFirst && workspaceSymbolType(s.ws, t) == VT_KEYWORD) || libraryKeyword(s.ws, t)) {
        k = TK_USER_KEYWORD;
        SymbolRecord* rec = newSymbol(s, t, k, 1, 0, 0);
        addGlobal(r, rec);
        return rec;
    }
    return nullptr;
}

void appendRecord(ScanResult& r, const char* text, int32_t kind, int32_t err, SymbolRecord* sym,
                  int64_t sl, int64_t sc, int64_t el, int64_t ec) {
    r.tokens.push_back(TokenRecord{text, kind, err, sym, sl, sc, el, ec});
    if (err) ++r.errorCount;
}

} // namespace

const char* SrcStringPool::add(const char* text, size_t len) {
    if (len + 1 > size_ - used_) {
        size_t size = std::max(POOL_CHUNK, len + 1);
        chunks_.push_back(std::make_unique<char[]>(size));
        used_ = 0;
        size_ = size;
    }
    char* dst = chunks_.back().get() + used_;
    memcpy(dst, text, len);
    dst[len] = 0;
    used_ += len + 1;
    return dst;
}

bool srcIsBuiltinName(const char* name) {
    static const std::unordered_set<std::string> names = lowerSet(kBuiltins);
    return names.count(lowerCase(name)) != 0;
}

bool srcIsStatementKeyword(const char* name) {
    static const std::unordered_set<std::string> names = lowerSet(kStmtKeywords);
    return names.count(lowerCase(name)) != 0;
}

bool srcAtStatementStart(const ScanResult& r) {
    for (auto it = r.tokens.rbegin(); it != r.tokens.rend(); ++it) {
        if (it->kind == TK_COMMENT || it->kind == TK_SKIP) continue;
        int32_t k = static_cast<int32_t>(it->kind);
        return isTerminator(k, it->text) || (k == TK_KEYWORD && strcasecmp(it->text, "threadstat") == 0);
    }
    return true;
}

int32_t srcRecordToken(ScanSession& s, const char* text, size_t len, int32_t k, int32_t err, int64_t sl,
                       int64_t sc, int64_t el, int64_t ec, int32_t* atStartOut) {
    ScanResult& r = *s.result;
    ScannerContext& c = s.ctx;
    if (len > static_cast<size_t>(SRC_TEXT_MAX)) { // keep the text bounded: its head, with error 6
        len = SRC_TEXT_MAX;
        if (!err) err = ERR_STATEMENT_TOO_LONG;
    }
    const char* t = r.pool.add(text, len);
    if ((k == TK_NAME || k == TK_USER_KEYWORD || k == TK_USER_PROC || k == TK_USER_FN)) {
        if (srcIsBuiltinName(t)) k = TK_BUILTIN;
        else if (srcIsStatementKeyword(t)) k = TK_KEYWORD;
    }
    bool terminator = isTerminator(k, t);
    bool atStart = srcAtStatementStart(r);
    k = applyDefinitions(r, t, k, err);
    SymbolRecord* sym = noteSymbol(s, t, k, err, sl, sc, atStart);

    auto resetDepths = [&] {
        c.parenDepth = c.bracketDepth = 0;
        c.brackets.clear();
        s.printState = 0;
    };
    if (terminator) {
        resetDepths();
    } else if (atStart) {
        resetDepths();
        bool noPrint = k == TK_DIRECTIVE || k == TK_BADCHAR || k == TK_DEFINE_NAME || k == TK_DEFINECS_NAME ||
                       k == TK_DEFINE_TEXT || k == TK_WORD || k == TK_IFDEF_NAME || k == TK_UNDEF_NAME ||
                       k == TK_UNDEF_DEFINE || k == TK_UNDEF_DEFINECS || k == TK_INCLUDE_FILE ||
                       k == TK_VERSION || k == TK_LABEL || k == TK_COMMENT || k == TK_PRINT_MARK ||
                       k == TK_SKIP || k == TK_FILE || k == TK_USER_KEYWORD ||
                       (k == TK_OPERATOR && !strcmp(t, "=")) ||
                       (k == TK_PUNCT && (!strcmp(t, "}") || !strcmp(t, "[") || !strcmp(t, "]") ||
                                          !strcmp(t, ")") || !strcmp(t, ".") || !strcmp(t, ",")));
        if (k == TK_KEYWORD) {
            s.printState = (!strcasecmp(t, "print") || !strcmp(t, "?")) ? 2 : 0;
        } else if (!noPrint) {
            appendRecord(r, "P", TK_PRINT_MARK, 0, &r.placeholder, sl, sc, sl, sc);
            appendRecord(r, " ", TK_SPACE, 0, &r.placeholder, sl, sc, sl, sc);
            atStart = false;
            bool sure = k == TK_BUILTIN || k == TK_OPERATOR || k == TK_NUMBER || k == TK_STRING ||
                        k == TK_INTEGER || k == TK_STRING_LEADER || k == TK_LOOP_VAR ||
                        (k == TK_PUNCT && (!strcmp(t, "$") || !strcmp(t, "(")));
            s.printState = sure ? 2 : 1;
        } else {
            s.printState = 0;
        }
    } else if (s.printState == 1 && k == TK_OPERATOR && !strcmp(t, "=")) {
        static const char kGrave[] = "`";
        for (auto it = r.tokens.rbegin(); it != r.tokens.rend(); ++it) {
            if (it->kind == TK_SPACE) {
                it->kind = TK_SKIP;
                it->text = kGrave;
            } else if (it->kind == TK_PRINT_MARK) {
                it->kind = TK_SKIP;
                it->text = "N";
                break;
            }
        }
        s.printState = 3;
        if (s.scanner) srcScannerBeginInitial(s.scanner);
    }
    appendRecord(r, t, k, err, sym, sl, sc, el, ec);
    if (!err && (k == TK_DEFINE_NAME || k == TK_DEFINECS_NAME || k == TK_UNDEF_DEFINE || k == TK_UNDEF_DEFINECS)) {
        r.definitions.push_back(r.tokens.back());
        r.definitionIndex[lowerCase(t)].push_back(r.definitions.size() - 1);
    }
    if (atStartOut) *atStartOut = (atStart || terminator) ? 1 : 0;
    if (k != TK_COMMENT) c.nextIsStructType = c.nextIsMember = c.nextIsLoopVar = false;
    return k;
}

int32_t srcTokenNumber(const TokenRecord& rec) {
    int32_t token = TOK_UNKNOWN;
    switch (rec.kind) {
#define ORVEX_SRC_KIND(name, number, tok) case number: token = tok; break;
#include "parser/tokenkinds.def"
#undef ORVEX_SRC_KIND
    default: break;
    }
    if (token != 0) return token;
    switch (rec.kind) { // kinds read through a text table
    case TK_KEYWORD: return findToken(kKeywordTokens, rec.text, true);
    case TK_OPERATOR: return findToken(kOperatorTokens, rec.text, true);
    case TK_DIRECTIVE: return findToken(kDirectiveTokens, rec.text, true);
    default: return strcmp(rec.text, "EOPP") == 0 ? TOK_fakeppEOPP : findToken(kPunctTokens, rec.text, false);
    }
}

ScanResult* srcScan(Workspace* ws, const char* sourceName, const char* text, size_t len) {
    ScanResult* result = new (std::nothrow) ScanResult;
    if (!result) return nullptr;
    try {
        result->sourceName = sourceName ? sourceName : "";
        result->tokens.reserve(1000);
        len = static_cast<size_t>(std::find(text, text + len, '\0') - text); // a NUL ends the text
        ScanSession s;
        s.ws = ws;
        s.result = result;
        int32_t rc = srcRunScanner(s, text, len);
        if (rc) result->failure = rc;
        result->newIsFirst = s.ctx.newIsFirst;
    } catch (const std::bad_alloc&) {
        return srcScanResultFree(result);
    }
    return result;
}

ScanResult* srcScanResultFree(ScanResult* result) {
    delete result;
    return nullptr;
}
