// Declarations: `declare` and `external` at compile time, the numeric and string constant lists
// that declarations and constant assignments share, the kind names and redefinition messages.
// Not the code of constant assignments (letstmt.h) nor the struct statement.
#pragma once

#include <cstdint>

struct CompileSession;
struct ValueCell;

constexpr int32_t DECL_ORDERS_GROW = 10;       // the order list of an array grows by this many
constexpr int32_t DECL_STRING_SLOTS_GROW = 25; // descriptor slots added at once to an open list
constexpr int64_t DECL_ELEMENTS_MAX = int64_t(1) << 32; // elements of one declared value
constexpr int64_t DECL_BUFFER_MIN = 2048;      // doubles of the constant buffer without a setting

// Orders read after a declared name: none (count 0), [r], [r,c] or an array's list.
struct DeclOrders {
    double* v;        // the orders as written
    int32_t count;
    int32_t capacity;
    int64_t rows, cols; // matrix and string forms
    int64_t elements;   // product of the orders
};
void declOrdersFree(DeclOrders* o);

// A type word (compared without case, its blank included) at *p: true and *p moved past it.
bool declTakeWord(const char** p, const char* word);
// A name at *cursor: 1, or 0 after error 8 (no name) or 91 (too long).
int32_t declReadName(CompileSession* cp, const char** cursor, char* name, int32_t fileId, int32_t line);

// The kind name of declaration messages ("matrix", "string", ...; "unknown" for the rest).
const char* declTypeName(int32_t kind);

// The compile's constant buffer (allocated on first use); null when memory ran out (fatal 1).
double* declConstBuffer(CompileSession* cp, int64_t* doubles);

// "[r]" or "[r,c]" at the cursor: 1, or 0 when malformed; a zero order makes the value 1 x 1.
int32_t declReadMatrixOrders(const char** cursor, DeclOrders* o);
// "[o1,o2,...]": 1, 0 when malformed or an order is zero, -1 when memory ran out.
int32_t declReadArrayOrders(const char** cursor, DeclOrders* o);
// The orders after a name when "[" follows (array orders for VT_ARRAY): 1 (also without orders),
// 0 after error 8, -1 when memory ran out (fatal 1); o is freed on failure.
int32_t declReadOrders(CompileSession* cp, const char** cursor, int32_t declared, DeclOrders* o, int32_t fileId,
                       int32_t line);

// Numeric initialiser into buffer (real parts) and buffer + capacity (imaginary parts). rows and
// cols preset the orders (0: free) and receive them; result gets type, flags, orders and size.
// 1, or 0 with the cursor where reading stopped (a list's own message is written, not counted).
int32_t declParseNumericList(CompileSession* cp, const char** cursor, double* buffer, ValueCell* result,
                             int64_t capacity, int64_t* rows, int64_t* cols, int32_t fileId, int32_t line);
// String initialiser laid out as the value at the start of buffer (plain string for 1 x 1).
int32_t declParseStringList(CompileSession* cp, const char** cursor, ValueCell* result, char* buffer,
                            int64_t capacity, int64_t rows, int64_t cols, int32_t fileId, int32_t line);
// One element of a string list written at dest (at most room bytes, terminator included): its
// length with the terminator, 0 when it does not fit, -1 for a quote not closed (error 97).
int64_t declReadQuotedElement(CompileSession* cp, const char** cursor, char* dest, int64_t room,
                              int32_t fileId, int32_t line);
int64_t declReadBareElement(const char** cursor, char* dest, int64_t room);

// "redefinition of %s '%s' being declared as %s" at the statement's file and line; counts an
// error, returns 0.
int32_t declRedefinitionError(CompileSession* cp, const char* name, int32_t oldKind, int32_t newKind,
                              int32_t fileId, int32_t line);
int32_t declExternalStructMismatch(CompileSession* cp, const char* name, const char* oldStruct,
                                   const char* newStruct, int32_t fileId, int32_t line, int32_t pointer);

// The statements: 1 translated, 0 after a reported error, -1 when the compile must stop.
int32_t transDeclare(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line);
int32_t transDeclareSparse(CompileSession* cp, const char** cursor, int32_t fileId, int32_t line);
int32_t transExternal(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line);
