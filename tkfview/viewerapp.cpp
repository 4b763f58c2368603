// The viewer's start-up sequence and its end. Trace codes 001-xxx mark the steps.
// Not the event loop: main() runs it.
#include "viewerapp.h"

#include <cstdio>

#include <QApplication>

#include "tracelog.h"

// The document exists from construction on, so document() and CreateBackgroundObjects can use it
// before a file is opened. The conversions, the window and the pipe stay null until InitInstance
// has opened the start file.
CTkfviewApp::CTkfviewApp() : document_(std::make_unique<CTkfviewDoc>()) {}

CTkfviewApp::~CTkfviewApp() {
    pipe_.reset();        // the reader stops before the window it hands commands to
    conversions_.reset(); // waits for running exports
    window_.reset();
    // Skipped when InitInstance never read the store, as the defaults in settings_ would otherwise
    // replace the stored values.
    if (started_) tkfWriteSettings(key_, settings_);
    document_.reset(); // removes a temporary document
    tkfTrace().CloseTrace();
}

std::string CTkfviewApp::FindHomeFolder() { return QCoreApplication::applicationDirPath().toStdString() + "/"; }

void CTkfviewApp::CreateBackgroundObjects() {
    backgroundIndex_ = tkfBackgroundIndex(settings_, document_->background());
    // Null while the start file is opened, because the controller is made later; InitInstance then
    // hands it the index itself.
    if (conversions_) conversions_->setBackgroundIndex(backgroundIndex_);
}

bool CTkfviewApp::openStartFile(const CMyCmdLineInfo& info) {
    if (!info.opensFile()) return true; // a new, empty document
    if (info.fileName().empty()) {
        std::fprintf(stderr, "tkfview: no TKF file named on the command line\n");
        return false;
    }
    if (!openDocument(info.fileName())) {
        std::fprintf(stderr, "tkfview: cannot open %s\n", info.fileName().c_str());
        return false;
    }
    return true;
}

bool CTkfviewApp::openDocument(const std::string& path) {
    // On failure the background index keeps its value, since the document's background is asked
    // for only after a successful open.
    if (!document_->OnOpenDocument(path, options_.pendingTemporary)) return false;
    CreateBackgroundObjects();
    return true;
}

bool CTkfviewApp::InitInstance(int argc, char** argv) {
    settings_.savepath.clear();
    tkfReadSettings(key_, settings_);
    started_ = true;
    home_ = FindHomeFolder();
    // The log takes its folder and debug setting from here, so the settings are read and the home
    // folder is found before the first trace call.
    tkfTrace().InitTrace(home_, settings_.debug);
    tkfTrace().Trace(1, "001-001");
    tkfTrace().Trace(1, "001-002");
    tkfTrace().Trace(1, "001-003");
    tkfTrace().Trace(1, "001-004");
    CreateBackgroundObjects();
    std::string commandLine;
    // Joined for the trace alone: blanks inside an argument look like those between arguments, so
    // the parser below works on argv.
    for (int i = 1; i < argc; ++i) commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
    tkfTracef(1, "001-005 [%s]", commandLine.c_str());
    CMyCmdLineInfo info(options_, settings_);
    tkfParseArguments(info, argc, argv);
    if (info.helpAsked()) {
        std::fputs(TKF_USAGE, stdout);
        usageStatus_ = 0;
        return false;
    }
    if (!info.refused().empty()) {
        std::fprintf(stderr, "tkfview: unknown option %s\n%s", info.refused().c_str(), TKF_USAGE);
        return false;
    }
    tkfTrace().Trace(1, "001-006");
    tkfTrace().Trace(1, "001-007");
    if (!openStartFile(info)) return false;
    tkfTrace().Trace(1, "001-008");
    conversions_ = std::make_unique<ConversionController>(options_, settings_, *document_);
    conversions_->setBackgroundIndex(backgroundIndex_);
    window_ = std::make_unique<CMainFrame>(*this);
    window_->LoadPrinterDefaults(true);
    CMainFrame* frame = window_.get();
    QObject::connect(conversions_.get(), &ConversionController::statusText, frame, &CMainFrame::showStatus);
    QObject::connect(conversions_.get(), &ConversionController::closeRequested, frame, &QWidget::close);
    QObject::connect(conversions_.get(), &ConversionController::printRequested, frame,
                     [frame] { frame->printOn(frame->printer()); });
    QObject::connect(conversions_.get(), &ConversionController::conversionRequested, frame,
                     [frame](int bit) { if (bit == CONVERT_BITMAP) frame->OnConvertDib(); });
    // The controller is the context object, so this connection ends with it; the destructor drops
    // it while window_ still exists.
    QObject::connect(&frame->view(), &CTkfviewView::zoomChanged, conversions_.get(),
                     [this] { conversions_->setViewZoom(window_->view().zoom()); });
    if (options_.minimised)
        window_->showMinimized();
    else
        window_->show();
    tkfTrace().Trace(1, "001-09");
    // Queued, so the actions run from the event loop and not inside InitInstance.
    QMetaObject::invokeMethod(conversions_.get(), [this] { conversions_->OnStartupActions(); }, Qt::QueuedConnection);
    // Started last, because its commands go to the frame, which must be complete by then.
    pipe_ = std::make_unique<ViewerPipeClient>(frame, [frame](const std::string& c) { frame->OnCommandString(c); });
    pipe_->start(options_.serverName);
    tkfTrace().Trace(1, "001-010");
    return true;
}
