// Defaults, stored forms and derived values of the viewer's settings.
// Not the store itself: no registry or QSettings here.
#include "tkfsettings.h"

#include <cstring>

#include "palette.h"

namespace {

// Ties each setting to its stored name and byte form through one table, so settings can be read
// and written by name without special code for each. Dword rows point straight at a member, while
// String and Binary rows go through a byte string with an encode/decode pair. A second list gives
// the write order by name, and tkfSettingField turns such a name back into its row. The functions
// at the end derive the page size and the background index from the settings.
constexpr int32_t PAGE_LONG = 4096;  // file units along the long side of the page
constexpr int32_t PAGE_SHORT = 3120; // and along the short side

// Little-endian 16-bit map entries, 32 bytes.
std::string encodeMap(const uint16_t* map) {
    std::string out;
    for (int i = 0; i < TKF_COLOUR_MAP_SIZE; ++i) {
        out += static_cast<char>(map[i] & 0xFF);
        out += static_cast<char>(map[i] >> 8);
    }
    return out;
}

// Reads 32 bytes without checking the length, so b must have the exact size given in the table.
// The casts to uint8_t stop a byte of 0x80 or more from being sign-extended over the high half:
// bytes 85 01 give 0x0185.
void decodeMap(uint16_t* map, const std::string& b) {
    for (int i = 0; i < TKF_COLOUR_MAP_SIZE; ++i)
        map[i] = static_cast<uint16_t>(static_cast<uint8_t>(b[2 * i]) | static_cast<uint8_t>(b[2 * i + 1]) << 8);
}

// Works by shifting, so the result does not depend on the machine's byte order: 0x1234 with n = 4
// becomes 34 12 00 00.
std::string leBytes(uint64_t v, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

uint64_t fromLe(const std::string& b, size_t at, int n) {
    uint64_t v = 0;
    // Starts at the highest byte, so each shift makes room for the next lower one. b must hold at
    // least at + n bytes.
    for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
    return v;
}

std::string encodeScale(const TkfSettings& s) {
    uint64_t bits;
    // The scale is stored as its raw 64-bit pattern, so it comes back exactly; memcpy reads the
    // bits without breaking the aliasing rules.
    std::memcpy(&bits, &s.epsScale, sizeof bits);
    return leBytes(bits, 8);
}

void decodeScale(TkfSettings& s, const std::string& b) {
    uint64_t bits = fromLe(b, 0, 8);
    std::memcpy(&s.epsScale, &bits, sizeof bits);
}

std::string encodeWindow(const TkfSettings& s) {
    const SizedRect& r = s.windowPosition;
    std::string out;
    // Six values of 4 bytes make the 24 bytes of the table row. The order must match the indexes
    // in decodeWindow. Negative coordinates survive the trip through the unsigned cast.
    for (int32_t v : {r.left, r.top, r.right, r.bottom, r.width, r.height}) out += leBytes(static_cast<uint32_t>(v), 4);
    return out;
}

void decodeWindow(TkfSettings& s, const std::string& b) {
    int32_t v[6];
    for (int i = 0; i < 6; ++i) v[i] = static_cast<int32_t>(fromLe(b, 4 * i, 4));
    s.windowPosition = {v[0], v[1], v[2], v[3], v[4], v[5]};
}

} // namespace

// A row fills either the member pointer or the encode/decode pair, never both. The name is the
// lookup key, so a value stored under a changed name would no longer be found.
const TkfSettingField tkfSettingFields[] = {
    {"Print Mode", TkfValueKind::Dword, &TkfSettings::printMode, nullptr, nullptr, 4},
    {"Savepath", TkfValueKind::String, nullptr, [](const TkfSettings& s) { return s.savepath; },
     [](TkfSettings& s, const std::string& b) { s.savepath = b; }, TKF_PATH_MAX},
    {"Background Color", TkfValueKind::Dword, &TkfSettings::backgroundColor, nullptr, nullptr, 4},
    {"Vector Color Conversion", TkfValueKind::Dword, &TkfSettings::vectorColorConversion, nullptr, nullptr, 4},
    {"Vector Color Map", TkfValueKind::Binary, nullptr, [](const TkfSettings& s) { return encodeMap(s.vectorColorMap); },
     [](TkfSettings& s, const std::string& b) { decodeMap(s.vectorColorMap, b); }, 32},
    {"Page Orientation", TkfValueKind::Dword, &TkfSettings::pageOrientation, nullptr, nullptr, 4},
    {"Hpgl Color Map", TkfValueKind::Binary, nullptr, [](const TkfSettings& s) { return encodeMap(s.hpglColorMap); },
     [](TkfSettings& s, const std::string& b) { decodeMap(s.hpglColorMap, b); }, 32},
    {"Hpgl Pens", TkfValueKind::Dword, &TkfSettings::hpglPens, nullptr, nullptr, 4},
    {"Coordinate Units", TkfValueKind::Dword, &TkfSettings::coordinateUnits, nullptr, nullptr, 4},
    {"Allow Zoom", TkfValueKind::Dword, &TkfSettings::allowZoom, nullptr, nullptr, 4},
    {"Blt Sizing", TkfValueKind::Dword, &TkfSettings::bltSizing, nullptr, nullptr, 4},
    {"EMF Include Background", TkfValueKind::Dword, &TkfSettings::emfIncludeBackground, nullptr, nullptr, 4},
    {"EPS Include Background", TkfValueKind::Dword, &TkfSettings::epsIncludeBackground, nullptr, nullptr, 4},
    {"EPS Cvt to Black Lines", TkfValueKind::Dword, &TkfSettings::epsCvtToBlackLines, nullptr, nullptr, 4},
    {"EPS Scale", TkfValueKind::Binary, nullptr, encodeScale, decodeScale, 8},
    {"EPS Min Line Width", TkfValueKind::Dword, &TkfSettings::epsMinLineWidth, nullptr, nullptr, 4},
    {"Printer Min Line Width", TkfValueKind::Dword, &TkfSettings::printerMinLineWidth, nullptr, nullptr, 4},
    {"Print Cvt White to Black", TkfValueKind::Dword, &TkfSettings::printCvtWhiteToBlack, nullptr, nullptr, 4},
    {"Debug", TkfValueKind::Dword, &TkfSettings::debug, nullptr, nullptr, 4},
    {"Window Position", TkfValueKind::Binary, nullptr, encodeWindow, decodeWindow, 24},
};
const int tkfSettingFieldCount = sizeof tkfSettingFields / sizeof tkfSettingFields[0];

// Each name must match a table row letter for letter, because the lookup compares with strcmp.
const char* const tkfSettingWriteOrder[] = {
    "Background Color", "Vector Color Conversion", "Vector Color Map", "Page Orientation", "Hpgl Color Map",
    "Hpgl Pens", "Window Position", "Coordinate Units", "Print Mode", "Savepath", "Allow Zoom", "Blt Sizing",
    "EMF Include Background", "EPS Include Background", "EPS Cvt to Black Lines", "EPS Scale",
    "EPS Min Line Width", "Printer Min Line Width", "Print Cvt White to Black",
};
const int tkfSettingWriteCount = sizeof tkfSettingWriteOrder / sizeof tkfSettingWriteOrder[0];

// An unknown name gives null, so the result has to be tested before use.
const TkfSettingField* tkfSettingField(const char* name) {
    for (int i = 0; i < tkfSettingFieldCount; ++i)
        if (std::strcmp(tkfSettingFields[i].name, name) == 0) return &tkfSettingFields[i];
    return nullptr;
}

// Only 1 selects portrait; any other stored number counts as landscape in both functions, so width
// and height stay a matching pair.
int32_t tkfPageWidth(const TkfSettings& s) { return s.pageOrientation == 1 ? PAGE_SHORT : PAGE_LONG; }
int32_t tkfPageHeight(const TkfSettings& s) { return s.pageOrientation == 1 ? PAGE_LONG : PAGE_SHORT; }

int32_t tkfBackgroundIndex(const TkfSettings& s, int32_t fileBackground) {
    if (s.backgroundColor == 0) return 15;
    // The index comes from the picture, so one outside the palette is replaced by 0 before it can
    // be used for a colour lookup.
    if (s.backgroundColor == 2) return tkfPaletteIndexValid(fileBackground) ? fileBackground : 0;
    return 0;
}
