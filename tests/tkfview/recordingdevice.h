// A renderer device that writes every call as a line of text, so a test compares what was drawn.
// Not a painter: text is measured as 10 units per character and 20 units high.
#pragma once

#include <string>

#include "tkfdevice.h"

class RecordingDevice : public TkfDevice {
public:
    explicit RecordingDevice(int kind = TKF_OUT_WINDOW) : kind_(kind) {}
    int outputKind() const override { return kind_; }
    void selectSharedPen(int32_t c) override { add("pen " + std::to_string(c)); }
    void selectWidePen(int32_t c, int32_t w) override { add("widepen " + std::to_string(c) + " " + std::to_string(w)); }
    void segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool continued) override {
        add(std::string(continued ? "cont " : "seg ") + std::to_string(x1) + "," + std::to_string(y1) + " " +
            std::to_string(x2) + "," + std::to_string(y2));
    }
    TkfTextExtent text(const std::string& s, const TkfFont& f, int32_t colour, int32_t x, int32_t y) override {
        add("text '" + s + "' at " + std::to_string(x) + "," + std::to_string(y) + " colour " + std::to_string(colour) +
            " face '" + f.face + "' size " + std::to_string(f.points));
        return {static_cast<int32_t>(10 * s.size()), 20};
    }
    // Only segments and texts, without the pen selections.
    std::string drawn() const {
        std::string out;
        size_t at = 0;
        while (at < log.size()) {
            size_t end = log.find('\n', at);
            std::string l = log.substr(at, end - at);
            if (l.rfind("pen", 0) != 0 && l.rfind("widepen", 0) != 0) out += l + "\n";
            at = end + 1;
        }
        return out;
    }
    std::string log;

private:
    void add(const std::string& s) { log += s + "\n"; }
    int kind_;
};
