// create: a new, empty data set described by a name list (with) or a command file (using). The
// file is written beside its name and takes it at the close, when every write succeeded.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/callsupport.h"
#include "core/dispatch.h"
#include "base/errortable.h"
#include "core/messages.h"
#include "base/paths.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "files/datasets/datasetformat.h"
#include "files/datasets/datasethandlers.h"
#include "files/io/fileio.h"
#include "files/io/filetable.h"
#include "state/execstate.h"
#include "state/workspace.h"

namespace {

constexpr int32_t CREATE_USING = 1, CREATE_COMPLEX = 4;
constexpr size_t CMD_LINE_MAX = 512;
constexpr uint64_t NUMBERED_NAMES_MAX = uint64_t(1) << 53;

// The columns being described: names (at most W characters each) and type bytes.
struct Columns {
    std::vector<std::string> names;
    std::vector<uint8_t> types;
};

int32_t digitsOf(uint64_t n) { return n < 10 ? 1 : 1 + digitsOf(n / 10); }

// i in decimal, zero-padded to d digits.
std::string padded(uint64_t i, int32_t d) {
    std::string s = std::to_string(i);
    if (int32_t(s.size()) < d) s.insert(0, size_t(d) - s.size(), '0');
    return s;
}

// A command file read line by line: upper-cased, tabs as blanks, @comments@ removed.
struct CmdFile {
    FILE* fp = nullptr;
    int32_t line = 0;
    bool inComment = false;

    bool readLine(std::string* out) {
        out->clear();
        int ch;
        bool any = false;
        while ((ch = std::fgetc(fp)) != EOF) {
            any = true;
            if (inComment) {
                if (ch == '@') inComment = false;
                continue;
            }
            if (ch == '@') {
                inComment = true;
                continue;
            }
            if (ch == '\n') {
                ++line;
                return true;
            }
            if (ch == '\r') continue;
            if (ch == '\t') ch = ' ';
            if (out->size() < CMD_LINE_MAX) out->push_back(char(std::toupper(ch)));
        }
        if (any) ++line;
        return any;
    }
};

const char* skipBlanksCommas(const char* p) {
    while (*p == ' ' || *p == ',') ++p;
    return p;
}

bool nameChar(char c) { return std::isalnum(uint8_t(c)) || c == '_'; }

struct Failure {
    int32_t err = 0;
    std::string detail;
    bool reported = false; // a message of its own was written
};

int32_t syntaxAt(Failure* f, const std::string& text, const char* cmdName, int32_t line) {
    char buf[700];
    std::snprintf(buf, sizeof buf, "%s (%s line %d)", text.c_str(), cmdName, line);
    f->err = ERR_SYNTAX;
    f->detail = buf;
    return -1;
}

int32_t cmdNumvar(const std::string& text, uint32_t width, Columns* c, Failure* f, const char* cmdName,
                  int32_t line) {
    const char* p = text.c_str() + 6;
    while (*p == ' ') ++p;
    uint64_t n = 0;
    bool digits = false;
    while (std::isdigit(uint8_t(*p))) {
        digits = true;
        if (n < NUMBERED_NAMES_MAX) n = n * 10 + uint64_t(*p - '0');
        ++p;
    }
    if (!digits || n < 1) return syntaxAt(f, text, cmdName, line);
    if (n > 99999999) {
        f->err = ERR_CANT_CREATE_FILE_TOO;
        return -1;
    }
    p = skipBlanksCommas(p);
    int32_t type = -1;
    if (*p == '#') type = 1, ++p;
    else if (*p == '$') type = 0, ++p;
    p = skipBlanksCommas(p);
    const int32_t d = digitsOf(n);
    const int32_t keep = 7 - (d - 1);
    std::string prefix;
    while ((std::isalpha(uint8_t(*p)) || *p == '_')) {
        if (int32_t(prefix.size()) < keep) prefix.push_back(*p);
        ++p;
    }
    if (prefix.empty()) prefix = "X";
    const uint8_t t = type >= 0 ? uint8_t(type) : datasetNameIsNumeric(prefix.c_str());
    for (uint64_t i = 1; i <= n; ++i) {
        std::string name = prefix + padded(i, d);
        if (name.size() > width) name.resize(width);
        c->names.push_back(name);
        c->types.push_back(t);
    }
    return int32_t(n);
}

int32_t cmdOutvar(CmdFile* cf, const std::string& first, uint32_t width, Columns* c, Failure* f) {
    std::string text = first;
    const char* p = text.c_str() + 6;
    for (;;) {
        p = skipBlanksCommas(p);
        if (*p == 0) {
            if (!cf->readLine(&text) || text.empty()) break;
            p = text.c_str();
            continue;
        }
        int32_t type = -1;
        if (*p == '#') type = 1, ++p;
        else if (*p == '$') type = 0, ++p;
        p = skipBlanksCommas(p);
        if (!(std::isalpha(uint8_t(*p)) || *p == '_')) break;
        std::string name;
        while (nameChar(*p)) {
            if (name.size() < 8) name.push_back(*p);
            ++p;
        }
        if (name.size() > width) name.resize(width);
        c->types.push_back(type >= 0 ? uint8_t(type) : datasetNameIsNumeric(name.c_str()));
        c->names.push_back(name);
        p = skipBlanksCommas(p);
        if (*p == ';') break;
    }
    (void)f;
    return int32_t(c->names.size());
}

int32_t cmdOuttyp(Workspace* ws, const std::string& text, const char* cmdName, int32_t line, Failure* f) {
    const char* p = text.c_str() + 6;
    while (*p == ' ') ++p;
    switch (*p) {
    case '2': case 'I': return 2;
    case '4': case 'F': return 4;
    case '8': case 'D': return 8;
    default:
        reportErrorf(ws, "Error creating dataset: Illegal output type: %c file: %s  line: %d\n", *p, cmdName, line);
        f->reported = true;
        return -1;
    }
}

// The using form: columns and element size from the command file. 0, or -1 with f set.
// cmdName is the name as the program gave it, for messages.
int32_t readCommandFile(Workspace* ws, const char* cmdPath, const char* cmdName, uint32_t width, Columns* c,
                        int32_t* esize, Failure* f) {
    CmdFile cf;
    cf.fp = std::fopen(cmdPath, "r");
    if (!cf.fp) {
        f->err = ERR_FILE_NOT_FOUND;
        f->detail = cmdName;
        return -1;
    }
    std::string line;
    bool described = false;
    int32_t failed = 0;
    while (cf.readLine(&line)) {
        if (line.empty()) continue;
        if (!described && line.rfind("NUMVAR ", 0) == 0) {
            described = true;
            if (cmdNumvar(line, width, c, f, cmdName, cf.line) < 0) failed = 1;
        } else if (!described && line.rfind("OUTVAR ", 0) == 0) {
            described = true;
            cmdOutvar(&cf, line, width, c, f);
        } else if (line.rfind("OUTTYP ", 0) == 0) {
            const int32_t e = cmdOuttyp(ws, line, cmdName, cf.line, f);
            if (e < 0) failed = 1;
            else *esize = e;
        } else {
            syntaxAt(f, line, cmdName, cf.line);
            failed = 1;
            break;
        }
        if (failed) break;
    }
    std::fclose(cf.fp);
    return failed ? -1 : 0;
}

// Text of name element i of vnames (a string, string array or matrix of 8-byte elements).
std::string nameElement(ValueCell* v, uint64_t i) {
    const uint32_t t = valType(v);
    if (t == VT_STRING) {
        std::string s = static_cast<const char*>(v->data) ? static_cast<const char*>(v->data) : "";
        if (s.size() > 32) s.resize(32);
        return s;
    }
    if (t == VT_STRARRAY) {
        int32_t err = 0;
        const char* s = valElementToCStr(nullptr, v, i, &err);
        return s && !err ? std::string(s) : std::string();
    }
    char b[9] = {};
    std::memcpy(b, static_cast<const double*>(v->data) + i, 8);
    return std::string(b);
}

// The with form: 0, or an error number.
int32_t namesFromList(ValueCell* vnames, int64_t col, const ValueCell* vtyp, uint32_t width, Columns* c) {
    const uint32_t t = valType(vnames);
    uint64_t b;
    if (t == VT_STRING) b = 1;
    else if (t == VT_STRARRAY || t == VT_MAT) b = valIsEmpty(vnames) ? 0 : uint64_t(vnames->rows) * uint64_t(vnames->cols);
    else return ERR_ARG_TYPE;
    if (col < 0) return ERR_NO_OUTPUT_VARIABLES_SPECIFIED;
    const uint64_t n = col ? uint64_t(col) : b;
    if (n == 0 || b == 0) return ERR_NO_OUTPUT_VARIABLES_SPECIFIED;
    std::vector<bool> numbered;
    auto add = [&](std::string s) {
        if (s.size() > width) s.resize(width);
        c->names.push_back(s);
    };
    if (b >= n) {
        for (uint64_t i = 0; i < n; ++i) add(nameElement(vnames, i));
    } else {
        const uint64_t k = n - b + 1;
        if (k > NUMBERED_NAMES_MAX) return ERR_CANT_CREATE_FILE_TOO;
        for (uint64_t i = 0; i + 1 < b; ++i) add(nameElement(vnames, i));
        std::string prefix = nameElement(vnames, b - 1);
        if (t == VT_STRING && prefix.size() > 8) prefix.resize(8);
        const int32_t d = digitsOf(k);
        if (int64_t(prefix.size()) > int64_t(width) - d) prefix.resize(size_t(std::max<int64_t>(0, int64_t(width) - d)));
        c->names.reserve(n);
        for (uint64_t i = 1; i <= k; ++i) c->names.push_back(prefix + padded(i, d));
        const uint8_t pt = datasetNameIsNumeric(prefix.c_str());
        c->types.resize(n);
        for (uint64_t i = b - 1; i < n; ++i) c->types[i] = pt;
    }
    c->types.resize(n);
    const int64_t vn = vtyp ? valElementCount(vtyp) : 0;
    for (uint64_t i = 0; i < n; ++i) {
        if (vtyp && vn > 0) {
            int32_t err = 0;
            const double x = valElementAsDouble(vtyp, uint64_t(vn) >= n ? i : 0, &err);
            c->types[i] = uint8_t(int32_t(x));
        } else if (b >= n || i + 1 < b) {
            c->types[i] = datasetNameIsNumeric(c->names[i].c_str());
        }
    }
    return 0;
}

double firstNumber(const ValueCell* c) {
    int32_t err = 0;
    const double x = valAsDouble(c, &err);
    return err ? 0 : x;
}

} // namespace

int32_t stmt_create(VmContext& ctx, int32_t top) {
    Workspace* ws = ctx.ws;
    ExecState* st = ctx.state;
    const int32_t flags = int32_t(*(*ctx.pc)++);
    const int32_t version = int32_t(*(*ctx.pc)++) == 92 ? 92 : 96;
    const int32_t w32 = int32_t(*(*ctx.pc)++);
    const int32_t base = st->frame ? st->frame->top : 0;
    const uint32_t width = datasetNameWidth(version);
    auto fail = [&](int32_t err, const char* detail) {
        if (detail) {
            vmRaiseAtRun(st, err, detail);
            return StackWhackError(ws, ctx.stack, ctx.freed, top, 0);
        }
        return StackWhackError(ws, ctx.stack, ctx.freed, top, err);
    };
    const int32_t operands = top - base;
    const bool usingForm = flags & CREATE_USING;
    if (usingForm ? operands < 2 : operands != 4 && operands != 5) return fail(ERR_MISSING_ARGS, nullptr);
    char path[PATH_ABS_MAX + 8];
    char cmdName[PATH_ABS_MAX + 8] = "";
    if (int32_t e = datasetFileNameArg(&ctx.stack[top - 1], ".dat", path, sizeof path)) return fail(e, nullptr);
    if (usingForm) {
        if (int32_t e = datasetFileNameArg(&ctx.stack[top], ".oxd", cmdName, sizeof cmdName)) return fail(e, nullptr);
    } else if (valType(&ctx.stack[top]) == VT_SCALAR && valScalarToMatrix(&ctx.stack[top])) {
        return fail(ERR_NOMEM, nullptr);
    }
    if (datasetHandleVariableOpen(ctx)) return fail(ERR_FILE_ALREADY_OPEN, nullptr);
    pathMakeAbsolute(path);
    Columns cols;
    int32_t esize = 4;
    Failure f;
    if (usingForm) {
        char cmdPath[PATH_ABS_MAX + 8];
        std::snprintf(cmdPath, sizeof cmdPath, "%s", cmdName);
        pathMakeAbsolute(cmdPath);
        if (readCommandFile(ws, cmdPath, cmdName, width, &cols, &esize, &f) < 0) {
            if (f.reported) return StackWhackError(ws, ctx.stack, ctx.freed, top, 0);
            return fail(f.err, f.detail.empty() ? nullptr : f.detail.c_str());
        }
    } else {
        const ValueCell* vtyp = operands == 5 ? &ctx.stack[top - 2] : nullptr;
        const int32_t first = top - operands + 1;
        const double col = firstNumber(&ctx.stack[first]);
        const double dtyp = firstNumber(&ctx.stack[first + 1]);
        esize = int32_t(dtyp);
        if (int32_t e = namesFromList(&ctx.stack[top], int64_t(col), vtyp, width, &cols)) return fail(e, nullptr);
    }
    const uint64_t n = cols.names.size();
    if (n < 1) return fail(ERR_NO_OUTPUT_VARIABLES_SPECIFIED, nullptr);
    if (esize == 0) esize = 4;
    if (esize != 2 && esize != 4 && esize != 8) return fail(ERR_INVALID_FILE_TYPE, nullptr);
    uint32_t dataOffset = 0;
    if (!datasetDataOffset(n, width, &dataOffset)) return fail(ERR_CANT_CREATE_FILE_TOO, nullptr);
    std::vector<uint8_t> head(dataOffset, 0);
    const bool complex = flags & CREATE_COMPLEX;
    if (version == 92) datasetHeaderV92Fill(reinterpret_cast<DatasetHeaderV92*>(head.data()), uint32_t(n), esize, complex);
    else datasetHeaderV96Fill(reinterpret_cast<DatasetHeaderV96*>(head.data()), uint32_t(n), esize, complex);
    for (uint64_t j = 0; j < n; ++j) {
        std::memcpy(head.data() + DATASET_HEADER_SIZE + j * width, cols.names[j].data(),
                    std::min<size_t>(cols.names[j].size(), width));
        head[DATASET_HEADER_SIZE + n * width + j] = cols.types[j];
    }
    auto* types = static_cast<uint8_t*>(std::malloc(n));
    if (!types) return fail(ERR_NOMEM, nullptr);
    std::memcpy(types, cols.types.data(), n);
    const WriteFailureWatch watch;
    const int32_t slot = w32 ? fileTableReplaceFd(ws, st, path) : fileTableReplace(ws, st, path);
    if (int err; slot < 0 && watch.failed(&err)) reportWriteFailure(ws, int32_t(ctx.opcode), path, err);
    for (int32_t k = top; k > base; --k) valRelease(ws, &ctx.stack[k]);
    top = base;
    if (slot < 0) {
        std::free(types);
        return datasetPushHandle(ctx, top, -1);
    }
    FileHandleRecord& r = ws->files[slot];
    if (fileTableWriteOrWhy(ws, slot, head.data(), head.size()) != head.size()) {
        reportWriteFailure(ws, int32_t(ctx.opcode), path, errno);
        std::free(types);
        fileTableClose(ws, st, slot);
        return StackWhackError(ws, ctx.stack, ctx.freed, top, ERR_DISK_FULL);
    }
    r.kind = version == 92 ? FILE_KIND_DATASET_V92 : FILE_KIND_DATASET_V96;
    r.cols = int64_t(n);
    r.rows = 0;
    r.elementSize = esize;
    r.dataOffset = dataOffset;
    r.columnTypes = types;
    r.flags = FILE_FLAG_WRITABLE | (complex ? FILE_FLAG_COMPLEX : 0);
    r.position = dataOffset;
    r.fileSize = dataOffset;
    return datasetPushHandle(ctx, top, slot);
}
