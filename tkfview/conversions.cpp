// Conversion commands and their completion: each export copies its job and settings on the GUI
// thread, runs on a worker of its own and posts its status texts and completion back.
// Not the writers: vectorexport.cpp (EPS, HP-GL), metafile.cpp (SVG); the bitmap writer lives with the window.
#include "conversions.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include <QMetaMethod>

#include "metafile.h"
#include "tracelog.h"

namespace {

// The start-up order of the unattended conversions.
constexpr int STARTUP_ORDER[] = {CONVERT_EPS, CONVERT_METAFILE, CONVERT_HPGL, CONVERT_BITMAP};

// Runs each export on a thread of its own and brings the outcome back to the controller's thread
// by queued calls. A convert command fills a job, startExport copies it with the settings and
// starts the worker, and OnConversionDone clears that kind's bit in options_. The bits thus show
// which requested conversions are still open; once none is left and quit was asked for, the close
// is requested. Finished threads stay in workers_ until the destructor joins them.
std::string fileNamePart(const std::string& path) {
    size_t cut = path.find_last_of("/\\:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

} // namespace

const char* tkfConversionExtension(int bit) {
    switch (bit) {
    case CONVERT_EPS: return ".eps";
    case CONVERT_HPGL: return ".hpg";
    case CONVERT_BITMAP: return ".bmp";
    default: return ".svg";
    }
}

ConversionController::ConversionController(ViewerOptions& options, TkfSettings& settings, const CTkfviewDoc& document,
                                           QObject* parent)
    : QObject(parent), options_(options), settings_(settings), document_(document) {
    waitTimer_.setSingleShot(true);
    connect(&waitTimer_, &QTimer::timeout, this, &ConversionController::closeRequested);
}

ConversionController::~ConversionController() {
    // Workers use this object until they end, so they must finish before its members go.
    // Destroying a thread that was not joined would also terminate the program.
    for (std::thread& t : workers_) t.join();
}

std::string ConversionController::replaceExtension(const std::string& path, const char* extension) {
    size_t dot = path.rfind('.');
    size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a folder: "/a.b/plot" becomes "/a.b/plot.eps", while
    // "/a/plot.tkf" becomes "/a/plot.eps".
    std::string base = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? path : path.substr(0, dot);
    return base + extension;
}

std::string ConversionController::unattendedOutputPath(const char* extension) const {
    // A name given by the user is taken as it stands, without the extension.
    if (!options_.outputName.empty()) return options_.outputName;
    return replaceExtension(document_.path(), extension);
}

std::string ConversionController::defaultSaveName(const char* extension) const {
    const std::string& doc = document_.path();
    // rememberSaveFolder keeps the closing '/', so the file name can be appended directly.
    std::string name = settings_.savepath.empty() ? doc : settings_.savepath + fileNamePart(doc);
    return replaceExtension(name, extension);
}

void ConversionController::rememberSaveFolder(const std::string& chosen) {
    size_t cut = chosen.find_last_of('/');
    if (cut != std::string::npos) settings_.savepath = chosen.substr(0, cut + 1).substr(0, TKF_PATH_MAX);
}

void ConversionController::startExport(int bit, ExportFn fn, ConvertJob job) {
    job.outputPath = job.outputPath.substr(0, TKF_PATH_MAX);
    // A copy, which the thread's lambda copies again: settings_ may change while the worker runs.
    ExportSource src{document_.path(), settings_, backgroundIndex_};
    workers_.emplace_back([this, bit, fn, job, src] {
        TkfStatusSink status = [this](const std::string& text) {
            QString t = QString::fromStdString(text);
            // The sink is called on the worker, and the queued call moves the signal to the
            // controller's thread. The text is captured by value because the call runs after the
            // sink has returned.
            QMetaObject::invokeMethod(this, [this, t] { emit statusText(t); }, Qt::QueuedConnection);
        };
        // errno belongs to the thread. Cleared first, it stays 0 when a failure has no system
        // error behind it, and the message then gives no reason.
        errno = 0;
        bool ok = fn(job, src, status);
        const int error = ok ? 0 : errno; // the worker's own: what made its file fail
        const std::string output = job.outputPath;
        QMetaObject::invokeMethod(this, [this, bit, ok, output, error] { OnConversionDone(bit, ok, output, error); },
                                  Qt::QueuedConnection);
    });
}

void ConversionController::OnConvertEps(const std::string& path) { startExport(CONVERT_EPS, EpsExportThread, {path, zoom_}); }

void ConversionController::OnConvertHpgl(const std::string& path) {
    startExport(CONVERT_HPGL, HpglExportThread, {path, zoom_});
}

void ConversionController::OnConvertEmf(const std::string& path) {
    // The rectangles are worked out before the thread starts and travel in the job as values.
    MetafileRects rects = ComputeMetafileRects(tkfPageWidth(settings_), tkfPageHeight(settings_));
    startExport(CONVERT_METAFILE, EmfExportThread, {path, zoom_, rects.page, rects.frame});
}

void ConversionController::OnConversionDone(int bit, bool ok, const std::string& output, int error) {
    if (!ok && pending(bit)) {
        failed_ = true;
        const std::string to = output.empty() ? std::string() : " to " + output;
        const std::string why = error != 0 ? std::string(": ") + std::strerror(error) : std::string();
        // The + 1 skips the extension's dot, so ".eps" is printed as "eps".
        std::fprintf(stderr, "tkfview: the %s conversion of %s%s failed%s\n", tkfConversionExtension(bit) + 1,
                     document_.path().c_str(), to.c_str(), why.c_str());
    }
    options_.conversionBits &= ~(1u << bit);
    if (options_.conversionBits) return;
    if (options_.quit) {
        // Cleared before the signal, so an export that finishes later does not ask for the close
        // again.
        options_.quit = false;
        emit closeRequested();
    } // a host window would be told here; there is none on this system
}

void ConversionController::runStartupConversion(int bit) {
    if (bit == CONVERT_EPS) return OnConvertEps(unattendedOutputPath(tkfConversionExtension(bit)));
    if (bit == CONVERT_HPGL) return OnConvertHpgl(unattendedOutputPath(tkfConversionExtension(bit)));
    if (bit == CONVERT_METAFILE) return OnConvertEmf(unattendedOutputPath(tkfConversionExtension(bit)));
    if (isSignalConnected(QMetaMethod::fromSignal(&ConversionController::conversionRequested)))
        emit conversionRequested(bit);
    else
        OnConversionDone(bit, false); // no writer for this kind: the run must still end
}

void ConversionController::OnStartupActions() {
    tkfTrace().Trace(1, "008-001");
    // Queued, so this function returns before any conversion begins. The order is that of
    // starting; the workers run side by side and may finish in another.
    for (int bit : STARTUP_ORDER)
        if (pending(bit)) QMetaObject::invokeMethod(this, [this, bit] { runStartupConversion(bit); }, Qt::QueuedConnection);
    if (options_.print) {
        options_.print = false;
        QMetaObject::invokeMethod(this, [this] { emit printRequested(); }, Qt::QueuedConnection);
    }
    if (options_.waitMs) {
        emit statusText(QStringLiteral("'-W' command specified, will terminate soon..."));
        // The timer takes a signed int, so longer waits are cut to its largest value, about 24.8
        // days.
        waitTimer_.start(static_cast<int>(std::min<uint32_t>(options_.waitMs, INT32_MAX)));
    }
    tkfTrace().Trace(1, "008-002");
}
