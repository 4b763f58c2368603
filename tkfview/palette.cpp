// The palette table and the device-index codes of TKF files.
// Not drawing: pens and brushes are made by each back end from these values.
#include "palette.h"

const TkfPaletteEntry tkfPalette[TKF_PALETTE_SIZE] = {
    {"Black", {0, 0, 0}},          {"Blue", {0, 0, 127}},       {"Green", {0, 127, 0}},
    {"Cyan", {0, 127, 127}},       {"Red", {127, 0, 0}},        {"Magenta", {127, 0, 127}},
    {"Brown", {127, 127, 0}},      {"Gray", {127, 127, 127}},   {"Dk Gray", {63, 63, 63}},
    {"Lt Blue", {0, 0, 255}},      {"Lt Green", {0, 255, 0}},   {"Lt Cyan", {0, 255, 255}},
    {"Lt Red", {255, 0, 0}},       {"Lt Magenta", {255, 0, 255}}, {"Yellow", {255, 255, 0}},
    {"White", {255, 255, 255}},
};

namespace {

// Device index the writer gives each palette index, as its one-byte integer code.
constexpr uint8_t deviceByteOfPalette[TKF_PALETTE_SIZE] = {0x20, 0x34, 0x33, 0x35, 0x32, 0x36, 0x38, 0x3F,
                                                           0x3E, 0x3B, 0x39, 0x3A, 0x3D, 0x3C, 0x37, 0x31};

} // namespace

double tkfPaletteFraction(int32_t index, int component) {
    if (!tkfPaletteIndexValid(index)) index = 0;
    const TkfRgb& c = tkfPalette[index].rgb;
    return (component == 0 ? c.r : component == 1 ? c.g : c.b) / 255.0;
}

int32_t tkfPaletteOfDeviceByte(uint8_t b) {
    for (int32_t i = 0; i < TKF_PALETTE_SIZE; ++i)
        if (deviceByteOfPalette[i] == b) return i;
    return -1;
}

int32_t tkfDefaultColourMap(int32_t deviceIndex) {
    uint8_t code = deviceIndex == 0 ? 0x20 : static_cast<uint8_t>(0x30 + deviceIndex);
    int32_t p = tkfPaletteOfDeviceByte(code);
    return p < 0 ? 0 : p;
}
