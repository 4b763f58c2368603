// The viewer's fixed 16-colour palette, its fractional form for PostScript, and the one-byte
// device-index codes the TKF writer uses. Not the colour-map settings: those are TkfSettings.
#pragma once

#include <cstdint>

constexpr int TKF_PALETTE_SIZE = 16; // palette indices 0-15; every index from a file is checked against it

struct TkfRgb {
    uint8_t r, g, b;
};

struct TkfPaletteEntry {
    const char* name; // as the colour lists of the dialogs show it
    TkfRgb rgb;
};

extern const TkfPaletteEntry tkfPalette[TKF_PALETTE_SIZE];

inline bool tkfPaletteIndexValid(int32_t i) { return i >= 0 && i < TKF_PALETTE_SIZE; }

// Component of a palette colour as a fraction of 255 (c: 0 red, 1 green, 2 blue).
double tkfPaletteFraction(int32_t index, int component);

// The palette index whose device-index byte (Tektronix one-byte integer) is b, or -1 for none.
int32_t tkfPaletteOfDeviceByte(uint8_t b);

// Palette index of a device colour index before any TG command: the writer's own mapping back.
int32_t tkfDefaultColourMap(int32_t deviceIndex);
