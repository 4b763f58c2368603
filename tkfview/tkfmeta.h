// CTkfMeta: reads a TKF command stream and draws it through a TkfDevice. One object draws one
// picture once. Not the file formats of the exports: those are the devices of vectorexport.h.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

#include "tkfdevice.h"
#include "tkfsettings.h"

struct TkfZoom {
    double scaleX = 1.0, scaleY = 1.0, offsetX = 0.0, offsetY = 0.0;
};

// Segments drawn by the latest drawing of any kind (shown by the file properties).
extern std::atomic<int64_t> tkfSegmentCounter;
// Set by the view while it draws; clearing it cancels a window drawing.
extern std::atomic<bool> tkfDrawingFlag;

constexpr int32_t TKF_FILE_WIDTH = 4096;  // file units of the landscape page
constexpr int32_t TKF_FILE_HEIGHT = 3120;

class CTkfMeta {
public:
    CTkfMeta(TkfDevice& device, const TkfSettings& settings, const TkfZoom& zoom, bool printing = false);
    ~CTkfMeta();
    CTkfMeta(const CTkfMeta&) = delete;
    CTkfMeta& operator=(const CTkfMeta&) = delete;

    // 1 on success, 0 when the file cannot be opened or the drawing was cancelled.
    int Draw(const std::string& path, const SizedRect& destination, const SizedRect& source);
    int DrawFullPage(const std::string& path, const SizedRect& destination);
    void setNoCancel(bool on) { noCancel_ = on; }

    void SetColor(int32_t c);
    void SetLineWidth(int32_t w);
    int32_t ConvertColor(int32_t c) const;
    void DrawSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void ContinueSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void DrawGraphText(std::string s);
    bool PumpMessages();

private:
    static constexpr int ADDRESS_MAX = 35; // address bytes kept; a longer run without low X restarts
    static constexpr int COMMAND_MAX = 3;

    struct TextState {
        std::string face;
        int32_t size = 0, colour = 0, x = 0, y = 0, angle = 0, attributes = 0;
    };

    int ParseStream();
    void DoCommand(int count, const uint8_t* bytes);
    int32_t ReadParam(int kind);
    static int32_t DecodeTekInt(const uint8_t* bytes, int count);
    void DecodeAddress(const uint8_t* bytes, int count);
    bool escapeFollows();
    void ReadString(std::string& out);
    void ReadTextPos();
    void HlsToPalette(int32_t index, const int32_t hls[3]);

    void resetParser();
    int nextByte();
    void pushBack(int c);
    int32_t readInteger(bool countedStringCount = false);
    void readCountedString();
    void skipToControl();
    void readColourMapEntry();
    void doZCommand(uint8_t second);
    void doMCommand(uint8_t second);
    void SelectPen(int32_t c);
    void moveOrDraw(int32_t x, int32_t y);
    int32_t deviceX(double fileX) const;
    int32_t deviceY(double fileY) const;
    bool cancelled() const;

    TkfDevice& device_;
    TkfSettings settings_;
    TkfZoom zoom_;
    bool printing_, noCancel_ = false;
    FILE* in_ = nullptr;
    SizedRect dest_, source_;
    double hScale_ = 0, vScale_ = 0;

    // parser state
    int pushback_ = 0;
    int32_t highX_ = 0, highY_ = 0, lowY_ = 0, extra_ = 0, lowYCount_ = 0;
    bool penUp_ = false, haveCurrent_ = false, haveLastEnd_ = false;
    int32_t curX_ = 0, curY_ = 0, endX_ = 0, endY_ = 0;
    int32_t colourMap_[16] = {};
    bool commaMode_ = false, skip_ = false;
    int32_t messageCount_ = 0;
    TextState text_;

    // drawing state
    bool colourSet_ = false, widthSet_ = false;
    int32_t colour_ = 0, width_ = 0;
};
