// Soft assertions of the framework classes: a failed check is reported, the caller takes its fallback.
// Not a debug-only assert: the check always runs, and ends the process only with QTC_FATAL_ASSERTS set.
#pragma once

namespace Utils {

// Reports one failed soft assertion; message is "\"cond\" in file F, line N".
void reportSoftAssertion(const char* message);

} // namespace Utils

#define QTC_ASSERT_STRINGIFY_(x) #x
#define QTC_ASSERT_STRING_(x) QTC_ASSERT_STRINGIFY_(x)
#define QTC_ASSERT_MESSAGE_(cond) "\"" cond "\" in file " __FILE__ ", line " QTC_ASSERT_STRING_(__LINE__)

// Checks cond; when it fails, reports it and runs action (return, break, ...).
#define QTC_ASSERT(cond, action)                                       \
    if (cond) {                                                        \
    } else {                                                           \
        ::Utils::reportSoftAssertion(QTC_ASSERT_MESSAGE_(#cond));      \
        action;                                                        \
    }                                                                  \
    do {                                                               \
    } while (0)

// Checks cond and reports a failure; the caller goes on.
#define QTC_CHECK(cond) QTC_ASSERT(cond, (void)0)
