// Writing EPS and HP-GL files from a TKF picture. Text in the picture leaves no trace in either.
// Not the choice of the output path: conversions.cpp.
//
// EPS file: "%!PS-Adobe-3.0 EPSF-3.0", creator, title, "%%BoundingBox" of the viewed region in
// points (file units times EPS Scale), colour space and line settings, the scale line, the
// background colour, an optional background fill, the line items, then "stroke".
// HP-GL file: "IN;SC 0 P 0 Q;PU;SP0;", the line items, then "PU;SP0;".
#include "vectorexport.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include <sys/stat.h>

#include "atomicfile.h"
#include "palette.h"

namespace {

// Runs a picture through CTkfMeta with a device that prints every colour, width and segment it
// receives as EPS or HP-GL text. Both entry points share exportVector, which writes header,
// picture and trailer in that order and commits the file only after the drawing succeeded. They
// differ in device class, header function, destination rectangle and trailer. The devices count
// the items on the current line in line_, which decides where line breaks fall.
constexpr int EPS_ITEMS_PER_LINE = 4;  // segment items on one EPS line
constexpr int HPGL_UNITS_PER_LINE = 8; // pen items on one HP-GL line (a pen-up/pen-down pair is 2)

int32_t truncInt(double v) {
    // The comparisons are negated so that NaN, which fails both, also ends up as 0.
    if (!(v > INT_MIN) || !(v < INT_MAX)) return 0; // only a broken scale setting gets here
    return static_cast<int32_t>(std::trunc(v));
}

std::string fullPath(const std::string& path) {
    // realpath gives null for a path it cannot resolve, and the path is then reported as passed
    // in. Its buffer comes from malloc and has to be freed; free accepts null.
    char* real = ::realpath(path.c_str(), nullptr);
    std::string out = real ? real : path;
    std::free(real);
    return out;
}

long fileSize(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

} // namespace

void tkfSendCreated(const std::string& path, const TkfStatusSink& status) {
    // snprintf cuts a text that is too long for the buffer, so a very long path loses its end and
    // the byte count.
    char text[TKF_PATH_MAX + 64];
    std::string full = fullPath(path);
    std::snprintf(text, sizeof text, "Created %s, %d bytes", full.c_str(), static_cast<int>(fileSize(path)));
    status(text);
}

void tkfSendWriting(const std::string& path, const TkfStatusSink& status) {
    status("Writing " + path + "...");
}

namespace {

// The visible part of the page runs from a to b across and from c to d down, in file units; k is
// the number of file units per point, 4 for a scale of 0.25.
struct EpsFrame {
    double a, b, c, d, k;
};

EpsFrame epsFrame(const ConvertJob& job, int32_t p, int32_t q, double scale) {
    EpsFrame f;
    f.a = job.zoom.offsetX * p;
    // With p = 4096, offsetX 0.25 and scaleX 2, a is 1024 and b is 1024 + 2048 = 3072.
    f.b = f.a + p / job.zoom.scaleX;
    f.c = job.zoom.offsetY * q;
    f.d = f.c + q / job.zoom.scaleY;
    f.k = 1.0 / scale;
    return f;
}

void writeEpsHeader(FILE* out, const ConvertJob& job, const ExportSource& src) {
    const TkfSettings& s = src.settings;
    int32_t p = tkfPageWidth(s), q = tkfPageHeight(s);
    EpsFrame f = epsFrame(job, p, q, s.epsScale);
    std::fputs("%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: TKF Viewer\n%%Title:   ORVEX-generated file\n", out);
    // PostScript's y axis points up, so the lower edge of the box is q - d and the upper one q -
    // c. An unzoomed landscape page at scale 0.25 gives 0 0 1024 780.
    std::fprintf(out, "%%%%BoundingBox: %d %d %d %d\n", truncInt(f.a / f.k), truncInt((q - f.d) / f.k),
                 truncInt(f.b / f.k), truncInt((q - f.c) / f.k));
    std::fputs("/DeviceRGB setcolorspace 0 setlinecap 0 setlinejoin 30 setmiterlimit\n", out);
    std::fprintf(out, "%d setlinewidth\n", static_cast<int>(s.epsMinLineWidth));
    // From here on coordinates are written in file units, and this scale turns them into the
    // points of the bounding box.
    std::fprintf(out, "%3.2lf %3.2lf scale\n", 1 / f.k, 1 / f.k);
    int32_t bg = src.backgroundIndex;
    std::fprintf(out, "%3.2f %3.2f %3.2f setcolor\n", tkfPaletteFraction(bg, 0), tkfPaletteFraction(bg, 1),
                 tkfPaletteFraction(bg, 2));
    // The colour above is set in either case; only the filled rectangle depends on the setting.
    if (!s.epsIncludeBackground) return;
    int32_t x1 = truncInt(f.a), x2 = truncInt(f.b), y1 = q - truncInt(f.d), y2 = q - truncInt(f.c);
    std::fprintf(out, "%d %d moveto %d %d lineto %d %d lineto %d %d lineto %d %d lineto fill\n", x1, y1, x1, y2, x2,
                 y2, x2, y1, x1, y1);
}

// Header, picture and trailer into a whole-or-nothing file.
template <class Device>
bool exportVector(const ConvertJob& job, const ExportSource& src, const TkfStatusSink& status,
                  void (*header)(FILE*, const ConvertJob&, const ExportSource&), const SizedRect& destination,
                  const char* trailer) {
    AtomicFile file(job.outputPath);
    FILE* out = file.create();
    if (!out) return false;
    tkfSendWriting(job.outputPath, status);
    header(out, job, src);
    Device device(out, src.settings);
    CTkfMeta meta(device, src.settings, job.zoom);
    if (!meta.Draw(src.documentPath, destination, SizedRect::fromEdges(0, 0, TKF_FILE_WIDTH, TKF_FILE_HEIGHT)))
        return false;
    std::fputs(trailer, out);
    if (!file.commit()) return false;
    tkfSendCreated(job.outputPath, status);
    return true;
}

void writeHpglHeader(FILE* out, const ConvertJob&, const ExportSource& src) {
    // SC sets user units equal to file units, so segments need no conversion to plotter units.
    std::fprintf(out, "IN;SC %d %d %d %d;PU;SP0;\n", 0, tkfPageWidth(src.settings), 0, tkfPageHeight(src.settings));
}

} // namespace

// Called after an item is printed. line_ is 1 at the start of a line, so with a limit of 4 the
// fourth EPS segment makes it 5 and the break follows. An HP-GL pair counts 2 and can take a line
// one item over its limit.
void VectorStreamDevice::countItems(int n) {
    line_ += n;
    if (line_ > itemsPerLine_) {
        std::fputc('\n', out_);
        line_ = 1;
    }
}

// ---- EPS items

EpsStreamDevice::EpsStreamDevice(FILE* out, const TkfSettings& s) : VectorStreamDevice(out, s, EPS_ITEMS_PER_LINE) {}

// PostScript paints a whole path in the colour valid at stroke time, so the path so far is stroked
// before the colour changes.
void EpsStreamDevice::colourChanged(int32_t colour) {
    if (settings_.epsCvtToBlackLines)
        std::fprintf(out_, "\nstroke %3.2f %3.2f %3.2f setcolor\n", 0.0, 0.0, 0.0);
    else
        std::fprintf(out_, "\nstroke %3.2f %3.2f %3.2f setcolor\n", tkfPaletteFraction(colour, 0),
                     tkfPaletteFraction(colour, 1), tkfPaletteFraction(colour, 2));
}

void EpsStreamDevice::widthChanged(int32_t width) {
    // Thinner lines are raised to the minimum: with a setting of 5, width 1 is written as 5. The
    // 64-bit type holds both the signed width and the unsigned setting.
    int64_t w = std::max<int64_t>(width, settings_.epsMinLineWidth);
    std::fprintf(out_, " stroke %lld setlinewidth ", static_cast<long long>(w));
}


// A continued segment starts at the current point left by the one before it, so only its end is
// written. Subtracting y from height_ turns the downward axis into PostScript's upward one.
void EpsStreamDevice::segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool continued) {
    if (continued)
        std::fprintf(out_, "%d %d lineto ", x2, height_ - y2);
    else
        std::fprintf(out_, "%d %d moveto %d %d lineto ", x1, height_ - y1, x2, height_ - y2);
    countItems(1);
}

// ---- HP-GL items

HpglStreamDevice::HpglStreamDevice(FILE* out, const TkfSettings& s) : VectorStreamDevice(out, s, HPGL_UNITS_PER_LINE) {}

// Gives pen and width commands a line of their own, without adding a blank line when the current
// one is still empty.
void HpglStreamDevice::breakLine() {
    if (line_ == 1) return;
    std::fputc('\n', out_);
    line_ = 1;
}

void HpglStreamDevice::colourChanged(int32_t colour) {
    breakLine();
    // Map entries count pens from 0, while SP0 means no pen in HP-GL, so entry 0 becomes SP1.
    // colour must be 0 to 15, as it indexes the map directly.
    std::fprintf(out_, "SP%d;\n", settings_.hpglColorMap[colour] + 1);
}

void HpglStreamDevice::widthChanged(int32_t width) {
    breakLine();
    // PT takes the pen thickness in millimetres; a width of 10 is written as 0.50.
    std::fprintf(out_, "PT %1.2lf;\n", width / 20.0);
}


void HpglStreamDevice::segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool continued) {
    if (continued) {
        // The pen already stands at the end of the previous segment, so one PD is enough. A new
        // segment first needs a PU to its start and therefore counts as two items.
        std::fprintf(out_, "PD %d,%d;", x2, height_ - y2);
        countItems(1);
    } else {
        std::fprintf(out_, "PU %d,%d;PD %d,%d;", x1, height_ - y1, x2, height_ - y2);
        countItems(2);
    }
}

// ---- the two exports

bool EpsExportThread(const ConvertJob& job, const ExportSource& src, const TkfStatusSink& status) {
    // The destination has the page size that the header also uses, so segments and bounding box
    // share one coordinate system.
    SizedRect page = SizedRect::fromEdges(0, 0, tkfPageWidth(src.settings), tkfPageHeight(src.settings));
    return exportVector<EpsStreamDevice>(job, src, status, writeEpsHeader, page, "\nstroke\n");
}

// The trailer lifts the pen and puts it away with SP0, so the plotter does not end with a pen on
// the paper.
bool HpglExportThread(const ConvertJob& job, const ExportSource& src, const TkfStatusSink& status) {
    return exportVector<HpglStreamDevice>(job, src, status, writeHpglHeader,
                                          SizedRect::fromEdges(0, 0, TKF_FILE_WIDTH, TKF_FILE_HEIGHT), "\nPU;SP0;\n");
}
