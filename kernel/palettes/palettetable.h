// The graph library's named colour palettes and the colour arithmetic of the palette built-ins:
// blends between colours and even hue circles in HSL and HSLuv. Not the built-ins' argument
// handling (graphics/plotpalettes.cpp) nor the palette folder (guipalette.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct NamedPalette {
    const char* name;
    std::vector<std::string> colors; // "#rrggbb"
};

// The palettes in table order; the first is the default curve palette of new graphs.
const std::vector<NamedPalette>& paletteTable();
// The palette of that name (case-insensitive); null for none.
const NamedPalette* paletteFind(const char* name);

// n colours blended evenly along the given ones (each "#rrggbb" or "#rgb"); false when one is
// not a colour or none is given.
bool paletteBlend(const std::vector<std::string>& colors, int64_t n, std::vector<std::string>* out);
// n colours of even hue steps from hue (degrees), saturation and lightness in 0..1.
std::vector<std::string> paletteHsl(int64_t n, double hue, double saturation, double lightness);
// The same in HSLuv: perceptually even lightness; saturation is the share of the chroma that
// sRGB allows at that lightness and hue.
std::vector<std::string> paletteHsluv(int64_t n, double hue, double saturation, double lightness);
