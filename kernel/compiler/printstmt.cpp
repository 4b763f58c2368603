// Option and list statements: print, lprint, winprint, format, show, lshow, run, compile, debug,
// saveall and lib. Not the print engine, nor the handlers that apply the words written here.
#include "compiler/printstmt.h"

#include <cctype>
#include <cstring>
#include <strings.h>

#include "compiler/codebuf.h"
#include "compiler/comperror.h"
#include "compiler/compsession.h"
#include "compiler/exprtrans.h"
#include "compiler/filenamearg.h"
#include "compiler/libflags.h"
#include "compiler/stmttrans.h"
#include "compiler/transscan.h"
#include "base/errortable.h"
#include "core/opcodes.h"

namespace {

// Translates option and list statements into code words for the run-time handlers. Operands are
// mostly written first, then the opcode, then its flag words; show puts its opcode in front. The
// print and format options are gathered in a pair of words, one with the settings and a mask that
// says which of them were given. Translators return a TRANS_ status, while the operand helpers
// return 0 on failure, and a null *code then tells a buffer that could not grow from an error in
// the source. On success the cursor is moved past what was read.
enum OptKind { OPT_FORMATS, OPT_STYLE, OPT_M, OPT_M0, OPT_ON, OPT_OFF, OPT_FLUSHFF, OPT_FLUSH, OPT_NOFLUSH };

// One `/` option as read from the table. What value means depends on kind, so the switch in
// transFormatOption has to be changed along with it.
struct PrintOption {
    const char* name;
    OptKind kind;
    uint32_t value;  // formats: mask bit; style: style number, 0x10 for left; M forms: number
    uint32_t aFlag;  // M forms
    uint32_t bFlag;
};

// transFormatOption takes the first entry whose name begins the option text. A name that begins
// with another entry's name must therefore come earlier in the list.
const PrintOption printOptions[] = {
#define ORVEX_PRINT_OPTION(name, kind, value, a, b) {name, kind, value, a, b},
#include "compiler/printoptions.def"
#undef ORVEX_PRINT_OPTION
};
// printOptionName checks its index against PRINT_OPTION_COUNT, so the count and the list have to
// change together.
static_assert(sizeof printOptions / sizeof printOptions[0] == PRINT_OPTION_COUNT);

// -1 means that the character is no separator letter and must be left unread.
int32_t separatorOf(char c) {
    switch (toupper((unsigned char)c)) {
    case 'N': return 0;
    case 'S': return 1;
    case 'C': return 2;
    case 'T': return 3;
    default: return -1;
    }
}

// Gives 1 for a failed write, so that a run of writes joined by || stops at the first failure.
int32_t emit(CompileSession* cp, uint8_t** code, int32_t w) { return codeEmitWord(cp, code, w) ? 1 : 0; }

// Turns the 0 of an operand helper into a status: a null *code means the buffer could not grow and
// translation stops, otherwise the error was in the source.
int32_t result(const uint8_t* const* code) { return *code ? TRANS_ERROR : TRANS_STOP; }

// Blanks and commas, then every `/` option.
int32_t readOptions(CompileSession* cp, const char** cursor, uint32_t* word, uint32_t* mask, int32_t* ff,
                    int32_t fileId, int32_t line) {
    const char* p = skipBlanksCommas(*cursor);
    while (*p == '/') {
        if (transFormatOption(cp, &p, word, mask, ff, fileId, line)) return 1;
        p = skipBlanksCommas(p);
    }
    *cursor = p;
    return 0;
}

// True when the word is all that is left, blanks aside: `on  ` matches ON, `once` does not.
bool restIs(const char* p, const char* word) {
    p = skipSpaces(p);
    size_t n = strlen(word);
    return strncasecmp(p, word, n) == 0 && *skipSpaces(p + n) == 0;
}

// The closing item: the line end (and form feed), or only the form feed after a final `;`.
int32_t closingItem(CompileSession* cp, uint8_t** code, int32_t opcode, bool endsWithSemicolon, uint32_t word,
                    uint32_t flush, int32_t ff) {
    // Room for both characters and the terminator. With no final `;` and a form feed the text is
    // "\n\f"; with a `;` and no form feed it is empty, but the item is still written because it
    // carries the flush bit.
    char text[3];
    int32_t n = 0;
    if (!endsWithSemicolon) text[n++] = '\n';
    if (ff) text[n++] = '\f';
    text[n] = 0;
    if (codeEmitString(cp, code, text, n) || emit(cp, code, opcode) || emit(cp, code, PRINT_CLOSING_MASK) ||
        emit(cp, code, int32_t(word | flush)))
        return 1;
    return 0;
}

} // namespace

const char* printOptionName(int32_t i) {
    return i >= 0 && i < PRINT_OPTION_COUNT ? printOptions[i].name : nullptr;
}

int32_t codeEmitOn(CompileSession* cp, uint8_t** code) { return emit(cp, code, OPC_ON); }
int32_t codeEmitOff(CompileSession* cp, uint8_t** code) { return emit(cp, code, OPC_OFF); }

// The cursor must stand on the slash. word and mask are changed together and only on success, so
// several options add up and a later one overrides an earlier one of the same group. After an
// unknown option the cursor is left just behind the slash.
int32_t transFormatOption(CompileSession* cp, const char** cursor, uint32_t* word, uint32_t* mask,
                          int32_t* formFeed, int32_t fileId, int32_t line) {
    const char* slash = *cursor;
    const char* p = slash + 1;
    const PrintOption* opt = nullptr;
    for (const PrintOption& o : printOptions) {
        if (strncasecmp(p, o.name, strlen(o.name)) == 0) {
            opt = &o;
            break;
        }
    }
    if (!opt) {
        compFail(cp, ERR_SYNTAX, slash, fileId, line);
        *cursor = p;
        return 1;
    }
    p += strlen(opt->name);
    uint32_t w = *word, m = *mask;
    switch (opt->kind) {
    case OPT_FORMATS:
        // Format options touch the mask alone; they choose kinds of data and have no setting in
        // word.
        m |= opt->value;
        break;
    case OPT_STYLE: {
        // A style may be followed directly by a separator letter. T stores 3 * PRT_SEP_UNIT;
        // without a letter the separator becomes 1, the same as S. A style option thus replaces
        // the separator of an earlier one as well.
        int32_t sep = separatorOf(*p);
        if (sep >= 0) ++p;
        else sep = 1;
        w = (w & ~(PRT_STYLE_BITS | PRT_LEFT | PRT_SEP_BITS)) | opt->value | uint32_t(sep) * PRT_SEP_UNIT;
        m |= PMASK_STYLE | PMASK_LEFT | PMASK_SEP;
        break;
    }
    case OPT_M:
        // The number and both flags are replaced as a group, so nothing of an earlier M option
        // remains.
        w = (w & ~(PRT_MNUM_BITS | PRT_A_FLAG | PRT_B_FLAG)) | opt->value * PRT_MNUM_UNIT |
            (opt->aFlag ? PRT_A_FLAG : 0) | (opt->bFlag ? PRT_B_FLAG : 0);
        m |= PMASK_MNUM | PMASK_A | PMASK_B;
        break;
    case OPT_M0:
        w &= ~PRT_MNUM_BITS;
        m |= PMASK_MNUM;
        break;
    case OPT_ON:
        w |= PRT_ON;
        m |= PMASK_ON;
        break;
    case OPT_OFF:
        w &= ~PRT_ON;
        m |= PMASK_ON;
        break;
    case OPT_FLUSHFF:
    case OPT_FLUSH:
    case OPT_NOFLUSH:
        // FLUSHFF, FLUSH and NOFLUSH share one bit, and each also sets the form feed. The last one
        // written wins: NOFLUSH after FLUSHFF clears both.
        if (opt->kind == OPT_NOFLUSH) w &= ~PRT_FLUSH;
        else w |= PRT_FLUSH;
        m |= PMASK_FLUSH;
        *formFeed = opt->kind == OPT_FLUSHFF ? 1 : 0;
        break;
    }
    *word = w;
    *mask = m;
    *cursor = p;
    return 0;
}

int32_t transPrint(CompileSession* cp, const char** cursor, uint8_t** code, int32_t opcode, int32_t fileId,
                   int32_t line) {
    const char* p = skipSpaces(*cursor);
    if (*p == '\\') return compFail(cp, ERR_SYNTAX, p, fileId, line);
    const bool win = opcode == OPC_WINPRINT;
    if (win) {
        // winprint needs its window expression first, so an option, a `$`, a `;` or an empty rest
        // is refused.
        if (*p == '/' || *p == '$' || *p == ';' || !*p) return compFail(cp, ERR_SYNTAX, p, fileId, line);
        cp->assignState = 2;
        int32_t r = exprTranslate(cp, &p, code, EXPR_PRINT_ITEM, cp->inProc, fileId, line);
        // exprTranslate gives 1 on success; any other result goes to the caller as the status.
        if (r != 1) return r;
        // The window operand is already in the code at this point. Each successful path further
        // down writes the matching OPC_ENDWINPRINT.
        if (emit(cp, code, OPC_BEGWINPRINT)) return TRANS_STOP;
        p = skipBlanksCommas(p);
    }
    uint32_t word = 0, mask = 0;
    int32_t ff = 0;
    bool semicolon = false;
    if (*p) {
        // ON or OFF counts as a switch only when nothing else follows, so `print on x` is read as
        // a list of expressions. The switch form writes no mask and setting words after the
        // opcode.
        if (!win && (restIs(p, "ON") || restIs(p, "OFF"))) {
            if (emit(cp, code, restIs(p, "ON") ? OPC_ON : OPC_OFF) || emit(cp, code, opcode)) return TRANS_STOP;
            *cursor = p + strlen(p);
            return TRANS_OK;
        }
        if (readOptions(cp, &p, &word, &mask, &ff, fileId, line)) return TRANS_ERROR;
    }
    // Flush is taken out of the words that go with each item and handed to the closing item alone.
    const uint32_t flush = word & PRT_FLUSH;
    word &= ~PRT_FLUSH;
    mask &= ~PMASK_FLUSH;
    // When neither strings nor string arrays were chosen, the options apply to matrices.
    if (!(mask & (PMASK_STR | PMASK_SA))) mask |= PMASK_MAT;
    for (;;) {
        p = skipBlanksCommas(p);
        if (!*p) break;
        if (*p == ';') {
            semicolon = true;
            break;
        }
        if (*p == '$') {
            // word and mask are not reset between items, so the effect of a `$` lasts for the
            // items after it.
            word &= ~PRT_STYLE_BITS;
            mask |= PMASK_STYLE;
            ++p;
        }
        cp->assignState = 2;
        int32_t r = exprTranslate(cp, &p, code, EXPR_PRINT_ITEM, cp->inProc, fileId, line);
        if (r != 1) return r;
        // Each item is a complete operation: `print a, b` gives a, opcode, mask, word, then b,
        // opcode, mask, word, then the closing item.
        if (emit(cp, code, opcode) || emit(cp, code, int32_t(mask)) || emit(cp, code, int32_t(word)))
            return TRANS_STOP;
    }
    if (semicolon && win) {
        if (emit(cp, code, OPC_ENDWINPRINT)) return TRANS_STOP;
    } else {
        // The closing item has to come before OPC_ENDWINPRINT, as it is still part of the window's
        // output.
        if (closingItem(cp, code, opcode, semicolon, word, flush, ff)) return TRANS_STOP;
        if (win && emit(cp, code, OPC_ENDWINPRINT)) return TRANS_STOP;
    }
    *cursor = p + strlen(p);
    return TRANS_OK;
}

int32_t transFormat(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line) {
    const char* p = skipSpaces(*cursor);
    if (*p == '\\') return compFail(cp, ERR_SYNTAX, p, fileId, line);
    uint32_t word = 0, mask = 0;
    int32_t ff = 0;
    if (readOptions(cp, &p, &word, &mask, &ff, fileId, line)) return TRANS_ERROR;
    if (!(mask & (PMASK_STR | PMASK_SA))) mask |= PMASK_MAT;
    if (*skipSpaces(p)) {
        // Marks that an expression stands in front of the opcode. The form with options alone
        // writes just the opcode, and in both forms the mask and setting words follow.
        mask |= PMASK_WIDTH;
        int32_t r = transExprStatement(cp, &p, code, OPC_FORMAT, fileId, line);
        if (r != TRANS_OK) return r;
    } else if (emit(cp, code, OPC_FORMAT)) {
        return TRANS_STOP;
    }
    if (emit(cp, code, int32_t(mask)) || emit(cp, code, int32_t(word))) return TRANS_STOP;
    *cursor = p;
    return TRANS_OK;
}

// Bits of previous outside SHOW_ALL are kept, and unknown letters are ignored. The three low bits
// start set and the kind letters collect their own bits. For example "gp" gives low = 5 and kinds
// = 0x10, so 0x15 is added.
int32_t showParseLetters(int32_t previous, const char* letters) {
    int32_t flags = previous & ~SHOW_ALL;
    int32_t low = 7;
    bool g = false, l = false, anyKind = false;
    int32_t kinds = 0;
    for (const char* p = letters; *p; ++p) {
        switch (tolower((unsigned char)*p)) {
        case 'n': low &= ~1; break;
        case 'g': g = true; break;
        case 'l': l = true; break;
        case 's': kinds |= 0x8; anyKind = true; break;
        case 'p': kinds |= 0x10; anyKind = true; break;
        case 'f': kinds |= 0x20; anyKind = true; break;
        case 'm': kinds |= 0x40; anyKind = true; break;
        case 'k': kinds |= 0x80; anyKind = true; break;
        case 't': kinds |= 0x100; anyKind = true; break;
        case 'a': kinds |= 0x200; anyKind = true; break;
        default: break;
        }
    }
    if (g) low = (low & ~2) | 4;
    // Applied after g, so l wins when both are given: 7 becomes 5 and then 3, the same as for l
    // alone.
    if (l) low = (low & ~4) | 2;
    // Without a kind letter all seven kinds are chosen: 0x3f8 is the sum of the bits from 0x8 to
    // 0x200.
    return flags | low | (anyKind ? kinds : 0x3f8);
}

int32_t transShow(CompileSession* cp, const char** cursor, uint8_t** code, int32_t opcode, int32_t fileId,
                  int32_t line) {
    if (emit(cp, code, opcode)) return TRANS_STOP;
    const char* p = skipSpaces(*cursor);
    char letters[SHOW_LETTERS_MAX + 1] = "";
    int32_t n = 0;
    bool options = false;
    // A slash or dash counts as an option only with a letter behind it; otherwise it begins the
    // pattern. Letters of several options are joined, so `/g /p` equals `/gp`.
    while ((*p == '/' || *p == '-') && isalpha((unsigned char)p[1])) {
        options = true;
        for (++p; isalpha((unsigned char)*p); ++p)
            if (n < SHOW_LETTERS_MAX) letters[n++] = *p;
        letters[n] = 0;
        p = skipSpaces(p);
    }
    int32_t flags = options ? showParseLetters(0, letters) : SHOW_ALL;
    const char* s = p;
    while (*p && *p != ' ') ++p;
    if (p - s > SHOW_PATTERN_MAX) return compFail(cp, ERR_SYNTAX, s, fileId, line);
    // The pattern goes into the code at a fixed size, so the bytes behind the text are zeroed
    // rather than left undefined.
    char pattern[SHOW_PATTERN_BYTES] = {};
    memcpy(pattern, s, size_t(p - s));
    if (emit(cp, code, flags)) return TRANS_STOP;
    uint8_t* room = codeBufReserve(cp, *code, SHOW_PATTERN_BYTES);
    if (!room) {
        *code = nullptr;
        return TRANS_STOP;
    }
    // The write goes through the pointer that the reservation returned, and *code is set from it,
    // not from its old value.
    memcpy(room, pattern, SHOW_PATTERN_BYTES);
    *code = room + SHOW_PATTERN_BYTES;
    *cursor = p + strlen(p);
    return TRANS_OK;
}

// Accepts `^` with a variable, a quoted name or a bare name. Returns 1, or 0 on failure, and
// leaves the opcode to the caller.
int32_t transRunFileOperand(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line) {
    const char* p = *cursor;
    char text[FILENAME_ARG_MAX + 1];
    int32_t n = 0;
    if (*p == '^') {
        ++p;
        if (!transSaveLoadSymbol(cp, &p, code, cp->inProc, fileId, line)) return 0;
        *cursor = p;
        return 1;
    }
    if (*p == '"') {
        if (!transReadQuoted(cp, &p, text, &n, fileId, line)) return 0;
    } else {
        const char* s = p;
        while (*p && *p != '=' && *p != ',') ++p;
        // A bare name may contain blanks, and only those at its end are cut: `my file.g  ` gives
        // "my file.g". An `=` or a comma ends it.
        const char* e = p;
        while (e > s && e[-1] == ' ') --e;
        if (e == s) return compFail(cp, ERR_SYNTAX, s, fileId, line);
        // The length is checked before the copy, since text holds just FILENAME_ARG_MAX characters
        // and the terminator.
        if (e - s > FILENAME_ARG_MAX) return compFail(cp, ERR_INVALID_FILENAME, s, fileId, line);
        n = int32_t(e - s);
        memcpy(text, s, size_t(n));
        text[n] = 0;
    }
    if (codeEmitString(cp, code, text, n)) return 0;
    *cursor = p;
    return 1;
}

namespace {

// An option word followed by a blank or the end.
bool optionWord(const char* p, const char* word, bool matchCase) {
    // The check behind the word keeps `-xop` from passing as `-xo`.
    size_t n = strlen(word);
    bool same = matchCase ? strncmp(p, word, n) == 0 : strncasecmp(p, word, n) == 0;
    return same && (p[n] == 0 || p[n] == ' ');
}

} // namespace

int32_t transRunCompileDebug(CompileSession* cp, const char** cursor, uint8_t** code, int32_t opcode,
                             int32_t fileId, int32_t line) {
    const char* p = skipSpaces(*cursor);
    int32_t flags[3] = {0, 0, 0};
    if (opcode == OPC_RUN) {
        if (optionWord(p, "-r", false)) {
            flags[0] = 1;
            p = skipSpaces(p + 2);
        }
        if (!transRunFileOperand(cp, &p, code, fileId, line)) return result(code);
    } else if (opcode == OPC_COMPILE) {
        // The position in this list is also the position in flags and so the order of the words in
        // the code. `compile -roe a.g` writes 0, 0, 1, whatever order several options were typed
        // in.
        static const char* const options[] = {"-xo", "-roc", "-roe"};
        while (*p == '-') {
            int32_t i = 0;
            while (i < 3 && !optionWord(p, options[i], true)) ++i;
            // Any other `-` word is refused here rather than read as the source name.
            if (i == 3) return compFail(cp, ERR_SYNTAX, p, fileId, line);
            flags[i] = 1;
            p = skipSpaces(p + strlen(options[i]));
        }
        if (!*p) return compFail(cp, ERR_SYNTAX, p, fileId, line);
        if (!transFileNameArg(cp, &p, code, cp->inProc, fileId, line)) return result(code);
        p = skipSpaces(p);
        // The second file name is optional.
        if (*p && !transFileNameArg(cp, &p, code, cp->inProc, fileId, line)) return result(code);
    } else {
        if (!*p) return compFail(cp, ERR_SYNTAX, p, fileId, line);
        if (!transFileNameArg(cp, &p, code, cp->inProc, fileId, line)) return result(code);
    }
    p = skipSpaces(p);
    // Also catches what a bare run name stopped at, so `run a.g, b` is refused at the comma.
    if (*p) return compFail(cp, ERR_SYNTAX, p, fileId, line);
    if (emit(cp, code, opcode)) return TRANS_STOP;
    // The number of flag words depends on the opcode: one for run, three for compile, none for
    // debug. The handlers must read exactly as many.
    int32_t nflags = opcode == OPC_RUN ? 1 : opcode == OPC_COMPILE ? 3 : 0;
    for (int32_t i = 0; i < nflags; ++i)
        if (emit(cp, code, flags[i])) return TRANS_STOP;
    *cursor = p;
    return TRANS_OK;
}

// Takes exactly one file name. Anything left behind it is an error, and the message then shows the
// whole argument from its start.
int32_t transSaveall(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line) {
    const char* start = skipSpaces(*cursor);
    const char* p = start;
    if (!*p) return compFail(cp, ERR_SYNTAX, start, fileId, line);
    if (!transFileNameArg(cp, &p, code, cp->inProc, fileId, line)) return result(code);
    if (*skipSpaces(p)) return compFail(cp, ERR_SYNTAX, start, fileId, line);
    if (emit(cp, code, OPC_SAVEALL)) return TRANS_STOP;
    *cursor = p;
    return TRANS_OK;
}

int32_t transLibStatement(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line) {
    // The three calls of libParseFlags work on this same value, so flags may stand before, between
    // or after the one or two file names. They are written once, behind the opcode.
    int32_t flags = LIB_FLAGS_DEFAULT;
    const char* p = *cursor;
    if (!libParseFlags(cp, &p, &flags, fileId, line)) return TRANS_ERROR;
    if (!*p) return compFail(cp, ERR_SYNTAX, p, fileId, line);
    if (!transFileNameArg(cp, &p, code, cp->inProc, fileId, line)) return result(code);
    if (!libParseFlags(cp, &p, &flags, fileId, line)) return TRANS_ERROR;
    if (*p) {
        if (!transFileNameArg(cp, &p, code, cp->inProc, fileId, line)) return result(code);
        if (!libParseFlags(cp, &p, &flags, fileId, line)) return TRANS_ERROR;
    }
    p = skipSpaces(p);
    if (*p) return compFail(cp, ERR_SYNTAX, p, fileId, line);
    if (emit(cp, code, OPC_LIB) || emit(cp, code, flags)) return TRANS_STOP;
    *cursor = p;
    return TRANS_OK;
}
