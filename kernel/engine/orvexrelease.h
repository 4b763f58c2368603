// The release every program of the system reports in its banner: version, build date and number,
// and the two notice lines under the version. Not the kernel's own version query.
#pragma once

#include <cstdint>

constexpr int32_t ORVEX_RELEASE_MAJOR = 25;
constexpr int32_t ORVEX_RELEASE_MINOR = 0;
constexpr int32_t ORVEX_RELEASE_PATCH = 1;
constexpr const char* ORVEX_BUILD_DATE = "Apr 16 2025";
constexpr int32_t ORVEX_BUILD_NUMBER = 5386;
constexpr const char* ORVEX_NOTICE_LINES = "Copyright (C) Tarnex Systems.\nAll rights reserved.\n";
