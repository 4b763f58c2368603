// Small value helpers shared by the operator handlers: owned copies, error reports at the run's line.
// Not value-cell services of the core; only what several operator files repeat.
#pragma once

#include <cstdint>

struct ExecState;
struct ValueCell;

// Gives a cell whose block it does not own a private copy of its size words; 0 or 30.
int32_t opMakeOwned(ValueCell* c);
// Reports err (with an optional detail) at the run's current position.
void opRaise(ExecState* exec, int32_t err, const char* detail = nullptr);
// Logical value of a double: false exactly for +0 and -0.
bool opIsTrue(double x);
