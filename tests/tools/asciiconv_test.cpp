// asciiconv as a process: the command language, the run and its data set (read back by
// torvex), append mode and its refusals, limits and the move into place.
#include "convcase.h"

namespace {

TEST(AsciiconvPlaceholder, Builds) {}

} // namespace
