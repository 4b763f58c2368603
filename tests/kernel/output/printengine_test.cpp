// Print engine output byte for byte on values built as cells, under the default and changed formats.
#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

#include "output/printengine.h"
#include "core/opcodes.h"
#include "output/printformat.h"
#include "outtest_env.h"
#include "fulldisk.h"
#include "scratchdir.h"

namespace {

// Prints hand-built cells through printValues and compares the captured text character by
// character. Each print reads two option words, a mask of the format bits to override and their
// values; the remaining bits come from the workspace's format words, which several tests edit
// first. The print helper covers the successful case, where the option words are consumed and the
// stack returns to the frame base. Tests that expect an error, a skipped statement or another
// route build the instruction words themselves and reset top by hand.
const double INF = std::numeric_limits<double>::infinity();
// A NaN with a bit pattern of its own: it prints as the missing symbol, while another NaN pattern
// prints as -NAN.
const double MISSING = std::bit_cast<double>(0x7fffffff00000000ull);

struct Print : OutputFixture {
    // Prints the cells pushed so far with the option words; returns the screen text.
    std::string print(uint32_t mask = 0, uint32_t value = 0) {
        out.clear();
        uint32_t code[4] = {mask, value, 0, 0};
        const uint32_t* pc = code;
        int32_t r = printValues(ws, st, stack, &freed, frame, &pc, top, PRINT_ROUTE_SCREEN);
        // The position must stop right behind the two option words, before the two zero words that
        // follow them.
        EXPECT_EQ(pc, code + 2);
        EXPECT_EQ(r, frame->top);
        top = r;
        return out;
    }
    std::string printOne(const ValueCell& c, uint32_t mask = 0, uint32_t value = 0) {
        push(c);
        return print(mask, value);
    }
    void setMat(uint32_t style, uint32_t w, uint32_t p, uint32_t extra = 0) {
        uint32_t& f = ws->printFormat[PF_MAT];
        // Replaces style, justification, width and precision but keeps the other low bits, so
        // separator and label mode survive. Width and precision fill the upper sixteen bits, eight
        // bits each.
        f = (f & ~(PF_STYLE_MASK | PF_LEFT | 0xffff0000u)) | style | (w << PF_WIDTH_SHIFT) | (p << PF_PREC_SHIFT) | extra;
    }
};

TEST_F(Print, DefaultScalarIsOneSixteenWideFieldAndABlank) {
    // Precision 8 counts significant digits in the default style, trailing zeros included:
    // 1.0000000 is nine characters, padded to 16 and followed by the separator blank.
    EXPECT_EQ(printOne(scalarCell(1)), "       1.0000000 ");
    EXPECT_EQ(printOne(scalarCell(-2.5)), "      -2.5000000 ");
}

TEST_F(Print, DefaultMatrixRowsStartWithALineEnd) {
    EXPECT_EQ(printOne(matCell(2, 2, {1, 2, 3, 4})),
              "\n       1.0000000        2.0000000 \n       3.0000000        4.0000000 ");
}

TEST_F(Print, RowVectorHasNoLeadingLineEndUnlessTheBFormAsksForIt) {
    EXPECT_EQ(printOne(matCell(1, 2, {1, 2})), "       1.0000000        2.0000000 ");
    // Label mode 1 together with PF_B puts a line end before the row even when there is only one.
    EXPECT_EQ(printOne(matCell(1, 2, {1, 2}), PO_MAT | 0x38, (1u << 10) | PF_B),
              "\n       1.0000000        2.0000000 ");
}

TEST_F(Print, ColumnVectorGetsALabelPerRow) {
    EXPECT_EQ(printOne(matCell(2, 1, {1, 2})), "\n       1.0000000 \n       2.0000000 ");
}

TEST_F(Print, SpecialValuesPrintTheirTexts) {
    EXPECT_EQ(printOne(matCell(1, 5, {INF, -INF, MISSING, std::bit_cast<double>(0xfff0000000000001ull),
                                         std::numeric_limits<double>::denorm_min()})),
              "            +INF             -INF                .             -NAN             +DEN ");
}

TEST_F(Print, MissingValueFollowsMsymAndJustification) {
    std::strcpy(ws->missingPrint, "NA");
    EXPECT_EQ(printOne(scalarCell(MISSING)), "              NA ");
    EXPECT_EQ(printOne(scalarCell(MISSING), PO_MAT | 0x3, 2u | PF_LEFT), "NA               ");
}

TEST_F(Print, NegativeZeroPrintsAsPositiveZero) {
    // An exact negative zero loses its sign even with signedZeros on, unlike a small negative
    // number that merely rounds to zero.
    EXPECT_EQ(printOne(scalarCell(-0.0)), "       0.0000000 ");
}

TEST_F(Print, SignedZerosOffBlanksTheSignOfZeroLookingNumbers) {
    setMat(4, 8, 4);
    // Four decimals leave only zeros of -1e-10. With signedZeros on the minus stays; with it off a
    // blank takes its place and the field remains eight wide.
    EXPECT_EQ(printOne(scalarCell(-1e-10)), " -0.0000 ");
    ws->signedZeros = 0;
    EXPECT_EQ(printOne(scalarCell(-1e-10)), "  0.0000 ");
    EXPECT_EQ(printOne(scalarCell(-1.5)), " -1.5000 ");
}

TEST_F(Print, ComplexUsesTheComplexCharacter) {
    EXPECT_EQ(printOne(complexCell(1, 1, {1}, {2})), "       1.0000000 +        2.0000000i ");
    // The sign of the imaginary part moves into the separator and the digits follow without it; an
    // infinite part still shows its own sign.
    EXPECT_EQ(printOne(complexCell(1, 1, {1}, {-2})), "       1.0000000 -        2.0000000i ");
    ws->complexChar = 'j';
    EXPECT_EQ(printOne(complexCell(1, 1, {1}, {INF})), "       1.0000000 +             +INFj ");
}

TEST_F(Print, ComplexZeroImaginaryPartLeavesBlanksForAlignment) {
    // The blanks replace the 16-wide imaginary field, the three characters of " + " and the
    // complex character, then comes the usual separator.
    EXPECT_EQ(printOne(complexCell(1, 1, {1}, {0})), "       1.0000000" + std::string(16 + 4 + 1, ' '));
    setMat(1, 6, 3, 0);
    // Without separator bits the final blank disappears, leaving 6 + 4 blanks; a negative zero
    // imaginary part counts as zero.
    ws->printFormat[PF_MAT] &= ~PF_SEP_MASK;
    EXPECT_EQ(printOne(complexCell(1, 1, {1}, {-0.0})), "     1" + std::string(6 + 4, ' '));
}

TEST_F(Print, FormatRdWithWidthAndPrecision) {
    // The mask names the parts of the format to change. Style and separator come from the second
    // word, width 10 and precision 4 from the stack, so 1/3 prints as 0.3333 padded to ten
    // characters.
    uint32_t code[2] = {PO_MAT | PO_STYLE | PO_JUSTIFY | PO_SEPARATOR | PO_WIDTH_PREC, 4u | (1u << 7)};
    const uint32_t* pc = code;
    push(scalarCell(10));
    push(scalarCell(4));
    EXPECT_EQ(stmt_format(ws, st, stack, &freed, frame, top, &pc), frame->top);
    top = frame->top;
    EXPECT_EQ(printOne(scalarCell(1.0 / 3)), "    0.3333 ");
}

TEST_F(Print, StatementOptionsDoNotOutliveTheStatement) {
    uint32_t before = ws->printFormat[PF_MAT];
    // Style 3 is the exponent form, where precision 8 counts decimals: 2.00000000e+00 has 14
    // characters in the stored width of 16.
    EXPECT_EQ(printOne(scalarCell(2), PO_MAT | PO_STYLE | PO_JUSTIFY, 3u), "  2.00000000e+00 ");
    EXPECT_EQ(ws->printFormat[PF_MAT], before);
}

TEST_F(Print, ReAndLzStyles) {
    setMat(3, 12, 3);
    // 1234.5 lies exactly halfway between 1.234e+03 and 1.235e+03, and the tie goes to the even
    // digit.
    EXPECT_EQ(printOne(scalarCell(1234.5)), "   1.234e+03 ");
    setMat(1, 6, 4, PF_LEFT);
    EXPECT_EQ(printOne(matCell(1, 2, {1.5, 2})), " 1.5    2     "); // "- " flags: the blank flag too
}

TEST_F(Print, LabelModeThreeNumbersRows) {
    EXPECT_EQ(printOne(matCell(2, 1, {1, 2}), PO_MAT | 0x38, 3u << 10),
              "\nRow 1\n       1.0000000 \nRow 2\n       2.0000000 ");
    // PF_B brings out the row label for a scalar too.
    EXPECT_EQ(printOne(scalarCell(5), PO_MAT | 0x38, (3u << 10) | PF_B), "\nRow 1\n       5.0000000 ");
}

TEST_F(Print, ModeZeroAndModeOneLabelsAfterRows) {
    // Mode 0 writes no line ends, so both rows run together on one line; below, mode 1 with PF_A
    // ends each row with one.
    EXPECT_EQ(printOne(matCell(2, 1, {1, 2}), PO_MAT | PO_LABEL, 0), "       1.0000000        2.0000000 ");
    EXPECT_EQ(printOne(matCell(2, 1, {1, 2}), PO_MAT | 0x38, (1u << 10) | PF_A),
              "       1.0000000 \n       2.0000000 \n");
}

TEST_F(Print, UnformattedStringIsWrittenAsItIs) {
    EXPECT_EQ(printOne(stringCell("hello world")), "hello world");
    EXPECT_EQ(printOne(stringCell("")), "");
}

TEST_F(Print, StringWithTheOnBitIsAField) {
    ws->printFormat[PF_STR] |= PF_ON;
    // Keeps the low sixteen bits and sets width 6 and precision 3. While PF_ZERO_OR_NOLIMIT is set
    // the precision is ignored and all six letters print; once it is cleared, "abc" is padded to
    // six.
    ws->printFormat[PF_STR] = (ws->printFormat[PF_STR] & 0x00ffffffu & ~(0xffu << 16)) | (6u << 16) | (3u << 24);
    EXPECT_EQ(printOne(stringCell("abcdef")), "abcdef ");
    ws->printFormat[PF_STR] &= ~PF_ZERO_OR_NOLIMIT;
    EXPECT_EQ(printOne(stringCell("abcdef")), "   abc ");
}

TEST_F(Print, StringArrayElementsArePaddedAndCut) {
    ws->printFormat[PF_SA] = (ws->printFormat[PF_SA] & 0xffffu & ~PF_ZERO_OR_NOLIMIT) | (5u << 16) | (3u << 24);
    // Width 5 and precision 3 turn "bcdef" into two blanks and "bcd"; the empty string still takes
    // five blanks, which keeps the columns aligned.
    EXPECT_EQ(printOne(stringArrayCell(2, 2, {"a", "bcdef", "", "xy"})), "\n    a   bcd \n         xy ");
    ws->printFormat[PF_SA] |= PF_ZERO_OR_NOLIMIT;
    EXPECT_EQ(printOne(stringArrayCell(1, 2, {"a", "bcdefgh"})), "    a bcdefgh ");
}

TEST_F(Print, LongStringArrayElementIsWrittenWholeWithoutLimit) {
    std::string longText(2500, 'z');
    // The default width and precision of 16 must neither cut nor wrap the 2500 characters.
    ws->printFormat[PF_SA] |= PF_ZERO_OR_NOLIMIT;
    std::string got = printOne(stringArrayCell(1, 1, {longText.c_str()}));
    EXPECT_EQ(got, longText + " ");
}

TEST_F(Print, CharacterDisplayShowsTheBytes) {
    setMat(0, 6, 8);
    EXPECT_EQ(printOne(scalarCell(charElement("abc"))), "   abc ");
    // Under style 0 the bytes of each double are shown as text, but a missing value still prints
    // as its symbol.
    EXPECT_EQ(printOne(matCell(1, 2, {charElement("xy"), MISSING})), "    xy      . ");
}

TEST_F(Print, SeveralValuesAreSeparatedByALineEnd) {
    push(scalarCell(1));
    push(stringCell("ab"));
    EXPECT_EQ(print(), "       1.0000000 \nab");
}

TEST_F(Print, NoValueSkipsTheLineEndPrint) {
    // print of a call that returned nothing: the statement's "\n" print is skipped as well
    alignas(8) uint32_t code[16] = {};
    code[0] = 0;
    code[1] = 0;
    code[2] = OPC_STRCON_ORVEX;      // at index 2; its 64-bit words start at index 4
    // One text word and two bytes, the line end and its terminator. The counts fill indices 4 to
    // 7, the text index 8 and the print opcode index 9; its two option words at 10 and 11 bring
    // the end of the skipped statement to 12.
    uint64_t words = 1, bytes = 2;
    std::memcpy(&code[4], &words, 8);
    std::memcpy(&code[6], &bytes, 8);
    std::memcpy(&code[8], "\n\0\0\0", 4);
    code[9] = OPC_PRINT;
    const uint32_t* pc = code;
    EXPECT_EQ(printValues(ws, st, stack, &freed, frame, &pc, top, PRINT_ROUTE_SCREEN), frame->top);
    EXPECT_EQ(pc, code + 12);
    EXPECT_EQ(out, "");
}

TEST_F(Print, NumbersIgnoreTheProcessLocale) {
    bool set = setCommaLocale(LC_ALL);
    if (!set) GTEST_SKIP() << "no comma-decimal locale installed";
    std::string t = printOne(scalarCell(2.5));
    // The locale belongs to the whole process, so it is put back before the result is compared.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(t, "       2.5000000 ");
}

TEST_F(Print, EmptyMatrixPrintsBraces) {
    ValueCell c{};
    valSetEmptyMatrix(&c);
    EXPECT_EQ(printOne(c), "              {} ");
}

TEST_F(Print, ThreeDimensionalArrayPrintsPlanes) {
    ValueCell c{};
    double* d = static_cast<double*>(std::malloc(8 * (3 + 4)));
    // The block starts with the three dimension sizes 2, 1 and 2, followed by the four elements.
    // The cell's rows field holds the number of dimensions, and its size counts all seven doubles.
    double v[] = {2, 1, 2, 1, 2, 3, 4};
    std::memcpy(d, v, sizeof v);
    c.flags = VT_ARRAY;
    c.data = d;
    c.rows = 3;
    c.cols = 1;
    c.size = 7;
    setMat(1, 2, 1);
    EXPECT_EQ(printOne(c), "\n\nPlane [1,.,.] \n 1  2 \n\nPlane [2,.,.] \n 3  4 ");
}

} // namespace

#include "output/outfile.h"
#include "sparselib/sparsematrix.h"
#include "sparselib/sparsetriplets.h"

namespace {

// Builds a sparse cell from parallel lists of values, rows and columns, with indices counted from
// one.
ValueCell makeSparse(uint64_t rows, uint64_t cols, std::initializer_list<double> v, std::initializer_list<double> r,
                     std::initializer_list<double> c) {
    SparseMatrix* m = sparseNewReal(rows, cols);
    std::vector<double> vv(v), rr(r), cc(c);
    // An empty list sets no triplets, but the matrix is still finalized, which gives the all-zero
    // case.
    if (!vv.empty()) sparseSetTriplets(m, vv.size(), vv.data(), rr.data(), cc.data(), SPARSE_BASE_ONE);
    sparseFinalize(m);
    ValueCell cell{};
    cell.flags = VT_SPARSEMAT;
    cell.data = m;
    cell.rows = int64_t(rows);
    cell.cols = int64_t(cols);
    cell.size = 1;
    return cell;
}

TEST_F(Print, SparseEntriesPrintValueRowAndColumn) {
    setMat(1, 4, 2);
    // indices take width w - p when 0 < p <= w
    EXPECT_EQ(printOne(makeSparse(3, 3, {5, 7}, {1, 3}, {2, 1})), "\n   5  1  2 \n   7  3  1 ");
}

TEST_F(Print, AllZeroSparseMatrix) {
    EXPECT_EQ(printOne(makeSparse(2, 2, {}, {}, {})), "No non-zero values");
}

TEST_F(Print, FormatStatementRangeChecks) {
    uint32_t before = ws->printFormat[PF_MAT];
    uint32_t code[2] = {PO_MAT | PO_WIDTH_PREC, 0};
    const uint32_t* pc = code;
    // 81 is beyond the accepted matrix width; the statement must fail without changing any part of
    // the stored format.
    push(scalarCell(81));
    push(scalarCell(4));
    EXPECT_EQ(stmt_format(ws, st, stack, &freed, frame, top, &pc), -1);
    top = frame->top;
    EXPECT_EQ(ws->printFormat[PF_MAT], before);
    EXPECT_NE(err.find("Argument out of range"), std::string::npos);

    uint32_t sa[2] = {PO_SA | PO_WIDTH_PREC, 0};
    pc = sa;
    push(scalarCell(8));
    // For string arrays a precision of -1 is accepted and means no limit; the later precision of 3
    // removes the limit again and cuts the text to "abc".
    push(scalarCell(-1));
    EXPECT_EQ(stmt_format(ws, st, stack, &freed, frame, top, &pc), frame->top);
    top = frame->top;
    EXPECT_TRUE(ws->printFormat[PF_SA] & PF_ZERO_OR_NOLIMIT);
    EXPECT_EQ(printOne(stringArrayCell(1, 1, {"abcdefghij"})), "abcdefghij ");
    // A statement moves pc past its option words, so pc is set back to reuse them.
    pc = sa;
    push(scalarCell(8));
    push(scalarCell(3));
    stmt_format(ws, st, stack, &freed, frame, top, &pc);
    top = frame->top;
    EXPECT_EQ(printOne(stringArrayCell(1, 1, {"abcdefghij"})), "     abc ");
    pc = sa;
    // 300 does not fit the eight bits of the width field.
    push(scalarCell(300));
    push(scalarCell(3));
    EXPECT_EQ(stmt_format(ws, st, stack, &freed, frame, top, &pc), -1);
    top = frame->top;
    pc = sa;
    push(matCell(1, 2, {1, 2}));
    push(scalarCell(3));
    EXPECT_EQ(stmt_format(ws, st, stack, &freed, frame, top, &pc), -1);
    EXPECT_NE(err.find("Argument must be scalar"), std::string::npos);
    top = frame->top;
}

TEST_F(Print, FullDiskClosesTheOutputFileAndReports) {
    const ScratchDir dir("print_full");
    std::snprintf(st->outputFileName, sizeof st->outputFileName, "%s", dir.path("out.txt").c_str());
    const FullDisk full;
    ASSERT_EQ(outfileOpen(ws, st), 1);
    push(stringCell("line\n"));
    uint32_t code[2] = {0, 0};
    const uint32_t* pc = code;
    // The failed write makes the call return -1, which the print helper would count as an error,
    // so the call is made directly.
    EXPECT_EQ(printValues(ws, st, stack, &freed, frame, &pc, top, PRINT_ROUTE_SCREEN), -1);
    top = frame->top;
    EXPECT_EQ(st->outputFile, 0);
    EXPECT_NE(err.find("Can't write, disk probably full"), std::string::npos) << err;
    EXPECT_EQ(out, "line\n"); // the screen still got it
}

TEST_F(Print, LprintGoesOnlyToThePrinterSpool) {
    char dir[] = "/tmp/orvex-lpr-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::snprintf(ws->tmpPath, sizeof ws->tmpPath, "%s/", dir);
    push(scalarCell(1));
    uint32_t code[2] = {0, 0};
    const uint32_t* pc = code;
    out.clear();
    // This handler takes the index of the first value to print, one above the frame base, where
    // printValues takes the top of the stack.
    EXPECT_EQ(stmt_lprint(ws, st, stack, &freed, frame, frame->top + 1, &pc), frame->top);
    top = frame->top;
    EXPECT_EQ(out, "");
    // The column advances by the 16-wide field and its separator blank.
    EXPECT_EQ(ws->lpColumn, 17);
    EXPECT_EQ(std::string(ws->lprintLine, 17), "       1.0000000 ");
    if (ws->printerSpool) std::fclose(ws->printerSpool);
    // Cleared after closing so that the stream cannot be closed a second time through the
    // workspace.
    ws->printerSpool = nullptr;
    unlink(ws->spoolFileName);
    rmdir(dir);
}

} // namespace

namespace {

TEST_F(Print, StopRequestAbandonsTheValueAfterAnElement) {
    // A nonzero stop code is already pending when printing starts, so each value is abandoned
    // after its first element and the call returns -1.
    int32_t stop = 7;
    st->stopCode = &stop;
    push(matCell(2, 2, {1, 2, 3, 4}));
    push(scalarCell(5));
    uint32_t code[2] = {0, 0};
    const uint32_t* pc = code;
    out.clear();
    EXPECT_EQ(printValues(ws, st, stack, &freed, frame, &pc, top, PRINT_ROUTE_SCREEN), -1);
    top = frame->top;
    // The run state points at a local variable, so the pointer is removed before that variable
    // goes out of scope.
    st->stopCode = nullptr;
    // first element, the line end of the stop, then the next value likewise
    EXPECT_EQ(out, "\n       1.0000000 \n\n       5.0000000 \n");
}

} // namespace
