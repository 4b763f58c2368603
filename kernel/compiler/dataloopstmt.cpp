// The dataloop translator's statements and flow: error records, name lists, classification, the
// checks of the first pass and the two passes over each block. Not the generated text.
#include "compiler/dataloop.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>
#include <unistd.h>

#include <pthread.h>

#include "base/errortable.h"
#include "base/tempfiles.h"
#include "core/writefailure.h"
#include "state/interrupts.h"

namespace {

// dataloopCheckName refuses these as names, comparing with exact case.
const char* const KEYWORDS[] = {"code", "dataloop", "default", "delete", "drop", "endata", "extern", "for", "keep",
                                "lag", "listwise", "make", "outtyp", "recode", "select", "vector", "with"};
// Starting content of ctx.funcs for a whole translation. Words found before a '(' are added to it
// later and stay known in the blocks that follow.
const char* const FUNCTIONS[] = {"pi", "not", "and", "or", "xor", "eqv"};
// Starting content of ctx.reserved for each block; extern statements add to it.
const char* const RESERVED[] = {"x_in", "x_out", "x_name", "x_vname", "x_tname", "x_fpin", "x_fpout", "x_cv",
                                "x_keep", "x_drop", "x_x", "x_nrow", "x_ncol", "x_outtyp", "x_shft", "x_lvar",
                                "x_lval", "x_plag", "x_nlag", "x_i", "x_iptr", "x_n", "x_ptrim", "x_ntrim"};

// With '.' as a delimiter, 1.5 gives the words "1" and "5", both skipped as numbers. With '!' as
// one, a masked string gives just its two quote marks as words, which startsQuote recognises.
const char* const EXPR_DELIMS = " .*+-/%!#$<>|[]~^'=,;\t\r\n()";

// pos is the word's index in the text that was split; addVariable needs it to look at what follows
// the word.
struct Word {
    std::string text;
    size_t pos;
};

std::vector<Word> words(const std::string& t, const std::string& delims, size_t from = 0) {
    std::vector<Word> out;
    size_t i = from;
    while (i < t.size()) {
        i = t.find_first_not_of(delims, i);
        if (i == std::string::npos) break;
        size_t e = t.find_first_of(delims, i);
        if (e == std::string::npos) e = t.size();
        out.push_back({t.substr(i, e - i), i});
        i = e;
    }
    return out;
}

// The next word from *pos, skipping delims first; "" when none.
std::string nextWord(const std::string& t, size_t* pos, const char* delims) {
    size_t i = t.find_first_not_of(delims, *pos);
    if (i == std::string::npos) {
        *pos = t.size();
        return "";
    }
    size_t e = t.find_first_of(delims, i);
    if (e == std::string::npos) e = t.size();
    *pos = e;
    return t.substr(i, e - i);
}

bool sameNoCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

bool startsDigit(const std::string& w) { return !w.empty() && std::isdigit(static_cast<unsigned char>(w[0])); }
bool startsQuote(const std::string& w) { return !w.empty() && w[0] == '"'; }

// The first word of a statement, ended by a blank, ';', tab, CR or LF.
std::string firstWord(const std::string& t) {
    size_t pos = 0;
    return nextWord(t, &pos, " ;\t\r\n");
}

// Decides when a used name needs no new entry. Make is content with any entry of that name in
// ctx.vars; Assign also wants one that is typed or pending, so a name held there under other marks
// gets a further '-' entry.
enum class UseRule { Make, Assign };

// Files a name as a procedure or as a variable by the next character that is not white: in "y =
// sin(x)" the '(' sends "sin" to ctx.funcs, while "x" goes to ctx.vars. Returns false when an
// error was recorded.
bool addVariable(DataloopContext& ctx, char mark, const Word& w, const std::string& work) {
    size_t after = work.find_first_not_of(" \t\r\n", w.pos + w.text.size());
    if (after != std::string::npos && work[after] == '(') {
        // A new column's name followed by '(' would define a procedure, which is refused.
        if (mark == DL_NEWNUM || mark == DL_NEWCHR) {
            dataloopRecordError(ctx, ERR_PROCEDURE_DEFINITION_NOT_ALLOWED, w.text);
            return false;
        }
        if (dataloopInList(ctx.funcs, w.text)) return true;
        if (dataloopCheckName(ctx, w.text)) return false;
        ctx.funcs.push_back(w.text);
        return true;
    }
    if (dataloopCheckName(ctx, w.text)) return false;
    // ctx.vars is a record of events, not a set: one name may stand in it several times with
    // different marks. endFirstPass boils it down to single names.
    ctx.vars.push_back({w.text, mark});
    if (mark == DL_NEWCHR) {
        // A character column needs output type 8. An earlier outtyp of 2 or 4 conflicts with that;
        // the opposite order, outtyp after the column, is caught in checkOuttyp.
        if (ctx.outType == 2 || ctx.outType == 4) {
            dataloopRecordError(ctx, ERR_OUTTYP_OVERRIDE_PRECISION_SET, "");
            ctx.outType = 8;
            return false;
        }
        ctx.outType = 8;
    }
    return true;
}

// The words from index first on that the statement uses, added with the mark '-'.
bool addUsed(DataloopContext& ctx, const std::vector<Word>& ws, size_t first, UseRule rule, const std::string& work) {
    for (size_t i = first; i < ws.size(); i++) {
        const std::string& n = ws[i].text;
        // Numbers, strings, known procedures and reserved names are not columns. This is also how
        // "and" or "not" in an expression drops out.
        if (startsDigit(n) || startsQuote(n)) continue;
        if (dataloopInList(ctx.funcs, n) || dataloopInList(ctx.reserved, n)) continue;
        const bool known = dataloopIsTyped(ctx, n) || dataloopIsPending(ctx, n);
        if (rule == UseRule::Make ? dataloopInNames(ctx.vars, n) || known : dataloopInNames(ctx.vars, n) && known)
            continue;
        if (!addVariable(ctx, DL_USED, ws[i], work)) return false;
    }
    return true;
}

// The work copy: folded, and with string contents masked unless told otherwise.
std::string workCopy(const std::string& stmt, bool mask) {
    std::string w = stmt;
    dataloopFoldCase(w);
    if (mask) dataloopMaskStrings(w);
    return w;
}

bool checkAssign(DataloopContext& ctx, const std::string& stmt, size_t* markerPos) {
    const std::string work = workCopy(stmt, true);
    // A '#' or '$' counts as the target's type marker only if it comes before the '='. "x# = y"
    // gives '#' at position 1, while in "x = y $ z" the '=' is found first and there is no marker.
    // The work copy has the same length as stmt, so the position fits both.
    const size_t m = work.find_first_of("#$=");
    const char marker = m != std::string::npos && work[m] != '=' ? work[m] : 0;
    if (markerPos) *markerPos = marker ? m : std::string::npos;
    const std::vector<Word> ws = words(work, EXPR_DELIMS);
    // A statement without words, such as a lone ';', is accepted and does nothing.
    if (ws.empty()) return true;
    const std::string& target = ws[0].text;
    if (dataloopInList(ctx.funcs, target)) {
        dataloopRecordError(ctx, ERR_PROCEDURE_DEFINITION_NOT_ALLOWED, target);
        return false;
    }
    if (startsDigit(target)) {
        dataloopRecordError(ctx, ERR_CANNOT_DEFINE_NUMBER, target);
        return false;
    }
    if (startsQuote(target)) {
        dataloopRecordError(ctx, ERR_CANNOT_DEFINE_STRING, target);
        return false;
    }
    // The right side is entered before the target is looked up, and the marks depend on it. For
    // "x# = 1" with x unknown, the target is not in ctx.vars and gets DL_FIRSTNUM. For "x# = x +
    // 1", x is already there as used, so the code below gives it DL_MADENUM instead.
    if (!addUsed(ctx, ws, 1, UseRule::Assign, work)) return false;
    if (!dataloopInNames(ctx.vars, target)) {
        return addVariable(ctx, marker == '#' ? DL_FIRSTNUM : marker == '$' ? DL_FIRSTCHR : DL_ASSIGNED, ws[0], work);
    }
    // A column made by make, vector or code gets no second entry; a marker just changes its type,
    // in the variables and in the output list alike.
    if (dataloopIsTyped(ctx, target)) {
        if (marker) {
            dataloopSetMark(ctx.vars, target, marker);
            dataloopSetMark(ctx.outs, target, marker);
        }
        return true;
    }
    // The first mark that says more than "known" or "used"; 0 means that the name has so far only
    // been read. A new entry follows only if the statement adds something: with '$', a name marked
    // DL_FIRSTNUM gets DL_MADECHR, but one marked DL_FIRSTCHR is left as it is.
    char mk = 0;
    for (const DataloopName& v : ctx.vars)
        if (sameNoCase(v.name, target) && v.mark != DL_KNOWN && v.mark != DL_USED) {
            mk = v.mark;
            break;
        }
    if (marker == '$' && (mk == 0 || mk == DL_ASSIGNED || mk == DL_FIRSTNUM))
        return addVariable(ctx, DL_MADECHR, ws[0], work);
    if (marker == '#' && (mk == 0 || mk == DL_ASSIGNED || mk == DL_FIRSTCHR))
        return addVariable(ctx, DL_MADENUM, ws[0], work);
    if (!marker && mk == 0) return addVariable(ctx, DL_ASSIGNED, ws[0], work);
    return true;
}

// The error numbers that differ between make, vector and code, so that checkMake can serve all
// three. The tables below are filled by position and must keep this field order.
struct MakeErrors {
    const char* word;
    ErrorNumber invalid, number, procedure, existing, external, string;
};

const MakeErrors MAKE_ERRORS = {"make", ERR_INVALID_MAKE_STATEMENT, ERR_MAKE_VARIABLE_NUMBER,
                                ERR_MAKE_VARIABLE_PROCEDURE, ERR_CANNOT_MAKE_EXISTING_VARIABLE,
                                ERR_CANNOT_MAKE_EXTERNAL_VARIABLE, ERR_CANNOT_MAKE_STRING_CONSTANT};
const MakeErrors VECTOR_ERRORS = {"vector", ERR_INVALID_VECTOR_STATEMENT, ERR_VECTOR_VARIABLE_NUMBER,
                                  ERR_VECTOR_VARIABLE_PROCEDURE, ERR_CANNOT_VECTOR_EXISTING_VARIABLE,
                                  ERR_CANNOT_VECTOR_EXTERNAL_VARIABLE, ERR_CANNOT_VECTOR_STRING_CONSTANT};
const MakeErrors CODE_ERRORS = {"code", ERR_INVALID_CODE_STATEMENT, ERR_CODE_VARIABLE_NUMBER,
                                ERR_CODE_VARIABLE_PROCEDURE, ERR_CANNOT_CODE_EXISTING_VARIABLE,
                                ERR_CANNOT_CODE_EXTERNAL_VARIABLE, ERR_CANNOT_CODE_STRING_CONSTANT};

// make, vector and code: a new column named by the word after the statement's word.
bool checkMake(DataloopContext& ctx, const std::string& stmt, bool character, const MakeErrors& e, bool code) {
    std::string work = workCopy(stmt, true);
    size_t pos = 0;
    // '#' and '$' end the word, so "make x", "make# x" and "make $ x" all start with "make" here.
    const std::string first = nextWord(work, &pos, " #$\t\r\n");
    if (!sameNoCase(first, e.word)) {
        dataloopRecordError(ctx, e.invalid, "");
        return false;
    }
    std::string delims = EXPR_DELIMS;
    if (code) {
        // The keywords turn into marks that act as delimiters, so "with" or "for" is not taken for
        // a column. The text has been rewritten, so the place after the first word is looked up
        // again.
        dataloopMarkKeywords(work);
        delims += DATALOOP_SPLIT;
        pos = work.find_first_of(" #$\t\r\n", work.find_first_not_of(" \t\r\n"));
    }
    const std::vector<Word> ws = words(work, delims, pos);
    if (ws.empty()) {
        dataloopRecordError(ctx, e.invalid, "");
        return false;
    }
    const std::string& target = ws[0].text;
    // The first test that fits names the error. A name already in ctx.vars is refused, so a column
    // must be made before the block uses it.
    ErrorNumber err = startsDigit(target)                        ? e.number
                      : dataloopInList(ctx.funcs, target)        ? e.procedure
                      : dataloopInNames(ctx.vars, target)        ? e.existing
                      : dataloopInList(ctx.reserved, target)     ? e.external
                      : startsQuote(target)                      ? e.string
                                                                 : ERR_NONE;
    if (err != ERR_NONE) {
        dataloopRecordError(ctx, err, target);
        return false;
    }
    const char mark = character ? DL_NEWCHR : DL_NEWNUM;
    if (!addVariable(ctx, mark, ws[0], work)) return false;
    // The output list grows in the first pass only. The target is left out of the used names by
    // starting addUsed at word 1: "make x = a + b" enters x as new, then a and b as used.
    if (ctx.pass == 1) ctx.outs.push_back({target, mark});
    return addUsed(ctx, ws, 1, UseRule::Make, work);
}

bool checkRecode(DataloopContext& ctx, const std::string& stmt, bool character) {
    std::string work = workCopy(stmt, true);
    // Looked for in the masked copy, so the word inside a string does no harm.
    if (work.find("default") != std::string::npos) {
        dataloopRecordError(ctx, ERR_DEFAULT_NOT_ALLOWED_RECODE, "");
        return false;
    }
    size_t pos = 0;
    if (!sameNoCase(nextWord(work, &pos, " #$\t\r\n"), "recode")) {
        dataloopRecordError(ctx, ERR_INVALID_RECODE_STATEMENT, "");
        return false;
    }
    dataloopMarkKeywords(work);
    pos = work.find_first_of(" #$\t\r\n", work.find_first_not_of(" \t\r\n"));
    std::string delims = EXPR_DELIMS;
    delims += DATALOOP_SPLIT;
    const std::vector<Word> ws = words(work, delims, pos);
    if (ws.empty()) {
        dataloopRecordError(ctx, ERR_INVALID_RECODE_STATEMENT, "");
        return false;
    }
    const std::string& target = ws[0].text;
    // Unlike in checkMake, a name that is already in use is no error: recode changes existing
    // columns.
    ErrorNumber err = startsDigit(target)                    ? ERR_RECODE_VARIABLE_NUMBER
                      : dataloopInList(ctx.funcs, target)    ? ERR_RECODE_VARIABLE_PROCEDURE
                      : dataloopInList(ctx.reserved, target) ? ERR_CANNOT_RECODE_EXTERNAL_VARIABLE
                      : startsQuote(target)                  ? ERR_CANNOT_RECODE_STRING_CONSTANT
                                                             : ERR_NONE;
    if (err != ERR_NONE) {
        dataloopRecordError(ctx, err, target);
        return false;
    }
    const char made = character ? DL_MADECHR : DL_MADENUM;
    // A typed column just gets its mark set. Another known name gets a further entry for the
    // recoded form. An unknown name gets two entries, first as used, because its old values are
    // read, and then as made; the order of the two is kept in ctx.vars.
    if (dataloopInNames(ctx.vars, target)) {
        if (dataloopIsTyped(ctx, target)) {
            dataloopSetMark(ctx.vars, target, character ? DL_NEWCHR : DL_NEWNUM);
        } else if (!addVariable(ctx, made, ws[0], work)) {
            return false;
        }
    } else if (!addVariable(ctx, DL_USED, ws[0], work) || !addVariable(ctx, made, ws[0], work)) {
        return false;
    }
    return addUsed(ctx, ws, 1, UseRule::Assign, work);
}

// For statements that are plain name lists. Operators and quotes are not delimiters here, so they
// stay part of the word.
const char* const LIST_DELIMS = " ,;\t\r\n";

bool checkKeep(DataloopContext& ctx, const std::string& stmt) {
    const std::string work = workCopy(stmt, false);
    std::vector<Word> ws = words(work, LIST_DELIMS);
    if (ws.empty() || !sameNoCase(ws[0].text, "keep")) {
        dataloopRecordError(ctx, ERR_INVALID_KEEP_STATEMENT, "");
        return false;
    }
    // A keep statement replaces the whole output list, including columns that earlier make
    // statements put there; those made later in the first pass are added again. A keep without
    // names leaves the list empty.
    ctx.outs.clear();
    for (size_t i = 1; i < ws.size(); i++) {
        const std::string& n = ws[i].text;
        if (dataloopInNames(ctx.outs, n)) continue;
        if (dataloopCheckName(ctx, n)) return false;
        // The first entry of that name in ctx.vars decides: if it is typed, its type goes along
        // into the output list, otherwise the mark stays DL_KNOWN.
        char mark = DL_KNOWN;
        for (const DataloopName& v : ctx.vars)
            if (v.name == n) {
                if (v.mark == DL_NEWNUM || v.mark == DL_NEWCHR) mark = v.mark;
                break;
            }
        ctx.outs.push_back({n, mark});
    }
    return true;
}

bool checkDrop(DataloopContext& ctx, const std::string& stmt) {
    const std::string work = workCopy(stmt, false);
    std::vector<Word> ws = words(work, LIST_DELIMS);
    if (ws.empty() || !sameNoCase(ws[0].text, "drop")) {
        dataloopRecordError(ctx, ERR_INVALID_DROP_STATEMENT, "");
        return false;
    }
    // In the first pass the names of all drop statements in the block add up. In the second pass
    // each statement starts its own list.
    if (ctx.pass == 2) ctx.drops.clear();
    for (size_t i = 1; i < ws.size(); i++) {
        const std::string& n = ws[i].text;
        if (dataloopInList(ctx.drops, n)) continue;
        if (dataloopCheckName(ctx, n)) return false;
        ctx.drops.push_back(n);
    }
    return true;
}

// Serves select and delete, which make nothing: "select x > 5" enters x as used and skips the 5.
bool checkCondition(DataloopContext& ctx, const std::string& stmt, const char* word, ErrorNumber invalid) {
    const std::string work = workCopy(stmt, true);
    const std::vector<Word> ws = words(work, EXPR_DELIMS);
    if (ws.empty() || !sameNoCase(ws[0].text, word)) {
        dataloopRecordError(ctx, invalid, "");
        return false;
    }
    return addUsed(ctx, ws, 1, UseRule::Make, work);
}

bool checkExtern(DataloopContext& ctx, const std::string& stmt) {
    const std::string work = workCopy(stmt, false);
    std::vector<Word> ws = words(work, LIST_DELIMS);
    if (ws.empty() || !sameNoCase(ws[0].text, "extern")) {
        dataloopRecordError(ctx, ERR_INVALID_EXTERN_STATEMENT, "");
        return false;
    }
    // Only a procedure name lets the scan go on to the next word, with the result already false;
    // the other errors end it at once.
    bool ok = true;
    for (size_t i = 1; i < ws.size(); i++) {
        const std::string& n = ws[i].text;
        if (startsDigit(n)) {
            dataloopRecordError(ctx, ERR_CANNOT_EXTERN_NUMBER, n);
            return false;
        }
        if (dataloopInList(ctx.funcs, n)) {
            dataloopRecordError(ctx, ERR_PROCEDURES_ALWAYS_EXTERNAL, n);
            ok = false;
            continue;
        }
        // A name the block has already used counts as local, so extern has to come before the
        // first use.
        if (dataloopInNames(ctx.vars, n)) {
            dataloopRecordError(ctx, ERR_EXTERN_VARIABLE_ALREADY_LOCAL, n);
            return false;
        }
        if (startsQuote(n)) {
            dataloopRecordError(ctx, ERR_STRING_CONSTANT_CANNOT_EXTERNAL, n);
            return false;
        }
        if (dataloopInList(ctx.reserved, n)) continue;
        if (dataloopCheckName(ctx, n)) return false;
        // From here to the end of the block addUsed passes over the name, and make, vector, code,
        // recode and lag refuse it as a target.
        ctx.reserved.push_back(n);
    }
    return ok;
}

// The statement's first word must be word; else invalid is recorded. *pos ends up after it.
bool leadingWord(DataloopContext& ctx, const std::string& work, size_t* pos, const char* word, ErrorNumber invalid) {
    *pos = 0;
    if (sameNoCase(nextWord(work, pos, LIST_DELIMS), word)) return true;
    dataloopRecordError(ctx, invalid, "");
    return false;
}

bool checkOuttyp(DataloopContext& ctx, const std::string& stmt) {
    const std::string work = workCopy(stmt, true);
    size_t pos = 0;
    if (!leadingWord(ctx, work, &pos, "outtyp", ERR_INVALID_OUTTYP_STATEMENT)) return false;
    // A missing or non-numeric word gives 0, which the next test refuses.
    const long value = std::strtol(nextWord(work, &pos, LIST_DELIMS).c_str(), nullptr, 10);
    if (value != 2 && value != 4 && value != 8) {
        dataloopRecordError(ctx, ERR_OUTTYP_MUST_EQUAL_2, "");
        return false;
    }
    // The type is 8 after a character column or an earlier outtyp 8, and cannot be narrowed again.
    if (value != 8 && ctx.outType == 8) {
        dataloopRecordError(ctx, ERR_OUTTYP_ALREADY_DEFAULTED_8, "");
        return false;
    }
    ctx.outType = static_cast<int32_t>(value);
    return true;
}

bool checkListwise(DataloopContext& ctx, const std::string& stmt) {
    const std::string work = workCopy(stmt, true);
    size_t pos = 0;
    if (!leadingWord(ctx, work, &pos, "listwise", ERR_INVALID_LISTWISE_STATEMENT)) return false;
    const std::string how = nextWord(work, &pos, LIST_DELIMS);
    // Without a word, "read" is meant. The flags are only switched on here, so two statements can
    // set both.
    if (how.empty() || sameNoCase(how, "read")) ctx.listRead = true;
    else if (sameNoCase(how, "write")) ctx.listWrite = true;
    else {
        dataloopRecordError(ctx, ERR_INVALID_LISTWISE_STATEMENT, how);
        return false;
    }
    return true;
}

// True means refused, with the error recorded; the check functions around it use true for success.
bool lagNameRefused(DataloopContext& ctx, const std::string& n) {
    ErrorNumber err = startsDigit(n)                        ? ERR_LAG_VARIABLE_NUMBER
                      : dataloopInList(ctx.funcs, n)        ? ERR_LAG_VARIABLE_PROCEDURE
                      : dataloopInList(ctx.reserved, n)     ? ERR_CANNOT_LAG_EXTERNAL_VARIABLE
                      : startsQuote(n)                      ? ERR_CANNOT_LAG_STRING_CONSTANT
                                                            : ERR_NONE;
    if (err == ERR_NONE) return false;
    dataloopRecordError(ctx, err, n);
    return true;
}

bool checkLag(DataloopContext& ctx, const std::string& stmt) {
    const std::string work = workCopy(stmt, true);
    size_t pos = 0;
    if (!leadingWord(ctx, work, &pos, "lag", ERR_INVALID_LAG_STATEMENT)) return false;
    // Each round takes a new name, an old name and a count, with delimiters that suit the part
    // being read. "lag x1 = x:1 y2 = y:2" gives x1, x, 1 and then y2, y, 2. The list ends properly
    // only where a new name would start; a round cut short is an error.
    for (;;) {
        const std::string newName = nextWord(work, &pos, " =,;\t\r\n");
        if (newName.empty()) return true;
        if (lagNameRefused(ctx, newName)) return false;
        const std::string oldName = nextWord(work, &pos, " =:;\t\r\n");
        if (oldName.empty()) {
            dataloopRecordError(ctx, ERR_INVALID_LAG_STATEMENT, "");
            return false;
        }
        if (lagNameRefused(ctx, oldName)) return false;
        const std::string count = nextWord(work, &pos, " ;:,\t\r\n");
        if (count.empty()) {
            dataloopRecordError(ctx, ERR_INVALID_LAG_STATEMENT, "");
            return false;
        }
        const int32_t n = static_cast<int32_t>(std::strtol(count.c_str(), nullptr, 10));
        if (dataloopCheckName(ctx, newName)) return false;
        ctx.lags.push_back({newName, n});
        // Both limits start at 0, so the range always includes the current row: counts 1 and 2
        // give 0 to 2, and a count of -1 lowers minLag to -1.
        if (n > ctx.maxLag) ctx.maxLag = n;
        if (n < ctx.minLag) ctx.minLag = n;
        // "lag x = x:1" needs no pair, as no second name is involved. Whether there are pairs is
        // passed on to dataloopEmitCall.
        if (newName != oldName) {
            if (dataloopCheckName(ctx, oldName)) return false;
            ctx.pairs.push_back({newName, oldName});
        }
    }
}

// The names of a dataloop statement, each with its single backslashes doubled.
bool quoteName(DataloopContext& ctx, const std::string& name, char* dest) {
    // A pair of backslashes is kept as a pair, so a name that is already doubled does not grow:
    // both a\b and a\\b come out as a\\b.
    std::string q;
    for (size_t i = 0; i < name.size(); i++) {
        if (name[i] == '\\' && i + 1 < name.size() && name[i + 1] == '\\') {
            q += "\\\\";
            i++;
        } else if (name[i] == '\\') {
            q += "\\\\";
        } else {
            q += name[i];
        }
    }
    // dest must hold DATALOOP_FILE_NAME_LEN bytes, the final zero included; it is written only
    // when the name fits.
    if (q.size() >= static_cast<size_t>(DATALOOP_FILE_NAME_LEN)) {
        dataloopRecordError(ctx, ERR_INVALID_DATA, name);
        return false;
    }
    std::memcpy(dest, q.c_str(), q.size() + 1);
    return true;
}

bool parseHead(DataloopContext& ctx, const std::string& stmt) {
    // Both names are cleared first, so an error leaves no names from the block before. The form is
    // "dataloop in out", with an optional "-i" ahead of the names that sets interactive.
    ctx.inName[0] = ctx.outName[0] = '\0';
    ctx.interactive = false;
    const char* delims = " ;\t\r\n";
    size_t pos = 0;
    nextWord(stmt, &pos, delims); // dataloop
    std::string in = nextWord(stmt, &pos, delims);
    if (in == "-i") {
        ctx.interactive = true;
        in = nextWord(stmt, &pos, delims);
    }
    const std::string out = nextWord(stmt, &pos, delims);
    if (in.empty() || out.empty()) {
        dataloopRecordError(ctx, ERR_MISSING_FILE_NAME_DATALOOP, "");
        return false;
    }
    if (!quoteName(ctx, in, ctx.inName) || !quoteName(ctx, out, ctx.outName)) return false;
    // Input and output must differ by more than case.
    if (sameNoCase(in, out)) {
        dataloopRecordError(ctx, ERR_FILE_NOT_OPEN_WRITE, out);
        return false;
    }
    return true;
}

bool interrupted() {
    // The general flag is asked first, so the thread list is looked up only when something is
    // pending. A request for this thread is cleared as it is reported; a request to stop all is
    // left standing.
    if (!engInterruptFlag()) return false;
    if (engStopAllRequested()) return true;
    const pthread_t self = pthread_self();
    if (engInterruptListFind(self) == 0) return false;
    engClearThreadInterrupt(self);
    return true;
}

// The statement being handled: the buffer up to the next statement of a split unit.
std::string current(const DataloopContext& ctx) { return ctx.stmt.substr(0, ctx.stmt.find(DATALOOP_SPLIT)); }

int32_t countLines(const std::string& t) {
    int32_t n = 0;
    for (char c : t) n += c == '\n';
    return n;
}

// True on success. Callers may ignore the result, because a failure is recorded in ctx and the
// loops stop on errorCount.
bool write(DataloopContext& ctx, const std::string& text) { return dataloopWriteText(ctx, ctx.out, text) == 0; }

std::string srcLine(int32_t line) { return "#srcline(" + std::to_string(line) + ")\n"; }

void closeAll(DataloopContext& ctx) {
    for (FILE** f : {&ctx.src, &ctx.out, &ctx.proc}) {
        if (*f) std::fclose(*f);
        *f = nullptr;
    }
}

// The procedure file's lines into the output, each ended by CR LF; long ones are wrapped.
void copyProcedures(DataloopContext& ctx) {
    std::string text;
    char chunk[8192];
    if (std::fflush(ctx.proc) != 0) { // the rest of the procedures, which a rewind would drop unsaid
        dataloopWriteFailed(ctx, ctx.procPath, errno);
        return;
    }
    std::rewind(ctx.proc);
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, ctx.proc)) > 0) text.append(chunk, n);
    if (std::ferror(ctx.proc)) {
        dataloopRecordError(ctx, ERR_ERROR_READING_FILE, "");
        return;
    }
    size_t pos = 0;
    while (pos < text.size() && ctx.errorCount == 0) {
        // A last line without CR LF runs to the end of the text; e + 2 then lies past the end and
        // stops the loop.
        size_t e = text.find("\r\n", pos);
        if (e == std::string::npos) e = text.size();
        const std::string line = text.substr(pos, e - pos);
        // Lines under 80 characters go out whole, longer ones are broken at about 75.
        if (line.size() < 80) dataloopWriteText(ctx, ctx.out, line + "\n");
        else dataloopWrapLine(ctx, ctx.out, line);
        pos = e + 2;
    }
}

void translateSource(DataloopContext& ctx);

// What the second pass needs to find its way back to the dataloop statement and count lines as the
// first pass did.
struct Block {
    int64_t start = 0;      // source position of the unit holding the dataloop statement
    int32_t skip = 0;       // statements of that unit before it
    int32_t lineBefore = 0; // line count before that unit
    int32_t headLine = 0;   // line count after it
    bool headDone = false;
    bool fromSplit = false; // the dataloop statement followed others in its unit
};

void startBlock(DataloopContext& ctx, Block& b, int32_t unitLine) {
    b.start = ctx.unitStart;
    b.skip = ctx.unitIndex;
    b.lineBefore = unitLine;
    b.headLine = ctx.lineCount;
    b.headDone = false;
    b.fromSplit = ctx.unitIndex > 0;
    // The lists are reset for each block, so an extern holds for one block. ctx.funcs is not
    // touched and keeps the procedures met so far.
    ctx.reserved.assign(std::begin(RESERVED), std::end(RESERVED));
    ctx.vars.clear();
    ctx.locals.clear();
    ctx.drops.clear();
    ctx.lags.clear();
    ctx.pairs.clear();
    ctx.outType = 0;
    ctx.maxLag = ctx.minLag = 0;
    // The output list starts as the single entry "*"; make, vector and code add to it, keep throws
    // it out.
    ctx.outs.assign(1, DataloopName{"*", DL_KNOWN});
    ctx.pass = 1;
}

void endFirstPass(DataloopContext& ctx, Block& b, const std::string& stmt) {
    // Writes the call, then turns the source back for the second pass.
    dataloopEmitCall(ctx, firstWord(stmt), b.headLine, !ctx.pairs.empty());
    if (std::fseek(ctx.src, b.start, SEEK_SET) != 0) {
        dataloopRecordError(ctx, ERR_ERROR_READING_FILE, "");
        return;
    }
    // All reading state has to go along with the seek: statements left in the split buffer, a
    // held-back character or an open comment would otherwise be mixed into the reread unit.
    ctx.stmt.clear();
    ctx.pendingChar = -1;
    ctx.unit = DataloopUnitState{};
    // Reduces the repeated entries of ctx.vars to one local per name, in order of first
    // appearance. This must happen before the loop head, after which ctx.vars is cleared.
    for (const DataloopName& v : ctx.vars) {
        if (dataloopInList(ctx.locals, v.name)) continue;
        if (dataloopCheckName(ctx, v.name)) continue;
        ctx.locals.push_back(v.name);
    }
    // The units are counted a second time, so the count goes back to its value before them.
    ctx.lineCount = b.lineBefore;
    ctx.pass = 2;
}

} // namespace

void dataloopRecordError(DataloopContext& ctx, int32_t number, const std::string& detail, bool withPlace) {
    // errorCount counts each error, and any value above 0 stops the main loop. Only the first
    // DATALOOP_MAX_ERRORS errors get a record, so the two counts can differ.
    ctx.errorCount++;
    if (ctx.errorsRecorded >= DATALOOP_MAX_ERRORS) return;
    DataloopError& e = ctx.errors[ctx.errorsRecorded++];
    e = DataloopError{};
    e.number = number;
    if (withPlace) {
        e.line = ctx.lineCount;
        std::snprintf(e.file, sizeof e.file, "%s", ctx.source.c_str());
    }
    std::snprintf(e.detail, sizeof e.detail, "%s", detail.c_str());
}

void dataloopWriteFailed(DataloopContext& ctx, const std::string& path, int err) {
    const int32_t recorded = ctx.errorsRecorded;
    dataloopRecordError(ctx, ERR_DISK_FULL, "");
    // The words are attached only if a record was really added; recorded is then its index.
    if (ctx.errorsRecorded > recorded) ctx.errors[recorded].words = writeFailureWords(path.c_str(), err);
}

bool dataloopCheckName(DataloopContext& ctx, const std::string& name) {
    // The result is true when the name is refused, so callers read it as "failed". The error is
    // already recorded then.
    if (name.size() > static_cast<size_t>(DATALOOP_NAME_MAX)) {
        dataloopRecordError(ctx, ERR_INVALID_DATA, name);
        return true;
    }
    for (const char* k : KEYWORDS)
        if (name == k) {
            dataloopRecordError(ctx, ERR_ILLEGAL_USE_RESERVED_WORD, name);
            return true;
        }
    return false;
}

// Compares with exact case, as does dataloopInNames; dataloopIsTyped, dataloopIsPending and
// dataloopSetMark ignore case.
bool dataloopInList(const std::vector<std::string>& list, const std::string& name) {
    for (const std::string& s : list)
        if (s == name) return true;
    return false;
}

bool dataloopInNames(const std::vector<DataloopName>& list, const std::string& name) {
    for (const DataloopName& s : list)
        if (s.name == name) return true;
    return false;
}

bool dataloopIsTyped(const DataloopContext& ctx, const std::string& name) {
    for (const DataloopName& v : ctx.vars)
        if ((v.mark == DL_NEWNUM || v.mark == DL_NEWCHR) && sameNoCase(v.name, name)) return true;
    return false;
}

bool dataloopIsPending(const DataloopContext& ctx, const std::string& name) {
    for (const DataloopName& v : ctx.vars)
        if (std::strchr("-+ns ", v.mark) && sameNoCase(v.name, name)) return true;
    return false;
}

void dataloopSetMark(std::vector<DataloopName>& list, const std::string& name, char mark) {
    // Changes every entry of that name, since ctx.vars may hold several.
    for (DataloopName& v : list)
        if (sameNoCase(v.name, name)) v.mark = mark;
}

DataloopKind dataloopClassify(const std::string& statement) {
    std::string t = statement;
    dataloopFoldCase(t);
    size_t pos = 0;
    // '#' and '$' do not end the word here, so "make$" is found as one word further down, while
    // for "make $ x" the '$' after the word is looked at.
    const std::string w = nextWord(t, &pos, " ;\t\r\n");
    const size_t next = t.find_first_not_of(" \t\r\n", pos);
    const bool chr = next != std::string::npos && t[next] == '$';
    struct Simple {
        const char* word;
        DataloopKind kind;
    };
    static const Simple simple[] = {{"dataloop", DLK_DATALOOP}, {"endata", DLK_ENDATA}, {"keep", DLK_KEEP},
                                    {"drop", DLK_DROP},         {"select", DLK_SELECT}, {"delete", DLK_DELETE},
                                    {"extern", DLK_EXTERN},     {"#", DLK_RAW},        {"outtyp", DLK_OUTTYP},
                                    {"listwise", DLK_LISTWISE}, {"lag", DLK_LAG}};
    for (const Simple& s : simple)
        if (sameNoCase(w, s.word)) return s.kind;
    struct Typed {
        const char* word;
        DataloopKind num, chr;
    };
    static const Typed typed[] = {{"make", DLK_MAKE, DLK_MAKE_CHR},
                                  {"vector", DLK_VECTOR, DLK_VECTOR_CHR},
                                  {"code", DLK_CODE, DLK_CODE_CHR},
                                  {"recode", DLK_RECODE, DLK_RECODE_CHR}};
    for (const Typed& k : typed) {
        const std::string base = k.word;
        if (sameNoCase(w, base + "#")) return k.num;
        if (sameNoCase(w, base + "$")) return k.chr;
        if (sameNoCase(w, base)) return chr ? k.chr : k.num;
    }
    // Whatever matches no keyword is an assignment, so classification never fails and checkAssign
    // has to deal with odd text.
    return DLK_ASSIGN;
}

bool dataloopCheck(DataloopContext& ctx, DataloopKind kind, const std::string& stmt, size_t* marker) {
    switch (kind) {
    case DLK_MAKE: case DLK_MAKE_CHR: return checkMake(ctx, stmt, kind == DLK_MAKE_CHR, MAKE_ERRORS, false);
    case DLK_VECTOR: case DLK_VECTOR_CHR: return checkMake(ctx, stmt, kind == DLK_VECTOR_CHR, VECTOR_ERRORS, false);
    case DLK_CODE: case DLK_CODE_CHR: return checkMake(ctx, stmt, kind == DLK_CODE_CHR, CODE_ERRORS, true);
    case DLK_RECODE: case DLK_RECODE_CHR: return checkRecode(ctx, stmt, kind == DLK_RECODE_CHR);
    case DLK_KEEP: return checkKeep(ctx, stmt);
    case DLK_DROP: return checkDrop(ctx, stmt);
    case DLK_SELECT: return checkCondition(ctx, stmt, "select", ERR_INVALID_SELECT_STATEMENT);
    case DLK_DELETE: return checkCondition(ctx, stmt, "delete", ERR_INVALID_DELETE_STATEMENT);
    case DLK_EXTERN: return checkExtern(ctx, stmt);
    case DLK_OUTTYP: return checkOuttyp(ctx, stmt);
    case DLK_LISTWISE: return checkListwise(ctx, stmt);
    case DLK_LAG: return checkLag(ctx, stmt);
    case DLK_RAW: case DLK_ENDATA: return true;
    // A dataloop statement inside an open block comes here as well: checkAssign takes "dataloop"
    // as the target, and dataloopCheckName refuses it as a reserved word. marker is filled for
    // these two kinds only.
    case DLK_ASSIGN: case DLK_DATALOOP: return checkAssign(ctx, stmt, marker);
    }
    return true;
}

// Returns the number of errors, 0 for success. Null paths and markers are taken as empty strings.
int32_t dataloopTranslate(DataloopContext& ctx, const char* source, const char* output, int32_t track,
                          const char* const markers[4]) {
    ctx.loopNumber = 1;
    ctx.pass = 0;
    ctx.source = source ? source : "";
    ctx.track = track ? 1 : 0;
    for (int i = 0; i < 4; i++) ctx.markers[i] = markers && markers[i] ? markers[i] : "";
    ctx.funcs.assign(std::begin(FUNCTIONS), std::end(FUNCTIONS));

    const std::string outPath = output ? output : "";
    const size_t slash = outPath.rfind('/');
    // The temporary procedure file is made in the folder of the output file; the folder is "" for
    // a path without a slash.
    const std::string folder = slash == std::string::npos ? "" : outPath.substr(0, slash);
    char temp[TEMP_NAME_MAX];
    int fd = -1;
    if (tempFileName(temp, sizeof temp, folder.c_str(), "ttmp_", &fd) != 0) {
        // Nothing in the source has been read yet, so the record carries no file or line.
        dataloopRecordError(ctx, ERR_CANNOT_CREATE_TRANSLATOR_TEMP, "", false);
        return ctx.errorCount;
    }
    ctx.src = std::fopen(ctx.source.c_str(), "rb");
    // All three files are tried before giving up, so each failure gets its own record.
    if (!ctx.src) dataloopRecordError(ctx, ERR_COULDNT_OPEN, ctx.source);
    ctx.outPath = outPath;
    ctx.procPath = temp;
    ctx.out = std::fopen(outPath.c_str(), "wb");
    if (!ctx.out) dataloopRecordError(ctx, ERR_COULDNT_OPEN, outPath);
    // On success the stream owns fd and fclose closes it; on failure it must be closed by hand.
    // The mode allows the file to be read back in copyProcedures.
    ctx.proc = fdopen(fd, "w+b");
    if (!ctx.proc) {
        close(fd);
        dataloopRecordError(ctx, ERR_COULDNT_OPEN, temp);
    }
    if (!ctx.src || !ctx.out || !ctx.proc) {
        closeAll(ctx);
        unlink(temp);
        return ctx.errorCount;
    }
    if (ctx.track) write(ctx, "#srcfile(" + ctx.source + ")\n");

    try {
        translateSource(ctx);
    } catch (const std::bad_alloc&) {
        dataloopRecordError(ctx, ERR_NOMEM, "");
    }
    if (ctx.src) std::fclose(ctx.src);
    ctx.src = nullptr;
    try {
        // The procedures come after all translated text, which is why they wait in a file of their
        // own; after an error they are left out.
        if (ctx.errorCount == 0) copyProcedures(ctx);
    } catch (const std::bad_alloc&) {
        dataloopRecordError(ctx, ERR_NOMEM, "");
    }
    // Buffered output may reach the disk only at this point, so a full disk can first show up
    // here. An error already recorded is not added to.
    if (std::fclose(ctx.out) != 0 && ctx.errorCount == 0) dataloopWriteFailed(ctx, ctx.outPath, errno);
    ctx.out = nullptr;
    std::fclose(ctx.proc);
    ctx.proc = nullptr;
    unlink(temp);
    return ctx.errorCount;
}

namespace {

// The main loop over the source's units and statements.
void translateSource(DataloopContext& ctx) {
    Block block;
    int32_t unitLine = 0;      // line count before the unit being handled
    bool pieceLine = false;    // the last read was a piece of an overlong comment
    // ctx.pass steers the loop. At 0, text outside blocks is copied. A dataloop statement switches
    // to 1, where the block is copied and checked. Its endata writes the call, seeks back and
    // switches to 2, where the same statements generate code. The second meeting with endata
    // returns to 0. Any recorded error ends the loop.
    while (ctx.errorCount == 0) {
        const int32_t r = dataloopReadUnit(ctx);
        if (r == DATALOOP_READ_END || interrupted()) break;
        if (r == DATALOOP_READ_COMMENT) {
            // In the second pass nothing is written, since the first pass copied the piece
            // already.
            if (ctx.pass != 2) {
                if (ctx.track && !pieceLine && !dataloopIsBlank(ctx.stmt)) write(ctx, srcLine(ctx.lineCount));
                write(ctx, ctx.stmt);
            }
            pieceLine = true;
            continue;
        }
        const bool continuesPiece = pieceLine; // the end of an overlong comment gets no line of its own
        pieceLine = false;
        // True for a fresh unit from the file, false for a further statement of a unit already
        // split. Only a fresh unit changes the line count.
        const bool whole = r == DATALOOP_READ_UNIT;
        if (whole) {
            unitLine = ctx.lineCount;
            ctx.lineCount += countLines(ctx.stmt);
        }
        if (ctx.pass == 0) {
            const std::string stmt = current(ctx);
            if (!sameNoCase(firstWord(stmt), "dataloop")) {
                if (ctx.track && !continuesPiece && !dataloopIsBlank(stmt)) write(ctx, srcLine(ctx.lineCount));
                write(ctx, stmt);
                continue;
            }
            char head[64];
            // The text opens a comment and does not close it here; the source lines copied in the
            // first pass follow it. The first block is headed loop_001.
            std::snprintf(head, sizeof head, "/* --------- loop_%03i --------->\n", ctx.loopNumber);
            write(ctx, head + stmt);
            // Called while unitStart and unitIndex still describe the dataloop statement. That
            // statement stays at the front of ctx.stmt, and the next read drops it, so the first
            // pass starts with the statement after it.
            startBlock(ctx, block, unitLine);
            if (whole) {
                // The statements after the dataloop statement in its unit belong to the block.
                dataloopStripComments(ctx.stmt);
                dataloopSplitUnit(ctx.stmt);
            }
            // The result is not needed, because an error stops the loop through errorCount.
            parseHead(ctx, current(ctx));
            continue;
        }
        if (whole) {
            // Kept before the opener is put in and comments are stripped, so the copy shows the
            // source as written.
            const std::string raw = ctx.stmt;
            if (continuesPiece) ctx.stmt.insert(0, ctx.pieceOpener); // the tail starts inside the comment
            dataloopStripComments(ctx.stmt);
            // A unit of comments and white space is copied in the first pass and otherwise passed
            // over.
            if (dataloopIsBlank(ctx.stmt)) {
                if (ctx.pass == 1) write(ctx, raw);
                continue;
            }
            dataloopSplitUnit(ctx.stmt);
            if (ctx.pass == 1 && dataloopClassify(current(ctx)) != DLK_ENDATA) write(ctx, raw);
        }
        std::string stmt = current(ctx);
        dataloopFoldCase(stmt);
        const DataloopKind kind = dataloopClassify(stmt);
        if (ctx.pass == 1) {
            // The rest of a unit whose dataloop statement came late was not copied with it.
            if (!whole && block.fromSplit && ctx.unitStart == block.start && kind != DLK_ENDATA) write(ctx, current(ctx));
            // Only the side effects on ctx count here: the lists, the types and any errors.
            if (kind == DLK_ENDATA) endFirstPass(ctx, block, stmt);
            else dataloopCheck(ctx, kind, stmt);
            continue;
        }
        // Statements ahead of the dataloop statement in its unit do not belong to the block. With
        // "endata; dataloop c d;" on one line, skip is 1; without this step the reread endata
        // would end the new block at once.
        if (block.skip > 0) {
            block.skip--;
            continue;
        }
        if (kind == DLK_DATALOOP && !block.headDone) {
            block.headDone = true;
            dataloopEmitLoopHead(ctx);
            // The second pass builds these lists again, statement by statement. ctx.locals,
            // ctx.lags and ctx.pairs keep what the first pass found.
            ctx.vars.clear();
            ctx.outs.clear();
            ctx.drops.clear();
        } else if (kind == DLK_ENDATA) {
            dataloopEmitLoopTail(ctx);
            ctx.loopNumber++;
            ctx.pass = 0;
        } else if (kind != DLK_EXTERN && kind != DLK_OUTTYP && kind != DLK_LISTWISE && kind != DLK_LAG) {
            dataloopGenerate(ctx, kind, stmt);
        }
    }
    if (ctx.errorCount == 0 && ctx.pass == 1 && !interrupted()) { // the file ended inside a block
        ctx.lineCount = block.lineBefore + 1; // the first line of the dataloop statement's unit
        dataloopRecordError(ctx, ERR_END_FILE_ENCOUNTERED, "dataloop without endata");
    }
}

} // namespace

void dataloopFreeContext(DataloopContext& ctx) {
    // Swapping with an empty container gives the memory back, which clear() need not do.
    for (auto* l : {&ctx.funcs, &ctx.reserved, &ctx.drops, &ctx.locals}) std::vector<std::string>().swap(*l);
    std::vector<DataloopName>().swap(ctx.vars);
    std::vector<DataloopName>().swap(ctx.outs);
    std::vector<DataloopLag>().swap(ctx.lags);
    std::vector<DataloopLagPair>().swap(ctx.pairs);
    std::string().swap(ctx.stmt);
}
