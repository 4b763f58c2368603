// Rendering of scalars, matrices, complex values, strings, string arrays, N-d arrays and sparse
// matrices as fields and label text. Each field is formatted completely in a bounded buffer,
// then written once per channel; number text runs under the "C" locale.
#include "output/printengine.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <pthread.h>

#include "core/structvalue.h"
#include "state/callframe.h"
#include "core/codewords.h"
#include "values/dblclassify.h"
#include "core/messages.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "core/valsparse.h"
#include "state/execstate.h"
#include "state/interrupts.h"
#include "state/threadslots.h"
#include "state/workspace.h"
#include "values/dfmeta.h"
#include "files/dataframes/dfrecords.h"
#include "files/dataframes/dftext.h"
#include "core/fieldtext.h"
#include "output/outerrors.h"
#include "output/outfile.h"
#include "output/outlocale.h"
#include "output/printformat.h"
#include "sparselib/sparsematrix.h"
#include "sparselib/sparsetriplets.h"

namespace {

// Renders the values an instruction left on the stack as text for the screen and output file, or
// for the printer spool. printValues settles the format words for the call, then hands each cell
// above the frame base, lowest first, to the renderer for its type. The renderers share one
// Printer, whose field buffer is refilled for each element and whose fail and flush flags gather
// what happened on the way. Their text leaves through printEmit, which picks the channel by route
// and reports a short write. Interrupts are polled between elements or text pieces, and the cells
// are released only after rendering ends.
constexpr uint32_t CHAR_PRECISION_MAX = 16;
constexpr int32_t MISSING_TEXT_MAX = 8;
constexpr uint64_t PLANE_HEADER_BUFFER = 65536;

// State of one printValues call. The format words are private copies, so options given with the
// statement do not reach the workspace settings. Because field is shared by the renderers, its
// content must be emitted before the next element is formatted.
struct Printer {
    Workspace* ws;
    ExecState* st;
    int32_t route;
    bool fail = false;
    bool flush = false;
    uint32_t fmt[3];
    char field[PRINT_FIELD_BUFFER];
};

// What one value prints with.
struct ValueFormat {
    uint32_t word;
    // The width, the precision for numbers, and the precision for text held in the bytes of a
    // double. The last two differ only in character style.
    int32_t w, p, pc;
    PrintFormats f;
};

// Only ever sets fail, never clears it, so one bad write among many is still seen when the
// renderer returns. The field flag lets the channel move the text to a new line rather than split
// it.
void emit(Printer& pr, const char* text, uint64_t len, bool field) {
    if (!printEmit(pr.ws, pr.st, pr.route, text, len, field)) pr.fail = true;
}
void emitText(Printer& pr, const char* text) { emit(pr, text, std::strlen(text), false); }
void emitField(Printer& pr, const char* text) { emit(pr, text, std::strlen(text), true); }

// The buffer must hold nine bytes. Clearing all nine first keeps the text terminated even when the
// workspace setting fills all eight characters.
void missingText(const Workspace* ws, char* m) {
    std::memset(m, 0, MISSING_TEXT_MAX + 1);
    std::memcpy(m, ws->missingPrint, strnlen(ws->missingPrint, MISSING_TEXT_MAX));
}

bool isMissing(double x) { return dblClassify(&x) == DBL_CLASS_QNAN; }

// Takes the flags from the word chosen by which, but width and precision from the matrix word.
// Calling it also records the flush request, so renderers call it before any early return for
// missing data.
ValueFormat valueFormat(Printer& pr, int32_t which, int32_t complex) {
    ValueFormat v;
    v.word = pr.fmt[which];
    uint32_t m = pr.fmt[PF_MAT]; // numbers, characters and labels take width and precision from /MAT
    v.w = int32_t(pfWidth(m));
    v.p = int32_t(pfPrecision(m));
    v.pc = v.p;
    // In character style the precision is raised to at least the width so text is not cut short of
    // its field, and the character precision stops at 16, the bytes of a complex pair. Width 20
    // with precision 8 gives p = 20 and pc = 16.
    if (pfStyle(m) == 0) {
        v.p = v.w > v.p ? v.w : v.p;
        v.pc = v.p < int32_t(CHAR_PRECISION_MAX) ? v.p : int32_t(CHAR_PRECISION_MAX);
    }
    buildPrintFormats(pr.ws, v.word, complex, &v.f);
    if (v.word & PF_FLUSH) pr.flush = true;
    return v;
}

// Row label of the governing word: before (after = false) or after a row.
void rowLabel(Printer& pr, uint32_t word, bool after, bool singleRow, uint64_t number, bool sparse) {
    bool A = (word & PF_A) != 0, B = (word & PF_B) != 0;
    // Callers ask both before and after a row. The A flag picks one of the two calls, so a row
    // never gets its label twice.
    if (A != after) return;
    // A lone row is labelled only when the B flag is set; with several rows that flag makes no
    // difference.
    if (singleRow && !B) return;
    switch (pfLabelMode(word)) {
    case 1: emitText(pr, "\n"); break;
    case 2: emitText(pr, "\n\n"); break;
    case 3: {
        char b[64];
        std::snprintf(b, sizeof b, (sparse && !after) ? "\nNZE %u\n" : "\nRow %u\n", unsigned(number));
        emitText(pr, b);
        break;
    }
    default: break;
    }
}

// A real number in one field (step 4 of the engine).
void numberText(Printer& pr, const ValueFormat& v, double x, char* out, uint64_t size, bool complex) {
    const char* textFmt = v.f.text;
    double n;
    if (specialValueText(pr.ws, x, &n, out, size, v.w, textFmt)) return;
    // Negative zero compares equal to 0.0, so this passes plain zero on for both and the sign of a
    // stored -0.0 does not reach the formatter.
    fieldPrintNumber(out, size, v.f.number, v.w, v.p, n == 0.0 ? 0.0 : n);
    if (!pr.ws->signedZeros) blankZeroSign(out, ' ');
    (void)complex;
}

// Writes the imaginary half, starting with its joiner. The sign lives in the joiner, so the number
// itself is formatted from its absolute value: -2.5 becomes " - " followed by 2.5.
void imagText(Printer& pr, const ValueFormat& v, double y, char* out, uint64_t size) {
    double n;
    char t[PRINT_FIELD_BUFFER / 2 - 4]; // room for the joiner in out
    if (specialValueText(pr.ws, y, &n, t, sizeof t, v.w, v.f.imagText)) {
        std::snprintf(out, size, " + %s", t);
        return;
    }
    if (n == 0.0) {
        // A zero imaginary part prints as blanks of the same extent, so that columns stay aligned:
        // three for the joiner, one for the character after the number, and one more if the format
        // has a separator. Width 16 without a separator gives 20 blanks.
        int32_t blanks = v.w + 4 + (pfSeparator(v.word) ? 1 : 0);
        std::snprintf(out, size, "%*s", blanks, "");
        return;
    }
    fieldPrintNumber(t, sizeof t, v.f.imagNumber, v.w, v.p, std::fabs(n));
    std::snprintf(out, size, "%s%s", n > 0 ? " + " : " - ", t);
    if (!pr.ws->signedZeros) blankZeroSign(out, '+');
}

// Eight bytes of a double as text.
void bytesText(double x, char* b) {
    // Needs nine bytes at b. A zero byte inside the double ends the text early, so shorter texts
    // come out at their own length.
    std::memcpy(b, &x, 8);
    b[8] = '\0';
}

// One element: character display, special values, numbers and complex numbers.
void elementField(Printer& pr, const ValueFormat& v, const double* re, const double* im, uint64_t i,
                  int32_t charPrec) {
    // A null im means a real value. In character style a missing real part prints the missing text
    // alone and drops the imaginary part, while a missing imaginary part merely adds nothing.
    // charPrec applies only to real values; complex text uses v.pc because two doubles can hold 16
    // characters.
    char* out = pr.field;
    double x = re[i];
    if (pfStyle(v.word) == 0) {
        char m[MISSING_TEXT_MAX + 1];
        if (im) {
            double y = im[i];
            char t[17] = {};
            if (isMissing(x)) {
                missingText(pr.ws, m);
                fieldPrintText(out, PRINT_FIELD_BUFFER, v.f.text, v.w, m);
                emitField(pr, out);
                return;
            }
            char a[9], b[9];
            bytesText(x, a);
            bytesText(y, b);
            std::snprintf(t, sizeof t, "%.8s%.8s", a, isMissing(y) ? "" : b);
            std::snprintf(out, PRINT_FIELD_BUFFER, v.f.character, v.w, v.pc, t);
        } else if (isMissing(x)) {
            missingText(pr.ws, m);
            fieldPrintText(out, PRINT_FIELD_BUFFER, v.f.text, v.w, m);
        } else {
            char a[9];
            bytesText(x, a);
            std::snprintf(out, PRINT_FIELD_BUFFER, v.f.character, v.w, charPrec, a);
        }
        emitField(pr, out);
        return;
    }
    if (!im) {
        numberText(pr, v, x, out, PRINT_FIELD_BUFFER, false);
    } else {
        // Each half is limited to 1022 characters, so the joined text of at most 2044 and its
        // terminator fit the 2048-byte field.
        char r[PRINT_FIELD_BUFFER / 2 - 1], j[PRINT_FIELD_BUFFER / 2 - 1];
        numberText(pr, v, x, r, sizeof r, true);
        imagText(pr, v, im[i], j, sizeof j);
        std::snprintf(out, PRINT_FIELD_BUFFER, "%s%s", r, j);
    }
    emitField(pr, out);
}

void emptyField(Printer& pr, const ValueFormat& v) {
    fieldPrintText(pr.field, PRINT_FIELD_BUFFER, v.f.text, v.w, "{}");
    emitField(pr, pr.field);
}

// Ends the unfinished line with a newline and sets fail, which makes the renderers' loops give up
// and printValues return -1. Callers must leave their loop when this returns true.
bool stopRequested(Printer& pr) {
    if (!printInterrupted(pr.st)) return false;
    emitText(pr, "\n");
    pr.fail = true;
    return true;
}

void printScalar(Printer& pr, const ValueCell* c) {
    ValueFormat v = valueFormat(pr, PF_MAT, 0);
    rowLabel(pr, v.word, false, true, 1, false);
    // The value sits in the cell itself, not in a block, so its address serves as a one-element
    // array.
    elementField(pr, v, &c->value, nullptr, 0, v.pc);
    rowLabel(pr, v.word, true, true, 1, false);
    stopRequested(pr);
}

// rows x cols elements at re (im for complex), labels numbered from 1.
bool printPlane(Printer& pr, const ValueFormat& v, const double* re, const double* im, int64_t rows, int64_t cols,
                bool empty, int32_t charPrec, bool singleRowAsSeveral, ValueCell* frame = nullptr) {
    // singleRowAsSeveral keeps the label of a one-row dataframe, which a single row would
    // otherwise lose unless the B flag is set.
    bool single = rows == 1 && !singleRowAsSeveral;
    for (int64_t r = 0; r < rows; ++r) {
        rowLabel(pr, v.word, false, single, uint64_t(r + 1), false);
        for (int64_t c = 0; c < cols; ++c) {
            char text[PRINT_FIELD_BUFFER];
            // Elements are stored row by row, so in a plane of 3 columns row 1, column 2 (from
            // zero) is element 5. A null label means the column has no text of its own and the
            // element prints as a number.
            const char* label = frame ? dfElementText(pr.ws, frame, uint64_t(r * cols + c), 0, text, sizeof text) : nullptr;
            if (empty) {
                emptyField(pr, v);
            } else if (label) { // labels and dates of dataframe columns
                fieldPrintText(pr.field, PRINT_FIELD_BUFFER, v.f.text, v.w, label);
                emitField(pr, pr.field);
            } else {
                elementField(pr, v, re, im, uint64_t(r * cols + c), charPrec);
            }
            if (stopRequested(pr)) return false;
        }
        rowLabel(pr, v.word, true, single, uint64_t(r + 1), false);
    }
    return true;
}

// A dataframe's header: the label before the first row, then every column's name in a field of the
// width, cut to it (an empty name for a column without a record). The first row's label ends the line.
void printFrameHeader(Printer& pr, const ValueFormat& v, const ColumnMetainfo* mi, int64_t cols) {
    rowLabel(pr, v.word, false, false, 1, false);
    for (int64_t j = 0; j < cols && !pr.fail; ++j) {
        const ColumnMetadata* r = dfSlotRecord(pr.ws, mi, j);
        // The width is passed a second time as the precision, which is what cuts a long name: at
        // width 8 a 12-character name keeps its first 8.
        std::snprintf(pr.field, PRINT_FIELD_BUFFER, v.f.character, v.w, v.w, r && r->name ? r->name : "");
        emitField(pr, pr.field);
    }
}

void printMatrix(Printer& pr, ValueCell* c) {
    bool complex = valIsComplex(c);
    ValueFormat v = valueFormat(pr, PF_MAT, complex ? 1 : 0);
    if (!c->data) return;
    const double* re = static_cast<const double*>(c->data);
    // All imaginary parts follow all real parts, so a 2x3 complex matrix has its first imaginary
    // value at element 6.
    const double* im = complex ? re + c->rows * c->cols : nullptr;
    // Text and date columns of a dataframe print their texts; a dataframe whose metainfo this
    // workspace cannot find prints as a plain matrix.
    ValueCell* frame = !complex && (c->flags & VF_METADATA) ? c : nullptr;
    const ColumnMetainfo* mi = frame ? dfCellMetainfo(pr.ws, frame) : nullptr;
    if (!mi) frame = nullptr;
    if (frame) printFrameHeader(pr, v, mi, c->cols);
    printPlane(pr, v, re, im, c->rows, c->cols, valIsEmpty(c), v.w, frame != nullptr, frame);
}

// Splits long text so that an interrupt can be noticed between pieces: 2500 characters go out as
// 1023, 1023 and 454. After a stop the rest is dropped and fail is set.
void writePieces(Printer& pr, const char* text, uint64_t n, bool field) {
    while (n > 0) {
        uint64_t k = n < PRINT_TEXT_PIECE ? n : PRINT_TEXT_PIECE;
        emit(pr, text, k, field);
        text += k;
        n -= k;
        if (stopRequested(pr)) return;
    }
}

// Serves both a string, treated as a table of one row and one column, and a string array. Unlike
// numbers, these take width and precision from their own format word, not from the matrix word.
void printTextTable(Printer& pr, ValueCell* c, int32_t which) {
    ValueFormat v = valueFormat(pr, which, 0);
    uint64_t w = pfWidth(v.word), prec = pfPrecision(v.word);
    bool noLimit = (v.word & PF_ZERO_OR_NOLIMIT) != 0, left = (v.word & PF_LEFT) != 0;
    char sep = pfSeparatorChar(v.word);
    bool isString = valType(c) == VT_STRING;
    int64_t rows = isString ? 1 : c->rows, cols = isString ? 1 : c->cols;
    bool single = rows == 1;
    for (int64_t r = 0; r < rows && !pr.fail; ++r) {
        rowLabel(pr, v.word, false, single, uint64_t(r + 1), false);
        for (int64_t k = 0; k < cols && !pr.fail; ++k) {
            if (valIsEmpty(c)) {
                std::snprintf(pr.field, PRINT_FIELD_BUFFER, left ? "%-*s" : "%*s", int(w), "{}");
                emitField(pr, pr.field);
                if (sep) emit(pr, &sep, 1, true);
                continue;
            }
            const char* s = isString ? static_cast<const char*>(c->data) : valStringElement(c, uint64_t(r * cols + k));
            if (!s) s = "";
            uint64_t n = std::strlen(s);
            // Text is cut to the precision before padding is worked out. With width 10 and
            // precision 3, "alpha" becomes "alp" and gets 7 blanks, in front or behind according
            // to the left flag.
            if (!noLimit && n > prec) n = prec;
            uint64_t pad = n < w ? w - n : 0;
            if (n + pad == 0) continue; // an empty field writes nothing, not even the separator
            char blanks[256];
            std::memset(blanks, ' ', sizeof blanks);
            if (!left && pad) emit(pr, blanks, pad, true);
            writePieces(pr, s, n, true);
            if (left && pad) emit(pr, blanks, pad, true);
            if (sep) emit(pr, &sep, 1, true);
        }
        rowLabel(pr, v.word, true, single, uint64_t(r + 1), false);
    }
}

void printString(Printer& pr, ValueCell* c) {
    // With field formatting off the text goes out as it is, without labels, padding or separator.
    // valueFormat is not called on this path, so the flush flag has to be picked up here.
    if (!(pr.fmt[PF_STR] & PF_ON)) {
        if (pr.fmt[PF_STR] & PF_FLUSH) pr.flush = true;
        if (!c->data || c->cols <= 1) return;
        const char* s = static_cast<const char*>(c->data);
        // cols counts the terminator, so at most cols - 1 characters are printed, and fewer if a
        // zero byte comes earlier.
        writePieces(pr, s, strnlen(s, uint64_t(c->cols - 1)), false);
        return;
    }
    printTextTable(pr, c, PF_STR);
}

// The block holds N orders first and then the elements, with imaginary parts after all the real
// ones. The last two orders form a plane; the leading ones select which plane. Nothing is printed
// when the orders ask for more elements than the block holds.
void printArray(Printer& pr, ValueCell* c) {
    bool complex = valIsComplex(c);
    ValueFormat v = valueFormat(pr, PF_MAT, complex ? 1 : 0);
    if (!c->data || c->rows < 1) return;
    const double* orders = static_cast<const double*>(c->data);
    int64_t N = c->rows;
    const double* elems = orders + N;
    uint64_t total = 1;
    if (uint64_t(N) > c->size) return;
    for (int64_t k = 0; k < N; ++k) {
        double o = orders[k] >= 1 ? orders[k] : 0;
        if (o > double(c->size)) return; // no block holds that many elements
        // Tested in floating point before multiplying, so the integer total cannot overflow. An
        // order below 1, or NaN, counts as zero and makes the total zero.
        if (o != 0 && double(total) * o > double(c->size)) return;
        total *= uint64_t(o);
    }
    // The orders take up N entries of the block and complex data needs twice the total. Orders 2,
    // 3, 4 need 3 + 24 = 27 entries when real and 3 + 48 = 51 when complex.
    if (uint64_t(N) > c->size || total > (c->size - uint64_t(N)) / (complex ? 2 : 1)) return; // orders beyond the block
    const double* im = complex ? elems + total : nullptr;
    if (N == 1) {
        printPlane(pr, v, elems, im, 1, int64_t(orders[0]), valIsEmpty(c), v.pc, false);
        return;
    }
    int64_t rows = int64_t(orders[N - 2]), cols = int64_t(orders[N - 1]);
    uint64_t planeSize = uint64_t(rows) * uint64_t(cols);
    // Orders 2, 3, 4 give a plane of 12 elements and 24 / 12 = 2 planes. A plane without elements
    // gives no planes, which also avoids a division by zero.
    uint64_t planes = planeSize ? total / planeSize : 0;
    double* index = static_cast<double*>(std::calloc(size_t(N), sizeof(double)));
    char* header = static_cast<char*>(std::malloc(PLANE_HEADER_BUFFER));
    if (!index || !header) {
        std::free(index);
        std::free(header);
        pr.fail = true;
        outRaise(pr.st, ERR_NOMEM, nullptr);
        return;
    }
    for (int64_t k = 0; k < N - 2; ++k) index[k] = 1;
    for (uint64_t pl = 0; pl < planes && !pr.fail; ++pl) {
        if (N > 2) {
            int n = std::snprintf(header, PLANE_HEADER_BUFFER, "\n\nPlane [%1.0f", index[0]);
            // snprintf returns the length it wanted, so n can pass the buffer's end. Checking n
            // before each append keeps the remaining size from wrapping round to a huge unsigned
            // value.
            for (int64_t k = 1; k < N - 2 && n > 0 && uint64_t(n) < PLANE_HEADER_BUFFER; ++k)
                n += std::snprintf(header + n, PLANE_HEADER_BUFFER - uint64_t(n), ",%1.0f", index[k]);
            if (n > 0 && uint64_t(n) < PLANE_HEADER_BUFFER)
                std::snprintf(header + n, PLANE_HEADER_BUFFER - uint64_t(n), ",.,.] \n");
            emitText(pr, header);
        }
        const double* re = elems + pl * planeSize;
        const double* pim = im ? im + pl * planeSize : nullptr;
        // A stop leaves by break rather than return, so index and header are still freed below.
        if (!printPlane(pr, v, re, pim, rows, cols, valIsEmpty(c), v.pc, false)) break;
        // With leading orders 2 and 3 the headers run [1,1], [1,2], [1,3], [2,1]: an index at its
        // order goes back to 1 and carries to the one on its left.
        for (int64_t k = N - 3; k >= 0; --k) { // odometer, last leading index fastest
            if (index[k] < orders[k]) {
                index[k] += 1;
                break;
            }
            index[k] = 1;
        }
    }
    std::free(index);
    std::free(header);
}

// Prints each nonzero element as its value, row number and column number, both counted from 1.
// Labels number the nonzero elements, not the matrix rows.
void printSparse(Printer& pr, ValueCell* c) {
    bool complex = valIsComplex(c);
    ValueFormat v = valueFormat(pr, PF_MAT, complex ? 1 : 0);
    if (valIsEmpty(c) || !c->data) {
        fieldPrintText(pr.field, PRINT_FIELD_BUFFER, v.f.text, v.w, "{}");
        emitText(pr, pr.field);
        return;
    }
    const SparseMatrix* m = static_cast<const SparseMatrix*>(c->data);
    complex = sparseIsComplex(m);
    // The matrix itself decides whether it is complex. If the cell's flag disagrees, the formats
    // are rebuilt to match the data that will be fetched.
    if (complex != valIsComplex(c)) v = valueFormat(pr, PF_MAT, complex ? 1 : 0);
    uint64_t n = sparseGetProperty(m, SPARSE_PROP_NNZ);
    if (n == 0) {
        emitText(pr, "No non-zero values");
        return;
    }
    uint64_t valueWords = complex ? 2 * n : n;
    // One allocation holds the values, then the row numbers, then the column numbers. Five complex
    // elements take 10 + 5 + 5 = 20 doubles, with imaginary parts from 5, rows from 10 and columns
    // from 15.
    double* block = static_cast<double*>(std::malloc(sizeof(double) * (valueWords + 2 * n)));
    if (!block) {
        outRaise(pr.st, ERR_NOMEM, nullptr);
        pr.fail = true;
        return;
    }
    double* values = block;
    double* ri = block + valueWords;
    double* ci = ri + n;
    SparseStatus s = complex ? sparseGetTripletsComplex(m, SPARSE_BASE_ONE, n, values, ri, ci)
                             : sparseGetTriplets(m, SPARSE_BASE_ONE, values, ri, ci);
    if (s != 0) {
        std::free(block);
        outRaise(pr.st, sparseStatusToError(uint32_t(s)), nullptr);
        outfileClose(pr.ws, pr.st);
        pr.fail = true;
        return;
    }
    uint32_t word = v.word;
    char idxFmt[PF_FORMAT_TEXT];
    char sep[2] = {pfSeparatorChar(word), '\0'};
    std::snprintf(idxFmt, sizeof idxFmt, "%%%s%s%s*.*f%s", (word & PF_LEFT) ? "- " : "", (word & PF_SIGN) ? "+" : "",
                  (word & PF_ZERO_OR_NOLIMIT) ? "0" : "", sep);
    // Row and column numbers print without decimals, so the precision is taken off their width: 16
    // and 8 leave 8. In character style p is at least the width, so the result is 0 when they are
    // equal and the full width when p is larger.
    int32_t iw = (v.p > 0 && v.p <= v.w) ? v.w - v.p : v.w;
    const double* im = complex ? values + n : nullptr;
    for (uint64_t e = 0; e < n && !pr.fail; ++e) {
        rowLabel(pr, word, false, n == 1, e + 1, true);
        elementField(pr, v, values, im, e, v.pc);
        fieldPrintNumber(pr.field, PRINT_FIELD_BUFFER, idxFmt, iw, 0, ri[e]);
        emitField(pr, pr.field);
        fieldPrintNumber(pr.field, PRINT_FIELD_BUFFER, idxFmt, iw, 0, ci[e]);
        emitField(pr, pr.field);
        rowLabel(pr, word, true, n == 1, e + 1, true);
        if (stopRequested(pr)) break;
    }
    std::free(block);
}

// Frees a printed cell's block only if the cell owns it. Scalars have no block, and references
// leave theirs to the owner. Clearing data afterwards keeps a later look at the cell from reaching
// freed memory.
void releaseCell(Workspace* ws, ValueCell* c) {
    uint32_t t = valType(c);
    if (t == VT_SCALAR || !valOwnsBlock(c) || (c->flags & VF_REFERENCE)) return;
    if (t == VT_OSTRUCT) structValueFree(ws, c);
    else if (t == VT_SPARSEMAT) valFreeSparse(c);
    else valRelease(ws, c);
    c->data = nullptr;
    c->flags |= VF_OWNERSHIP;
}

// Whether the code at pc is the statement's line-end print: a "\n" constant and print.
const uint32_t* lineEndPrint(const uint32_t* p) {
    // Matches the instruction words one by one and gives null at the first difference. On a match
    // it returns the address past the print opcode and its two option words, so the caller can
    // skip the whole pair.
    if (*p != OPC_STRCON_ORVEX) return nullptr;
    ++p;
    codeTakeQword(p); // the word count
    if (codeTakeQword(p) != 2) return nullptr;
    const char* text = reinterpret_cast<const char*>(p);
    if (text[0] != '\n' || text[1] != '\0') return nullptr;
    ++p; // two bytes, padded to a word
    if (*p != OPC_PRINT) return nullptr;
    return p + 3;
}

} // namespace

bool printInterrupted(ExecState* st) {
    // The pending test comes first, so the fuller check, which needs the thread and workspace
    // body, runs only when something is waiting.
    if (!engInterruptPending(st)) return false;
    WorkspaceBody* wb = st->handle ? st->handle->body : nullptr;
    return engCheckInterrupt(wb, nullptr, st, pthread_self()) != 0;
}

bool printEmit(Workspace* ws, ExecState* st, int32_t route, const char* text, uint64_t len, bool field) {
    if (len == 0) return true;
    if (route == PRINT_ROUTE_PRINTER) {
        lprintWrite(ws, st, text, field ? 1 : 0, len);
        return true;
    }
    if (ws->screenOn) {
        // The copy also splits long text into pieces of 1023 characters, leaving one byte for the
        // terminator.
        char piece[PRINT_TEXT_PIECE + 1]; // the hook takes terminated text
        for (uint64_t o = 0; o < len; o += PRINT_TEXT_PIECE) {
            uint64_t k = len - o < PRINT_TEXT_PIECE ? len - o : PRINT_TEXT_PIECE;
            std::memcpy(piece, text + o, k);
            piece[k] = '\0';
            writeOutputText(piece);
        }
    }
    if (st->outputFile && !outfileWrite(ws, st, st->outputFile, text, field ? 1 : 0, len)) {
        // errno and the file name are saved before the file is closed, since closing may change
        // both and the two reports below still need them.
        const int why = errno;
        const std::string name = st->outputFileName;
        outfileClose(ws, st);
        reportWriteFailure(ws, int32_t(OPC_OUTPUT), name.c_str(), why);
        outRaise(st, ERR_DISK_FULL, name.c_str());
        return false;
    }
    return true;
}

int32_t printValues(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                    const uint32_t** pc, int32_t top, int32_t route) {
    // The two words after the opcode say which options were given and their values. pc moves past
    // them before any return, so execution resumes at the next instruction even on failure.
    uint32_t mask = (*pc)[0], value = (*pc)[1];
    *pc += 2;
    int32_t base = frame->top;
    if (top <= base) {
        // With no values to print, a line-end print that follows directly is skipped too, so an
        // empty print does not leave a blank line.
        if (const uint32_t* next = lineEndPrint(*pc)) *pc = next;
        return base;
    }
    Printer* pr = new (std::nothrow) Printer;
    if (!pr) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    pr->ws = ws;
    pr->st = st;
    pr->route = route;
    const uint32_t selects[3] = {PO_MAT, PO_STR, PO_SA};
    for (int32_t k = 0; k < 3; ++k)
        pr->fmt[k] = (mask & selects[k]) ? pfApplyOptions(ws->printFormat[k], mask, value) : ws->printFormat[k];
    if ((mask & PO_FLUSH) && (value & PF_FLUSH)) pr->flush = true;
    {
        OutCLocale cLocale;
        for (int32_t i = base + 1; i <= top; ++i) {
            ValueCell* c = &stack[i];
            if (i > base + 1) emitText(*pr, "\n");
            // fail is cleared for each value because the renderers' loops stop on it; a failure in
            // one value therefore does not cut the next one short. The earlier state is merged
            // back afterwards, so the call still reports it.
            bool failedBefore = pr->fail;
            pr->fail = false;
            switch (valType(c)) {
            case VT_SCALAR: printScalar(*pr, c); break;
            case VT_MAT: printMatrix(*pr, c); break;
            case VT_STRING: printString(*pr, c); break;
            case VT_STRARRAY: printTextTable(*pr, c, PF_SA); break;
            case VT_ARRAY: printArray(*pr, c); break;
            case VT_SPARSEMAT: printSparse(*pr, c); break;
            default: break; // structures, pointers and procedures print nothing
            }
            pr->fail = pr->fail || failedBefore;
        }
    }
    if (pr->flush) {
        if (route == PRINT_ROUTE_PRINTER) lprintFlush(ws, st);
        else flushOutput(0);
    }
    bool failed = pr->fail;
    delete pr;
    // Runs after a failure as well, so the printed cells give up their blocks on both outcomes.
    for (int32_t i = top; i > base; --i) releaseCell(ws, &stack[i]);
    return failed ? -1 : base;
}

int32_t intr_print(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                   int32_t top, const uint32_t** pc) {
    return printValues(ws, st, stack, freed, frame, pc, top, PRINT_ROUTE_SCREEN);
}

int32_t stmt_lprint(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                    int32_t top, const uint32_t** pc) {
    return printValues(ws, st, stack, freed, frame, pc, top, PRINT_ROUTE_PRINTER);
}
