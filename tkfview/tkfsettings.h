// The viewer's settings as plain values with their defaults, and the table of their stored
// names and forms. Not the store: SettingsKey (settingsstore.h) reads and writes them.
#pragma once

#include <cstdint>
#include <string>

#include "sizedrect.h"

constexpr int TKF_COLOUR_MAP_SIZE = 16; // one entry per palette index
constexpr size_t TKF_PATH_MAX = 259;    // longest path or option text the viewer keeps

struct TkfSettings {
    uint32_t printMode = 1;
    std::string savepath;
    uint32_t backgroundColor = 2;
    uint32_t vectorColorConversion = 0;
    uint16_t vectorColorMap[TKF_COLOUR_MAP_SIZE] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    uint32_t pageOrientation = 2; // 1 portrait, 2 landscape
    uint16_t hpglColorMap[TKF_COLOUR_MAP_SIZE] = {};
    uint32_t hpglPens = 8;
    uint32_t coordinateUnits = 2;
    uint32_t allowZoom = 1;
    uint32_t bltSizing = 0;
    uint32_t emfIncludeBackground = 0;
    uint32_t epsIncludeBackground = 0;
    uint32_t epsCvtToBlackLines = 0;
    double epsScale = 0.25;
    uint32_t epsMinLineWidth = 5;
    uint32_t printerMinLineWidth = 5;
    uint32_t printCvtWhiteToBlack = 0;
    uint32_t debug = 0;
    SizedRect windowPosition;
};

enum class TkfValueKind { Dword, String, Binary };

struct TkfSettingField {
    const char* name;
    TkfValueKind kind;
    uint32_t TkfSettings::*dword;                   // Dword fields
    std::string (*encode)(const TkfSettings&);      // String and Binary: the stored bytes
    void (*decode)(TkfSettings&, const std::string&); // bytes of the stored size only
    size_t size;                                    // Binary: exact size; String: longest text
};

// The fields in the order they are read at start-up (Debug last but one).
extern const TkfSettingField tkfSettingFields[];
extern const int tkfSettingFieldCount;
// The names in the order they are written at exit (Debug is never written).
extern const char* const tkfSettingWriteOrder[];
extern const int tkfSettingWriteCount;

const TkfSettingField* tkfSettingField(const char* name);

// Page size in file units for the orientation: 4096 x 3120 landscape, 3120 x 4096 portrait.
int32_t tkfPageWidth(const TkfSettings& s);
int32_t tkfPageHeight(const TkfSettings& s);

// Background colour index in use: white for Background Color 0, the file's for 2, else black.
int32_t tkfBackgroundIndex(const TkfSettings& s, int32_t fileBackground);
