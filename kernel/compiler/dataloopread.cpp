// The dataloop translator's reading and text work: units from the source, comments, splitting,
// case, masks, keyword marks, writing with CR LF line ends and line wrapping. Not the checks.
#include "compiler/dataloop.h"

#include <cctype>
#include <cerrno>
#include <cstring>

#include "base/errortable.h"
#include "core/messages.h"
#include "state/settings.h"

namespace {

// Takes an int from fgetc or a byte cast to unsigned char. The set is wider than the one in
// dataloopTrim: form feed and vertical tab count as white here too.
bool isWhite(int c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

} // namespace

// One character of the unit-end machine: true when it ends the unit.
bool dataloopUnitEnd(DataloopUnitState& st, int c) {
    // Worked out before any branch returns, so the flag stays right through strings, comments and
    // separate calls.
    const bool escaped = st.escape;
    st.escape = c == '\\' && !escaped; // a backslash after a backslash clears the escape
    // The line feed that closes a line comment ends the unit at once, whatever the bracket depths
    // are; those stay in st.
    if (st.inLine) {
        if (c != '\n') return false;
        st.inLine = false;
        st.expected = '\n';
        return true;
    }
    if (st.inString) {
        if (c == '"' && !escaped) st.inString = false;
        return false;
    }
    if (st.inAt) {
        if (c == '@' && !escaped) st.inAt = false;
        return false;
    }
    if (st.blockDepth > 0) {
        if (st.pendingSlash && c == '*') {
            st.blockDepth++;
            st.pendingSlash = st.pendingStar = false;
        } else if (st.pendingStar && c == '/') {
            st.blockDepth--;
            st.pendingSlash = st.pendingStar = false;
        } else {
            st.pendingSlash = c == '/';
            st.pendingStar = c == '*';
        }
        return false;
    }
    // Taken before c changes the depths, so the bracket that brings them back to zero still counts
    // as inside and leaves expected alone.
    const bool outside = st.parenDepth == 0 && st.braceDepth == 0;
    // A '/' is held until the next character shows whether it opens a comment or divides.
    if (st.pendingSlash) {
        st.pendingSlash = false;
        if (c == '*') {
            st.blockDepth = 1;
            st.pendingStar = false;
            return false;
        }
        if (c == '/') {
            st.inLine = true;
            return false;
        }
        if (outside) st.expected = ';'; // the '/' was an operator
    }
    if (c == '/') {
        st.pendingSlash = true;
        return false;
    }
    if (c == '@' && !escaped) {
        st.inAt = true;
        return false;
    }
    if (c == '"' && !escaped) st.inString = true;
    else if (c == '(') st.parenDepth++;
    else if (c == ')' && st.parenDepth > 0) st.parenDepth--;
    else if (c == '{') st.braceDepth++;
    else if (c == '}' && st.braceDepth > 0) st.braceDepth--;
    if (!outside) return false;
    // In "a=1; b=2;" and a line feed, 'a' sets expected to ';', the first ';' sets it to the line
    // feed, 'b' sets it back to ';', and the second ';' asks for the line feed again, which ends
    // the unit. Both statements thus share one unit, and a blank line is a unit of its own.
    if (c == st.expected) {
        const bool ends = st.expected == '\n';
        st.expected = '\n';
        return ends;
    }
    if (!isWhite(c)) st.expected = c == ';' ? '\n' : ';';
    return false;
}

// What is still open at the end of the file; the machine starts afresh. A line comment is
// closed by the end of the file.
char dataloopUnitOpen(DataloopUnitState& st) {
    char open = 0;
    // The order decides when several things are open: a comment comes first, and a string inside
    // parentheses is reported as the parenthesis. 0 means that nothing is open.
    if (st.inAt || st.blockDepth > 0) open = '@';
    else if (st.inString) open = st.parenDepth > 0 ? '(' : '"';
    else if (st.parenDepth > 0) open = '(';
    else if (st.braceDepth > 0) open = 'P';
    st = DataloopUnitState{};
    return open;
}

int32_t dataloopReadUnit(DataloopContext& ctx) {
    // As long as the caller's split buffer holds a mark, the statement before it is dropped and
    // the next one is handed out without touching the file. Callers must therefore leave ctx.stmt
    // in place between calls.
    std::string& buf = ctx.stmt;
    const size_t split = buf.find(DATALOOP_SPLIT);
    if (split != std::string::npos) {
        buf.erase(0, split + 1);
        ctx.unitIndex++;
        return DATALOOP_READ_STATEMENT;
    }
    buf.clear();
    ctx.unitIndex = 0;
    // A held-back character has been read from the file but belongs to this unit, hence the step
    // back by one. The second pass seeks to this position.
    ctx.unitStart = std::ftell(ctx.src) - (ctx.pendingChar >= 0 ? 1 : 0);
    for (;;) {
        int c;
        if (ctx.pendingChar >= 0) {
            c = ctx.pendingChar;
            ctx.pendingChar = -1;
        } else {
            c = std::fgetc(ctx.src);
        }
        if (c == EOF) break;
        if (c == 0 || c == DATALOOP_SPLIT) continue; // the split mark never comes from the file
        if (buf.size() >= static_cast<size_t>(DATALOOP_UNIT_MAX)) {
            if (ctx.unit.inComment()) {
                ctx.pendingChar = c; // the next piece starts with it
                const DataloopUnitState& u = ctx.unit;
                ctx.pieceOpener = u.inAt ? "@" : u.inLine ? "//" : "";
                for (int32_t d = 0; d < u.blockDepth; d++) ctx.pieceOpener += "/*";
                return DATALOOP_READ_COMMENT;
            }
            writeErrorText("ERROR: Statement too long.\n");
            // Counts as an error, which stops the main loop, but fills no error record.
            ctx.errorCount++;
            return DATALOOP_READ_END;
        }
        buf.push_back(static_cast<char>(c));
        if (dataloopUnitEnd(ctx.unit, c)) return DATALOOP_READ_UNIT;
    }
    const char open = dataloopUnitOpen(ctx.unit);
    // Tested before the open marks, so that a failed read is not reported as an unclosed string or
    // comment.
    if (std::ferror(ctx.src)) {
        dataloopRecordError(ctx, ERR_ERROR_READING_FILE, "");
        return DATALOOP_READ_END;
    }
    if (open) {
        // The unfinished unit's own line ends were not counted, so one more names a line within
        // it.
        ctx.lineCount++;
        ErrorNumber num = open == '"' ? ERR_STRING_NOT_CLOSED
                          : open == '(' ? ERR_UNCLOSED
                          : open == '@' ? ERR_OPEN_COMMENT
                          : open == 'P' ? ERR_MISSING_RIGHT_BRACE
                                        : ERR_READ_PAST_END_FILE;
        dataloopRecordError(ctx, num, "");
        return DATALOOP_READ_END;
    }
    // The last unit keeps every character, its final line end included.
    return buf.empty() ? DATALOOP_READ_END : DATALOOP_READ_UNIT;
}

void dataloopStripComments(std::string& t) {
    std::string out;
    out.reserve(t.size());
    DataloopStringTracker str;
    bool esc = false, at = false, line = false;
    int depth = 0;
    for (size_t i = 0; i < t.size(); i++) {
        const char c = t[i];
        const char next = i + 1 < t.size() ? t[i + 1] : '\0';
        if (str.inString) {
            out += c;
            str.step(c);
        } else if (depth > 0) {
            if (c == '/' && next == '*') depth++, i++;
            else if (c == '*' && next == '/') depth--, i++;
        } else if (at) {
            if (c == '@' && !esc) at = false;
            esc = c == '\\' && !esc;
        } else if (line) {
            if (c == '\n') {
                // The line feed stays, or the text of the next line would join this one.
                line = false;
                out += c;
            }
        } else if (esc) {
            // An escaped character outside a string is plain text: it opens neither a string nor
            // an '@' comment.
            out += c;
            esc = false;
        } else if (c == '\\') {
            out += c;
            esc = true;
        } else if (c == '"') {
            str.step(c);
            out += c;
        } else if (c == '@') {
            at = true;
        } else if (c == '/' && next == '*') {
            depth = 1;
            i++;
        } else if (c == '/' && next == '/') {
            line = true;
            i++;
        } else {
            out += c;
        }
    }
    t.swap(out);
}

// Statements end at each ';' outside strings.
void dataloopSplitUnit(std::string& t) {
    std::string out;
    out.reserve(t.size() + 16);
    DataloopStringTracker str;
    size_t i = 0;
    while (i < t.size()) {
        const char c = t[i++];
        if (str.step(c) || c != ';') {
            out += c;
            continue;
        }
        // "a=1;  b=2;" becomes "a=1;", a line feed, the mark, then "b=2;" and a line feed. The
        // mark is left out when just white space follows, so no empty statement comes last.
        out += ";\n";
        while (i < t.size() && isWhite(static_cast<unsigned char>(t[i]))) i++;
        if (i < t.size()) out += DATALOOP_SPLIT;
    }
    t.swap(out);
}

void dataloopFoldCase(std::string& t) {
    // With the setting off the text keeps its case, and later exact comparisons see it as written.
    if (!engDataloopCase.load()) return;
    DataloopStringTracker str;
    for (char& c : t)
        if (!str.step(c)) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

void dataloopMaskStrings(std::string& t) {
    DataloopStringTracker str;
    for (char& c : t) {
        // Both the state before and after the character must be inside, which spares the two
        // quotes: "a,b" turns into "!!!" within its quotes. The length is kept, so positions still
        // fit the original statement.
        const bool was = str.inString;
        str.step(c);
        if (was && str.inString) c = '!'; // the quotes stay
    }
}

// Puts the split mark in place of the three words and of each comma outside parentheses: "x with 1
// for a, 2" gets marks for "with", "for" and the comma. The result tells whether "default" was
// met. The words are compared with exact case, so callers fold first.
bool dataloopMarkKeywords(std::string& t) {
    static const char* const words[] = {"with", "default", "for"};
    auto bounds = [](char c) { return c == ' ' || c == ',' || c == ';' || c == '\r' || c == '\n'; };
    std::string out;
    DataloopStringTracker str;
    bool sawDefault = false;
    int depth = 0;
    size_t i = 0;
    while (i < t.size()) {
        const char c = t[i];
        if (str.step(c)) {
            out += c;
            i++;
            continue;
        }
        if (c == '(') {
            depth++;
        } else if (c == ')' && depth > 0) {
            depth--;
        } else if (c == ',' && depth == 0) {
            out += DATALOOP_SPLIT;
            i++;
            while (i < t.size() && t[i] == ' ') i++;
            continue;
        } else if (i == 0 || bounds(t[i - 1])) {
            bool hit = false;
            for (const char* w : words) {
                const size_t n = std::strlen(w);
                // Both neighbours must be bounds, so "format" does not count as "for".
                if (t.compare(i, n, w) == 0 && (i + n == t.size() || bounds(t[i + n]))) {
                    if (w[0] == 'd') sawDefault = true;
                    out += DATALOOP_SPLIT;
                    i += n;
                    hit = true;
                    break;
                }
            }
            if (hit) continue;
        }
        out += c;
        i++;
    }
    t.swap(out);
    return sawDefault;
}

std::string dataloopTrim(const std::string& text) {
    const char* ws = " \t\r\n";
    const size_t b = text.find_first_not_of(ws);
    if (b == std::string::npos) return "";
    const size_t e = text.find_last_not_of(ws);
    return text.substr(b, e - b + 1);
}

std::string dataloopOutName(const std::string& name) {
    // Cut to 35 bytes, so names that differ only after that come out alike.
    std::string out = name.substr(0, 35);
    if (engDataloopCase.load())
        for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool dataloopIsBlank(const std::string& text) {
    for (char c : text)
        if (!isWhite(static_cast<unsigned char>(c))) return false;
    return true;
}

// Bare line feeds become CR LF; carriage returns go out as they are.
int32_t dataloopWriteText(DataloopContext& ctx, FILE* file, const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16 + 2);
    for (size_t i = 0; i < text.size(); i++) {
        // A line feed at the start of text counts as bare, since the end of an earlier call's text
        // is not looked at.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    if (std::fwrite(out.data(), 1, out.size(), file) != out.size()) {
        dataloopWriteFailed(ctx, file == ctx.out ? ctx.outPath : ctx.procPath, errno);
        return 1;
    }
    return 0;
}

int32_t dataloopWrapLine(DataloopContext& ctx, FILE* file, const std::string& line) {
    constexpr size_t WIDTH = 75;
    size_t tabs = 0;
    while (tabs < line.size() && line[tabs] == '\t') tabs++;
    // Continuation lines repeat the leading tabs of the line and add eight blanks.
    const std::string cont = std::string(tabs, '\t') + "        ";
    std::string prefix;
    size_t pos = 0;
    bool inStr = false, reopen = false;
    while (pos < line.size()) {
        std::string outl = prefix;
        if (reopen) outl += '"';
        const size_t base = outl.size();
        // An output index cannot be turned into an input index by adding pos, because a blank
        // before a comma is dropped below; src keeps the true link.
        std::vector<size_t> src;        // input index of each output character after base
        std::vector<bool> strAfter;     // inside a string after that character
        std::vector<size_t> brackets;   // output indexes of the open ( and [
        bool s = inStr;
        size_t i = pos;
        while (i < line.size() && (outl.size() < WIDTH || i == pos)) { // every line takes something
            const char c = line[i];
            if (s) {
                if (c == '\\' && i + 1 < line.size()) {
                    // A backslash is taken together with up to three digits, or with one other
                    // character, so that the fill loop never stops inside an escape such as \065.
                    // The line may run a little past WIDTH for it.
                    size_t n = 1;
                    while (n < 4 && i + n < line.size() && std::isdigit(static_cast<unsigned char>(line[i + n]))) n++;
                    if (n == 1) n = 2;
                    for (size_t k = 0; k < n; k++) {
                        src.push_back(i + k);
                        strAfter.push_back(true);
                        outl += line[i + k];
                    }
                    i += n;
                    continue;
                }
                if (c == '"') s = false;
            } else {
                if (c == '"') s = true;
                else if (c == '(' || c == '[') brackets.push_back(outl.size());
                else if ((c == ')' || c == ']') && !brackets.empty()) brackets.pop_back();
                else if (c == ',' && outl.size() > base && outl.back() == ' ' && !strAfter.back()) {
                    // The comma takes the place of the blank before it, so "a ,b" goes out as
                    // "a,b".
                    outl.back() = ',';
                    src.back() = i;
                    i++;
                    continue;
                }
            }
            src.push_back(i);
            strAfter.push_back(s);
            outl += c;
            i++;
        }
        if (i >= line.size()) {
            if (dataloopWriteText(ctx, file, outl + "\n")) return 1;
            break;
        }
        prefix = cont;
        if (s) {
            // The string is closed at the cut and opened again on the next line.
            if (outl.size() > base + 1 && outl.back() == '\\') {
                outl.pop_back();
                i = src.back();
            }
            if (dataloopWriteText(ctx, file, outl + "\"\\\n")) return 1;
            pos = i;
            inStr = true;
            reopen = true;
            continue;
        }
        reopen = false;
        size_t cut = outl.size();
        // Cutting before an open '[' moves the whole index to the next line; the test against base
        // makes sure that something is still written.
        if (!brackets.empty() && outl[brackets.back()] == '[' && brackets.back() > base) {
            cut = brackets.back();
        } else {
            static const char* const breaks = " ,]=+|~'\")";
            // Looks back for the last break character outside a string, without parting "==". If
            // none leaves more than one character, the full piece is written as it stands.
            size_t k = outl.size();
            while (k > base + 1) {
                const char last = outl[k - 1];
                const bool between = last == '=' && k < outl.size() && outl[k] == '=';
                if (std::strchr(breaks, last) && !strAfter[k - 1 - base] && !between) break;
                k--;
            }
            if (k > base + 1) cut = k;
        }
        if (dataloopWriteText(ctx, file, outl.substr(0, cut) + "\n")) return 1;
        // Goes on from the first character that was taken but not written.
        pos = cut < outl.size() ? src[cut - base] : i;
        inStr = cut > base ? strAfter[cut - 1 - base] : inStr;
    }
    return 0;
}
