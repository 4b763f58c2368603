// The dataloop translator's generated text: the call that replaces a block, and the loop and lag
// procedures with the code of each statement. Not the reading or the checks.
#include "compiler/dataloop.h"

#include <cctype>
#include <cstring>

#include "base/errortable.h"

namespace {

// Builds the generated program text: the call that replaces a block goes to ctx.out, the loop and
// lag procedures go to ctx.proc. The loop head comes first and needs the block's lists already
// filled; the statements follow one by one, and the tail closes the procedure. What ties them
// together is the mark on each name in ctx.vars, which decides whether a column must be fetched,
// stored or appended and is updated as that code is emitted. In the generated code x_x is the
// current block of rows, x_vname names its columns and x_cv is a scratch index that each lookup
// overwrites.
void put(DataloopContext& ctx, const std::string& text) { dataloopWriteText(ctx, ctx.proc, text); }

// A line written whole below 140 characters, else wrapped.
void putLong(DataloopContext& ctx, FILE* file, std::string line) {
    // The limit counts the trailing newline too, so a line of 139 characters plus its newline is
    // already wrapped.
    if (line.size() < 140) {
        dataloopWriteText(ctx, file, line);
        return;
    }
    while (!line.empty() && line.back() == '\n') line.pop_back();
    dataloopWrapLine(ctx, file, line);
}

std::string num(int32_t n) { return std::to_string(n); }

// Pads to three digits but does not cut: 7 gives "007" and 1000 gives "1000". The loop procedure,
// its lag procedure and the call are all named through here, which keeps their names matching.
std::string nnn(int32_t n) {
    char b[16];
    std::snprintf(b, sizeof b, "%03i", n);
    return b;
}

// Nothing inside s is escaped, so s must not hold a double quote itself.
std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// IDX4 (indent "") and IDX8 (indent "    "): the column indexes of a in b, ending the run when
// any is missing.
std::string idx(const DataloopContext& ctx, const char* indent, const std::string& a, const std::string& b) {
    // For "AGE" in x_vname at line count 12 this emits x_cv = x_indsav("AGE",x_vname,12); and the
    // ismiss test below it. The code written next must use x_cv before another lookup replaces it.
    return std::string(indent) + "    x_cv = x_indsav(" + a + "," + b + "," + num(ctx.lineCount) + ");\n" + indent +
           "    if ismiss(x_cv); end; endif;\n";
}

void putMarker(DataloopContext& ctx, int i) {
    if (!ctx.markers[i].empty()) put(ctx, ctx.markers[i] + "\n");
}

bool typedMark(char m) { return m == DL_NEWNUM || m == DL_NEWCHR; }
// The marks 'n' and 's' are not in this set, so blankChanged leaves them standing.
bool changedMark(char m) { return std::strchr("#$+NS", m) != nullptr; }

// With inList false this clears the changed variables that are absent from names (the keep case);
// with inList true it clears those present (the drop case). A new column cleared here is not
// appended by the appendNew that follows.
void blankChanged(DataloopContext& ctx, bool inList, const std::vector<std::string>& names) {
    for (DataloopName& v : ctx.vars)
        if (changedMark(v.mark) && dataloopInList(names, v.name) == inList) v.mark = DL_KNOWN;
}

std::vector<std::string> outNames(const DataloopContext& ctx) {
    std::vector<std::string> n;
    for (const DataloopName& o : ctx.outs) n.push_back(o.name);
    return n;
}

// Emitted ahead of a statement so that each pending name is a local column vector by the time the
// statement uses it. A name listed twice is fetched once, through done, and the second loop then
// clears the mark on all its entries.
void extract(DataloopContext& ctx) {
    std::vector<std::string> done;
    for (const DataloopName& v : ctx.vars) {
        if (v.mark != DL_USED || dataloopInList(done, v.name)) continue;
        done.push_back(v.name);
        put(ctx, idx(ctx, "    ", quoted(v.name), "x_vname") + "        " + v.name + " = x_x[.,x_cv];\n");
    }
    for (DataloopName& v : ctx.vars)
        if (v.mark == DL_USED) v.mark = DL_KNOWN;
}

void writeBack(DataloopContext& ctx) {
    for (DataloopName& v : ctx.vars) {
        // These marks stand for variables whose local vector may differ from the column in x_x, so
        // the vector has to be stored back.
        if (!std::strchr("+nsNS", v.mark)) continue;
        // appendNew picks its columns by the same test. A typed name has no column to store into
        // yet, so it is left to that step.
        if (dataloopIsTyped(ctx, v.name)) {
            v.mark = DL_KNOWN;
            continue;
        }
        put(ctx, idx(ctx, "    ", quoted(v.name), "x_vname") + "        x_x[.,x_cv] = " + v.name + ";\n");
    }
    // Only '+' is cleared here; 'n', 's', 'N' and 'S' stay on the list after their columns are
    // stored.
    for (DataloopName& v : ctx.vars)
        if (v.mark == DL_ASSIGNED) v.mark = DL_KNOWN;
}

// Widens x_x and x_vname in the same order, so a name's position remains its column's position.
// With new columns a and b the first line reads x_x = x_x~a~b; and the second adds the two quoted
// names with $|. With nothing new, neither line is written.
void appendNew(DataloopContext& ctx) {
    std::string cols = "        x_x = x_x", names = "        x_vname = x_vname";
    bool any = false;
    for (const DataloopName& v : ctx.vars) {
        if (!dataloopIsTyped(ctx, v.name)) continue;
        any = true;
        cols += "~" + v.name;
        names += "$|" + quoted(v.mark == DL_NEWNUM ? dataloopOutName(v.name) : v.name);
    }
    if (any) {
        putLong(ctx, ctx.proc, cols + ";\n");
        putLong(ctx, ctx.proc, names + ";\n");
    }
    for (DataloopName& v : ctx.vars)
        if (typedMark(v.mark)) v.mark = DL_KNOWN;
}

// True when the n characters at i form a whole word with no dot before it. This keeps "not" in
// "notes", "or" in "xor" and an already dotted ".and" from being changed.
bool alone(const std::string& t, size_t i, size_t n) {
    auto word = [](char c) { return c == '_' || std::isalnum(static_cast<unsigned char>(c)); };
    if (i > 0 && (t[i - 1] == '.' || word(t[i - 1]))) return false;
    return i + n >= t.size() || !word(t[i + n]);
}

// Makes one pass for each operator, ignoring case and leaving quoted strings alone: a and b
// becomes a .and b.
std::string dotLogical(std::string t) {
    for (const char* op : {"not", "and", "or", "xor", "eqv"}) {
        const size_t n = std::strlen(op);
        DataloopStringTracker str;
        for (size_t i = 0; i < t.size(); i++) {
            if (str.step(t[i])) continue;
            if (strncasecmp(t.c_str() + i, op, n) == 0 && alone(t, i, n)) {
                t.insert(i, 1, '.');
                // Lands on the operator's last letter after the inserted dot, and the loop's own
                // step then moves past it. The skipped letters hold no quote, so the string
                // tracker misses nothing.
                i += n;
            }
        }
    }
    return t;
}

// Uses x_in as a string, so both procedures convert it with "" $+ x_in before this text.
const char* const OPEN_SOURCE = "    open x_fpin = ^x_in;\n\n"
                                "    if x_fpin == -1;\n"
                                "        errorlog \"ERROR: Unable to open source data set \" $+ x_in;\n"
                                "        end;\n"
                                "    endif;\n";

// The output type, the output data set and the block size, as both procedures open them.
void createDestination(DataloopContext& ctx, bool withTypes) {
    // An outType of 0 takes the type from the source through typef(x_fpin), so this text must come
    // after OPEN_SOURCE. x_tname must be set by then as well, since create takes the column names
    // from it.
    put(ctx, "\n    x_outtyp = " + (ctx.outType ? num(ctx.outType) + ";\n" : std::string("typef(x_fpin);\n")));
    put(ctx, std::string("    create x_fpout = ^x_out with ^x_tname,0,x_outtyp") + (withTypes ? ",x_vtypes" : "") +
                 ";\n\n"
                 "    if x_fpout == -1;\n"
                 "        errorlog \"ERROR: Unable to open destination data set \" $+ x_out;\n"
                 "        end;\n"
                 "    endif;\n\n"
                 "    x_ncol = colsf(x_fpin);\n"
                 "    x_nrow = getnr(3.5,x_ncol);\n\n");
}

// Plain copies the statement as it stands. The vector forms add the right side to a column of
// zeros, so that a scalar yields one value for every row.
enum class Form { Plain, NumVector, ChrVector };

// One statement line: operators become element by element ones.
void emitStatement(DataloopContext& ctx, const std::string& text, Form form) {
    size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos) i = text.size();
    std::string out = "        ";
    if (form != Form::Plain) {
        // As a numeric vector, y = 5; becomes y = zeros(rows(x_x),1) + 5; and the character form
        // joins with $+ instead. Text without an equals sign is handled like a plain statement.
        const size_t e = text.find('=', i);
        if (e != std::string::npos) {
            out += text.substr(i, e - i + 1) + " zeros(rows(x_x),1) " + (form == Form::ChrVector ? "$" : "") + "+";
            i = e + 1;
        }
    }
    DataloopStringTracker str;
    for (; i < text.size(); i++) {
        const char c = text[i];
        // Puts a dot before an operator unless it already has one or continues a longer operator.
        // a*b gives a.*b, a >= b gives a .>= b and a == b gives a .== b: there the first '=' gets
        // the dot and the second is skipped because '=' precedes it. A single '=' stays an
        // assignment, and the '$' of $+ is left alone because of the '+' after it.
        if (!str.step(c) && std::strchr("/<>*$=", c)) {
            const char before = i > 0 ? text[i - 1] : '\0';
            const char after = i + 1 < text.size() ? text[i + 1] : '\0';
            // strchr also finds the string's terminator, so the '\0' that stands for "nothing
            // before" needs its own test.
            if (!std::strchr("$.=", before) || before == '\0') {
                if (after != '+' && after != '-' && (c != '=' || after == '=')) out += '.';
            }
        }
        out += c;
    }
    // The eight spaces of indent count towards the limit, and text beyond it is cut.
    if (out.size() > static_cast<size_t>(DATALOOP_STMT_OUT_MAX)) out.resize(DATALOOP_STMT_OUT_MAX);
    put(ctx, out);
}

// The text after the statement's first word and the type marker written with it.
std::string afterWord(const std::string& stmt) {
    size_t i = stmt.find_first_not_of(" \t\r\n");
    if (i == std::string::npos) return "";
    while (i < stmt.size() && std::isalpha(static_cast<unsigned char>(stmt[i]))) i++;
    // Looks past blanks for a type marker but moves i only when one is there: make # y = x; leaves
    // " y = x;" and select x > 0; leaves " x > 0;".
    size_t j = stmt.find_first_not_of(" \t\r\n", i);
    if (j != std::string::npos && (stmt[j] == '#' || stmt[j] == '$')) i = j + 1;
    return stmt.substr(i);
}

// Returns one part more than there are markers and keeps empty parts, because genCode finds
// target, values and conditions by position alone.
std::vector<std::string> cutParts(const std::string& t) {
    std::vector<std::string> parts;
    size_t pos = 0;
    for (;;) {
        const size_t e = t.find(DATALOOP_SPLIT, pos);
        parts.push_back(t.substr(pos, e == std::string::npos ? std::string::npos : e - pos));
        if (e == std::string::npos) return parts;
        pos = e + 1;
    }
}

// The last condition still carries the statement's semicolon. It is cut off here because a closing
// parenthesis and the value list are written after it.
std::string condition(std::string c, bool last) {
    const size_t b = c.find_first_not_of(' ');
    c = b == std::string::npos ? "" : c.substr(b);
    if (last) {
        const size_t semi = c.rfind(';');
        if (semi != std::string::npos) c.erase(semi);
    }
    return c;
}

// Turns the value and condition pairs into one call of code or recode: the conditions are joined
// side by side with ~ and the values stacked with |, both in source order so that they match up.
void genCode(DataloopContext& ctx, const std::string& stmt, bool character, bool recode) {
    extract(ctx);
    std::string t = afterWord(stmt);
    // The marking call must stay to the left of &&. It splits t as a side effect, and recode needs
    // that split although it takes no default.
    const bool withDefault = dataloopMarkKeywords(t) && !recode;
    const std::vector<std::string> parts = cutParts(t);
    // For y default 0 with 1 for x > 2, 3 for x <= 2; the parts are y, 0, 1, x > 2, 3 and x <= 2;
    // so pairs start at index 2 and (6 - 2) / 2 gives two of them. Without a default they start at
    // index 1.
    const size_t first = withDefault ? 2 : 1;
    const size_t pairs = parts.size() > first ? (parts.size() - first) / 2 : 0;
    // An odd remainder means a value without its condition or the reverse. The error is recorded
    // and no assignment is written.
    if (pairs == 0 || (parts.size() - first) % 2 != 0) {
        dataloopRecordError(ctx, recode ? ERR_SYNTAX_ERROR_RECODE_STATEMENT : ERR_SYNTAX_ERROR_CODE_STATEMENT, "");
        return;
    }
    const std::string& target = parts[0];
    std::string gen = recode ? target + " = recode( " + target + ",\n\n" : target + " = code(\n\n";
    std::string values;
    for (size_t p = 0; p < pairs; p++) {
        const bool last = p + 1 == pairs;
        gen += "(" + condition(parts[first + 2 * p + 1], last) + (last ? "),\n" : ")~\n");
        values += "(" + dataloopTrim(parts[first + 2 * p]) + ")|";
    }
    if (recode) {
        // Drops the | left after the last value; recode gets exactly as many values as conditions.
        values.pop_back();
    } else {
        // code gets one value more than it has conditions: the default, or 999 as a number or a
        // string when none was given. The example above ends in (1)|(3)|(0).
        values += withDefault ? "(" + parts[1] + ")" : character ? "(\"999\")" : "(999)";
    }
    gen += "\n            " + values + " );\n";
    emitStatement(ctx, dotLogical(gen), Form::Plain);
}

// Clearing the marks comes first, so that appendNew adds just the new columns that are kept. After
// that x_x and x_vname are both cut down to the keep list, in its order.
void genKeep(DataloopContext& ctx) {
    blankChanged(ctx, false, outNames(ctx));
    appendNew(ctx);
    std::string line = "        x_keep = ";
    for (const DataloopName& o : ctx.outs)
        line += quoted(o.mark == DL_NEWCHR ? o.name : dataloopOutName(o.name)) + "$|";
    // Replaces the trailing $| with the end of the statement, which relies on at least one name
    // having been added.
    line.replace(line.size() - 2, 2, ";\n");
    putLong(ctx, ctx.proc, line);
    put(ctx, idx(ctx, "    ", "x_keep", "x_vname") + "        x_x = x_x[.,x_cv];\n        x_vname = x_keep;\n");
}

// Dropped names lose their marks first, so appendNew does not add a column that would be removed
// at once. The columns that stay are then worked out at run time, from x_vname less x_drop.
void genDrop(DataloopContext& ctx) {
    blankChanged(ctx, true, ctx.drops);
    appendNew(ctx);
    std::string line = "        x_drop = ";
    for (const std::string& d : ctx.drops) line += quoted(dataloopOutName(d)) + "$|";
    if (ctx.drops.size() == 1) line += "\"\"$|"; // a one-name list stays a vector
    line.replace(line.size() - 2, 2, ";\n");
    putLong(ctx, ctx.proc, line);
    // Both sides are put in upper case, so the drop ignores case. The first lookup finds where the
    // remaining names stand, uniqindx uses those positions to put the names in column order, and
    // the second lookup refreshes x_cv for the reordered list.
    put(ctx, "        x_keep = setdifsa( upper(x_vname), upper(x_drop) );\n" + idx(ctx, "    ", "x_keep", "x_vname") +
                 "        x_keep = x_keep[uniqindx(x_cv,1)];\n" + idx(ctx, "    ", "x_keep", "x_vname") +
                 "        x_x = x_x[.,x_cv];\n        x_vname = x_keep;\n");
}

// Everything pending is stored in x_x before rows are removed, since the local vectors have the
// old row count. Clearing ctx.vars afterwards keeps those vectors from being treated as current.
void genSelect(DataloopContext& ctx, const std::string& stmt, bool select) {
    extract(ctx);
    writeBack(ctx);
    appendNew(ctx);
    ctx.vars.clear();
    std::string cond = afterWord(stmt);
    const size_t semi = cond.find(';');
    if (semi != std::string::npos) cond.erase(semi);
    // select x > 0; comes out as x_x = selif (x_x, x .> 0); once the operators are dotted.
    const std::string gen = std::string(select ? "x_x = selif (x_x," : "x_x = delif (x_x,") + cond + ");\n";
    emitStatement(ctx, dotLogical(gen), Form::Plain);
    // When no row is left the generated loop goes on to the next block, and nothing is written for
    // this one.
    put(ctx, "        if scalmiss(x_x);\n            continue;\n        endif;\n");
}

// The lag procedure copies the source to a temporary data set with one extra column for each pair
// and returns its name, which the call passes to the loop procedure as x_in. It only duplicates
// columns; the shifting itself is done in the loop procedure.
void emitLagProc(DataloopContext& ctx) {
    put(ctx, "/* -------------------------------------- */\n\nproc lag_" + nnn(ctx.loopNumber) + "( x_in );\n\n");
    put(ctx, "    local x_name, x_vname, x_tname, x_cv, x_out, x_outtyp;\n"
             "    local x_fpin, x_fpout, x_nrow, x_ncol, x_x, x_tmp;\n");
    std::string line = "    local";
    for (size_t p = 0; p < ctx.pairs.size(); p++) {
        line += " " + ctx.pairs[p].newName + ",";
        // An old name is declared with its last pair only, so one that is lagged twice is not
        // declared twice: the pairs (x1,x) and (x2,x) give local x1, x2, x;
        bool later = false;
        for (size_t q = p + 1; q < ctx.pairs.size(); q++) later = later || ctx.pairs[q].oldName == ctx.pairs[p].oldName;
        if (!later) line += " " + ctx.pairs[p].oldName + ",";
        // A new line is started only while pairs remain, so the replacement after the loop still
        // finds a trailing comma.
        if (line.size() >= 70 && p + 1 < ctx.pairs.size()) {
            line.replace(line.size() - 1, 1, ";\n");
            put(ctx, line);
            line = "    local ";
        }
    }
    line.replace(line.size() - 1, 1, ";\n");
    put(ctx, line);
    put(ctx, "    x_in = \"\" $+ x_in;\n"
             "    x_tmp = tempname(sysstate(25,0),\"lag_\",\".dat\");\n"
             "    if strlen( x_tmp ) > 0;\n"
             "        x_out = \"\" $+ x_tmp;\n"
             "    else;\n"
             "        errorlog \"ERROR: Unable to open temporary file.\";\n"
             "        end;\n"
             "    endif;\n");
    put(ctx, OPEN_SOURCE);
    put(ctx, "\n    x_name = getnamesa(x_in);\n");
    std::string vname = "    x_vname = x_name";
    for (const DataloopLagPair& p : ctx.pairs) vname += "$|" + quoted(dataloopOutName(p.newName));
    putLong(ctx, ctx.proc, vname + ";\n");
    put(ctx, "    x_tname = x_vname;\n" + idx(ctx, "", "x_tname", "x_vname") + "    x_tname = x_vname[x_cv];\n");
    // This procedure has no x_vtypes, so the data set is created without a type list.
    createDestination(ctx, false);
    put(ctx, "    do until eof(x_fpin);\n\n"
             "        x_x = readr(x_fpin,x_nrow);\n");
    // Old names are looked up in x_name, the source's own columns. New columns are added on the
    // right, so those positions stay valid from one pair to the next.
    for (const DataloopLagPair& p : ctx.pairs) {
        put(ctx, "        x_cv = x_indsav(\"" + p.oldName + "\",x_name,0);\n"
                 "        if ismiss(x_cv); end; endif;\n"
                 "        " + p.oldName + " = x_x[.,x_cv];\n"
                 "        " + p.newName + " = " + p.oldName + ";\n"
                 "        x_x = x_x~" + p.newName + ";\n\n");
    }
    put(ctx, idx(ctx, "    ", "x_vname", "x_tname") +
                 "        x_x = x_x[.,x_cv];\n"
                 "\n        if writer(x_fpout,x_x) /= rows(x_x);\n"
                 "            errorlog \"ERROR: Not writing to data set correctly.\";\n"
                 "            end;\n"
                 "        endif;\n\n"
                 "    endo;\n\n"
                 "    x_fpin = close(x_fpin);\n"
                 "    x_fpout = close(x_fpout);\n\n"
                 "    retp(x_out);\n\n"
                 "endp;\n\n");
}

// The call argument of a data set name: a variable after '^', else a string.
std::string callArg(const char* name) {
    if (name[0] == '^') return std::string(" ") + (name + 1);
    return " \"" + std::string(name) + "\"";
}

} // namespace

// Closes the comment around the original block, then writes the call. With a lag, input a and
// output b it reads call loop_001( lag_001( "a" ), "b" ); and without a lag call loop_001( "a",
// "b" );. The lagged flag has to agree with ctx.pairs, because the tail writes a lag procedure
// only when that list has entries.
void dataloopEmitCall(DataloopContext& ctx, const std::string& endWord, int32_t headLine, bool lagged) {
    dataloopWriteText(ctx, ctx.out, endWord + ";\n<---------------------------- */\n");
    if (ctx.track) dataloopWriteText(ctx, ctx.out, "#srcline(" + num(headLine) + ")\n");
    std::string line = "call loop_" + nnn(ctx.loopNumber) + "(";
    if (lagged) line += " lag_" + nnn(ctx.loopNumber) + "(";
    line += callArg(ctx.inName);
    line += lagged ? " )," : ",";
    line += callArg(ctx.outName) + " );\n\n";
    putLong(ctx, ctx.out, line);
}

// Writes everything up to the first statement: declarations, file checks, output names and types,
// lag setup, and the start of the read loop. It also changes the context, reducing ctx.outs and
// ctx.drops, clearing marks and using up listRead, so it has to run before the block's statements
// are generated.
void dataloopEmitLoopHead(DataloopContext& ctx) {
    const bool lags = !ctx.lags.empty();
    put(ctx, ctx.loopNumber == 1 ? "\n/* ---------> LOOP PROCEDURES <---------- */\n"
                                 : "/* -------------------------------------- */\n");
    put(ctx, "\nproc(0) = loop_" + nnn(ctx.loopNumber) + "( x_in, x_out );\n\n");
    put(ctx, "    local x_name, x_vname, x_vtypes, x_tname, x_keep, x_drop;\n"
             "    local x_fpin, x_fpout, x_outtyp, x_cv, x_nrow, x_ncol, x_x;\n");
    if (ctx.interactive) put(ctx, "    local resp;\n");
    if (lags)
        put(ctx, "    local x_shft, x_lvar, x_lval, x_plag, x_nlag;\n"
                 "    local x_iptr, x_ptrim, x_ntrim, x_n, x_i;\n");
    std::string line = "    local ";
    for (size_t i = 0; i < ctx.locals.size(); i++) {
        line += ctx.locals[i] + ", ";
        // Ends the line at 70 characters or at the last name, so a local statement is not left
        // open and an empty list writes none.
        if (line.size() >= 70 || i + 1 == ctx.locals.size()) {
            line.replace(line.size() - 2, 2, ";\n");
            put(ctx, line);
            line = "    local ";
        }
    }
    putMarker(ctx, 0);
    if (ctx.track) put(ctx, "\n    #srcline(" + num(ctx.lineCount) + ")\n");
    put(ctx, "    x_in = \"\" $+ x_in;\n"
             "    x_out = \"\" $+ x_out;\n"
             "    if getpath(x_in) $== getpath(x_out);\n"
             "        errorlog \"ERROR: Cannot open source data set as destination data set.\";\n"
             "        end;\n"
             "    endif;\n");
    put(ctx, OPEN_SOURCE);
    if (ctx.interactive)
        put(ctx, "\nchekfile:\n"
                 "    open x_fpout = ^x_out;\n"
                 "    if x_fpout /= -1;\n"
                 "        x_fpout = close(x_fpout);\n"
                 "        print x_out \" exists!\";\n"
                 "response:\n"
                 "        print \"Overwrite (Yes/No/Rename) \";;\n"
                 "        resp = upper(cons);\n"
                 "        if resp $== \"N\";\n"
                 "            end;\n"
                 "        elseif resp $== \"R\";\n"
                 "            print \"New name : \";;\n"
                 "            x_out = cons;\n"
                 "            goto chekfile;\n"
                 "        elseif resp $/= \"Y\";\n"
                 "            goto response;\n"
                 "        endif;\n"
                 "    endif;\n");

    // The block's lists from the first pass: an explicit keep takes the dropped names out.
    const bool keep = ctx.outs.empty() || ctx.outs[0].name != "*";
    if (!ctx.drops.empty() && keep) {
        std::vector<DataloopName> kept;
        // With outs a, b, c and drops b, the result is outs a, c and no drops.
        for (const DataloopName& o : ctx.outs)
            if (!dataloopInList(ctx.drops, o.name)) kept.push_back(o);
        ctx.outs.swap(kept);
        ctx.drops.clear();
    }
    // An explicit keep has just emptied the drop list, so drop and keep cannot both hold. Three
    // cases remain: a keep list, a drop list, or all columns.
    const bool drop = !ctx.drops.empty();
    // Variables that do not reach the output lose their marks. Otherwise the renaming loop further
    // down would look them up in x_tname, miss, and end the generated run.
    for (DataloopName& v : ctx.vars) {
        if (!std::strchr("#$+nsNS", v.mark)) continue;
        if ((keep && !dataloopInNames(ctx.outs, v.name)) || (drop && dataloopInList(ctx.drops, v.name)))
            v.mark = DL_KNOWN;
    }
    put(ctx, "\n    x_name = getnamesa(x_in);\n\n    x_vtypes = vartypef(x_fpin);\n");
    std::string vname = "    x_vname = x_name", vtypes = "    x_vtypes = x_vtypes";
    // Names and types grow in step, with 1 for a numeric and 0 for a character column, so one
    // index serves both vectors.
    for (const DataloopName& o : ctx.outs) {
        if (o.mark == DL_NEWNUM) {
            vname += "$|" + quoted(dataloopOutName(o.name));
            vtypes += "|1";
        } else if (o.mark == DL_NEWCHR) {
            vname += "$|" + quoted(o.name);
            vtypes += "|0";
        }
    }
    putLong(ctx, ctx.proc, vname + ";\n");
    putLong(ctx, ctx.proc, vtypes + ";\n");
    if (!drop && keep) {
        std::string k = "    x_keep = ";
        for (size_t i = 0; i < ctx.outs.size(); i++)
            k += (i ? "$|" : "") + quoted(dataloopOutName(ctx.outs[i].name));
        putLong(ctx, ctx.proc, k + ";\n");
    }
    if (drop) {
        std::string d = "    x_drop = ";
        bool any = false;
        for (const std::string& n : ctx.drops) {
            if (n.empty()) continue;
            d += quoted(dataloopOutName(n)) + "$|";
            any = true;
        }
        if (any) putLong(ctx, ctx.proc, d + "\"\";\n");
        put(ctx, "\n    x_keep = setdifsa( upper(x_vname), upper(x_drop) );\n");
    }
    if (drop || keep) {
        // A keep list sets the output order itself, while a drop puts the remaining names back in
        // column order through uniqindx. An explicit keep with no names left is recorded as an
        // error.
        if (drop || !ctx.outs.empty()) {
            put(ctx, idx(ctx, "", "x_keep", "x_vname") +
                         (drop ? "    x_tname = x_keep[uniqindx(x_cv,1)];\n" : "    x_tname = x_vname[x_cv];\n"));
        } else {
            dataloopRecordError(ctx, ERR_NO_OUTPUT_VARIABLES_SPECIFIED, "");
        }
        // Looks the final names up again because x_cv may still follow the order before sorting;
        // x_vtypes must line up with x_tname when the data set is created.
        put(ctx, idx(ctx, "", "x_tname", "x_vname") + "    x_tname = x_vname[x_cv];\n    x_vtypes = x_vtypes[x_cv];\n");
    } else {
        put(ctx, "    x_tname = x_vname;\n");
    }
    // Must come before createDestination, which takes the column names from x_tname.
    for (const DataloopName& v : ctx.vars) {
        if (!std::strchr("NSns", v.mark)) continue;
        put(ctx, idx(ctx, "", quoted(v.name), "x_tname") + "    x_tname[x_cv] = " +
                     quoted(v.mark == DL_MADENUM ? dataloopOutName(v.name) : v.name) + ";\n");
    }
    createDestination(ctx, true);
    if (lags) {
        // Both amounts are written as positive counts. With maxLag 2, minLag -1 and reads of 100
        // rows, x_plag is 2, x_nlag is 1 and x_n is 97, the rows left after trimming both ends.
        put(ctx, "    x_plag = " + num(ctx.maxLag) + ";\n    x_nlag = " + num(-ctx.minLag) + ";\n" +
                     "    x_n = x_nrow-x_plag-x_nlag;\n\n"
                     "    if x_n <= 0;\n"
                     "        errorlog \"ERROR: Lag Values Exceed Maximum Read Value.\";\n"
                     "        end;\n"
                     "    endif;\n\n");
        // x_lval and x_lvar run in parallel, and the generated loop turns them into x_shft, one
        // shift per column with zero where no lag applies.
        std::string lval = "    x_lval = { " + num(ctx.lags[0].count), lvar = "    x_lvar = " + quoted(dataloopOutName(ctx.lags[0].name));
        for (size_t i = 1; i < ctx.lags.size(); i++) {
            lval += "," + num(ctx.lags[i].count);
            lvar += "$|" + quoted(dataloopOutName(ctx.lags[i].name));
        }
        putLong(ctx, ctx.proc, lval + " };\n");
        putLong(ctx, ctx.proc, lvar + ";\n");
        put(ctx, idx(ctx, "", "x_lvar", "x_name") +
                     "    x_shft = zeros(x_ncol,1);\n"
                     "    x_i = 1;\n"
                     "    do while x_i <= rows(x_lval);\n"
                     "        x_shft[x_cv[x_i]] = x_lval[x_i];\n"
                     "        x_i = x_i+1;\n"
                     "    endo;\n\n"
                     "    x_iptr = 1;\n");
    }
    putMarker(ctx, 1);
    put(ctx, "    do until eof(x_fpin);\n\n");
    if (lags) {
        // Without a positive lag no leading rows are needed, so the trim is a constant 0; the test
        // on minLag does the same for trailing rows.
        if (ctx.maxLag > 0)
            put(ctx, "        if x_iptr > x_plag;\n"
                     "            x_ptrim = x_plag;\n"
                     "        elseif x_iptr < x_plag;\n"
                     "            x_ptrim = maxc(0|x_iptr-x_plag+1);\n"
                     "        else;\n"
                     "            x_ptrim = 0;\n"
                     "        endif;\n\n");
        else
            put(ctx, "        x_ptrim = 0;\n\n");
        if (ctx.minLag < 0)
            put(ctx, "        if x_iptr+x_n+x_nlag <= rowsf(x_fpin);\n"
                     "            x_ntrim = x_nlag;\n"
                     "        else;\n"
                     "            x_ntrim = maxc(0|rowsf(x_fpin)-(x_iptr+x_n+x_nlag));\n"
                     "        endif;\n\n");
        else
            put(ctx, "        x_ntrim = 0;\n\n");
        // Backs up so that the rows needed for lagged values are read again. At x_iptr 98 with
        // x_ptrim 2 the read starts at 96, and after the shift the first two rows are trimmed.
        // With 97 rows left the pointer moves to 96 + 97 + 2 = 195, the row after the last one
        // handled.
        put(ctx, "        if x_iptr /= x_ptrim;\n"
                 "            x_iptr = seekr(x_fpin, x_iptr-x_ptrim);\n"
                 "        endif;\n");
    }
    put(ctx, "        x_x = readr(x_fpin,x_nrow);\n");
    if (ctx.listRead) {
        // Rows with missing values are removed right after the read, ahead of any shifting. The
        // flag is then cleared, so the request ends with this loop.
        put(ctx, "        x_x = packr(x_x);\n        if scalmiss(x_x); continue; endif;\n");
        ctx.listRead = false;
    }
    if (lags)
        put(ctx, "        x_x = shiftr(x_x', x_shft,error(0))';\n"
                 "        x_x = trimr(x_x,x_ptrim,x_ntrim);\n"
                 "        x_iptr = seekr(x_fpin,x_iptr+rows(x_x)+x_ptrim);\n");
    // Reset for every block, because the statements of the previous round may have added or
    // removed names.
    put(ctx, "        x_vname = x_name;\n");
}

void dataloopEmitComment(DataloopContext& ctx, const std::string& statement) {
    std::string s = statement;
    // Takes off the statement's last two characters whatever they are; the min keeps a shorter
    // text from underflowing.
    s.erase(s.size() - std::min<size_t>(2, s.size()));
    put(ctx, "\n        /* " + s + " */\n");
    if (ctx.track) put(ctx, "        #srcline(" + num(ctx.lineCount) + ")\n");
}

// Assigned and new columns must be in x_x before the output columns are picked, so writeBack and
// appendNew come first. Removing rows with missing values comes last before the write, so it sees
// the final columns.
void dataloopEmitLoopTail(DataloopContext& ctx) {
    put(ctx, "\n");
    writeBack(ctx);
    appendNew(ctx);
    put(ctx, idx(ctx, "    ", "x_vname", "x_tname") + "        x_x = x_x[.,x_cv];\n");
    putMarker(ctx, 2);
    if (ctx.listWrite) {
        put(ctx, "        x_x = packr(x_x);\n        if scalmiss(x_x); continue; endif;\n");
        ctx.listWrite = false;
    }
    put(ctx, "\n        if writer(x_fpout,x_x) /= rows(x_x);\n"
             "            errorlog \"ERROR: Not writing to data set correctly.\";\n"
             "            end;\n"
             "        endif;\n\n"
             "    endo;\n\n"
             "    x_fpin = close(x_fpin);\n"
             "    x_fpout = close(x_fpout);\n\n");
    putMarker(ctx, 3);
    // The lag procedure's temporary data set goes with the built-in, never through a shell.
    if (!ctx.pairs.empty()) put(ctx, "    call deletefile(x_in);\n\n");
    put(ctx, "endp;\n\n");
    // Written after the loop procedure's endp, as a procedure of its own with the same number.
    if (!ctx.pairs.empty()) emitLagProc(ctx);
}

// The source comment goes out before the check, so a rejected statement still shows in the
// generated procedure, with no code under it.
void dataloopGenerate(DataloopContext& ctx, int32_t kind, const std::string& stmt) {
    dataloopEmitComment(ctx, stmt);
    size_t marker = std::string::npos;
    if (!dataloopCheck(ctx, static_cast<DataloopKind>(kind), stmt, &marker)) return;
    switch (kind) {
    case DLK_MAKE: case DLK_MAKE_CHR:
        extract(ctx);
        emitStatement(ctx, dotLogical(afterWord(stmt)), Form::Plain);
        break;
    case DLK_VECTOR: case DLK_VECTOR_CHR:
        extract(ctx);
        emitStatement(ctx, dotLogical(afterWord(stmt)), kind == DLK_VECTOR ? Form::NumVector : Form::ChrVector);
        break;
    case DLK_CODE: case DLK_CODE_CHR: genCode(ctx, stmt, kind == DLK_CODE_CHR, false); break;
    case DLK_RECODE: case DLK_RECODE_CHR: genCode(ctx, stmt, kind == DLK_RECODE_CHR, true); break;
    case DLK_KEEP: genKeep(ctx); break;
    case DLK_DROP: genDrop(ctx); break;
    case DLK_SELECT: case DLK_DELETE: genSelect(ctx, stmt, kind == DLK_SELECT); break;
    // Raw lines lose their leading blanks and '#' and are copied unchanged: no columns are fetched
    // and no operators dotted. The min turns a line of nothing but those characters into an empty
    // one.
    case DLK_RAW: put(ctx, "        " + stmt.substr(std::min(stmt.size(), stmt.find_first_not_of(" \t#")))); break;
    default: {
        extract(ctx);
        std::string s = stmt;
        // The type marker is blanked because it is no part of the generated assignment; a '$' left
        // there could be taken for an operator and given a dot.
        if (marker != std::string::npos) s[marker] = ' ';
        emitStatement(ctx, dotLogical(s), Form::Plain);
    }
    }
}
