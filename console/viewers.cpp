// The debugger's paging viewers of a run's variables: a window of the value on standard output,
// then a prompt on standard input that moves the window, changes the number format or window
// size, goes back or quits. End of input at any prompt quits the viewer.
#include "viewers.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "consolehooks.h"
#include "engine/consoleapi.h"

namespace {

constexpr size_t PAGING_REPLY_MAX = 79;   // the paging prompts
constexpr size_t ELEMENT_REPLY_MAX = 19;  // element of a structure array
constexpr size_t STRUCT_REPLY_MAX = 9;    // member of a structure
constexpr size_t PLANE_REPLY_MAX = 4095;  // leading indices of a plane
constexpr int32_t SETTING_MAX = 1000;     // widths, precisions and counts of characters typed in
constexpr size_t STRING_SHOWN_MAX = 20;   // characters of a string member in the member list

// A fixed text, so a missing value keeps this width whatever the width setting is.
const char* const MISSING_TEXT = "        . ";

// The capital in each word is the key to type, and [b] is what an empty reply means. That is why
// the plane prompt spells pLane: p already stands for Precision.
const char* const MATRIX_PROMPT = "\n ( Rows  Columns  Width  Precision  Format  #,#  Back  Quit ) [b] ";
const char* const SPARSE_PROMPT = "\n ( Rows  Width  Precision  Format  #,#  #  Back  Quit ) [b] ";
const char* const VECTOR_PROMPT = "\n ( Columns  Width  Precision  Format  #  Back  Quit ) [b] ";
const char* const PLANES_PROMPT =
    "\n ( Rows  Columns  Width  Precision  Format  pLane  #,#  Back  Quit ) [b] ";
const char* const STRARRAY_PROMPT = "\n ( Rows  Columns  Field  Precision  #,#  Back  Quit ) [b] ";

// ---- Replies ----

// One reply line without its line end into buf (max characters kept, the rest of the line
// dropped); false at end of input.
bool readReply(char* buf, size_t max) {
    // The prompts end without a newline, so they could stay in the buffer while the program waits
    // for input.
    std::fflush(stdout);
    size_t n = 0;
    for (;;) {
        const int c = std::fgetc(stdin);
        // Input that ends in the middle of a line still counts as a reply; false is returned only
        // when nothing was kept. Clearing the error state lets a later prompt read again.
        if (c == EOF) {
            std::clearerr(stdin);
            if (n == 0) return false;
            break;
        }
        if (c == '\n') break;
        // buf needs max + 1 bytes, the last one for the terminator. Characters beyond max are read
        // but not stored, so they cannot answer the next prompt.
        if (n < max) buf[n++] = char(c);
    }
    // Without this, Enter on input with CR LF line ends would be a reply of one character and not
    // the empty reply that selects the default.
    if (n > 0 && buf[n - 1] == '\r') --n;
    buf[n] = '\0';
    return true;
}

char lower(char c) { return char(std::tolower(static_cast<unsigned char>(c))); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool printable(unsigned char c) { return c >= 0x20 && c < 0x7f; }

// The number at *p (blanks and a sign allowed before it, saturating); 0 without digits. *p moves past it.
int64_t readNumber(const char*& p) {
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    int64_t v = 0;
    // Digits are added only while v is below 2^53, so v stays under about 10^17 and cannot
    // overflow. Later digits are skipped but still consumed: twenty nines give 9999999999999999,
    // and p ends after all twenty.
    constexpr int64_t LIMIT = int64_t(1) << 53;
    for (; isDigit(*p); ++p)
        if (v < LIMIT) v = v * 10 + (*p - '0');
    return negative ? -v : v;
}

// The pointer is passed by value, so the caller's own position does not move as it does with
// readNumber.
int64_t numberAt(const char* text) { return readNumber(text); }

// A range with hi below lo has no sensible answer, which is why Window raises extents under 1 to 1
// before calling this.
int64_t clamp(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// Asks for a setting; a reply that begins with a digit sets it. false at end of input.
bool askSetting(const char* question, int64_t& setting, int64_t max) {
    // question is used as the printf format and must contain exactly one %lld, which shows the
    // present setting.
    std::printf(question, static_cast<long long>(setting));
    char reply[PAGING_REPLY_MAX + 1];
    if (!readReply(reply, PAGING_REPLY_MAX)) return false;
    // An empty reply, a letter, or a leading sign or blank leaves the setting as it was. With a
    // maximum of 1000, "5000" stores 1000.
    if (isDigit(reply[0])) setting = clamp(numberAt(reply), 0, max);
    return true;
}

bool askSetting(const char* question, int32_t& setting) {
    // Goes through int64_t to share the question format and the parsing. SETTING_MAX keeps the
    // result small enough for the cast back.
    int64_t v = setting;
    if (!askSetting(question, v, SETTING_MAX)) return false;
    setting = int32_t(v);
    return true;
}

// The settings hold printf conversion letters; the question offers D, S and A for f, e and g.
char shownFormat(char letter) { return letter == 'f' ? 'D' : letter == 'e' ? 'S' : 'A'; }

// The format question, asked until it gets an answer. false at end of input.
bool askFormat() {
    ViewerSettings& s = viewSettings();
    for (;;) {
        std::printf("Format of numeric field:  Decimal  Scientific  Auto  [%c] ", shownFormat(s.format));
        char reply[PAGING_REPLY_MAX + 1];
        if (!readReply(reply, PAGING_REPLY_MAX)) return false;
        switch (lower(reply[0])) {
        // Enter keeps the present format, while an unknown letter asks the question again.
        case '\0':
            return true;
        case 'd':
            s.format = 'f';
            return true;
        case 's':
            s.format = 'e';
            return true;
        case 'a':
            s.format = 'g';
            return true;
        default:
            break;
        }
    }
}

// The number settings shared by every numeric viewer: w, p and f. Sets handled; false when the
// key is not one of them. *ended is set at end of input.
bool numberSettingKey(char key, bool* ended) {
    ViewerSettings& s = viewSettings();
    *ended = false;
    // The return value says whether the key was one of these, and *ended whether the input ran out
    // while asking. Callers need both: a handled key leads to a redraw, or to quitting if ended.
    switch (key) {
    case 'w':
        *ended = !askSetting("Width of numeric field: [%lld] ", s.width);
        return true;
    case 'p':
        *ended = !askSetting("Precision of numeric field: [%lld] ", s.precision);
        return true;
    case 'f':
        *ended = !askFormat();
        return true;
    default:
        return false;
    }
}

// ---- Elements ----

void putNumber(double x) {
    // Width is a minimum, not a limit. With width 10, precision 3 and format f, 2.5 prints as five
    // blanks and "2.500"; a longer number widens its column.
    const ViewerSettings& s = viewSettings();
    switch (s.format) {
    case 'f':
        std::printf("%*.*f", s.width, s.precision, x);
        break;
    case 'e':
        std::printf("%*.*e", s.width, s.precision, x);
        break;
    default:
        std::printf("%*.*g", s.width, s.precision, x);
        break;
    }
}

// The eight bytes of an element up to the first zero, left-aligned in W + 2 columns, bytes that
// are not printable as ".".
void putCharElement(double x) {
    unsigned char bytes[8];
    // In character mode an element is not a number but up to eight characters stored in the bytes
    // of the double. memcpy reads them in memory order without breaking the aliasing rules.
    std::memcpy(bytes, &x, sizeof bytes);
    std::string text;
    for (unsigned char b : bytes) {
        if (b == 0) break;
        text += char(b);
    }
    const size_t field = size_t(viewSettings().width) + 2;
    // With width 6 the field is 8 columns, so "abc" gets five blanks. Longer text is not cut.
    if (text.size() < field) text.append(field - text.size(), ' ');
    for (char& c : text)
        if (!printable(static_cast<unsigned char>(c))) c = '.';
    std::fputs(text.c_str(), stdout);
}

void putElement(double re, const double* im, int32_t mode) {
    // Tested on the real part before the mode is looked at, so a missing value looks the same in
    // number and character mode, with or without an imaginary part.
    if (consoleIsMissingClass(re)) {
        std::fputs(MISSING_TEXT, stdout);
    } else if (mode == VIEW_MODE_CHARS) {
        putCharElement(re);
        if (im) putCharElement(*im);
    } else if (im) {
        std::fputc('(', stdout);
        putNumber(re);
        std::fputc(',', stdout);
        putNumber(*im);
        std::fputs(")  ", stdout);
    } else {
        putNumber(re);
        std::fputc(' ', stdout);
    }
}

// A window of a rows x cols block in row order (imaginary parts, when there are any, count
// elements further on), from the 1-based first row and column.
void putWindow(const double* data, int64_t rows, int64_t cols, int64_t count, bool complex, int64_t row0,
               int64_t col0, int32_t mode) {
    // data is the start of the block and not of the window. The window's size comes from the
    // numeric row and column settings, and both loops also stop at the edge of the block.
    const ViewerSettings& s = viewSettings();
    for (int64_t i = row0 - 1; i < rows && i < row0 - 1 + s.rows; ++i) {
        for (int64_t j = col0 - 1; j < cols && j < col0 - 1 + s.cols; ++j) {
            // In a 3x4 block the element at row 2, column 3 has index 1 * 4 + 2 = 6, and with
            // count 12 its imaginary part is at 18. count is passed separately because for a plane
            // it is the size of the whole array, not rows * cols.
            const int64_t k = i * cols + j;
            putElement(data[k], complex ? &data[k + count] : nullptr, mode);
        }
        std::fputc('\n', stdout);
    }
    std::fputc('\n', stdout);
}

// ---- The paging loop ----

enum class Step { Redraw, Prompt, Back, Quit };

// The keys every windowed viewer shares: back, quit, the number settings, rows and columns (each
// clamped to its extent) and the window's first row and column.
struct Window {
    // The extent of the value itself; how many rows are shown at a time is behind rowSetting.
    int64_t rows;
    int64_t cols;
    // First row shown, counted from 1. clampStart keeps it inside the value after a reply has
    // changed it.
    int64_t row0 = 1;
    int64_t col0 = 1;
    // False for a vector: r is then not a key, and a single number selects the column.
    bool rowKeys = true;       // r, and r,c replies
    // Points into the shared viewer settings, so a changed window size also applies to the next
    // value viewed. Both pointers must be set before handle is called, because askCount
    // dereferences them.
    int64_t* rowSetting = nullptr;
    int64_t* colSetting = nullptr;

    void clampStart() {
        // A start beyond the end moves to the last row or column, so at least one element stays in
        // view: "50" on ten rows starts at row 10. An extent below 1 counts as 1.
        row0 = clamp(row0, 1, rows < 1 ? 1 : rows);
        col0 = clamp(col0, 1, cols < 1 ? 1 : cols);
    }

    Step askCount(const char* question, int64_t* setting, int64_t extent) {
        // The large bound here just keeps the number in range; the real limit is the extent,
        // applied next. That clamp runs even when the reply is empty, so pressing Enter on a five
        // row value turns a setting of 20 into 5.
        if (!askSetting(question, *setting, INT64_MAX / 2)) return Step::Quit;
        *setting = clamp(*setting, 1, extent < 1 ? 1 : extent);
        return Step::Redraw;
    }

    Step handle(const char* reply) {
        const char key = lower(reply[0]);
        bool ended = false;
        // An empty reply means back, as the [b] in the prompts promises.
        if (key == '\0' || key == 'b') return Step::Back;
        if (key == 'q') return Step::Quit;
        if (numberSettingKey(key, &ended)) return ended ? Step::Quit : Step::Redraw;
        if (key == 'r' && rowKeys) return askCount("Rows to display: [%lld] ", rowSetting, rows);
        if (key == 'c') return askCount("Columns to display: [%lld] ", colSetting, cols);
        if (isDigit(key)) {
            // "5,3" sets row 5 and column 3, while "5" changes the row and keeps the column. For a
            // vector "5" is the column, and anything after it is ignored.
            const char* p = reply;
            const int64_t first = readNumber(p);
            if (rowKeys) {
                row0 = first;
                if (*p == ',') col0 = readNumber(++p);
            } else {
                col0 = first;
            }
            clampStart();
            return Step::Redraw;
        }
        if (key == ',') {
            // ",3" moves the column and leaves the row. A comma alone reads as 0, which clampStart
            // turns into column 1.
            const char* p = reply + 1;
            col0 = readNumber(p);
            clampStart();
            return Step::Redraw;
        }
        // An unknown reply brings back the prompt without printing the window again.
        return Step::Prompt;
    }
};

// Reads one paging reply after the prompt; Quit at end of input.
Step promptReply(const char* prompt, char* reply) {
    std::fputs(prompt, stdout);
    // Step::Prompt here just says that a reply was read; callers test for Quit and then pass the
    // reply on. reply must have room for PAGING_REPLY_MAX + 1 bytes.
    return readReply(reply, PAGING_REPLY_MAX) ? Step::Prompt : Step::Quit;
}

// Shows the pattern that the array and string array viewers repeat: draw when step is Redraw,
// prompt, let Window turn the reply into the next step, and leave on Back or Quit. The two results
// differ for a caller such as openMember, where Quit also closes the structure around the matrix.
int32_t viewMatrix(const ValueCell* cell, const char* name, int32_t mode) {
    const ConsoleValueInfo v = consoleValueInfo(cell);
    if (v.empty) {
        std::printf("\nmatrix %s is empty\n\n", name);
        return VIEW_BACK;
    }
    ViewerSettings& s = viewSettings();
    // The initialiser sets just the extents; the window starts at [1,1] with row keys on, and the
    // setting pointers follow below.
    Window w{v.rows, v.cols};
    w.rowSetting = &s.rows;
    w.colSetting = &s.cols;
    Step step = Step::Redraw;
    for (;;) {
        if (step == Step::Redraw) {
            std::printf("\n%1.0fx%1.0f matrix %s from [%1.0f,%1.0f]:\n\n", double(v.rows), double(v.cols), name,
                        double(w.row0), double(w.col0));
            putWindow(v.data, v.rows, v.cols, v.rows * v.cols, v.complex, w.row0, w.col0, mode);
        }
        char reply[PAGING_REPLY_MAX + 1];
        if (promptReply(MATRIX_PROMPT, reply) == Step::Quit) return VIEW_QUIT;
        step = w.handle(reply);
        if (step == Step::Back) return VIEW_BACK;
        if (step == Step::Quit) return VIEW_QUIT;
    }
}

// ---- Sparse matrices ----

int digitsOf(uint64_t n) {
    // Starts at 1 so that 0 also counts as one digit; 1234 gives 4.
    int d = 1;
    while (n >= 10) {
        n /= 10;
        ++d;
    }
    return d;
}

void putSparseCoordinate(double x) {
    const ViewerSettings& s = viewSettings();
    // Coordinates have no decimals, so their column is narrower by the precision: width 10 and
    // precision 3 give 7. With a precision of 0, or one greater than the width, the full width is
    // used.
    const int width = s.precision != 0 && s.width >= s.precision ? s.width - s.precision : s.width;
    std::printf("%*.0f ", width, x);
}

// Copies the non-zero entries out once and then pages through the copy. There are two ways to
// choose what is shown: from an entry number, or from a [row,column] corner; the form of the reply
// switches between them.
int32_t viewSparse(const ValueCell* cell, const char* name) {
    const ConsoleValueInfo v = consoleValueInfo(cell);
    if (v.empty) {
        std::printf("\nsparse matrix %s is empty\n\n", name);
        return VIEW_BACK;
    }
    const uint64_t count = consoleSparseCount(cell);
    if (count == 0) {
        std::printf("\nsparse matrix %s contains no non-zero values\n\n", name);
        return VIEW_BACK;
    }
    // Numbers stored for one entry: value, row and column, and for a complex matrix the imaginary
    // part as well.
    const uint64_t per = v.complex ? 4 : 3;
    // Dividing the limit avoids the overflow that multiplying count by per and the size of a
    // double could cause.
    if (count > SIZE_MAX / sizeof(double) / per) return VIEW_QUIT;
    std::vector<double> triplets;
    try {
        triplets.resize(count * per);
    } catch (const std::bad_alloc&) {
        return VIEW_QUIT;
    }
    // Any result but 0 is a failure, and the viewer closes before the buffer is read.
    if (consoleSparseTriplets(cell, count, triplets.data()) != 0) return VIEW_QUIT;
    const double* values = triplets.data();
    const double* imag = v.complex ? values + count : nullptr;
    // The buffer holds whole columns one after the other, not interleaved entries. For five
    // complex entries the values are at 0 to 4, the imaginary parts at 5 to 9, the rows at 10 to
    // 14 and the columns at 15 to 19.
    const double* rowOf = values + (v.complex ? 2 * count : count);
    const double* colOf = rowOf + count;

    ViewerSettings& s = viewSettings();
    const double cells = double(v.rows) * double(v.cols);
    // The percentage of cells that are zero: five entries in a 10x10 matrix give 95.0. It is
    // computed in double because the product of the extents could overflow an integer.
    const double share = cells > 0 ? 100.0 * (cells - double(count)) / cells : 0.0;
    bool indexMode = false;
    // row0 and col0 serve the corner mode and first the entry mode; all three count from 1.
    int64_t row0 = 1, col0 = 1, first = 1;
    Step step = Step::Redraw;
    for (;;) {
        if (step == Step::Redraw) {
            if (indexMode)
                std::printf("\n%1.0fx%1.0f sparse matrix %s, %1.1f%% sparse, non-zero values from #%1.0f:\n\n",
                            double(v.rows), double(v.cols), name, share, double(first));
            else
                std::printf("\n%1.0fx%1.0f sparse matrix %s, %1.1f%% sparse, non-zero values from [%1.0f,%1.0f]:\n\n",
                            double(v.rows), double(v.cols), name, share, double(row0), double(col0));
            const int digits = digitsOf(count);
            int64_t shown = 0;
            // Corner mode has to scan from the first entry, because entries outside the corner may
            // lie anywhere between those to show. s.rows limits the entries printed, not the
            // entries looked at.
            for (uint64_t k = indexMode ? uint64_t(first - 1) : 0; k < count && shown < s.rows; ++k) {
                // Both coordinates must reach the corner: from [3,2] the entry at (4,2) is shown
                // and the one at (5,1) is not.
                if (!indexMode && (rowOf[k] < double(row0) || colOf[k] < double(col0))) continue;
                // The number is the entry's place among all entries, even when some are skipped,
                // so it can be typed at the prompt to start from that entry. digits is taken from
                // the total, which keeps the column aligned.
                std::printf("  #%*.0f ", digits, double(k + 1));
                putElement(values[k], imag ? &imag[k] : nullptr, VIEW_MODE_NUMBERS);
                putSparseCoordinate(rowOf[k]);
                putSparseCoordinate(colOf[k]);
                std::fputc('\n', stdout);
                ++shown;
            }
            std::fputc('\n', stdout);
        }
        char reply[PAGING_REPLY_MAX + 1];
        if (promptReply(SPARSE_PROMPT, reply) == Step::Quit) return VIEW_QUIT;
        const char key = lower(reply[0]);
        bool ended = false;
        step = Step::Redraw;
        if (key == '\0' || key == 'b') return VIEW_BACK;
        if (key == 'q') return VIEW_QUIT;
        if (numberSettingKey(key, &ended)) {
            if (ended) return VIEW_QUIT;
        } else if (key == 'r') {
            if (!askSetting("Rows to display: [%lld] ", s.rows, INT64_MAX / 2)) return VIEW_QUIT;
            // The limit is the number of entries and not the number of matrix rows, since each
            // printed line is one entry.
            s.rows = clamp(s.rows, 1, int64_t(count));
        } else if (isDigit(key)) {
            const char* p = reply;
            const int64_t n = readNumber(p);
            // The comma decides the mode: "3,2" selects the corner [3,2], while "3" starts at
            // entry #3.
            if (*p == ',') {
                indexMode = false;
                row0 = clamp(n, 1, v.rows);
                col0 = readNumber(++p);
            } else {
                indexMode = true;
                first = clamp(n, 1, int64_t(count));
            }
        } else if (key == ',') {
            const char* p = reply + 1;
            col0 = readNumber(p);
        } else {
            step = Step::Prompt;
        }
        // Runs after every reply that stays in the viewer, so the branches above may leave a raw
        // column number in col0. row0 and first are clamped where they are read.
        col0 = clamp(col0, 1, v.cols < 1 ? 1 : v.cols);
    }
}

// ---- N-dimensional arrays ----

struct ArrayShape {
    int64_t dims = 0;
    // orders and elements point into the cell's own data and are not copies, so the shape must not
    // be used longer than the cell's value.
    const double* orders = nullptr;
    const double* elements = nullptr;
    int64_t count = 0;      // elements, not doubled when complex
    bool complex = false;
    bool empty = true;
};

ArrayShape arrayShape(const ValueCell* cell) {
    const ConsoleValueInfo v = consoleValueInfo(cell);
    ArrayShape a;
    if (v.empty || !v.data || v.rows <= 0) return a;
    // For an array cell, rows is the number of dimensions, and the data begins with one order per
    // dimension. A 2x3x4 array has rows 3, then the numbers 2, 3, 4, then its 24 elements.
    a.dims = v.rows;
    a.orders = v.data;
    a.elements = v.data + v.rows;
    a.complex = v.complex;
    a.count = 1;
    for (int64_t k = 0; k < a.dims; ++k) {
        // Written as a negated comparison so that a NaN order is rejected along with 0 and
        // negative ones. empty stays true on this return, but dims and orders are already set,
        // which lets putMemberLine print the orders of an empty array.
        if (!(a.orders[k] >= 1)) return a;
        a.count *= int64_t(a.orders[k]);
    }
    a.empty = false;
    return a;
}

int64_t order(const ArrayShape& a, int64_t k) { return int64_t(a.orders[k]); }

// The product of the orders of the leading dimensions (all but the last two).
double leadingPlanes(const ArrayShape& a) {
    // A 2x3x4x5 array has 2 * 3 = 6 planes of 4x5. With two dimensions or fewer the loop does not
    // run and the answer is 1.
    double n = 1;
    for (int64_t k = 0; k + 2 < a.dims; ++k) n *= a.orders[k];
    return n;
}

// Reads the leading indices of a d > 3 plane: numbers separated by blanks or commas, 0 for one
// that is not there.
void readIndices(const char* reply, std::vector<int64_t>& indices) {
    const char* p = reply;
    for (int64_t& index : indices) {
        while (*p == ' ' || *p == ',' || *p == '\t') ++p;
        const char* start = p;
        index = readNumber(p);
        // No number was found here, so the word is skipped and counts as 0: "2,x,3" gives 2, 0, 3.
        // Without the skip, the following indices would stop at the same word.
        if (p == start) {
            while (*p && *p != ' ' && *p != ',' && *p != '\t') ++p;
            index = 0;
        }
    }
}

std::string indexList(const std::vector<int64_t>& indices) {
    std::string text;
    char piece[32];
    for (size_t k = 0; k < indices.size(); ++k) {
        // The comma goes between indices only, so two of them read "1,1".
        std::snprintf(piece, sizeof piece, k + 1 < indices.size() ? "%1.0f," : "%1.0f", double(indices[k]));
        text += piece;
    }
    return text;
}

enum class Selected { View, Back, Quit };

// Everything other than b and q is View, the empty reply included, so callers still have to look
// at the reply's text.
Selected replyChoice(const char* reply) {
    const char key = lower(reply[0]);
    if (key == 'b') return Selected::Back;
    if (key == 'q') return Selected::Quit;
    return Selected::View;
}

// Chooses the plane of an array of three or more dimensions before it is viewed; member: an
// array member of a structure (its 3-d header only when the first order is not 1).
Selected selectPlane(const ArrayShape& a, const char* name, bool member, std::vector<int64_t>& indices) {
    // One index for each dimension before the last two, starting at plane 1. An early return of
    // View therefore leaves a valid selection.
    indices.assign(a.dims > 2 ? size_t(a.dims - 2) : 0, 1);
    if (a.dims <= 2) return Selected::View;
    char reply[PLANE_REPLY_MAX + 1];
    if (a.dims == 3) {
        if (!member || order(a, 0) != 1)
            std::printf("\n%1.0fx%1.0fx%1.0f array %s\n", a.orders[0], a.orders[1], a.orders[2], name);
        // A first order of 1 leaves a single plane, so there is nothing to ask.
        if (order(a, 0) == 1) return Selected::View;
        std::printf("Select plane 1-%lld [1] ", static_cast<long long>(order(a, 0)));
        if (!readReply(reply, PLANE_REPLY_MAX)) return Selected::Quit;
        const Selected choice = replyChoice(reply);
        if (choice != Selected::View) return choice;
        // The number is stored as typed, and viewArray clamps it before use: 99 becomes the last
        // plane, and a reply without a number becomes plane 1.
        if (reply[0]) indices[0] = numberAt(reply);
        return Selected::View;
    }
    std::fputc('\n', stdout);
    for (int64_t k = 0; k + 1 < a.dims; ++k) std::printf("%1.0fx", a.orders[k]);
    std::printf("%1.0f array %s\n", a.orders[a.dims - 1], name);
    // The same shortcut for more dimensions: when all leading orders are 1, no question is asked.
    if (leadingPlanes(a) == 1) return Selected::View;
    std::printf("Select a plane using the beginning %u indices [%s]  ", unsigned(a.dims - 2), indexList(indices).c_str());
    if (!readReply(reply, PLANE_REPLY_MAX)) return Selected::Quit;
    const Selected choice = replyChoice(reply);
    if (choice != Selected::View) return choice;
    if (reply[0]) readIndices(reply, indices);
    return Selected::View;
}

// The l reply: another plane. Back, Quit, or View to draw again.
Selected askPlane(const ArrayShape& a, const char* name, std::vector<int64_t>& indices) {
    // Differs from selectPlane in that the indices already hold the plane on view, so an empty
    // reply keeps them. The answer View with unchanged indices also covers arrays that have a
    // single plane.
    if (a.dims <= 2) {
        std::printf("Array %s contains only 1 plane", name);
        return Selected::View;
    }
    if (leadingPlanes(a) == 1) {
        std::fputs("\nArray contains only 1 plane.\n", stdout);
        return Selected::View;
    }
    char reply[PLANE_REPLY_MAX + 1];
    if (a.dims == 3)
        std::printf("Select plane 1-%1.0f [%1.0f] ", a.orders[0], double(indices[0]));
    else
        std::printf("Select a plane using the beginning %d indices [%s]  ", int(a.dims - 2), indexList(indices).c_str());
    if (!readReply(reply, PLANE_REPLY_MAX)) return Selected::Quit;
    const Selected choice = replyChoice(reply);
    if (choice != Selected::View || !reply[0]) return choice;
    if (a.dims == 3)
        indices[0] = numberAt(reply);
    else
        readIndices(reply, indices);
    return Selected::View;
}

int32_t viewArray(const ValueCell* cell, const char* name, std::vector<int64_t>& indices, int32_t mode) {
    const ArrayShape a = arrayShape(cell);
    if (a.empty) {
        std::printf("\narray %s is empty\n\n", name);
        return VIEW_BACK;
    }
    // Missing indices become 1, so the loop below can index all leading dimensions whatever the
    // caller passed in.
    indices.resize(a.dims > 2 ? size_t(a.dims - 2) : 0, 1);
    ViewerSettings& s = viewSettings();
    // The last two orders are the rows and columns of a plane; a vector is treated as a single
    // row.
    const int64_t rows = a.dims == 1 ? 1 : order(a, a.dims - 2);
    const int64_t cols = order(a, a.dims - 1);
    Window w{rows, cols};
    w.rowKeys = a.dims > 1;
    w.rowSetting = &s.rows;
    w.colSetting = &s.cols;
    const char* prompt = a.dims == 1 ? VECTOR_PROMPT : a.dims == 2 ? MATRIX_PROMPT : PLANES_PROMPT;
    Step step = Step::Redraw;
    for (;;) {
        if (step == Step::Redraw) {
            int64_t offset = 0;
            for (int64_t k = 0; k + 2 < a.dims; ++k) {
                // The one place where typed plane numbers are brought into range. It must come
                // before the offset is computed, or the window could start outside the array.
                indices[size_t(k)] = clamp(indices[size_t(k)], 1, order(a, k));
                int64_t after = 1;
                // The number of elements that one step in dimension k passes over. In a 2x3x4x5
                // array, indices 2 and 3 give 1 * 60 + 2 * 20 = 100 as the start of the plane.
                for (int64_t m = k + 1; m < a.dims; ++m) after *= order(a, m);
                offset += (indices[size_t(k)] - 1) * after;
            }
            if (a.dims == 1) {
                std::printf("\n1 dimensional array %s of %1.0f elements from [%1.0f]:\n\n", name, a.orders[0],
                            double(w.col0));
            } else if (a.dims == 2) {
                std::printf("\n%1.0fx%1.0f array %s from [%1.0f,%1.0f]:\n\n", double(rows), double(cols), name,
                            double(w.row0), double(w.col0));
            } else {
                std::printf("\n%1.0fx%1.0f plane in %1.0fx", double(rows), double(cols), a.orders[0]);
                for (int64_t k = 1; k + 1 < a.dims; ++k) std::printf("%1.0fx", a.orders[k]);
                std::printf("%1.0f array %s from [", a.orders[a.dims - 1], name);
                for (int64_t index : indices) std::printf("%1.0f,", double(index));
                std::printf("%1.0f,%1.0f]:\n\n", double(w.row0), double(w.col0));
            }
            // The whole array's count is passed because the imaginary parts follow all the real
            // elements, not those of this plane.
            putWindow(a.elements + offset, rows, cols, a.count, a.complex, w.row0, w.col0, mode);
        }
        char reply[PAGING_REPLY_MAX + 1];
        if (promptReply(prompt, reply) == Step::Quit) return VIEW_QUIT;
        // Handled before Window, which has no planes and would treat l as an unknown key.
        if (lower(reply[0]) == 'l') {
            const Selected choice = askPlane(a, name, indices);
            if (choice == Selected::Back) return VIEW_BACK;
            if (choice == Selected::Quit) return VIEW_QUIT;
            // With two dimensions or fewer nothing can have changed, so the message is followed by
            // the prompt alone.
            step = a.dims <= 2 ? Step::Prompt : Step::Redraw;
            continue;
        }
        step = w.handle(reply);
        if (step == Step::Back) return VIEW_BACK;
        if (step == Step::Quit) return VIEW_QUIT;
    }
}

// The plane selection, then the plane viewer.
int32_t viewArrayFrom(const ValueCell* cell, const char* name, bool member, int32_t mode) {
    const ArrayShape a = arrayShape(cell);
    std::vector<int64_t> indices;
    // An empty array skips the plane question and goes on to viewArray, which prints the message
    // for it.
    if (!a.empty) {
        const Selected choice = selectPlane(a, name, member, indices);
        if (choice == Selected::Quit) return VIEW_QUIT;
        if (choice == Selected::Back) return VIEW_BACK;
    }
    return viewArray(cell, name, indices, mode);
}

// ---- Strings and string arrays ----

int32_t viewStringArray(const ValueCell* cell, const char* name) {
    const ConsoleValueInfo v = consoleValueInfo(cell);
    if (v.empty) {
        std::printf("\nstring array %s is empty\n\n", name);
        return VIEW_BACK;
    }
    ViewerSettings& s = viewSettings();
    Window w{v.rows, v.cols};
    // String arrays have their own window size, so changing it does not affect the numeric
    // viewers.
    w.rowSetting = &s.strRows;
    w.colSetting = &s.strCols;
    Step step = Step::Redraw;
    for (;;) {
        if (step == Step::Redraw) {
            std::printf("\n%1.0fx%1.0f string array %s from [%1.0f,%1.0f]:\n\n", double(v.rows), double(v.cols), name,
                        double(w.row0), double(w.col0));
            for (int64_t i = w.row0 - 1; i < v.rows && i < w.row0 - 1 + s.strRows; ++i) {
                for (int64_t j = w.col0 - 1; j < v.cols && j < w.col0 - 1 + s.strCols; ++j) {
                    // Set before each call, so an element that the call does not fill in prints as
                    // an empty quoted string.
                    const char* text = "";
                    int64_t length = 0;
                    consoleStringArrayElement(cell, i * v.cols + j, &text, &length);
                    // The 2 added to the field makes room for the quote marks. viewQuoteText
                    // returns a shared buffer, which is printed before the next element reuses it.
                    std::printf("%-*s ", s.field + 2, viewQuoteText(text, s.shown, length));
                }
                std::fputc('\n', stdout);
            }
            std::fputc('\n', stdout);
        }
        char reply[PAGING_REPLY_MAX + 1];
        if (promptReply(STRARRAY_PROMPT, reply) == Step::Quit) return VIEW_QUIT;
        const char key = lower(reply[0]);
        // f and p mean the field width and the characters shown in this viewer. They must be
        // caught before Window::handle, which would take them for the number format and precision.
        if (key == 'f') {
            if (!askSetting("Width of field: [%lld] ", s.field)) return VIEW_QUIT;
            step = Step::Redraw;
        } else if (key == 'p') {
            if (!askSetting("Number of characters to show: [%lld] ", s.shown)) return VIEW_QUIT;
            step = Step::Redraw;
        } else {
            step = w.handle(reply);
        }
        if (step == Step::Back) return VIEW_BACK;
        if (step == Step::Quit) return VIEW_QUIT;
    }
}

void viewString(const ValueCell* cell, const char* name) {
    const ConsoleValueInfo v = consoleValueInfo(cell);
    std::printf("%u char string %s:\n\n", unsigned(v.length), name);
    // Flushed so that the heading comes out before the text, in case the hook writes by another
    // route than stdout.
    std::fflush(stdout);
    // The copy bounds the text by its length and terminates it. Passed as a C string, it ends for
    // the hook at the first zero byte.
    consoleOutputHook(std::string(v.text, size_t(v.length)).c_str());
    std::fputs("\n\n", stdout);
}

// ---- Structures ----

// Asks for an element of a structure array: row and, after a comma, column, each clamped.
// keep: an empty reply keeps the element (else it selects [1,1]), and a row alone keeps the column.
Selected askElement(int64_t rows, int64_t cols, int64_t& row, int64_t& col, bool keep) {
    char reply[ELEMENT_REPLY_MAX + 1];
    if (!readReply(reply, ELEMENT_REPLY_MAX)) return Selected::Quit;
    const Selected choice = replyChoice(reply);
    if (choice != Selected::View) return choice;
    if (keep) {
        if (!reply[0]) return Selected::View;
        const char* p = reply;
        // When reindexing from [3,4], "2" gives [2,4] and "2,1" gives [2,1].
        row = readNumber(p);
        if (*p == ',') col = readNumber(++p);
    } else if (isDigit(reply[0])) {
        // In the first selection a row alone means column 1, so "2" gives [2,1], and a reply that
        // does not begin with a digit gives [1,1].
        const char* p = reply;
        row = readNumber(p);
        col = *p == ',' ? readNumber(++p) : 1;
    } else {
        row = col = 1;
    }
    // The clamps need extents of at least 1; viewStructAs returns before asking when either is
    // smaller.
    row = clamp(row, 1, rows);
    col = clamp(col, 1, cols);
    return Selected::View;
}

// kind is the member's declared kind and chooses the line's form, while the details come from what
// the cell holds. Kinds without a case print nothing.
void putMemberLine(WorkspaceHandle* wh, double number, const ValueCell* m, const char* name, ConsoleValueKind kind) {
    const ConsoleValueInfo v = consoleValueInfo(m);
    switch (kind) {
    case ConsoleValueKind::Matrix:
        std::printf("%4.0f. matrix        %s\n", number, name);
        break;
    case ConsoleValueKind::String:
        // Both forms limit the characters printed, by the length or by 20, so the text need not be
        // terminated. A 25 character string shows its first 20 and then dots.
        if (size_t(v.length) <= STRING_SHOWN_MAX)
            std::printf("%4.0f. string        %s = '%.*s'\n", number, name, int(v.length), v.text ? v.text : "");
        else
            std::printf("%4.0f. string        %s = '%-.20s...\n", number, name, v.text ? v.text : "");
        break;
    case ConsoleValueKind::StringArray:
        std::printf("%4.0f. string array  %s\n", number, name);
        break;
    case ConsoleValueKind::Scalar:
        std::printf("%4.0f. scalar        %s = %g\n", number, name, consoleScalarValue(m));
        break;
    case ConsoleValueKind::Array: {
        std::printf("%4.0f. array         %s  ", number, name);
        const ArrayShape a = arrayShape(m);
        // orders is null when the cell does not hold array data, and the line then ends after the
        // name.
        for (int64_t k = 0; a.orders && k < a.dims; ++k) std::printf(k + 1 < a.dims ? "%1.0fx" : "%1.0f", a.orders[k]);
        std::fputc('\n', stdout);
        break;
    }
    case ConsoleValueKind::Struct:
        std::printf("%4.0f. struct        %s %s\n", number, consoleStructTypeName(wh, m), name);
        break;
    default:
        break;
    }
}

// Declared ahead because a structure may contain structures: openMember calls viewStructAs, which
// calls openMember.
int32_t viewStructAs(WorkspaceHandle* wh, const ValueCell* cell, const char* name, const char* star, int32_t mode);

// Opens member cell m of the declared kind: the member's viewer result, or VIEW_BACK when the
// kind has no viewer (the structure is drawn again).
int32_t openMember(WorkspaceHandle* wh, const ValueCell* m, const char* name, ConsoleValueKind kind, int32_t mode) {
    // What the member holds may differ from its declared kind, and a viewer is opened only if the
    // two fit. A declared matrix may also hold a scalar, which viewMatrix can show.
    const ConsoleValueKind held = consoleValueInfo(m).kind;
    switch (kind) {
    case ConsoleValueKind::Matrix:
        return held == ConsoleValueKind::Matrix || held == ConsoleValueKind::Scalar ? viewMatrix(m, name, mode)
                                                                                    : VIEW_BACK;
    case ConsoleValueKind::String:
        // viewString has no prompt of its own, so the structure is drawn again right after the
        // text.
        if (held == ConsoleValueKind::String) viewString(m, name);
        return VIEW_BACK;
    case ConsoleValueKind::StringArray:
        return held == kind ? viewStringArray(m, name) : VIEW_BACK;
    case ConsoleValueKind::Array:
        return held == kind ? viewArrayFrom(m, name, true, mode) : VIEW_BACK;
    case ConsoleValueKind::Struct:
        return held == kind ? viewStructAs(wh, m, name, "", mode) : VIEW_BACK;
    default:
        return VIEW_BACK;
    }
}

int32_t viewStructAs(WorkspaceHandle* wh, const ValueCell* cell, const char* name, const char* star, int32_t mode) {
    const ConsoleValueInfo v = consoleValueInfo(cell);
    const char* type = consoleStructTypeName(wh, cell);
    const uint32_t count = consoleStructMemberCount(cell);
    // A structure without elements returns silently; past this point row and column 1 exist.
    if (v.rows <= 0 || v.cols <= 0) return VIEW_BACK;
    const bool isArray = v.rows > 1 || v.cols > 1;
    int64_t row = 1, col = 1;
    if (isArray) {
        std::printf("\n%1.0fx%1.0f struct %s array %s%s\n", double(v.rows), double(v.cols), type, star, name);
        std::fputs("Select [r,c] element of struct array to view [1,1] ", stdout);
        const Selected choice = askElement(v.rows, v.cols, row, col, false);
        if (choice == Selected::Back) return VIEW_BACK;
        if (choice == Selected::Quit) return VIEW_QUIT;
    }
    for (;;) {
        if (isArray)
            std::printf("\n%1.0fx%1.0f struct %s array %s%s[%1.0f,%1.0f]\n", double(v.rows), double(v.cols), type, star,
                        name, double(row), double(col));
        else
            std::printf("\nstruct %s %s%s\n", type, star, name);
        // Elements are numbered from 0 along the rows: in a 3x4 array [2,3] is 1 * 4 + 2 = 6. It
        // is computed inside the loop because reIndex changes row and col.
        const uint64_t element = uint64_t(row - 1) * uint64_t(v.cols) + uint64_t(col - 1);
        // A member that cannot be fetched is left out but keeps its number, so the numbers on
        // screen always match what the prompt accepts.
        for (uint32_t k = 0; k < count; ++k) {
            const char* member = "";
            ConsoleValueKind kind = ConsoleValueKind::Other;
            if (const ValueCell* m = consoleStructMember(cell, element, k, &member, &kind))
                putMemberLine(wh, double(k + 1), m, member, kind);
        }
        std::fputs(isArray ? "\n ( #  reIndex  Back  Quit ) [b] " : "\n ( #  Back  Quit ) [b] ", stdout);
        char reply[STRUCT_REPLY_MAX + 1];
        if (!readReply(reply, STRUCT_REPLY_MAX)) return VIEW_QUIT;
        const char key = lower(reply[0]);
        if (key == '\0' || key == 'b') return VIEW_BACK;
        if (key == 'q') return VIEW_QUIT;
        // Offered for arrays only; for a single structure i falls through and the member list is
        // drawn again.
        if (key == 'i' && isArray) {
            std::printf("\n%1.0fx%1.0f struct %s array %s%s\n", double(v.rows), double(v.cols), type, star, name);
            std::printf("Select [r,c] element of struct array to view [%1.0f,%1.0f] ", double(row), double(col));
            const Selected choice = askElement(v.rows, v.cols, row, col, true);
            if (choice == Selected::Back) return VIEW_BACK;
            if (choice == Selected::Quit) return VIEW_QUIT;
            continue;
        }
        // Unlike the windowed viewers, an unknown reply here prints the whole member list again.
        if (!isDigit(key)) continue;
        const int64_t k = numberAt(reply);
        // Rejected before the cast below, where 0 would wrap round to a huge member index.
        if (k < 1 || k > int64_t(count)) continue;
        const char* member = "";
        ConsoleValueKind kind = ConsoleValueKind::Other;
        const ValueCell* m = consoleStructMember(cell, element, uint32_t(k - 1), &member, &kind);
        // Quit is passed up through all nested structures, so one q leaves them together. Any
        // other result returns to this member list.
        if (m && openMember(wh, m, member, kind, mode) == VIEW_QUIT) return VIEW_QUIT;
    }
}

// The name's value by its kind.
void viewValue(WorkspaceHandle* wh, ValueCell* stack, const ValueCell* cell, const char* name, int32_t mode) {
    // The viewers' results are dropped here, so quitting one variable does not stop
    // consoleViewSymbols from showing the next name.
    switch (consoleValueInfo(cell).kind) {
    case ConsoleValueKind::Matrix:
    case ConsoleValueKind::Scalar:
        viewMatrix(cell, name, mode);
        break;
    case ConsoleValueKind::Array:
        viewArrayFrom(cell, name, false, mode);
        break;
    case ConsoleValueKind::String:
        viewString(cell, name);
        break;
    case ConsoleValueKind::StringArray:
        viewStringArray(cell, name);
        break;
    case ConsoleValueKind::Sparse:
        viewSparse(cell, name);
        break;
    case ConsoleValueKind::Struct:
        viewStructAs(wh, cell, name, "", mode);
        break;
    case ConsoleValueKind::StructPointer: {
        ConsolePointerTarget how;
        const ValueCell* target = consoleStructPointerTarget(wh, stack, cell, &how);
        if (how == ConsolePointerTarget::Missing)
            std::fputs("\nSymbol not found\n\n", stdout);
        else if (target && consoleValueInfo(target).kind == ConsoleValueKind::Struct)
            viewStructAs(wh, target, name, "*", mode);
        break;
    }
    default:
        break;
    }
}

} // namespace

ViewerSettings& viewSettings() {
    // Created on first use and kept until the program ends. Callers get a reference, so a width or
    // format chosen for one variable also applies to the next.
    static ViewerSettings settings;
    return settings;
}

void consoleViewSymbol(WorkspaceHandle* wh, ExecState* exec, ValueCell* stack, const char* name, int32_t mode) {
    if (!name) return;
    // Checked before the lookup, so consoleFindVariable is never given a name longer than
    // VIEW_NAME_MAX.
    if (std::strlen(name) > size_t(VIEW_NAME_MAX)) {
        std::fputs("\nSymbol too long\n\n", stdout);
        return;
    }
    const ValueCell* cell = consoleFindVariable(wh, exec, stack, name);
    if (!cell) {
        std::fputs("\nSymbol not found\n\n", stdout);
        return;
    }
    viewValue(wh, stack, cell, name, mode);
    std::fflush(stdout);
}

// Shows the named variables one after the other, each with its own viewer session. A name that is
// not found prints its message and does not end the list.
void consoleViewSymbols(WorkspaceHandle* wh, ExecState* exec, ValueCell* stack, const char* text, int32_t mode) {
    if (!text) return;
    const char* p = text;
    for (;;) {
        while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
        if (!*p) return;
        const char* start = p;
        while (*p && !std::isspace(static_cast<unsigned char>(*p))) ++p;
        const std::string name(start, size_t(p - start));
        consoleViewSymbol(wh, exec, stack, name.c_str(), mode);
    }
}

const char* viewQuoteText(const char* text, int32_t shown, int64_t n) {
    // The result points to this one buffer and is overwritten by the next call, so print or copy
    // it first, and do not call this from two threads at once.
    static char buffer[VIEW_QUOTE_BUF];
    // The longest form is "<-128>" with six characters; the closing mark and the terminator make
    // eight.
    constexpr size_t ROOM = VIEW_QUOTE_BUF - 8; // a byte's longest form and the closing mark
    // A negative count would become a huge number in the size_t conversions below.
    if (shown < 0) shown = 0;
    size_t used = 0;
    buffer[used++] = '\'';
    // Stops soon after the limit is passed, since it is enough to know that the text is too long.
    // A null text leaves the loop at once and gives a pair of quotes.
    for (int64_t k = 0; text && k < n && used <= size_t(shown) + 4 && used < ROOM; ++k) {
        const unsigned char c = static_cast<unsigned char>(text[k]);
        if (printable(c))
            buffer[used++] = char(c);
        else
            used += size_t(std::snprintf(buffer + used, VIEW_QUOTE_BUF - used, "<%d>", int(int8_t(c))));
    }
    // With shown 3, "abc" gives 'abc' and "abcdef" gives 'abc+, where the plus takes the place of
    // the closing quote. Numeric forms count by their characters and may be cut: a byte of 10 is
    // written <10> and ends up as '<10+.
    if (used - 1 > size_t(shown)) {
        used = size_t(shown) + 1;
        buffer[used++] = '+';
    } else {
        buffer[used++] = '\'';
    }
    buffer[used] = '\0';
    return buffer;
}
