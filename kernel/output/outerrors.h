// Error numbers of the printing, formatting and text-number code, named once.
// Not the texts: those live in the interpreter's error table.
#pragma once

#include <cstdint>

constexpr int32_t OUT_E_NOMEM = 30;         // "Insufficient memory"
constexpr int32_t OUT_E_STACK = 31;         // "Execution stack too deep - expression too complex"
constexpr int32_t OUT_E_NOT_CONFORMABLE = 36; // "Matrices are not conformable"
constexpr int32_t OUT_E_SCALAR = 41;        // "Argument must be scalar"
constexpr int32_t OUT_E_COMPLEX = 43;       // "Not implemented for complex matrices"
constexpr int32_t OUT_E_INVALID_NAME = 13;  // "Invalid filename"
constexpr int32_t OUT_E_TYPE = 71;          // "Type mismatch"
constexpr int32_t OUT_E_OPEN = 87;          // "Couldn't open"
constexpr int32_t OUT_E_RANGE = 94;         // "Argument out of range"
constexpr int32_t OUT_E_ARGS = 105;         // "Bad expression or missing arguments"
constexpr int32_t OUT_E_CLOSE_FILE = 126;   // "Error closing file"
constexpr int32_t OUT_E_DISK_FULL = 132;    // "Can't write, disk probably full"
constexpr int32_t OUT_E_UNINIT = 152;       // "Variable not initialized"
constexpr int32_t OUT_E_CLOSE_AUX = 153;    // "Unsuccessful close on auxiliary output"
constexpr int32_t OUT_E_PARAMS = 159;       // "Wrong number of parameters"
constexpr int32_t OUT_E_FORMAT_SIZE = 163;  // "Wrong size format argument"
constexpr int32_t OUT_E_MASK = 164;         // "Bad mask matrix"
constexpr int32_t OUT_E_TYPE_ARGS = 165;    // "Type mismatch or missing arguments"
constexpr int32_t OUT_E_INTERNAL = 175;     // internal error code of the output statements
constexpr int32_t OUT_E_OUT_OF_RANGE = 176; // "Argument out of range"
constexpr int32_t OUT_E_FORMAT = 177;       // "Invalid format string"
constexpr int32_t OUT_E_EMPTY = 436;        // "Matrix is empty"
constexpr int32_t OUT_E_PRINTER_OPEN = 454; // "Failure opening printer for output"
constexpr int32_t OUT_E_PRINTER_SPOOL = 456; // "Failure buffering output for printer"
constexpr int32_t OUT_E_ARGS_CONFORM = 520; // "Arguments not conformable"
constexpr int32_t OUT_E_PRECISION = 705;    // "Invalid input: precision must be real scalar between 1 and 15"
constexpr int32_t OUT_E_FORMAT_COUNT = 730; // "Number of format operators does not match number of arguments"
