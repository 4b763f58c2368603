// Texts shared by the number writers of print, printfm and ftos: special values, the missing
// value, the sign of zero-looking numbers, and the one-conversion format specifications.
// Not the formats of the print engine (printformat.h) nor the printf-style engine (cfmt.h).
#pragma once

#include <cstdint>

struct Workspace;

constexpr int32_t FMT_SPEC_TEXT = 20;   // number and text formats: "%" + 5 flags + "*.*" + conversion + suffix
constexpr int32_t FMT_AFFIX_TEXT = 1024; // prefix and suffix of a specification

// Formats a "%*s"-type text format with one width argument into buf (size bytes), bounded.
void fieldPrintText(char* buf, uint64_t size, const char* textFormat, int32_t width, const char* text);
// Formats a "%*.*<conv>" number format with width and precision into buf, bounded.
void fieldPrintNumber(char* buf, uint64_t size, const char* numberFormat, int32_t width, int32_t prec, double x);
// The same text as the printf conversion, for a finite x and a format "%<flags>*.*<f, e, E, g or
// G>" without '#', made without printf's format parser (the same correctly rounded digits); false,
// with nothing written, for any other format or value.
bool fieldPrintNumberDirect(char* buf, uint64_t size, const char* numberFormat, int32_t width, int32_t prec, double x);

// 0 with the number stored for a zero (as +0.0) or a normal number; 1 with the class text
// ("+INF", "-DEN", "+NAN", or the missing-value text) formatted into buf otherwise.
int32_t specialValueText(Workspace* ws, double x, double* number, char* buf, uint64_t size, int32_t width,
                         const char* textFormat);
// 1 with the missing-value text formatted into buf when x is a missing value, else 0.
int32_t missingValueText(Workspace* ws, double x, char* buf, uint64_t size, int32_t width, const char* textFormat);
// The sign of a text that shows only zero digits becomes c.
void blankZeroSign(char* text, char c);

struct FormatSpec {
    char prefix[FMT_AFFIX_TEXT];
    char suffix[FMT_AFFIX_TEXT];
    char numberFormat[FMT_SPEC_TEXT];
    char textFormat[FMT_SPEC_TEXT];
    int32_t numeric; // the conversion is not s
    int32_t left;    // the flags hold '-'
};
// 0, or 1 for a specification that is not one conversion of feEgGs without digits.
int32_t parseFormatSpec(const char* spec, FormatSpec* out);
