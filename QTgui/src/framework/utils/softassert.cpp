// Reporting of failed soft assertions: silent, or fatal when QTC_FATAL_ASSERTS is set.
// Not a logger: an ordinary run leaves no trace of a failed check.
#include "framework/utils/softassert.h"

#include <QtGlobal>

#include <cstdlib>

namespace Utils {

namespace {

// Read once: later changes of the environment are not seen.
bool fatalAssertsRequested()
{
    static const bool fatal = std::getenv("QTC_FATAL_ASSERTS") != nullptr;
    return fatal;
}

} // namespace

void reportSoftAssertion(const char* message)
{
    if (fatalAssertsRequested())
        QMessageLogger().fatal("SOFT ASSERT made fatal: %s", message);
}

} // namespace Utils
