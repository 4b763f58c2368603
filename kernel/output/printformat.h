// The three print_format words of a workspace: their bits, the option words that change them,
// the format statement, and the printf formats the print engine builds from a word.
// Not the print engine (printengine.h), which only reads these.
#pragma once

#include <cstdint>

struct Workspace;
struct ExecState;
struct ValueCell;
struct FreedBlockSet;
struct CallFrame;

constexpr int32_t PF_MAT = 0, PF_STR = 1, PF_SA = 2;

// print_format bits.
constexpr uint32_t PF_STYLE_MASK = 0xfu;
constexpr uint32_t PF_LEFT = 1u << 4;
constexpr uint32_t PF_SIGN = 1u << 5;
constexpr uint32_t PF_ZERO_OR_NOLIMIT = 1u << 6; // numbers: '0' flag; texts: never cut
constexpr uint32_t PF_SEP_SHIFT = 7, PF_SEP_MASK = 7u << PF_SEP_SHIFT;
constexpr uint32_t PF_LABEL_SHIFT = 10, PF_LABEL_MASK = 3u << PF_LABEL_SHIFT;
constexpr uint32_t PF_A = 1u << 12;
constexpr uint32_t PF_B = 1u << 13;
constexpr uint32_t PF_ON = 1u << 14;
constexpr uint32_t PF_FLUSH = 1u << 15;
constexpr uint32_t PF_WIDTH_SHIFT = 16, PF_PREC_SHIFT = 24;

inline uint32_t pfStyle(uint32_t w) { return w & PF_STYLE_MASK; }
inline uint32_t pfSeparator(uint32_t w) { return (w & PF_SEP_MASK) >> PF_SEP_SHIFT; }
inline uint32_t pfLabelMode(uint32_t w) { return (w & PF_LABEL_MASK) >> PF_LABEL_SHIFT; }
inline uint32_t pfWidth(uint32_t w) { return (w >> PF_WIDTH_SHIFT) & 0xffu; }
inline uint32_t pfPrecision(uint32_t w) { return w >> PF_PREC_SHIFT; }

// Option mask bits.
constexpr uint32_t PO_STYLE = 0x1, PO_JUSTIFY = 0x2, PO_SEPARATOR = 0x4, PO_LABEL = 0x8, PO_A = 0x10,
                   PO_B = 0x20, PO_WIDTH_PREC = 0x40, PO_FLUSH = 0x80, PO_MAT = 0x100, PO_STR = 0x200,
                   PO_SA = 0x400, PO_ON = 0x800;

// The fields of a word as sysstate lists them (SYS_FORMAT_ layouts); returns the field count.
int32_t pfFormatFields(uint32_t word, int32_t layout, double* out);
// The word with a layout's fields taken from in (each cut to its bits; negative or NaN gives 0).
uint32_t pfFormatFromFields(uint32_t word, int32_t layout, const double* in);

// The separator character of a word; 0 for none.
char pfSeparatorChar(uint32_t word);
// The word with the bit groups that the mask selects taken from value.
uint32_t pfApplyOptions(uint32_t word, uint32_t mask, uint32_t value);

constexpr int32_t PF_FORMAT_TEXT = 20;
struct PrintFormats {
    char number[PF_FORMAT_TEXT];
    char character[PF_FORMAT_TEXT];
    char text[PF_FORMAT_TEXT];
    char imagNumber[PF_FORMAT_TEXT];
    char imagText[PF_FORMAT_TEXT];
};
void buildPrintFormats(Workspace* ws, uint32_t word, int32_t complex, PrintFormats* out);

// `format`: reads the two option words at *pc; new top or an error status.
int32_t stmt_format(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                    int32_t top, const uint32_t** pc);
