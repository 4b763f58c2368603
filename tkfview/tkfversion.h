// The viewer's version and maker, fixed by the build (this system keeps no version resource).
// Not the settings key: settingsstore.cpp.
#pragma once

#ifndef TKFVIEW_VERSION_MAJOR
#error "the build defines the TKFVIEW_VERSION_ numbers"
#endif

constexpr int TKF_VERSION_MAJOR = TKFVIEW_VERSION_MAJOR;
constexpr int TKF_VERSION_MINOR = TKFVIEW_VERSION_MINOR;
constexpr int TKF_VERSION_BUILD = TKFVIEW_VERSION_PATCH;
constexpr const char* TKF_COMPANY_NAME = "Tarnex";
