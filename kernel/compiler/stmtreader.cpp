// The statement reader: source files and program text cut into single statements.
// Not the preprocessor that receives the `#` lines, nor any translation.
#include "compiler/stmtreader.h"

#include <cstring>

#include "compiler/comperror.h"
#include "state/program.h"
#include "state/workspace.h"
#include "base/errortable.h"
#include "compiler/compsession.h"

namespace {

constexpr int CTRL_Z = 26;

bool isBlankish(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// A NUL or Ctrl-Z ends the text only when blanks, line ends and such bytes alone follow it;
// before more text it is a stray byte. The file position is left after the byte.
int32_t endByte(FILE* f, int c) {
    long pos = ftell(f);
    bool rest = false;
    for (int d; !rest && (d = getc(f)) != EOF;)
        rest = !(isBlankish(d) || d == '\n' || d == 0 || d == CTRL_Z);
    if (pos >= 0) fseek(f, pos, SEEK_SET);
    if (!rest) return SRC_EOF;
    return c == 0 ? SRC_STRAY_NUL : SRC_STRAY_CTRL_Z;
}

// Skips a nested /* */ comment whose opener has been read. 0 when closed, else the character
// code that ended it (EOF, 0 or Ctrl-Z).
int skipBlockComment(FILE* f, int32_t* line, int32_t* second) {
    int32_t depth = 1;
    for (;;) {
        int c = getc(f);
        if (c == EOF || c == 0 || c == CTRL_Z) return c == EOF ? EOF : (c == 0 ? 1 : CTRL_Z);
        if (c == '\n') {
            ++*line;
            if (second) ++*second;
        } else if (c == '/') {
            int d = getc(f);
            if (d == '*') ++depth;
            else if (d != EOF) ungetc(d, f);
        } else if (c == '*') {
            int d = getc(f);
            if (d == '/') {
                if (--depth == 0) return 0;
            } else if (d != EOF) {
                ungetc(d, f);
            }
        }
    }
}

// Skips an @ comment whose opener has been read: 0 when closed, EOF, 1 (NUL) or Ctrl-Z.
int skipAtComment(FILE* f, int32_t* line, int32_t* second) {
    for (;;) {
        int c = getc(f);
        if (c == '@') return 0;
        if (c == EOF) return EOF;
        if (c == 0) return 1;
        if (c == CTRL_Z) return CTRL_Z;
        if (c == '\n') {
            ++*line;
            if (second) ++*second;
        }
    }
}

// Skips to the end of a // comment; the line end is consumed and counted. 0, or 1 at a NUL.
int skipLineComment(FILE* f, int32_t* line, int32_t* second) {
    for (;;) {
        int c = getc(f);
        if (c == EOF || c == CTRL_Z) return 0;
        if (c == 0) return 1;
        if (c == '\n') {
            ++*line;
            if (second) ++*second;
            return 0;
        }
    }
}

// Reads the rest of a `#` line into buf after the `#` (buf[0] is '#'). atAlwaysCuts selects the
// rule of a `#` met inside a statement. Returns the length, or SRC_TOO_LONG.
int32_t readDirectiveLine(FILE* f, char* buf, int32_t maxLen, int32_t* line, bool atAlwaysCuts) {
    char text[SRC_DIRECTIVE_MAX + 1];
    long starts[SRC_DIRECTIVE_MAX + 1]; // file position of each character read
    int32_t n = 0;
    int32_t firstAt = -1, firstComment = -1, lastComment = -1;
    bool sawLineEnd = false;
    for (;;) {
        long pos = ftell(f);
        int c = getc(f);
        if (c == EOF || c == 0 || c == CTRL_Z) break;
        if (c == '\n') {
            sawLineEnd = true;
            break;
        }
        if (n == SRC_DIRECTIVE_MAX) return SRC_TOO_LONG;
        starts[n] = pos;
        text[n++] = char(c);
        if (c == '@' && firstAt < 0) firstAt = n - 1;
        if ((c == '/' || c == '*') && n >= 2 && text[n - 2] == '/') {
            if (firstComment < 0) firstComment = n - 2;
            lastComment = n - 2;
        }
    }
    int32_t cut = -1;
    long setBack = -1;
    if (atAlwaysCuts) {
        if (firstAt >= 0) {
            cut = firstAt;
            setBack = starts[firstAt];
        } else if (firstComment >= 0) {
            cut = firstComment;
            setBack = starts[lastComment];
        }
    } else {
        int32_t first = firstAt;
        if (firstComment >= 0 && (first < 0 || firstComment < first)) first = firstComment;
        if (first >= 0) {
            cut = first;
            setBack = starts[first];
        }
    }
    if (cut >= 0) {
        n = cut;
        fseek(f, setBack, SEEK_SET);
    } else if (sawLineEnd) {
        ++*line;
    }
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t' || text[n - 1] == '\r' || text[n - 1] == '\f'))
        --n;
    if (n > 0 && text[n - 1] == ';') --n;
    if (n + 2 > maxLen) return SRC_TOO_LONG;
    buf[0] = '#';
    std::memcpy(buf + 1, text, size_t(n));
    buf[n + 1] = 0;
    return n + 1;
}

} // namespace

int32_t srcSkipToStatement(FILE* f, int32_t* second, int32_t* line) {
    for (;;) {
        int c = getc(f);
        if (c == EOF) return SRC_EOF;
        if (c == '\n') {
            ++*line;
            if (second) ++*second;
            continue;
        }
        if (c == 0 || c == CTRL_Z) return endByte(f, c);
        if (isBlankish(c)) continue;
        if (c == '/') {
            long slash = ftell(f) - 1;
            int d = getc(f);
            if (d == '/') {
                if (skipLineComment(f, line, second)) return SRC_NUL_IN_COMMENT;
                continue;
            }
            if (d == '*') {
                int r = skipBlockComment(f, line, second);
                if (r == 1) return SRC_NUL_IN_COMMENT;
                if (r != 0) return SRC_OPEN_BLOCK_COMMENT;
                continue;
            }
            fseek(f, slash, SEEK_SET); // the `/` starts the statement
            return 0;
        }
        if (c == '@') {
            int r = skipAtComment(f, line, second);
            if (r == 1) return SRC_NUL_IN_COMMENT;
            if (r != 0) return SRC_OPEN_AT_COMMENT;
            continue;
        }
        ungetc(c, f);
        return 0;
    }
}

int32_t srcFetchStatement(char* buf, FILE* f, int32_t* stmtLine, int32_t* line, int32_t* eof,
                          int32_t maxLen, int32_t* endLine) {
    buf[0] = 0;
    int32_t r = srcSkipToStatement(f, nullptr, line);
    if (r == SRC_EOF) {
        *eof = 1;
        return 0;
    }
    if (r < 0) return r;
    *stmtLine = *line;

    int c = getc(f);
    if (c == '#') return readDirectiveLine(f, buf, maxLen, line, false);
    if (c != EOF) ungetc(c, f);

    int32_t len = 0;
    int32_t brace = 0;
    bool inLit = false;
    bool endedAtSemicolon = false;
    auto store = [&](int ch) -> bool {
        if (len >= maxLen - 1) return false;
        buf[len++] = char(ch);
        return true;
    };
    for (;;) {
        c = getc(f);
        if (c == EOF) break;
        if (c == 0 || c == CTRL_Z) {
            int32_t end = endByte(f, c);
            if (end != SRC_EOF) {
                buf[len] = 0;
                return end;
            }
            break;
        }
        if (inLit) {
            if (c == '\n') ++*line;
            if (!store(c)) return SRC_TOO_LONG;
            if (c == '\\') {
                int d = getc(f);
                if (d == '\\' || d == '"') {
                    if (!store(d)) return SRC_TOO_LONG;
                } else if (d != EOF) {
                    ungetc(d, f);
                }
            } else if (c == '"') {
                int d = getc(f);
                if (d == '\\') {
                    // Continuation: drop the quote, the backslash and all up to the next quote.
                    --len;
                    for (;;) {
                        int e = getc(f);
                        if (e == EOF || e == 0 || e == CTRL_Z) {
                            buf[len] = 0;
                            return SRC_OPEN_STRING;
                        }
                        if (e == '\n') ++*line;
                        if (e == '"') break;
                    }
                } else {
                    if (d != EOF) ungetc(d, f);
                    inLit = false;
                }
            }
            continue;
        }
        if (c == ';' && brace == 0) {
            int d = getc(f);
            if (d == ';') {
                if (!store(';')) return SRC_TOO_LONG;
            } else if (d != EOF) {
                ungetc(d, f);
            }
            endedAtSemicolon = true;
            break;
        }
        if (c == '{') ++brace;
        else if (c == '}') --brace;
        if (c == '\n') {
            ++*line;
            c = ' ';
        } else if (c == '\r' || c == '\t' || c == '\f') {
            c = ' ';
        }
        if (c == ' ') {
            if (len > 0 && buf[len - 1] == ' ') continue;
            if (!store(' ')) return SRC_TOO_LONG;
            continue;
        }
        if (c == '"') {
            inLit = true;
            if (!store(c)) return SRC_TOO_LONG;
            continue;
        }
        if (c == '/') {
            int d = getc(f);
            if (d == '/') {
                skipLineComment(f, line, nullptr);
                continue;
            }
            if (d == '*') {
                skipBlockComment(f, line, nullptr); // an open comment ends at the end of the file
                continue;
            }
            if (d != EOF) ungetc(d, f);
            if (!store('/')) return SRC_TOO_LONG;
            continue;
        }
        if (c == '@') {
            int32_t startLine = *line;
            if (skipAtComment(f, line, nullptr) != 0) {
                *line = startLine;
                buf[len] = 0;
                return SRC_OPEN_AT_IN_STATEMENT;
            }
            continue;
        }
        if (c == '#') return readDirectiveLine(f, buf, maxLen, line, true); // drops the text so far
        if (!store(c)) return SRC_TOO_LONG;
    }
    buf[len] = 0;
    if (endLine) *endLine = *line;
    if (inLit) return SRC_OPEN_STRING;
    if (endedAtSemicolon) {
        r = srcSkipToStatement(f, nullptr, line);
        if (r < SRC_EOF) return r;
        return len;
    }
    *eof = 1;
    return len;
}

const char* srcSplitTextStatement(CompileSession* cp, char* out, const char* text) {
    if (!text || !*text) return nullptr;
    const char* p = text;
    int32_t len = 0;
    int32_t brace = 0;
    bool inLit = false;
    bool tooLong = false;
    auto store = [&](char ch) {
        if (len >= STMT_MAX_TEXT) {
            tooLong = true;
            return;
        }
        out[len++] = ch;
    };
    auto openComment = [&]() -> const char* {
        out[len] = 0;
        ++cp->errorCount2;
        compError(cp, ERR_OPEN_COMMENT, nullptr, 0, 0);
        return nullptr;
    };
    while (*p && !tooLong) {
        char c = *p;
        if (c == '\t' || c == '\n' || c == '\f' || c == '\r') c = ' ';
        if (inLit) {
            store(c);
            ++p;
            if (c == '\\' && (*p == '\\' || *p == '"')) {
                store(*p);
                ++p;
            } else if (c == '"') {
                if (*p == '\\') {
                    --len; // continuation: drop up to and including the next quote
                    const char* q = strchr(p + 1, '"');
                    p = q ? q + 1 : p + strlen(p);
                } else {
                    inLit = false;
                }
            }
            continue;
        }
        if (c == ';' && brace == 0) {
            ++p;
            if (*p == ';') {
                store(';');
                ++p;
            }
            break;
        }
        if (c == '/' && p[1] == '/') {
            while (*p && *p != '\n') ++p;
            if (*p) ++p;
            continue;
        }
        if (c == '/' && p[1] == '*') {
            int32_t depth = 1;
            p += 2;
            while (*p && depth > 0) {
                if (p[0] == '/' && p[1] == '*') {
                    ++depth;
                    p += 2;
                } else if (p[0] == '*' && p[1] == '/') {
                    --depth;
                    p += 2;
                } else {
                    ++p;
                }
            }
            if (depth > 0) return openComment();
            continue;
        }
        if (c == '@') {
            const char* q = strchr(p + 1, '@');
            if (!q) return openComment();
            p = q + 1;
            continue;
        }
        ++p;
        if (c == '{') ++brace;
        else if (c == '}') --brace;
        else if (c == '"') inLit = true;
        if (c == ' ' && len > 0 && out[len - 1] == ' ') continue;
        store(c);
    }
    if (tooLong) {
        out[0] = 0;
        ++cp->errorCount;
        char head[64];
        std::memcpy(head, text, sizeof head - 1);
        head[sizeof head - 1] = 0;
        compError(cp, ERR_STATEMENT_TOO_LONG, head, 0, 0);
        return nullptr;
    }
    out[len] = 0;
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

namespace {

void appendLogLine(const char* path, const char* stmt) {
    if (!path || !*path) return;
    FILE* f = fopen(path, "a");
    if (!f) return; // a failing log append is ignored
    fprintf(f, "%s;\n", stmt);
    fclose(f);
}

} // namespace

const char* srcTextStatementStart(const char* text) {
    const char* p = text;
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\f' || *p == '\r') ++p;
        if (p[0] == '/' && p[1] == '/') {
            while (*p && *p != '\n') ++p;
        } else if (p[0] == '/' && p[1] == '*') {
            int32_t depth = 1;
            for (p += 2; *p && depth > 0;) {
                if (p[0] == '/' && p[1] == '*') depth += 1, p += 2;
                else if (p[0] == '*' && p[1] == '/') depth -= 1, p += 2;
                else ++p;
            }
        } else if (*p == '@') {
            const char* q = strchr(p + 1, '@');
            if (!q) return p;
            p = q + 1;
        } else {
            return p;
        }
    }
}

const char* compNextTextStatement(CompileSession* cp, char* out, const char* text, uint8_t** code) {
    const char* next = srcSplitTextStatement(cp, out, text);
    if (!next) return nullptr;
    const char* s = out;
    while (*s == ' ') ++s;
    if (cp->ws) {
        appendLogLine(cp->ws->logFile, s);
        if (cp->ws->comlogOn) appendLogLine(cp->ws->comlogFile, s);
    }
    return next;
}
