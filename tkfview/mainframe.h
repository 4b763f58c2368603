// CMainFrame: the viewer's one window: the menus and accelerators, the five status panes, the
// window placement, command strings from the pipe, printing and the dialog commands.
// Not the drawing: CTkfviewView; not the start-up: CTkfviewApp.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include <QLabel>
#include <QMainWindow>
#include <QPrinter>

#include "printing.h"
#include "tkfviewview.h"

class CTkfviewApp;

// Menu commands, by the numbers the viewer's commands have always had.
enum TkfCommand : int {
    ID_FILE_OPEN = 57601, ID_FILE_SAVE_AS = 32791, ID_FILE_PRINT = 57607, ID_FILE_PRINT_DIRECT = 57608,
    ID_FILE_PRINT_PREVIEW = 57609, ID_FILE_PRINT_SETUP = 57606, ID_FILE_PROPERTIES = 32788, ID_FILE_MRU = 57616,
    ID_APP_EXIT = 57665, ID_EDIT_COPY = 57634, ID_EDIT_COPY_METAFILE = 32784, ID_VIEW_OPTIONS = 32775,
    ID_VIEW_BLT_SIZING = 32789, ID_VIEW_ALLOW_ZOOM = 32785, ID_VIEW_ZOOM_OUT = 32786, ID_VIEW_REFRESH = 32774,
    ID_VIEW_STATUS_BAR = 59393, ID_CONVERT_METAFILE = 32776, ID_CONVERT_EPS = 32777, ID_CONVERT_HPGL = 32781,
    ID_CONVERT_DIB = 32783, ID_HELP_README = 32792, ID_APP_ABOUT = 57664, ID_SET_ASPECT_RATIO = 32772,
    ID_PRINTER_CHANGED = 32780,
};

constexpr int STATUS_PANES = 5;
constexpr int RECENT_FILES_MAX = 4;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // Message boxes: (caption, text); tests record them instead of showing them.
    using MessageSink = std::function<void(const QString& caption, const QString& text)>;

    explicit CMainFrame(CTkfviewApp& app);
    ~CMainFrame() override;

    CTkfviewView& view() { return *view_; }
    QString paneText(int pane) const { return panes_[pane]->text(); }
    QAction* action(int command) const;
    void setMessageSink(MessageSink sink) { message_ = std::move(sink); }
    QPrinter& printer() { return printer_; }
    const PrinterCaps& printerCaps() const { return caps_; }

    // A command string: the file to open as a temporary document, then options to apply.
    void OnCommandString(const std::string& text);
    bool openFile(const std::string& path);
    void OnPrinterChanged();
    void UpdateOrientationPane();
    void OnSetAspectRatio();
    void OnConvertDib();
    // Prints the picture on printer (bitmap mode captures the view first).
    void printOn(QPrinter& printer);
    void LoadPrinterDefaults(bool force);

public slots:
    void showStatus(const QString& text) { setPane(0, text); }
    void setPane(int pane, const QString& text);

protected:
    void closeEvent(QCloseEvent*) override;
    void dragEnterEvent(QDragEnterEvent*) override;
    void dropEvent(QDropEvent*) override;

private:
    void buildMenus();
    void buildStatusBar();
    void runCommand(int command);
    void updateMenus();
    void rememberRecent(const std::string& path);
    void fillRecentMenu();
    std::optional<std::string> GetOutputPath(int bit);
    void OnConvertVector(int bit);
    void OnSaveAs();
    void OnFilePrint();
    void OnFilePrintPreview();
    void OnFilePrintSetup();
    void OnFileProperties();
    void OnViewOptions();
    void OnViewReadme();
    std::string readmePath() const;

    CTkfviewApp& app_;
    CTkfviewView* view_;
    QLabel* panes_[STATUS_PANES];
    std::map<int, QAction*> actions_;
    QMenu* recentMenu_ = nullptr;
    MessageSink message_;
    QPrinter printer_;
    PrinterCaps caps_;
    bool printing_ = false, closeAfterPrint_ = false;
};
