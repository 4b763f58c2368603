// Console entry: the matrix-entry dialogue of con and the line input of cons, both through
// the front end's string-input hook. Not the con handler of the interpreter core.
#pragma once

#include <cstdint>

constexpr int32_t CON_LINE_MAX = 77;     // characters of one dialogue line
constexpr int32_t CONS_LINE_MAX = 4095;  // characters of one cons line

// Lets the user type an r x c matrix into buf (2 r c doubles: real parts, then imaginary parts,
// zero at the start); *complex is set when an imaginary part was entered. 1 when it ends, 0 at
// end of input (the buffer then holds what was typed so far).
int32_t conEditMatrix(double* buf, int64_t rows, int64_t cols, int32_t* complex);
void conHelp();
