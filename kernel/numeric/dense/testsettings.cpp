// The settings of a test build, read from the environment at each long call. Not the hooks that unit
// tests install (panelInstallStepWork, detachedInstallMinWork), which take precedence.
#include "numeric/dense/testsettings.h"

#include <cstdlib>

double testSetting(const char* name, double fallback) {
#ifdef ORVEX_TEST_SETTINGS
    const char* text = std::getenv(name);
    char* end = nullptr;
    const double value = text ? std::strtod(text, &end) : 0.0;
    if (text && end != text && *end == '\0' && value > 0.0) return value;
#else
    (void)name;
#endif
    return fallback;
}
