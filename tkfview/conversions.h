// The conversion jobs: output paths, the EPS and HP-GL workers, the status texts and the
// completion bookkeeping that ends an unattended run. Not the window: it only shows the texts
// and acts on closeRequested; the bitmap writer answers conversionRequested.
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QObject>
#include <QString>
#include <QTimer>

#include "cmdline.h"
#include "document.h"
#include "vectorexport.h"

struct ConversionKind {
    int bit;
    const char* extension; // with its dot
};

// The output extension of a conversion bit, with its dot; the metafile conversion writes SVG.
const char* tkfConversionExtension(int bit);

class ConversionController : public QObject {
    Q_OBJECT
public:
    ConversionController(ViewerOptions& options, TkfSettings& settings, const CTkfviewDoc& document,
                         QObject* parent = nullptr);
    ~ConversionController() override; // waits for the running exports

    void setViewZoom(const TkfZoom& z) { zoom_ = z; }
    void setBackgroundIndex(int32_t i) { backgroundIndex_ = i; }

    // The unattended output: the "cf=" name, else the document path with the kind's extension.
    std::string unattendedOutputPath(const char* extension) const;
    // The save dialog's default name: Savepath (when set) and the document's file name, new extension.
    std::string defaultSaveName(const char* extension) const;
    // Remembers the folder of a path chosen in a save dialog as Savepath.
    void rememberSaveFolder(const std::string& chosen);
    static std::string replaceExtension(const std::string& path, const char* extension);

    // Starts the EPS or HP-GL export of the document to path on a worker thread.
    void OnConvertEps(const std::string& path);
    void OnConvertHpgl(const std::string& path);
    // The metafile conversion on a worker: the page of the current orientation as screen pixels.
    void OnConvertEmf(const std::string& path);
    // A conversion of the bit ended; failures of requested conversions make the exit status 1. A
    // failed one is reported with the file it wrote and the system's reason (errno), where known.
    void OnConversionDone(int bit, bool ok, const std::string& output = std::string(), int error = 0);
    void OnStartupActions();

    bool pending(int bit) const { return options_.conversionBits & (1u << bit); }
    int exitStatus() const { return failed_ ? 1 : 0; }

signals:
    void statusText(const QString& text); // status pane 0
    void closeRequested();
    void printRequested();              // print without the dialog
    void conversionRequested(int bit);  // the bitmap conversion, done on the GUI thread by the window

private:
    using ExportFn = bool (*)(const ConvertJob&, const ExportSource&, const TkfStatusSink&);
    void startExport(int bit, ExportFn fn, ConvertJob job);
    void runStartupConversion(int bit);

    ViewerOptions& options_;
    TkfSettings& settings_;
    const CTkfviewDoc& document_;
    TkfZoom zoom_;
    int32_t backgroundIndex_ = 0;
    bool failed_ = false;
    QTimer waitTimer_;
    std::vector<std::thread> workers_;
};
