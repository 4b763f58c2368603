// Constants written outside expressions (declare initialisers, number files, stof) and the
// comment skippers they share. Not the expression translator's number writer.
#pragma once

#include <cstdint>

struct Workspace;

constexpr int32_t CONST_COMMENT_DEPTH_MAX = 500; // nesting levels of /* */ that are counted
constexpr int32_t CONST_NUMBER_TEXT_MAX = 4095;  // characters of one decimal number
constexpr int32_t CONST_CHAR_MAX = 8;            // bytes of a character constant

// The position after the constant, or null when the text holds none. The complex flag is set
// only for a constant with an imaginary part.
const char* parseConstant(const Workspace* ws, const char* text, double* re, double* im,
                          int32_t* isComplex);
// The position after a number, a missing value or a word; null when a number converts to nothing.
const char* parseNumberWord(const Workspace* ws, const char* text, double* out);

const char* skipBlanksAndComments(const char* text); // white space, commas and comments
const char* skipWhiteAndComments(const char* text);  // white space and comments
const char* skipCommentsOnly(const char* text);

// Reads the escape whose backslash the cursor is on; the cursor moves past it.
int32_t readEscapeChar(const char** cursor);
// The double whose bit pattern up to 16 hexadecimal digits give, most significant first.
double parseHexDoubleBits(const char* text, const char** end);
// 1 when the value is whole and its magnitude at most 2,147,483,647.
int32_t isInt32Value(const double* value);
