// CTkfviewApp: the viewer's start-up (settings, home folder, trace log, command line, document,
// window, pipe, start-up actions) and its end (settings written, temporary file removed, trace
// closed). Not the conversions: ConversionController.
#pragma once

#include <memory>
#include <string>

#include "cmdline.h"
#include "conversions.h"
#include "document.h"
#include "settingsstore.h"
#include "mainframe.h"
#include "pipeclient.h"

class CTkfviewApp {
public:
    CTkfviewApp();
    ~CTkfviewApp(); // writes the settings and closes the trace log

    // False when the program must end (a file was asked for and cannot be opened, or none was named).
    bool InitInstance(int argc, char** argv);
    // The exit status once the window closed: 1 when a requested conversion failed.
    int exitStatus() const { return conversions_ ? conversions_->exitStatus() : 0; }
    // The exit status when InitInstance ended the run: 0 after --help, else 1.
    int startStatus() const { return usageStatus_; }

    void CreateBackgroundObjects();
    // Opens path as the document (temporary when the pending flag is set); false when it cannot be read.
    bool openDocument(const std::string& path);
    static std::string FindHomeFolder();

    TkfSettings& settings() { return settings_; }
    ViewerOptions& options() { return options_; }
    CTkfviewDoc& document() { return *document_; }
    ConversionController& conversions() { return *conversions_; }
    CMainFrame& window() { return *window_; }
    ViewerPipeClient* pipe() { return pipe_.get(); }
    int32_t backgroundIndex() const { return backgroundIndex_; }
    const std::string& homeFolder() const { return home_; }

private:
    bool openStartFile(const CMyCmdLineInfo& info);

    SettingsKey key_{TKF_SETTINGS_KEY};
    TkfSettings settings_;
    ViewerOptions options_;
    std::string home_;
    int32_t backgroundIndex_ = 0;
    std::unique_ptr<CTkfviewDoc> document_;
    std::unique_ptr<ConversionController> conversions_;
    std::unique_ptr<CMainFrame> window_;
    std::unique_ptr<ViewerPipeClient> pipe_;
    bool started_ = false;
    int usageStatus_ = 1; // InitInstance stopped the run: 0 only after --help
};
