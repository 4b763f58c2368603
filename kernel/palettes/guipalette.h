// The colour-palette folder of the graph library, set once per process.
// Not the palettes themselves.
#pragma once

#include <cstdint>
#include <string>

constexpr int32_t GUI_ERR_NO_FOLDER = -27;

extern "C" int32_t GUI_SetColorPalettePath(const char* folder);
// The folder in effect ("" until one was set).
std::string guiColorPalettePath();
