// asciiconv's command line, banner and command language: statements, settings and the INVAR and
// OUTVAR variable lists. Not the conversion run (acrun.cpp) nor the readers.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>
#include <unordered_map>

#include "asciiconv.h"

namespace {

// Far more variables than any row of an output block holds, well inside memory.
constexpr size_t AC_VARS_MAX = size_t(1) << 20;
// Nine digits keep a value and the loop counter that steps past it within int32_t.
constexpr int64_t AC_NUMBER_MAX = 999999999; // bounds, positions and widths
constexpr const char* AC_INVARS_FULL = "ASCIICONV - Too many input variables\n";
constexpr const char* AC_OUTVARS_FULL = "ASCIICONV - Out of memory 770\n";

// Tabs need no test here: acNextStatement drops them at the start of a statement and turns the
// others into blanks.
bool acBlankOrBreak(char c) { return c == ' ' || c == '\n' || c == '\r'; }
bool acNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
const char* acSkipBlanks(const char* p) {
    while (acBlankOrBreak(*p)) ++p;
    return p;
}
const char* acSkipSeparators(const char* p) {
    while (acBlankOrBreak(*p) || *p == ',') ++p;
    return p;
}

// Does not return. The parsers rely on that, because after a failed acNumber their text pointer is
// null.
[[noreturn]] void acSyntaxError(const char* at) {
    acFatal(std::string("ASCIICONV - Syntax error at: ") + at + "\n");
}

// A syntax error of the packed grammar: reported, the list left empty, parsing ends.
struct AcPackedError {};

void acPrintf(const char* text) { std::fputs(text, stdout); }

const char* const AC_KEYWORDS[] = {"INPUT",  "OUTPUT",   "OUTTYP",       "COMPLEX",  "MSYM",   "APPEND",
                                   "CHECK",  "DATA",     "VPAD",         "PRESERVECASE", "NOAPPEND", "NOCHECK",
                                   "NODATA", "NOVPAD",   "NOPRESERVECASE", "INVAR",  "OUTVAR"};
// The order must match AC_KEYWORDS, as acKeyword casts the table index to this type; KW_NONE
// equals the number of table entries and ends its loop.
enum AcKeyword {
    KW_INPUT, KW_OUTPUT, KW_OUTTYP, KW_COMPLEX, KW_MSYM, KW_APPEND, KW_CHECK, KW_DATA, KW_VPAD,
    KW_PRESERVECASE, KW_NOAPPEND, KW_NOCHECK, KW_NODATA, KW_NOVPAD, KW_NOPRESERVECASE, KW_INVAR,
    KW_OUTVAR, KW_NONE
};

// Compares only the keyword's own length, without case and without asking for a word end, so
// "Input a.txt" gives KW_INPUT. No entry begins with another one, so the table order does not
// matter now; a new keyword that extends an existing one would have to stand before it.
AcKeyword acKeyword(const std::string& stmt) {
    for (int k = 0; k < KW_NONE; ++k) {
        const size_t n = std::strlen(AC_KEYWORDS[k]);
        if (stmt.size() >= n && strncasecmp(stmt.c_str(), AC_KEYWORDS[k], n) == 0) return AcKeyword(k);
    }
    return KW_NONE;
}

// The argument: one character after the keyword is the separator, then blanks, breaks, commas.
const char* acArgument(const std::string& stmt, AcKeyword k) {
    // The result points into stmt and is valid only while that string is unchanged. A statement
    // that is just the keyword gives a pointer to its terminator, so callers see an empty
    // argument.
    const size_t n = std::strlen(AC_KEYWORDS[k]);
    if (stmt.size() <= n) return stmt.c_str() + stmt.size();
    return acSkipSeparators(stmt.c_str() + n + 1);
}

// INPUT and OUTPUT: the rest of the statement, refused when longer than the name field.
void acFileName(char* dest, const char* arg, bool output) {
    const size_t n = std::strlen(arg);
    // A statement without a name clears the one an earlier statement gave.
    if (n == 0) {
        dest[0] = 0;
        return;
    }
    if (n > size_t(AC_STMT_NAME_MAX))
        acFatal("ASCIICONV - File name longer than " + std::to_string(AC_STMT_NAME_MAX) + " characters\n");
    std::string name(arg);
    for (char& c : name)
        if (c == '\\') c = '/';
    if (output) {
        // A dot counts as the start of an extension only when no slash follows it: "run.txt"
        // becomes "run.dat", while "a.b/run" becomes "a.b/run.dat". The slashes must therefore be
        // unified first.
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos && name.find('/', dot) == std::string::npos) name.resize(dot);
        name += ".dat";
    }
    std::snprintf(dest, AC_PATH_BUFFER, "%s", name.c_str());
    pathMakeAbsolute(dest);
}

void acOuttyp(AcSettings& s, const char* arg) {
    const char c = *arg;
    // The first character alone decides, so "Integer" and "2" both select 2 bytes. An empty
    // argument lands in the default case.
    switch (std::toupper(static_cast<unsigned char>(c))) {
    case 'I': case '2': s.outType = 2; return;
    case 'F': case '4': s.outType = 4; return;
    case 'D': case '8': s.outType = 8; return;
    default: break;
    }
    std::printf("ASCIICONV - Invalid output type %c\n\n", c ? c : ' ');
    acPrintf("       Use: I or 2 - for 2 byte integer\n");
    acPrintf("            F or 4 - for 4 byte floating point\n");
    acPrintf("            D or 8 - for 8 byte floating point\n\n");
    acPrintf("       Defaulting to 8 byte floating point...\n");
    s.outType = 8;
}

void acMsym(AcSettings& s, const std::string& stmt) {
    // Commas count as separators and are skipped with the blanks, so a comma cannot be the symbol.
    const char* arg = acArgument(stmt, KW_MSYM);
    if (!*arg) {
        acPrintf("ASCIICONV - Missing value symbol not found\n");
        // The earlier symbol stays in place and only the flag records the failure; a later MSYM
        // with a symbol clears it.
        s.msymFailed = true;
        return;
    }
    s.msym = *arg;
    s.msymFailed = false;
}

// Handles one statement of the settings pass. Statements are applied in text order, so the last
// one of a kind wins.
void acApplySetting(AcSettings& s, const std::string& stmt) {
    const AcKeyword k = acKeyword(stmt);
    switch (k) {
    case KW_INPUT: acFileName(s.input, acArgument(stmt, k), false); break;
    case KW_OUTPUT: acFileName(s.output, acArgument(stmt, k), true); break;
    case KW_OUTTYP: acOuttyp(s, acArgument(stmt, k)); break;
    case KW_COMPLEX: s.complexFactor = 2; break;
    case KW_MSYM: acMsym(s, stmt); break;
    case KW_APPEND: s.append = true; break;
    case KW_NOAPPEND: s.append = false; break;
    case KW_CHECK: s.check = true; break;
    case KW_NOCHECK: s.check = false; break;
    case KW_DATA: s.noData = false; break;
    case KW_NODATA: s.noData = true; break;
    case KW_VPAD: s.vpad = true; break;
    case KW_NOVPAD: s.vpad = false; break;
    case KW_PRESERVECASE: s.preserveCase = true; break;
    case KW_NOPRESERVECASE: s.preserveCase = false; break;
    // Known but left alone: acPassInvar and acPassOutvar parse them later, when the settings they
    // depend on are complete.
    case KW_INVAR: case KW_OUTVAR: break;
    case KW_NONE:
        std::printf("ASCIICONV - Illegal command: %s\n", stmt.c_str());
        // Counted and not fatal, so the pass goes on and reports further illegal commands too.
        ++s.errors;
        break;
    }
}

// A decimal number below 10^9 (leading zeros aside) and its digit count; nullptr when no digit
// stands at p or the number is larger.
const char* acNumber(const char* p, int32_t* value, int32_t* digits) {
    if (!std::isdigit(static_cast<unsigned char>(*p))) return nullptr;
    int64_t v = 0;
    int32_t n = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p, ++n) {
        v = v * 10 + (*p - '0');
        // Tested after each digit, so the 64-bit sum cannot overflow however long the digit string
        // is. Leading zeros add to the count but not to the value: "007" gives 7 with 3 digits.
        // The outputs are written only on success.
        if (v > AC_NUMBER_MAX) return nullptr;
    }
    *value = int32_t(v);
    *digits = n;
    return p;
}

// Expects v of zero or more: 0 and 9 give 1, 100 gives 3.
int32_t acDigitCount(int32_t v) {
    int32_t n = 1;
    for (; v >= 10; v /= 10) ++n;
    return n;
}

// A name with an optional bracketed range at p; every name made goes to emit. The syntax
// handler decides whether an error is fatal; with tooMany, a range of more names than a list
// holds is fatal with that text before any name is made. Returns the text after the item.
template <class Emit, class Fail>
const char* acNameItem(const AcSettings& s, const char* p, int32_t maxLen, Emit emit, Fail fail,
                       const char* tooMany = nullptr) {
    // Both callers' fail handlers leave by ending the run or by throwing, and the code below needs
    // that. With padding off, "nvar[1:10]" gives nvar1 to nvar10, "svar[005]" gives svar001 to
    // svar005 and "nvar[02-6]" gives nvar02 to nvar06.
    const char* start = p;
    while (acNameChar(*p)) {
        if (p - start == maxLen) fail(start);
        ++p;
    }
    std::string base(start, p);
    if (*p != '[') {
        emit(base);
        return p;
    }
    const char* at = p;
    p = acSkipBlanks(p + 1);
    // A single number is the upper bound and the range starts at 1, so "[4]" means 1 to 4 and
    // "[0]" fails the order test below.
    int32_t lo = 1, hi = 0, digits = 0, d2 = 0;
    const bool leadingZero = *p == '0';
    if (!(p = acNumber(p, &hi, &digits))) fail(at);
    // Only the first number's leading zero asks for padding, and its digit count is the width:
    // "[01:3]" gives 01, 02, 03.
    int32_t width = leadingZero ? digits : 0;
    p = acSkipBlanks(p);
    if (*p == '-' || *p == ':') {
        lo = hi;
        p = acSkipBlanks(p + 1);
        if (!(p = acNumber(p, &hi, &d2))) fail(at);
        p = acSkipBlanks(p);
    }
    if (*p != ']' || lo > hi) fail(at);
    // VPAD pads to the length of the upper bound, so "[1:10]" gives 01 to 10. A width written with
    // a leading zero takes precedence.
    if (width == 0 && s.vpad) width = acDigitCount(hi);
    // Has to come before the formatting: num is sized from this limit, and a long run of leading
    // zeros passes acNumber while asking for a large width.
    if (width > AC_ZERO_FILL_MAX)
        acFatal("ASCIICONV - Zero-fill width over " + std::to_string(AC_ZERO_FILL_MAX) + " at: " + at + "\n");
    // The range holds hi - lo + 1 names, so "[1:1048576]" just passes and "[1:1048577]" ends the
    // run. The packed grammar passes no text, because there each name takes at least one byte and
    // the record end stops the range.
    if (tooMany && uint64_t(hi - lo) >= AC_VARS_MAX) acFatal(tooMany);
    // The base is shortened, not the number, so that the padded digits which tell the names apart
    // survive at the end.
    if (base.size() > size_t(int32_t(AC_NAME_WIDTH) - width)) base.resize(AC_NAME_WIDTH - width);
    for (int32_t i = lo; i <= hi; ++i) {
        char num[AC_ZERO_FILL_MAX + 16];
        // A width of 0 prints the plain number.
        std::snprintf(num, sizeof num, "%0*d", width, i);
        std::string name = base + num;
        if (name.size() > AC_NAME_WIDTH) name.resize(AC_NAME_WIDTH);
        emit(name);
    }
    return p + 1;
}

void acSetName(char* dest, const std::string& name) {
    // Zero-filled to the full field. A name of exactly AC_NAME_WIDTH characters gets no terminator
    // here, so readers must stop at that width, as acNameKey and acApplyCaseRule do.
    std::memset(dest, 0, AC_NAME_WIDTH);
    std::memcpy(dest, name.data(), std::min<size_t>(name.size(), AC_NAME_WIDTH));
}

// Names the entry (case rule by its type) and appends it; a list that cannot grow is fatal.
template <class Entry>
void acAppendNamed(const AcSettings& s, std::vector<Entry>& list, Entry e, const std::string& name,
                   const char* noRoom) {
    // The entry's type must already be set, because the case rule depends on it. The entry is a
    // copy, so the caller's prototype keeps its own name and can serve the next one.
    acSetName(e.name, name);
    acApplyCaseRule(s, e.name, e.type);
    if (list.size() >= AC_VARS_MAX) acFatal(noRoom);
    try {
        list.push_back(e);
    } catch (const std::bad_alloc&) {
        acFatal(noRoom);
    }
}

void acAddInvar(AcSettings& s, const std::string& name, const AcVar& proto) {
    acAppendNamed(s, s.invars, proto, name, AC_INVARS_FULL);
}

// After DELIMIT: the separator mode, the delimiter and the terminator flag.
const char* acDelimitSpec(AcSettings& s, const char* p) {
    // The defaults come first, so DELIMIT without parentheses means comma-separated. "(,N)" sets
    // the comma and the terminator flag; a backslash form picks a line or row layout or names the
    // delimiter.
    s.terminator = false;
    s.layout = AcLayout::HardChar;
    s.delimiter = ',';
    p = acSkipBlanks(p);
    if (*p != '(') return p;
    p = acSkipBlanks(p + 1);
    if (*p == '\\') {
        switch (std::toupper(static_cast<unsigned char>(p[1]))) {
        case 'N': s.layout = AcLayout::HardLine; break;
        case 'C': s.delimiter = ','; break;
        case 'R': s.layout = AcLayout::Row; break;
        case '\\': s.delimiter = '\\'; break;
        // p stays at the backslash, which cannot begin a list item, so acDelimitedList then ends
        // the run with a syntax error.
        default: acPrintf("ASCIICONV - Invalid delimiter\n"); return p;
        }
        p += 2;
    } else if (*p) {
        s.delimiter = *p++;
    }
    p = acSkipSeparators(p);
    if (*p == 'N' || *p == 'n') {
        s.terminator = true;
        p = acSkipBlanks(p + 1);
    }
    if (*p != ')') std::printf("ASCIICONV WARNING: missing ' )' at: %s\n", p);
    // At the end of the text p stays on the terminator, so the list that follows is read as empty
    // and not past the string.
    return *p ? p + 1 : p;
}

void acDelimitedList(AcSettings& s, const char* p) {
    AcVar proto;
    auto fail = [](const char* at) { acSyntaxError(at); };
    for (;;) {
        p = acSkipSeparators(p);
        if (!*p) return;
        // The sign holds for the names after it until the next sign: "$a b #c" makes a and b
        // character (0) and c numeric (1).
        if (*p == '$' || *p == '#') {
            proto.type = *p++ == '$' ? 0 : 1;
            continue;
        }
        // Guarantees that acNameItem gets at least one name character; without it an unexpected
        // character would yield an empty name and the loop would not advance.
        if (!acNameChar(*p)) acSyntaxError(p);
        p = acNameItem(s, p, AC_NAME_WIDTH, [&](const std::string& n) { acAddInvar(s, n, proto); }, fail, AC_INVARS_FULL);
    }
}

// "(start,width[.dec])" of the packed grammar; p at "(".
const char* acFieldPosition(const char* p, AcVar& cur) {
    auto fail = [] { throw AcPackedError{}; };
    int32_t v = 0, digits = 0;
    auto part = [&](const char* q, int32_t* field) {
        q = acSkipBlanks(q);
        // A star leaves the field as the caller preset it, which is how "(*,8.2)" keeps the
        // current start.
        if (*q == '*') return q + 1;
        if (!(q = acNumber(q, &v, &digits))) fail();
        *field = v;
        return q;
    };
    // Positions are written from 1 and stored from 0. The current start is raised by one here so
    // that a star comes back unchanged after the subtraction.
    int32_t start = cur.start + 1;
    p = part(p + 1, &start);
    cur.start = start - 1;
    if (cur.start < 0) fail();
    p = acSkipBlanks(p);
    if (*p != ',') fail();
    p = part(p + 1, &cur.width);
    if (cur.width < 1) fail();
    p = acSkipBlanks(p);
    if (*p == '.') p = acSkipBlanks(p + 1);
    if (*p == ')') {
        // Decimals do not carry over when none are given: after "(*,8.2)" a field "(60,10)" has 0
        // again.
        cur.decimals = 0;
        return p + 1;
    }
    int32_t dec = cur.decimals;
    p = acSkipBlanks(part(p, &dec));
    // The range is tested before the value is narrowed to 8 bits.
    if (*p != ')' || dec > 255) fail();
    cur.decimals = uint8_t(dec);
    return p + 1;
}

void acPackedField(AcSettings& s, AcVar& cur, const std::string& name) {
    // This also bounds cur.start: after the step at the end it is at most the record length.
    if (int64_t(cur.start) + cur.width > s.recordLength)
        acFatal("ASCIICONV - Field of " + name + " reaches past the record end\n");
    if (cur.type == 1 && cur.width + (cur.decimals > 0 ? 1 : 0) > AC_WORK_MAX)
        acFatal("ASCIICONV - Numeric field " + name + " wider than " + std::to_string(AC_WORK_MAX) + " bytes\n");
    // A wide character field is still accepted; only the flag is raised, and acParseInvar clears
    // it for each new list.
    if (cur.type == 0 && cur.width > AC_CHAR_TEXT) s.truncationNote = true;
    acAddInvar(s, name, cur);
    // The next field follows directly unless it has its own position. With "$(1,1) sex #(*,8.2)
    // vol[4] (60,10) total", sex is at offset 0, vol1 to vol4 at 1, 9, 17 and 25, and total at 59.
    cur.start += cur.width;
}

// One AcVar carries type, start, width and decimals from item to item, so an item states only what
// changes. Errors leave by AcPackedError, which acPackedList catches.
void acPackedItems(AcSettings& s, const char* p) {
    AcVar cur;
    cur.width = 8;
    std::string lastName;
    auto fail = [](const char*) { throw AcPackedError{}; };
    for (;;) {
        p = acSkipSeparators(p);
        if (!*p) return;
        if (*p == '#' || *p == '$') cur.type = *p++ == '$' ? 0 : 1;
        p = acSkipBlanks(p);
        bool positioned = false;
        if (*p == '(') {
            p = acFieldPosition(p, cur);
            positioned = true;
            p = acSkipBlanks(p);
        }
        if (acNameChar(*p)) {
            const char* start = p;
            p = acNameItem(s, p, AC_PACKED_NAME_MAX, [&](const std::string& n) { acPackedField(s, cur, n); }, fail);
            // Kept without its range, so that a later position with no name can reuse it: after
            // "vol[4]" it is "vol".
            lastName.assign(start, std::min<size_t>(size_t(p - start), AC_PACKED_NAME_MAX));
            const size_t br = lastName.find('[');
            if (br != std::string::npos) lastName.resize(br);
        } else if (positioned) {
            acPackedField(s, cur, lastName);
        } else if (*p) {
            // Nothing was consumed in this case, so going round again would never end. A sign at
            // the end of the text is not an error; the loop finds the terminator and returns.
            throw AcPackedError{};
        }
    }
}

void acPackedList(AcSettings& s, const char* digits) {
    // COMPLEX must be known by now, so the settings pass has to run before the INVAR pass.
    if (s.complexFactor == 2) acFatal("ASCIICONV - Can't read packed ASCII (COMPLEX specified)\n");
    // Set before the record length is checked, so OUTVAR statements are ignored even when this
    // list fails.
    s.layout = AcLayout::Packed;
    int32_t rl = 0, n = 0;
    const char* p = acNumber(digits, &rl, &n);
    if (!p || rl < 1 || rl > int32_t(AC_BLOCK)) {
        std::printf("ASCIICONV - Record length must be 1-%d bytes\n", int(AC_BLOCK));
        return;
    }
    s.recordLength = rl;
    const char* at = p;
    try {
        acPackedItems(s, p);
    } catch (const AcPackedError&) {
        std::printf("ASCIICONV - Syntax error at: %s\n", at);
        // Fields added before the error are dropped, so a partial record layout is never kept.
        s.invars.clear();
    }
}

void acParseInvar(AcSettings& s, const std::string& stmt) {
    // Each INVAR statement starts over, so the last one in the text counts.
    s.invars.clear();
    s.layout = AcLayout::Soft;
    s.truncationNote = false;
    const char* p = acSkipBlanks(acArgument(stmt, KW_INVAR));
    if (strncasecmp(p, "RECORD", 6) == 0) {
        const char* q = acSkipBlanks(p + 6);
        // RECORD selects the packed grammar only when a number follows, with or without the equals
        // sign. In "INVAR record age" it is an ordinary variable name of a soft-delimited list.
        if (*q == '=') q = acSkipBlanks(q + 1);
        if (std::isdigit(static_cast<unsigned char>(*q))) return acPackedList(s, q);
    }
    if (strncasecmp(p, "DELIMIT", 7) == 0) p = acDelimitSpec(s, p + 7);
    acDelimitedList(s, p);
}

// Each input variable's name, without case, to the first position that has it.
using AcInvarIndex = std::unordered_map<std::string, int32_t>;

// Lower case on both sides, because the stored names may have been changed by acApplyCaseRule
// while OUTVAR gives them as typed.
std::string acNameKey(const char* name, size_t n) {
    std::string key(name, n);
    for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

std::string acNameKey(const AcVar& v) { return acNameKey(v.name, strnlen(v.name, AC_NAME_WIDTH)); }

// What the OUTVAR statements of a pass share: the index of the input variables (made at the first
// statement; they do not change in this pass) and the count of the names they gave, defined or
// not, so that more names than a list holds end the run instead of reports without end.
struct AcOutvarPass {
    AcInvarIndex index;
    bool indexed = false;
    size_t named = 0;
};

// The input variable in the output list's next position when it has the name (so a list that
// repeats a name keeps its columns apart), else the first one that has it; -1 for none.
int32_t acFindInvar(const AcSettings& s, const AcInvarIndex& index, const std::string& name) {
    const std::string key = acNameKey(name.data(), name.size());
    // With "INVAR a b a" and "OUTVAR a b a" the third name finds position 2 here; the index alone
    // would return 0 and repeat the first column.
    const size_t at = s.outvars.size();
    if (at < s.invars.size() && acNameKey(s.invars[at]) == key) return int32_t(at);
    const auto it = index.find(key);
    return it == index.end() ? -1 : it->second;
}

void acAddOutputVariable(AcSettings& s, AcOutvarPass& pass, const std::string& name) {
    if (++pass.named > AC_VARS_MAX) acFatal(AC_OUTVARS_FULL);
    const int32_t i = acFindInvar(s, pass.index, name);
    if (i < 0) {
        std::printf("ASCIICONV - Undefined variable %s\n", name.c_str());
        // The name is left out of the list and the pass goes on, so further undefined names are
        // reported as well.
        ++s.errors;
        return;
    }
    AcOutVar o;
    o.index = i;
    // Taken from the input variable before the append, since the case rule applied there needs it.
    o.type = s.invars[size_t(i)].type;
    acAppendNamed(s, s.outvars, o, name, AC_OUTVARS_FULL);
}

void acParseOutvar(AcSettings& s, const std::string& stmt, AcOutvarPass& pass) {
    // The layout comes from the INVAR pass, which must therefore have run before this one.
    if (s.layout == AcLayout::Packed) {
        std::printf("IGNORING: %s\n", stmt.c_str());
        return;
    }
    s.outvars.clear();
    if (!pass.indexed) {
        pass.index.reserve(s.invars.size());
        // emplace leaves an existing key alone, so a repeated name keeps its first position.
        for (size_t i = 0; i < s.invars.size(); ++i) pass.index.emplace(acNameKey(s.invars[i]), int32_t(i));
        pass.indexed = true;
    }
    const char* p = acArgument(stmt, KW_OUTVAR);
    auto fail = [](const char* at) { acSyntaxError(at); };
    for (;;) {
        p = acSkipSeparators(p);
        if (!*p) return;
        // The signs $ and # are refused here too, as an output variable takes its type from the
        // input variable.
        if (!acNameChar(*p)) acSyntaxError(p);
        p = acNameItem(
            s, p, AC_NAME_WIDTH, [&](const std::string& n) { acAddOutputVariable(s, pass, n); }, fail,
            AC_OUTVARS_FULL);
    }
}

template <class Apply>
void acPass(const std::string& text, Apply apply) {
    size_t pos = 0;
    std::string stmt;
    while (acNextStatement(text, pos, stmt)) apply(stmt);
}

} // namespace

void acApplyCaseRule(const AcSettings& s, char* name, uint8_t type) {
    // Otherwise numeric names become upper case and character names lower case: "INVAR age $sex"
    // stores AGE and sex.
    if (s.preserveCase) return;
    for (uint32_t i = 0; i < AC_NAME_WIDTH && name[i]; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        name[i] = char(type ? std::toupper(c) : std::tolower(c));
    }
}

bool acNextStatement(const std::string& text, size_t& pos, std::string& stmt) {
    stmt.clear();
    size_t column = 0;
    while (pos < text.size()) {
        const char c = text[pos++];
        if (c == '@') {
            // A comment is cut out wherever it stands, even inside a word, and a semicolon within
            // it does not end the statement.
            const size_t close = text.find('@', pos);
            if (close == std::string::npos) acFatal("ASCIICONV - Open comment\n");
            pos = close + 1;
            continue;
        }
        // Blanks and breaks are dropped only before the first character; later ones stay in the
        // statement.
        if (stmt.empty() && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) continue;
        if (c == ';') return true;
        const size_t add = c == '\t' ? (column % 8 ? column % 8 : 8) : 1;
        if (stmt.size() + add > AC_BLOCK) acFatal("ASCIICONV - Statement too long\n");
        if (c == '\t') {
            stmt.append(add, ' ');
            column += add;
        } else {
            stmt.push_back(c);
            column = c == '\n' ? 0 : column + 1;
        }
    }
    // Only a semicolon completes a statement, so text after the last one is left in stmt and not
    // handed on.
    return false;
}

void acArguments(AcSettings& s, int argc, char** argv) {
    s.noc = argc > 2 && std::strncmp(argv[2], "-noc", 4) == 0;
    if (argc < 2) return;
    const char* arg = argv[1];
    const size_t n = std::strlen(arg);
    if (n > size_t(AC_FILE_NAME_MAX))
        acFatal("ASCIICONV - Command file name longer than " + std::to_string(AC_FILE_NAME_MAX) + " characters\n");
    std::string name(arg);
    for (char& c : name)
        if (c == '\\') c = '/';
    const size_t dot = name.rfind('.');
    // "job" becomes "job.cmd" and "a.b/job" becomes "a.b/job.cmd", while "job.txt" stays as it is.
    if (dot == std::string::npos || name.find('/', dot) != std::string::npos) name += ".cmd";
    // Checked again, because the added extension can push a name over the limit that it met
    // before.
    if (name.size() > size_t(AC_FILE_NAME_MAX))
        acFatal("ASCIICONV - Command file name longer than " + std::to_string(AC_FILE_NAME_MAX) + " characters\n");
    std::snprintf(s.command, sizeof s.command, "%s", name.c_str());
    pathMakeAbsolute(s.command);
}

namespace {
const char AC_USAGE[] = "Usage: asciiconv command_file [-noc]\n";
}

bool acOptions(int argc, char** argv, int* status) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            acPrintBanner();
            acPrintSummary();
            *status = 0;
            return false;
        }
        // The command file comes first; -noc (or a word it begins) only after it.
        const bool known = i >= 2 && std::strncmp(arg, "-noc", 4) == 0;
        // A lone "-" passes as a name. -noc in first place is refused, since the command file
        // belongs there. Arguments are judged from left to right, so an unknown option before
        // --help wins.
        if (arg[0] == '-' && arg[1] != '\0' && !known) {
            std::fprintf(stderr, "asciiconv: unknown option %s\n%s", arg, AC_USAGE);
            *status = AC_STATUS_USAGE;
            return false;
        }
    }
    return true;
}

void acPrintBanner() {
    std::printf("\nASCIICONV Version 3.2.0  ( %s )\n", __DATE__);
    acPrintf("ASCII Conversion Utility\n");
    acPrintf("Converts ASCII text into ORVEX data sets\n");
    acPrintf(AC_USAGE);
    acPrintf("\n");
}

void acPrintSummary() {
    static const char* const lines[] = {
        "\n =========================== ASCIICONV command summary ============================\n\n",
        "INput VARiables:        $ character,  # numeric(default) toggle\n",
        "  soft delimited -> INVAR age $sex #pay nvar[1:10] $svar[005];\n",
        "  hard delimited -> INVAR DELIMIT(,N) age $sex svar[01:3];\n",
        "  packed ASCII   -> INVAR RECORD = 80 $(1,1) sex #(*,8.2) vol[4] (60,10) total;\n\n",
        "OUTput VARiables for delimited input files:\n",
        "  OUTVAR age svar001 svar003 nvar[02-6];\n\n",
        "INPUT input_file;                  ASCII input file\n",
        "OUTPUT output_file;                ORVEX data set\n",
        "OUTTYP D;      [ D ]               I - integer,  F - float,  D - double\n",
        "APPEND;        [ NOAPPEND ]        append data to existing data file\n",
        "NOCHECK;       [ CHECK ]           don't check/reset record length and type\n",
        "PRESERVECASE;  [ NOPRESERVECASE ]  preserve case of variable names\n",
        "MSYM &;        [ . ]               missing value character\n",
        "COMPLEX;       [ REAL ]            convert as complex data ( x + yi )\n\n",
    };
    for (const char* l : lines) acPrintf(l);
}

std::string acReadCommandFile(const AcSettings& s) {
    // Binary mode leaves carriage returns in the text; the statement reader and the blank tests
    // accept them.
    FILE* f = std::fopen(s.command, "rb");
    if (!f) acFatal(std::string("ASCIICONV - Command file <") + s.command + "> not found\n");
    std::string text;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
    return text;
}

// Has to be the first of the three passes over the same text: INVAR depends on COMPLEX, VPAD and
// PRESERVECASE, and OUTVAR on the result of INVAR. In that order a setting also applies to lists
// written above it.
void acPassSettings(AcSettings& s, const std::string& text) {
    acPass(text, [&](const std::string& st) { acApplySetting(s, st); });
}

void acPassInvar(AcSettings& s, const std::string& text) {
    acPass(text, [&](const std::string& st) {
        if (acKeyword(st) == KW_INVAR) acParseInvar(s, st);
    });
}

void acPassOutvar(AcSettings& s, const std::string& text) {
    // Made anew for each pass, because the index holds positions in s.invars and would be stale
    // after another INVAR pass.
    AcOutvarPass pass;
    acPass(text, [&](const std::string& st) {
        if (acKeyword(st) == KW_OUTVAR) acParseOutvar(s, st, pass);
    });
}
