// The locals report of a procedure: head, argument and local lists, references, unreferenced and
// set-but-unused locals, written line by line to the workspace's error file. Not the lists' writers.
#include "compiler/localsreport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "compiler/comperror.h"
#include "compiler/compsession.h"
#include "compiler/symdeclare.h"
#include "core/errors.h"
#include "core/messages.h"
#include "core/symbols.h"
#include "core/symtable.h"
#include "state/workspace.h"

namespace {

constexpr int32_t DASH_COUNT = 76;
constexpr int32_t LIST_INDENT = 6;
// Shorter lines in a reference file are skipped by parseRef; the count includes the line end that
// fgets keeps.
constexpr int32_t REF_LINE_MIN = 34;
constexpr int32_t REF_LINE_MAX = 128;

// Sends text to the error file one line at a time.
void emit(CompileSession* cp, const std::string& text) {
    // Cuts at each line feed, so "a\nb\n" gives the two records "a" and "b", and a line feed on
    // its own gives an empty record. Text without a final line feed still yields its last piece.
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        size_t end = nl == std::string::npos ? text.size() : nl + 1;
        // The record writer ends every record with its own line end.
        std::string line = text.substr(at, end - at - (nl == std::string::npos ? 0 : 1));
        // The text goes in as an argument of "%s", so a percent sign in a file name is not taken
        // for a format.
        reportErrorToFile(cp->ws->errorFile, ERR_KIND_CONTINUATION, "%s", line.c_str());
        at = end;
    }
}

std::string dashes() { return std::string(DASH_COUNT, '-') + "\n"; }

// A non-null s selects the text form and a null s the number form, so the format must hold exactly
// the one matching conversion. Longer results are cut to the buffer.
std::string fmt(const char* f, const char* s, int32_t n = 0) {
    char buf[COMP_PATH_LEN + 64];
    if (s) snprintf(buf, sizeof buf, f, s);
    else snprintf(buf, sizeof buf, f, n);
    return buf;
}

// The length is bounded because a name may fill its whole field without a terminating zero.
std::string nameOf(const CompLocal& l) { return std::string(l.name, strnlen(l.name, COMP_NAME_LEN)); }

// Lists the locals from `from` up to but not including `to`. The column is tested before a name is
// added, so a line may run past the wrap column: with ten-letter names it goes 16, 28, 40, and the
// fourth name starts a new line.
std::string nameList(const CompileSession* cp, int32_t from, int32_t to) {
    if (from >= to) return "      * none *\n";
    std::string out(LIST_INDENT, ' ');
    int32_t col = LIST_INDENT;
    for (int32_t i = from; i < to; ++i) {
        const CompLocal& l = cp->locals[i];
        std::string n = nameOf(l);
        if (i == from) {
            out += n;
            col += int32_t(n.size());
        } else if (col < REPORT_WRAP_COLUMN) {
            out += ", " + n;
            col += 2 + int32_t(n.size());
        } else {
            out += ",\n" + std::string(LIST_INDENT, ' ') + n;
            col = LIST_INDENT + int32_t(n.size());
        }
        // The type suffix is added after the wrap decision and counts only towards the next one.
        if (l.type == VT_PROC) {
            out += ":PROC";
            col += 5;
        } else if (l.type == VT_FUN) {
            out += ":FN";
            col += 3;
        }
    }
    return out + "\n";
}

// The global reference list passes -1 for a name without a symbol value, which ends in the default
// word.
const char* typeWord(int32_t kind) {
    switch (kind) {
    case VT_KEYWORD: return "keyword";
    case VT_MAT: return "matrix";
    case VT_PROC: return "proc";
    case VT_FUN: return "fn";
    case VT_STRING: return "string";
    default: return "???";
    }
}

// One reference line: its name (trailing blanks cut), line number and kind.
bool parseRef(const char* buf, std::string* name, int32_t* line, int32_t* kind) {
    // The name sits in a fixed-width column padded with blanks, and the numbers follow it.
    // Checking the length first keeps short or damaged lines out of the list.
    if (strlen(buf) < size_t(REF_LINE_MIN)) return false;
    std::string n(buf, COMP_NAME_LEN);
    while (!n.empty() && n.back() == ' ') n.pop_back();
    *name = n;
    *kind = 0;
    // Only the line number is required; without a second number the kind stays 0.
    if (sscanf(buf + COMP_NAME_LEN, "%d %d", line, kind) < 1) return false;
    return true;
}

// Zero-based position in the locals table, or -1 for a name that is not in it; the local reference
// list prints this number after "#".
int32_t localPosition(const CompileSession* cp, const std::string& name) {
    for (int32_t i = 0; i < cp->localCount; ++i)
        if (symNameCompare(name.c_str(), cp->locals[i].name) == 0) return i;
    return -1;
}

const char* marker(int32_t kind) {
    switch (kind) {
    case REF_KIND_LABEL_DEF: return "* ";
    case VT_PROC: return "p ";
    case VT_FUN: return "f ";
    default: return " ";
    }
}

// The copy comes from malloc, so the receiver must release it with free. It is null when memory
// runs out, which procLocalsReport prints as a bare line end.
char* dupText(const std::string& s) {
    char* t = static_cast<char*>(malloc(s.size() + 1));
    if (t) memcpy(t, s.c_str(), s.size() + 1);
    return t;
}

// Walks a reference file; each new name starts an entry that head() writes, further lines of the
// same name add their line numbers with the continuation rule.
template <typename Head, typename More>
std::string refList(const char* path, const char* none, Head head, More more) {
    // An empty path means that no list was written; it gives the same text as a file that does not
    // open.
    FILE* f = path[0] ? fopen(path, "rb") : nullptr;
    if (!f) return none;
    std::string out, prev;
    size_t entryStart = 0;
    bool any = false;
    char buf[REF_LINE_MAX];
    while (fgets(buf, sizeof buf, f)) {
        std::string name;
        int32_t line = 0, kind = 0;
        if (!parseRef(buf, &name, &line, &kind)) continue;
        // Only neighbouring lines are compared, so the file must be sorted by name; a name that
        // came back later would start a second entry.
        if (!any || symNameCompare(name.c_str(), prev.c_str()) != 0) {
            // The text from head() begins with a line feed, and the added 1 leaves it out of the
            // entry's width.
            entryStart = out.size() + 1;
            out += head(name, line, kind);
        } else {
            // The width is tested before a number is added. A continuation line starts at 51, so
            // with four characters per number it passes 55, 59, 63, 67 and 71, and the sixth
            // number wraps.
            if (out.size() - entryStart > size_t(REPORT_REF_WRAP)) {
                out += "\n" + std::string(REPORT_REF_INDENT, ' ');
                // Points back to the start of the indent, so that the blanks count towards the
                // width of the new line.
                entryStart = out.size() - REPORT_REF_INDENT;
            }
            out += more(line, kind);
        }
        prev = name;
        any = true;
    }
    fclose(f);
    // A file that opened but held no usable line also reports as having no references.
    if (!any) return none;
    return out + "\n";
}

} // namespace

void procReportHead(CompileSession* cp, int32_t keyword, int32_t args, int32_t returns, int32_t fileId,
                    int32_t line) {
    char file[COMP_PATH_LEN];
    compSourceName(cp, fileId, file, sizeof file);
    std::string t = dashes();
    t += fmt(keyword ? "Keyword:   %s\n" : "Procedure: %s\n", cp->procName);
    t += fmt("Arguments: %d\n", nullptr, args);
    t += fmt("Returns:   %d\n", nullptr, returns);
    t += fmt("File:      %s\n", file);
    t += fmt("Line:      %d\n", nullptr, line);
    t += dashes();
    emit(cp, t);
}

void procReportGlobalRefs(CompileSession* cp, char** text) {
    std::string out;
    // The flag is set while statements are translated, for example by handleTarget in
    // openstmt.cpp. Without it the list file is not opened at all.
    if (!(cp->procFlags & PROCF_USES_GLOBALS)) {
        out = "\n      * none *\n";
    } else {
        out = refList(
            cp->globRefFile, "\n",
            [&](const std::string& name, int32_t line, int32_t) {
                int64_t off = compSymbolFind(cp, name.c_str());
                const SymbolValue* v = off >= 0 ? compSymbolValue(cp, off) : nullptr;
                char b[COMP_NAME_LEN + 48];
                snprintf(b, sizeof b, "\n      %.*s   %-7s   %d ", COMP_NAME_LEN, name.c_str(),
                         typeWord(v ? v->kind : -1), line);
                return std::string(b);
            },
            [](int32_t line, int32_t) { return std::to_string(line) + " "; });
    }
    *text = dupText(out);
}

void procReportLocalRefs(CompileSession* cp, char** text) {
    std::string out = refList(
        cp->locRefFile, "\n      * none *\n",
        [&](const std::string& name, int32_t line, int32_t kind) {
            char b[COMP_NAME_LEN + 48];
            // Labels are not looked up in the locals table, so they show a word where locals show
            // their position.
            if (kind == REF_KIND_LABEL_DEF || kind == REF_KIND_LABEL_USE)
                snprintf(b, sizeof b, "\n      %.*s   (label)   %d", COMP_NAME_LEN, name.c_str(), line);
            else
                snprintf(b, sizeof b, "\n      %.*s   #%-7d  %d", COMP_NAME_LEN, name.c_str(),
                         localPosition(cp, name), line);
            return std::string(b) + marker(kind);
        },
        [](int32_t line, int32_t kind) { return std::to_string(line) + marker(kind); });
    *text = dupText(out);
}

void procLocalsReport(CompileSession* cp) {
    // The argument count is packed into the flag word. Limiting it to the table size keeps both
    // name lists within the table: with 2 arguments and 5 locals they cover 0 to 1 and 2 to 4.
    int32_t args = int32_t((cp->procFlags >> PROCF_ARGS_SHIFT) & PROCF_COUNT_MASK);
    if (args > cp->localCount) args = cp->localCount;
    std::string t;
    if (cp->localStar) {
        // The warning is written once per session, while the heading below it is repeated for each
        // procedure with `local *`.
        if (!cp->localsBanner) {
            cp->localsBanner = 1;
            t += dashes();
            t += "----- WARNING: Use of LOCAL * not recommended for future compatibility -----\n";
            t += "----- This list sent to the file ORVEX.ERR to ease updating program    -----\n";
        }
        const SymbolValue* v = cp->procSymbol >= 0 ? compSymbolValue(cp, cp->procSymbol) : nullptr;
        char file[COMP_PATH_LEN];
        compSourceName(cp, cp->procFileId, file, sizeof file);
        t += dashes();
        t += fmt(v && v->kind == VT_KEYWORD ? "Keyword:   %s\n" : "Procedure: %s\n", cp->procName);
        t += fmt("File:      %s\n", file);
        t += dashes();
    }
    t += " - Local variables in argument list -\n";
    t += nameList(cp, 0, args);
    t += " - Other local variables -\n";
    t += nameList(cp, args, cp->localCount);
    // With `local *` the report ends after the two name lists; references and unused locals are
    // left out, and the list files are not touched.
    if (!cp->localStar) {
        char* refs = nullptr;
        t += " - Global references -";
        procReportGlobalRefs(cp, &refs);
        t += refs ? refs : "\n";
        free(refs);
        // The list belongs to this procedure alone. Clearing the path as well keeps a later report
        // from opening a deleted file; refList treats an empty path as no list.
        if (cp->globRefFile[0]) unlink(cp->globRefFile);
        cp->globRefFile[0] = 0;
        t += " - Local references -";
        refs = nullptr;
        procReportLocalRefs(cp, &refs);
        t += refs ? refs : "\n";
        free(refs);
        if (cp->locRefFile[0]) unlink(cp->locRefFile);
        cp->locRefFile[0] = 0;
        std::string unref, unused;
        for (int32_t i = 0; i < cp->localCount; ++i) {
            const CompLocal& l = cp->locals[i];
            // A local with no assignments and no uses is unreferenced; one with 2 assignments and
            // no uses is set but not referenced. One use keeps it out of both lists.
            if (l.assignments == 0 && l.uses == 0) unref += "      " + nameOf(l) + "\n";
            else if (l.assignments > 0 && l.uses == 0) unused += "      " + nameOf(l) + "\n";
        }
        t += " - Unreferenced local variables -\n";
        t += unref.empty() ? "      * none *\n" : unref;
        t += " - Locals set but not referenced -\n";
        t += unused.empty() ? "      * none *\n" : unused;
    }
    t += "\n";
    // Everything is collected first and sent in one go, after both reference files have been read
    // and removed.
    emit(cp, t);
}
