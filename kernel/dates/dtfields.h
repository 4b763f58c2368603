// Field patterns of letters (YYYY, MO, DD ...): DT scalars written into and read from fixed
// positions, and delimited token patterns. Not the %-directive patterns (dtformat.h).
#pragma once

#include <cstdint>

// Positions of the fields in a field pattern; -1 when absent.
enum DtField : int32_t {
    DT_FIELD_YYYY,
    DT_FIELD_YR,
    DT_FIELD_QQ,
    DT_FIELD_MO,
    DT_FIELD_DD,
    DT_FIELD_HH,
    DT_FIELD_MI,
    DT_FIELD_SS,
    DT_FIELD_COUNT,
};

// The first occurrence (case-sensitive) of each field; "YR" only when "YYYY" is absent.
void dtFindPatternFields(const char* pattern, int32_t fields[DT_FIELD_COUNT]);
// Writes the fields of a padded DT scalar into text (a copy of the pattern) at the positions.
void dtFillPattern(char* text, double dt, const int32_t fields[DT_FIELD_COUNT]);
// Reads a DT scalar from the positions; a field that lies past the end of the text is absent.
double dtReadPatternFields(const char* text, const int32_t fields[DT_FIELD_COUNT]);

// A delimited token pattern: at most eight tokens, each with its delimiter (0 at the end).
constexpr int32_t DT_TOKENS_MAX = 8;
struct DtTokenPattern {
    int32_t count;
    int32_t field[DT_TOKENS_MAX];
    char delimiter[DT_TOKENS_MAX];
};
// 0, 195 (unknown token) or 177 (a token followed by a letter or digit, or a ninth token).
int32_t dtTokenPatternCompile(const char* pattern, DtTokenPattern* out);
// The DT scalar of a delimited text, or -1 when the text does not fit.
double dtTokenPatternParse(const char* text, const DtTokenPattern* tokens, int32_t count);
