// The TKF command stream parser and the renderer logic over a TkfDevice.
// Not a device: nothing here draws or writes a file.
//
// Stream (no header): single bytes and escape commands up to the first BEL (7); SYN (22) padding
// and other control bytes are skipped. GS (29) starts a vector run whose first address moves.
// Address bytes, Tektronix 4014: high Y 0x20-0x3F, extra 0x60-0x7F (when two low-Y-class bytes
// follow each other), low Y 0x60-0x7F, high X 0x20-0x3F, low X 0x40-0x5F (always last).
// Escape commands: ESC, up to two upper-case letters, parameters; integers in the 4100 encoding
// (high bytes 0x40-0x7F of 6 bits, then a low byte of 4 bits, 0x30-0x3F positive, 0x20-0x2F negative).
#include "tkfmeta.h"

#include <algorithm>
#include <cmath>

#include "palette.h"
#include "tracelog.h"

std::atomic<int64_t> tkfSegmentCounter{0};
std::atomic<bool> tkfDrawingFlag{false};

namespace {

constexpr int BYTE_BEL = 7, BYTE_SYN = 22, BYTE_ESC = 27, BYTE_GS = 29; // SYN pads a file after its BEL
constexpr int32_t MESSAGE_PUMP_BYTES = 32000; // bytes between two message pumps of a window drawing
constexpr int INT_BYTES_MAX = 8;              // bytes of one integer kept; later high bytes saturate
constexpr int64_t INT_SATURATION = int64_t(1) << 31;
constexpr int32_t COORD_LIMIT = 1 << 28;      // far outside any page; keeps device sums in 32 bits
constexpr size_t TEXT_MAX = 259;              // characters kept of a ZF or ZD string
constexpr size_t TEXT_POS_MAX = 63;           // characters kept of a ZP position
constexpr int COUNTED_STRING_MAX = 80;        // characters read of an LT string

int32_t clampCoord(double v) {
    if (!(v > -COORD_LIMIT)) return -COORD_LIMIT; // also NaN
    if (v > COORD_LIMIT) return COORD_LIMIT;
    return static_cast<int32_t>(std::trunc(v));
}

int32_t paletteOfHue(int32_t h) {
    static constexpr struct {
        int32_t below;
        int32_t palette;
    } hues[] = {{15, 1}, {45, 13}, {75, 5}, {105, 12}, {135, 4}, {165, 6}, {195, 14}, {225, 10}, {255, 2},
                {285, 11}, {315, 3}, {345, 9}};
    for (const auto& band : hues)
        if (h < band.below) return band.palette;
    return 1;
}

} // namespace

CTkfMeta::CTkfMeta(TkfDevice& device, const TkfSettings& settings, const TkfZoom& zoom, bool printing)
    : device_(device), settings_(settings), zoom_(zoom), printing_(printing) {
    resetParser();
    SetLineWidth(0);
    tkfTracef(2, "CTkfMeta constructor, this=%x, cvtflag=%d, cvtfp=%x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)),
              device_.outputKind(), static_cast<unsigned>(reinterpret_cast<uintptr_t>(&device_)));
}

CTkfMeta::~CTkfMeta() {
    if (in_) std::fclose(in_);
    tkfTracef(2, "CTkfMeta destructor, this=%x, cvtflag=%d, cvtfp=%x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)),
              device_.outputKind(), static_cast<unsigned>(reinterpret_cast<uintptr_t>(&device_)));
}

void CTkfMeta::resetParser() {
    pushback_ = 0;
    highX_ = highY_ = lowY_ = extra_ = lowYCount_ = 0;
    penUp_ = haveCurrent_ = haveLastEnd_ = false;
    curX_ = curY_ = endX_ = endY_ = 0;
    for (int i = 0; i < TKF_PALETTE_SIZE; ++i) colourMap_[i] = tkfDefaultColourMap(i);
    commaMode_ = skip_ = false;
    messageCount_ = 0;
    text_ = TextState{};
}

int CTkfMeta::Draw(const std::string& path, const SizedRect& destination, const SizedRect& source) {
    in_ = std::fopen(path.c_str(), "rb");
    if (!in_) return 0;
    dest_ = destination;
    source_ = source;
    hScale_ = source.width > 0 ? double(destination.width) / source.width : 0.0;
    vScale_ = source.height > 0 ? double(destination.height) / source.height : 0.0;
    resetParser();
    tkfSegmentCounter = 0;
    device_.begin(destination);
    widthSet_ = false;
    SetLineWidth(0);
    colourSet_ = false;
    SetColor(0);
    int result = ParseStream();
    std::fclose(in_);
    in_ = nullptr;
    return result;
}

int CTkfMeta::DrawFullPage(const std::string& path, const SizedRect& destination) {
    return Draw(path, destination, SizedRect::fromEdges(0, 0, TKF_FILE_WIDTH, TKF_FILE_HEIGHT));
}

// ---- reading bytes

int CTkfMeta::nextByte() {
    if (pushback_) {
        int c = pushback_;
        pushback_ = 0;
        return c;
    }
    return std::getc(in_);
}

void CTkfMeta::pushBack(int c) {
    if (c > 0) pushback_ = c; // 0 means none, end of file stays at the end
}

bool CTkfMeta::cancelled() const {
    return device_.outputKind() == TKF_OUT_WINDOW && !tkfDrawingFlag && !printing_ && !noCancel_;
}

int CTkfMeta::ParseStream() {
    bool inEscape = false;
    uint8_t command[COMMAND_MAX];
    int commandLength = 0;
    uint8_t address[ADDRESS_MAX + 1];
    int addressLength = 0;
    bool addressComplete = false;
    for (;;) {
        bool fromPushback = pushback_ != 0;
        int c = nextByte();
        if (fromPushback) addressLength = 0, addressComplete = false;
        if (messageCount_ > MESSAGE_PUMP_BYTES) {
            messageCount_ = 0;
            if (device_.outputKind() == TKF_OUT_WINDOW && PumpMessages()) return 1;
        } else {
            ++messageCount_;
        }
        if (cancelled()) return 0;
        if (addressComplete) {
            DecodeAddress(address, addressLength);
            addressLength = 0;
            addressComplete = false;
        }
        if (c == BYTE_BEL || c == EOF) return 1;
        if (c == BYTE_GS) penUp_ = true;
        if (c == BYTE_ESC) {
            if (!inEscape) {
                inEscape = true;
                commandLength = 0;
                continue;
            }
            pushBack(BYTE_ESC); // opens the next escape
        }
        if (!inEscape) {
            if (c < 32 || c > 127) continue;
            if (addressLength == ADDRESS_MAX) addressLength = 0;
            address[addressLength++] = static_cast<uint8_t>(c);
            addressComplete = c >= 64 && c <= 95;
            continue;
        }
        command[commandLength++] = static_cast<uint8_t>(c);
        int count;
        if (commandLength == COMMAND_MAX) {
            pushBack(command[2]); // the first byte of the parameters
            count = 2;
        } else if (c >= 'A' && c <= 'Z') {
            continue;
        } else {
            count = 1; // the ending byte is dropped
        }
        DoCommand(count, command);
        inEscape = false;
    }
}

// ---- commands

void CTkfMeta::DoCommand(int count, const uint8_t* bytes) {
    uint8_t first = bytes[0];
    if (first < 'A' || first > 'Z') return;
    uint8_t second = count > 1 ? bytes[1] : 0;
    switch (first) {
    case 'G':
        if (second == 'T')
            SetLineWidth(clampCoord(ReadParam(4) * hScale_ * 1.5));
        else if (second == 'U')
            SetLineWidth(0);
        return; // any other G command leaves the width as it is
    case 'L':
        if (second == 'T') ReadParam(3);
        return;
    case 'Z':
        doZCommand(second);
        return;
    case 'M':
        doMCommand(second);
        return;
    case 'R':
        if (second == 'A') ReadParam(4), ReadParam(4);
        return;
    case 'T':
        if (second == 'G') {
            readColourMapEntry();
            return;
        }
        break;
    default:
        break;
    }
    ReadParam(5);
}

void CTkfMeta::doZCommand(uint8_t second) {
    switch (second) {
    case 'F': ReadString(text_.face); break;
    case 'S': text_.size = ReadParam(4); break;
    case 'C': text_.colour = ConvertColor(ReadParam(4)); break;
    case 'A': text_.attributes = ReadParam(4); break;
    case 'O': text_.angle = ReadParam(4); break;
    case 'P': ReadTextPos(); break;
    case 'D': {
        std::string s;
        ReadString(s);
        DrawGraphText(std::move(s));
        break;
    }
    default: break;
    }
}

void CTkfMeta::doMCommand(uint8_t second) {
    switch (second) {
    case 'C':
        ReadParam(4), ReadParam(4);
        skip_ = commaMode_ = false;
        ReadParam(4);
        break;
    case 'L': {
        int32_t i = ReadParam(4);
        if (tkfPaletteIndexValid(i)) SetColor(colourMap_[i]); // an index off the map is ignored
        break;
    }
    case 'R': ReadParam(4), ReadParam(4); break;
    default: ReadParam(4); break;
    }
}

void CTkfMeta::readColourMapEntry() {
    ReadParam(4); // surface
    ReadParam(4); // count
    int32_t index = ReadParam(4);
    commaMode_ = true;
    int32_t hls[3] = {0, 0, 0};
    for (int32_t& v : hls) {
        if (skip_)
            skip_ = false;
        else
            v = ReadParam(4);
    }
    HlsToPalette(index, hls);
    commaMode_ = false;
}

// ---- parameters

int32_t CTkfMeta::ReadParam(int kind) {
    switch (kind) {
    case 3: readCountedString(); return 0;
    case 4: return readInteger();
    default: skipToControl(); return 0;
    }
}

int32_t CTkfMeta::readInteger(bool countedStringCount) {
    skip_ = false;
    const int lastBelow = countedStringCount ? 65 : 64; // a count also ends at the byte 64
    uint8_t bytes[INT_BYTES_MAX];
    int n = 0;
    int c = nextByte();
    if (c < 32) {
        pushBack(c);
        return 0;
    }
    for (;;) {
        if (commaMode_ && c == ',') {
            skip_ = true;
            return 0;
        }
        if (c < lastBelow) {
            if (n == INT_BYTES_MAX) --n; // the last byte always counts
            bytes[n++] = static_cast<uint8_t>(c);
            return DecodeTekInt(bytes, n);
        }
        if (n < INT_BYTES_MAX - 1) bytes[n++] = static_cast<uint8_t>(c);
        c = nextByte();
        if (c < 32) {
            pushBack(c);
            return DecodeTekInt(bytes, n);
        }
    }
}

int32_t CTkfMeta::DecodeTekInt(const uint8_t* bytes, int count) {
    int64_t v = 0;
    for (int i = 0; i < count; ++i) {
        uint8_t b = bytes[i];
        if (b >= 64 && i < count - 1) {
            v = std::min(v * 64 + (b - 64), INT_SATURATION);
            continue;
        }
        if (b >= 64) return static_cast<int32_t>(std::min(v * 64 + (b - 64), INT_SATURATION - 1)); // no low byte
        int64_t r = b >= 48 ? v * 16 + (b - 48) : -(v * 16 + (b - 32));
        return static_cast<int32_t>(std::clamp<int64_t>(r, -(INT_SATURATION - 1), INT_SATURATION - 1));
    }
    return 0;
}

void CTkfMeta::readCountedString() {
    int32_t expected = readInteger(true);
    int read = 0;
    while (read < expected && read < COUNTED_STRING_MAX) {
        int c = nextByte();
        if (c < 32) {
            pushBack(c);
            return;
        }
        if (c > 127)
            --expected;
        else
            ++read;
    }
}

void CTkfMeta::skipToControl() {
    int c;
    do c = nextByte();
    while (c >= 32);
    pushBack(c);
}

// A text runs to the next ESC: a BEL with an ESC after it is a byte of the text; one with none
// after it (padding, the end of the file) ends the picture. The file position stays.
bool CTkfMeta::escapeFollows() {
    const long at = std::ftell(in_);
    if (at < 0) return false;
    int c;
    do c = std::getc(in_);
    while (c != EOF && c != BYTE_ESC);
    std::clearerr(in_);
    return std::fseek(in_, at, SEEK_SET) == 0 && c == BYTE_ESC;
}

void CTkfMeta::ReadString(std::string& out) {
    out.clear();
    int c = nextByte();
    while (c != EOF && c != BYTE_ESC && c != BYTE_SYN && (c != BYTE_BEL || escapeFollows())) { // a last text ends at the padding
        if (out.size() < TEXT_MAX) out += static_cast<char>(c);
        c = nextByte();
    }
    pushBack(c);
}

void CTkfMeta::ReadTextPos() {
    std::string digits;
    int c = nextByte();
    while (c != EOF && c != BYTE_ESC && c != ';') {
        if (digits.size() < TEXT_POS_MAX) digits += static_cast<char>(c);
        c = nextByte();
    }
    if (c != EOF) pushBack(BYTE_ESC); // the byte after a semicolon begins a new command
    int x = 0, y = 0;
    std::sscanf(digits.c_str(), "%d,%d", &x, &y);
    text_.x = deviceX(x);
    text_.y = deviceY(double(source_.height) - y);
}

void CTkfMeta::HlsToPalette(int32_t index, const int32_t hls[3]) {
    if (!tkfPaletteIndexValid(index)) return; // an index off the map is ignored
    int32_t h = hls[0], l = hls[1], s = hls[2];
    if (s >= 10) {
        colourMap_[index] = paletteOfHue(h < 0 ? 0 : h);
        return;
    }
    if (l < 10)
        colourMap_[index] = 0;
    else if (l < 35)
        colourMap_[index] = 8;
    else if (l < 80)
        colourMap_[index] = 7;
    else if (l > 80)
        colourMap_[index] = 15;
}

// ---- addresses

int32_t CTkfMeta::deviceX(double fileX) const { return clampCoord(clampCoord(fileX * hScale_) - double(dest_.left)); }
int32_t CTkfMeta::deviceY(double fileY) const { return clampCoord(clampCoord(fileY * vScale_) - double(dest_.top)); }

void CTkfMeta::DecodeAddress(const uint8_t* bytes, int count) {
    for (int i = 0; i < count; ++i) {
        uint8_t b = bytes[i];
        if (b >= 96) {
            if (++lowYCount_ == 2) extra_ = lowY_;
            lowY_ = b & 31;
        } else if (b < 64) {
            if (lowYCount_ == 0) {
                highY_ = b & 31;
            } else {
                highX_ = b & 31;
                lowYCount_ = 0;
            }
        } else {
            int32_t x = ((highX_ * 32) + (b & 31)) * 4 + (extra_ & 3);
            int32_t y = ((highY_ * 32) + lowY_) * 4 + ((extra_ >> 2) & 3);
            lowYCount_ = 0;
            moveOrDraw(deviceX(x), deviceY(double(source_.height) - y));
        }
    }
}

void CTkfMeta::moveOrDraw(int32_t x, int32_t y) {
    if (penUp_ || !haveCurrent_) { // a drawing's first address only moves
        curX_ = x, curY_ = y;
        haveCurrent_ = true;
        penUp_ = false;
        return;
    }
    if (haveLastEnd_ && curX_ == endX_ && curY_ == endY_)
        ContinueSegment(curX_, curY_, x, y);
    else
        DrawSegment(curX_, curY_, x, y);
    curX_ = endX_ = x;
    curY_ = endY_ = y;
    haveLastEnd_ = true;
}

// ---- drawing

int32_t CTkfMeta::ConvertColor(int32_t c) const {
    if (!tkfPaletteIndexValid(c)) return 0;
    if (printing_ && settings_.printCvtWhiteToBlack) return c == 15 ? 0 : c;
    if (settings_.vectorColorConversion == 1) return 0;
    if (settings_.vectorColorConversion == 2) {
        int32_t m = settings_.vectorColorMap[c];
        return tkfPaletteIndexValid(m) ? m : 0;
    }
    return c;
}

void CTkfMeta::SelectPen(int32_t c) {
    int32_t w = width_;
    if (printing_) w = std::max<int32_t>(w, static_cast<int32_t>(std::min<uint32_t>(settings_.printerMinLineWidth, COORD_LIMIT)));
    if (w < 2)
        device_.selectSharedPen(c);
    else
        device_.selectWidePen(c, w);
}

void CTkfMeta::SetColor(int32_t c) {
    int32_t converted = ConvertColor(c);
    if (colourSet_ && converted == colour_) return;
    colour_ = converted;
    colourSet_ = true;
    SelectPen(converted);
    device_.colourChanged(converted);
    if (device_.outputKind() == TKF_OUT_EPS) haveLastEnd_ = false; // the next segment starts with a moveto
}

void CTkfMeta::SetLineWidth(int32_t w) {
    if (widthSet_ && w == width_) return;
    width_ = w;
    widthSet_ = true;
    SelectPen(colourSet_ ? colour_ : ConvertColor(0));
    device_.widthChanged(w);
    haveLastEnd_ = false;
}

void CTkfMeta::DrawSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    ++tkfSegmentCounter;
    if (x1 == x2 && y1 == y2) ++x2; // a point shows as a dot
    device_.segment(x1, y1, x2, y2, false);
}

void CTkfMeta::ContinueSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    ++tkfSegmentCounter;
    device_.segment(x1, y1, x2, y2, true);
}

void CTkfMeta::DrawGraphText(std::string s) {
    bool fullLine = !s.empty() && s.back() == '\n';
    if (fullLine) s.pop_back();
    TkfFont font;
    font.face = text_.face;
    font.points = clampCoord((zoom_.scaleX + zoom_.scaleY) / 2 * text_.size);
    font.bold = text_.attributes & 1;
    font.italic = text_.attributes & 2;
    font.underline = text_.attributes & 4;
    font.strikeOut = text_.attributes & 8;
    font.angle = text_.angle;
    TkfTextExtent e = device_.text(s, font, text_.colour, text_.x, text_.y);
    if (fullLine)
        text_.y = clampCoord(double(text_.y) + e.height);
    else
        text_.x = clampCoord(double(text_.x) + e.width);
}

bool CTkfMeta::PumpMessages() { return device_.pumpMessages(); }
