// EPS and HP-GL export: the two text-stream devices and the writers that wrap a picture in each
// file's header and trailer. Not the threads or the completion bookkeeping: conversions.h.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "tkfdevice.h"
#include "tkfmeta.h"
#include "tkfsettings.h"

// One conversion request, copied by the worker as it starts.
struct ConvertJob {
    std::string outputPath;
    TkfZoom zoom; // the view's zoom scales and offsets when the conversion started
    SizedRect page{}, frame{}; // the metafile's page in file units and its frame in 0.01 mm
};

// What an export reads besides the job: the document, the settings and the background in use.
struct ExportSource {
    std::string documentPath;
    TkfSettings settings;
    int32_t backgroundIndex = 0;
};

using TkfStatusSink = std::function<void(const std::string&)>;

// The status texts of a writer: "Writing %s..." before, "Created %s, %d bytes" after the file closed.
void tkfSendWriting(const std::string& path, const TkfStatusSink& status);
void tkfSendCreated(const std::string& path, const TkfStatusSink& status);

// The two text streams: one file, the settings, and the count of items on the current line.
class VectorStreamDevice : public TkfDevice {
public:
    VectorStreamDevice(FILE* out, const TkfSettings& s, int itemsPerLine)
        : out_(out), settings_(s), itemsPerLine_(itemsPerLine) {}
    void begin(const SizedRect& d) override { height_ = d.height; }

protected:
    void countItems(int n); // a line break once the line holds more than itemsPerLine
    FILE* out_;
    const TkfSettings& settings_;
    int32_t height_ = 0, line_ = 1;

private:
    int itemsPerLine_;
};

// PostScript line items: moveto/lineto pairs, colours as fractions, widths at least the minimum.
class EpsStreamDevice : public VectorStreamDevice {
public:
    EpsStreamDevice(FILE* out, const TkfSettings& s);
    int outputKind() const override { return TKF_OUT_EPS; }
    void colourChanged(int32_t colour) override;
    void widthChanged(int32_t width) override;
    void segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool continued) override;
};

// HP-GL items: pen-up/pen-down moves, select-pen by the HPGL colour map, pen thickness in mm.
class HpglStreamDevice : public VectorStreamDevice {
public:
    HpglStreamDevice(FILE* out, const TkfSettings& s);
    int outputKind() const override { return TKF_OUT_HPGL; }
    void colourChanged(int32_t colour) override;
    void widthChanged(int32_t width) override;
    void segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool continued) override;

private:
    void breakLine();
};

// The exports: true when the file was written whole; false when it could not be created or the
// picture could not be read, and then no file (and no partial file) is left.
bool EpsExportThread(const ConvertJob& job, const ExportSource& src, const TkfStatusSink& status);
bool HpglExportThread(const ConvertJob& job, const ExportSource& src, const TkfStatusSink& status);
