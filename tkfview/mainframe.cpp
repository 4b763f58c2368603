// The main window. Menus come from one table of items; every command runs through runCommand.
// Trace codes 005-xxx to 010-xxx mark the window's life, 002-xxx to 004-xxx the printer selection.
// Not the conversions' bookkeeping: ConversionController.
#include "mainframe.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QDesktopServices>
#include <QDoubleValidator>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QUrl>
#include <QFormLayout>

#include "aboutprops.h"
#include "bitmapfile.h"
#include "dialogs.h"
#include "dibimage.h"
#include "settingsstore.h"
#include "tracelog.h"
#include "viewerapp.h"

namespace {

constexpr const char* APP_TITLE = "TKF File Viewer";
constexpr const char* RECENT_KEY = "Software\\Tarnex\\tkfview\\11\\Recent File List";
constexpr const char* README_NAME = "readme.tkfview.txt";
// About 0.762 for landscape and 1.313 for portrait; OnSetAspectRatio multiplies the view's width
// by one of them to get its height.
constexpr double HEIGHT_PER_WIDTH_LANDSCAPE = 3120.0 / 4096.0, HEIGHT_PER_WIDTH_PORTRAIT = 4096.0 / 3120.0;
constexpr int PANE_WIDTHS[STATUS_PANES] = {0, 72, 70, 56, 20}; // pane 0 stretches

struct MenuItem {
    const char* menu; // nullptr: an accelerator without a menu item
    const char* text;
    int command;
    const char* prompt; // status-bar prompt, a line feed, the tool tip
    QList<QKeySequence> keys;
    bool checkable = false;
};

// The key name after the tab is only text; the shortcut itself comes from keys. Zoom Out shows Esc
// but registers no key, and runCommand passes an Esc press to the view instead. updateMenus uses
// the actions of several entries without a null check, so those entries must stay in the table.
const MenuItem MENU_ITEMS[] = {
    {"&File", "&Open...\tCtrl+O", ID_FILE_OPEN, "Open an existing graphics file\nOpen", {QKeySequence("Ctrl+O")}},
    {"&File", "Save &As...", ID_FILE_SAVE_AS, "Save TKF file as another name\nSave TKF file", {}},
    {"&File", "&Print...\tCtrl+P", ID_FILE_PRINT, "Print the active document\nPrint", {QKeySequence("Ctrl+P")}},
    {"&File", "Print Pre&view", ID_FILE_PRINT_PREVIEW, "Display full pages\nPrint Preview", {}},
    {"&File", "P&rint Setup...", ID_FILE_PRINT_SETUP, "Change the printer and printing options\nPrint Setup", {}},
    {"&File", "Propert&ies", ID_FILE_PROPERTIES, "Display file properties\nFile properties", {}},
    {"&File", "Recent &File", ID_FILE_MRU, "Open this document", {}},
    {"&File", "E&xit", ID_APP_EXIT, "Quit the application\nExit", {}},
    {"&Edit", "Copy &Bitmap\tCtrl+C", ID_EDIT_COPY, "Copy the image bitmap to the Clipboard\nCopy",
     {QKeySequence("Ctrl+C"), QKeySequence("Ctrl+Ins")}},
    {"&Edit", "Copy &Metafile\tCtrl+D", ID_EDIT_COPY_METAFILE, "Copy enhanced metafile to the clipboard\nCopy Metafile",
     {QKeySequence("Ctrl+D")}},
    {"&View", "&Options...", ID_VIEW_OPTIONS, "Color and view coordinates options dialog\nView options", {}},
    {"&View", "&Blt Sizing", ID_VIEW_BLT_SIZING,
     "Redraw display using bitmap blt's during window sizing operation\nBitmap-based windows sizing", {}, true},
    {"&View", "&Allow Zoom", ID_VIEW_ALLOW_ZOOM, "Allow the ability to zoom in on the graph with the mouse\nZoom Effect", {},
     true},
    {"&View", "&Zoom Out\tEsc", ID_VIEW_ZOOM_OUT, "Turn off zoom and reset image\nTurn zoom off", {}},
    {"&View", "&Refresh\tF5", ID_VIEW_REFRESH, "Redraw the window using current TKF file\nRedraw window",
     {QKeySequence("F5")}},
    {"&View", "&Status Bar", ID_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle StatusBar", {}, true},
    {"&Convert", "&Enhanced Metafile", ID_CONVERT_METAFILE, "Create an enhanced metafile from graph\nMetafile", {}},
    {"&Convert", "Encapsulated &Postscript", ID_CONVERT_EPS, "Create an encapsulated postscript file from graph\nPostscript",
     {}},
    {"&Convert", "&HPGL Plotter", ID_CONVERT_HPGL, "Create an HPGL plotter file\nHpgl Plotter", {}},
    {"&Convert", "Windows &Bitmap (DIB)", ID_CONVERT_DIB, "Create a device independant bitmap file\nWindows DIB", {}},
    {"&Help", "View readme file", ID_HELP_README, "View readme file for TKFVIEW.exe\nView readme file\"", {}},
    {"&Help", "&About Viewer...", ID_APP_ABOUT, "Display program information, version number and copyright\nAbout", {}},
    {nullptr, "Set aspect ratio", ID_SET_ASPECT_RATIO, "Change window height based on width\nSet aspect ratio",
     {QKeySequence("F6")}},
};

struct SaveKind {
    int bit;
    const char* filter;
};
const SaveKind SAVE_KINDS[] = {
    {CONVERT_EPS, "Encapsulated Postscript (*.eps);;All Files (*)"},
    {CONVERT_HPGL, "HP Graphics Language (*.hpg);;All Files (*)"},
    {CONVERT_BITMAP, "Windows Bitmap (*.bmp *.dib);;All Files (*)"},
    {CONVERT_METAFILE, "Scalable Vector Graphics (*.svg);;All Files (*)"},
};

// A bit without an entry falls back to showing all files.
const char* filterOf(int bit) {
    for (const SaveKind& k : SAVE_KINDS)
        if (k.bit == bit) return k.filter;
    return "All Files (*)";
}

// The box writes straight into the setting on each toggle, so cancelling the dialog around it does
// not undo the change. The setting is held by reference and must outlive the box.
QCheckBox* settingBox(const char* text, uint32_t& setting) {
    auto* box = new QCheckBox(QString::fromLatin1(text));
    box->setChecked(setting);
    QObject::connect(box, &QCheckBox::toggled, box, [&setting](bool on) { setting = on; });
    return box;
}

// An edit that stores its text as soon as it parses with format.
template <class T>
QLineEdit* settingEdit(const char* format, T& setting) {
    char text[64];
    // The format must fit T. "%5.2lf" turns 1.5 into " 1.50", and the padding is trimmed off for
    // the edit.
    std::snprintf(text, sizeof text, format, setting);
    auto* edit = new QLineEdit(QString::fromLatin1(text).trimmed());
    // scanf accepts no precision, so the print format cannot be reused for reading: a format
    // ending in f is read with "%lf", any other with "%d".
    std::string scan = format[std::string(format).size() - 1] == 'f' ? "%lf" : "%d";
    QObject::connect(edit, &QLineEdit::textEdited, edit, [&setting, scan](const QString& t) {
        T v{};
        // Half-typed text such as "-" does not parse and leaves the last good value in the
        // setting.
        if (std::sscanf(t.toLatin1().constData(), scan.c_str(), &v) == 1) setting = v;
    });
    return edit;
}

} // namespace

CMainFrame::CMainFrame(CTkfviewApp& app)
    : app_(app), message_([this](const QString& caption, const QString& text) {
          QMessageBox::warning(this, caption, text);
      }),
      printer_(QPrinter::HighResolution) {
    tkfTrace().Trace(1, "005-001");
    tkfTrace().Trace(1, "005-002");
    tkfTrace().Trace(1, "009-001");
    setWindowTitle(QString::fromLatin1(APP_TITLE));
    const SizedRect& wp = app_.settings().windowPosition;
    // A width or height below 1 means there is no usable stored position, so a default size is
    // taken.
    if (wp.width >= 1 && wp.height >= 1)
        setGeometry(wp.left, wp.top, wp.width, wp.height);
    else
        resize(800, 620);
    tkfTrace().Trace(1, "009-002");
    tkfTrace().Trace(1, "007-001");
    // The background is passed as a function, not a value, so the view can ask for the current
    // index after another file or option has changed it.
    view_ = new CTkfviewView(app_.settings(), app_.document(), [this] { return app_.backgroundIndex(); }, this);
    view_->setErrorSink([this](const QString& text) { message_(QStringLiteral("Error"), text); });
    setCentralWidget(view_);
    setAcceptDrops(true);
    tkfTrace().Trace(1, "007-002");
    // Must follow the creation of the view, because buildMenus ends in updateMenus, which asks the
    // view for its zoom state.
    buildMenus();
    // Creates the labels in panes_; the setPane calls below would use unset pointers without it.
    buildStatusBar();
    tkfTrace().Trace(1, "007-003");
    view_->setPendingStatus(QStringLiteral("Ready"));
    setPane(0, QStringLiteral("Ready")); // also when a resize before the first drawing empties the pending text
    connect(view_, &CTkfviewView::paneText, this, &CMainFrame::setPane);
    connect(view_, &CTkfviewView::zoomChanged, this, &CMainFrame::updateMenus);
    UpdateOrientationPane();
    tkfTrace().Trace(1, "007-004");
    view_->SetPageSize();
    tkfTrace().Trace(1, "007-005");
    // Kept for View Options, which enables its bitmap printing controls from these capabilities.
    QueryPrinterCaps(caps_);
    tkfTrace().Trace(1, "007-006");
    tkfTrace().Trace(1, "007-007");
    view_->setFocus();
}

CMainFrame::~CMainFrame() {
    tkfTrace().Trace(1, "006-001");
    tkfTrace().Trace(1, "006-002");
}

// Gives null for a command that has no entry in MENU_ITEMS.
QAction* CMainFrame::action(int command) const {
    auto it = actions_.find(command);
    return it == actions_.end() ? nullptr : it->second;
}

// A pane number out of range is ignored.
void CMainFrame::setPane(int pane, const QString& text) {
    if (pane >= 0 && pane < STATUS_PANES) panes_[pane]->setText(text);
}

// ---- menus and status bar

void CMainFrame::buildMenus() {
    // Maps a menu title to its menu, so entries with the same title share one menu, created when
    // the first of them is met.
    std::map<std::string, QMenu*> menus;
    for (const MenuItem& item : MENU_ITEMS) {
        auto* a = new QAction(QString::fromLatin1(item.text), this);
        QStringList prompt = QString::fromLatin1(item.prompt).split(QLatin1Char('\n'));
        a->setStatusTip(prompt.value(0));
        // A prompt without a line feed, such as the one of Recent File, serves as the tool tip
        // too.
        a->setToolTip(prompt.value(1, prompt.value(0)));
        a->setShortcuts(item.keys);
        a->setCheckable(item.checkable);
        actions_[item.command] = a;
        int command = item.command;
        connect(a, &QAction::triggered, this, [this, command] { runCommand(command); });
        if (!item.menu) {
            // An action's shortcut works only when the action belongs to some widget; with no menu
            // to hold it, it is added to the window.
            addAction(a);
            continue;
        }
        // A reference to the map slot, which is null on first use; assigning the new menu below
        // also stores it in the map.
        QMenu*& menu = menus[item.menu];
        if (!menu) {
            menu = menuBar()->addMenu(QString::fromLatin1(item.menu));
            // Check marks and greyed items are refreshed each time a menu opens, so a change made
            // elsewhere need not update them at once.
            connect(menu, &QMenu::aboutToShow, this, &CMainFrame::updateMenus);
        }
        // This entry becomes a submenu. Its plain action stays in actions_ but is not shown; the
        // submenu takes over only its text and status tip.
        if (command == ID_FILE_MRU) {
            recentMenu_ = menu->addMenu(a->text());
            recentMenu_->menuAction()->setStatusTip(a->statusTip());
            continue;
        }
        menu->addAction(a);
    }
    fillRecentMenu();
    updateMenus();
}

void CMainFrame::buildStatusBar() {
    for (int i = 0; i < STATUS_PANES; ++i) {
        panes_[i] = new QLabel(i == 1 || i == 3 || i == 4 ? QStringLiteral(" ") : QString(), this);
        if (i == 0) {
            // Stretch 1 gives the first pane the spare width. The others are permanent widgets,
            // which Qt keeps at the right and does not hide behind temporary messages.
            statusBar()->addWidget(panes_[i], 1);
            continue;
        }
        panes_[i]->setMinimumWidth(PANE_WIDTHS[i]);
        panes_[i]->setFrameShape(QFrame::Panel);
        panes_[i]->setFrameShadow(QFrame::Sunken);
        statusBar()->addPermanentWidget(panes_[i]);
    }
}

void CMainFrame::updateMenus() {
    const TkfSettings& s = app_.settings();
    action(ID_VIEW_ALLOW_ZOOM)->setChecked(s.allowZoom > 0);
    action(ID_VIEW_ZOOM_OUT)->setEnabled(view_->zoomState() != ZOOM_REST);
    action(ID_VIEW_BLT_SIZING)->setChecked((s.bltSizing & 0xFFFF) != 0); // full-window drag is always on here
    // A child widget reports itself invisible until its window is shown, so before that the bar
    // counts as switched on.
    action(ID_VIEW_STATUS_BAR)->setChecked(statusBar()->isVisible() || !isVisible());
    action(ID_HELP_README)->setEnabled(QFileInfo(QString::fromStdString(readmePath())).isReadable());
}

// Puts path first and keeps the other entries in order without a second copy of it. With a, b, c
// stored, opening b gives b, a, c. The old entries are all read before any is written, since
// writing shifts them to other slots.
void CMainFrame::rememberRecent(const std::string& path) {
    SettingsKey key(RECENT_KEY);
    std::vector<std::string> files{path};
    for (int i = 1; i <= RECENT_FILES_MAX; ++i) {
        std::string f;
        if (key.ReadBinaryValue(("File" + std::to_string(i)).c_str(), &f, TKF_PATH_MAX) == SETTINGS_OK && f != path)
            files.push_back(f);
    }
    // The list can hold one entry more than fits, when path is new and all slots were in use; the
    // oldest is then left out.
    for (int i = 0; i < RECENT_FILES_MAX && i < int(files.size()); ++i)
        key.WriteStringValue(("File" + std::to_string(i + 1)).c_str(), files[size_t(i)]);
    fillRecentMenu();
}

void CMainFrame::fillRecentMenu() {
    if (!recentMenu_) return;
    recentMenu_->clear();
    SettingsKey key(RECENT_KEY);
    for (int i = 1; i <= RECENT_FILES_MAX; ++i) {
        std::string f;
        // Unreadable or empty slots are skipped without renumbering: with File2 missing, the menu
        // shows 1 and 3.
        if (key.ReadBinaryValue(("File" + std::to_string(i)).c_str(), &f, TKF_PATH_MAX) != SETTINGS_OK || f.empty()) continue;
        // The path is inserted last, so a percent sign in a file name is not taken for a place
        // marker.
        QAction* a = recentMenu_->addAction(QStringLiteral("&%1 %2").arg(i).arg(QString::fromStdString(f)));
        a->setStatusTip(QStringLiteral("Open this document"));
        // The path is captured by value because f ends with this pass of the loop.
        connect(a, &QAction::triggered, this, [this, f] { openFile(f); });
    }
    recentMenu_->setEnabled(!recentMenu_->isEmpty());
}

// Cases that break fall through to updateMenus at the end. Those that return skip it and leave the
// refresh to the next opening of a menu.
void CMainFrame::runCommand(int command) {
    TkfSettings& s = app_.settings();
    ConversionController& conv = app_.conversions();
    switch (command) {
    case ID_FILE_OPEN: {
        QString f = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("Orvex graphics (*.tkf);;All Files (*)"));
        if (!f.isEmpty()) openFile(f.toStdString());
        break;
    }
    case ID_FILE_SAVE_AS: return OnSaveAs();
    case ID_FILE_PRINT: return OnFilePrint();
    case ID_FILE_PRINT_DIRECT: return printOn(printer_);
    case ID_FILE_PRINT_PREVIEW: return OnFilePrintPreview();
    case ID_FILE_PRINT_SETUP: return OnFilePrintSetup();
    case ID_FILE_PROPERTIES: return OnFileProperties();
    // Goes through closeEvent, so leaving during a print is put off until the print has finished.
    case ID_APP_EXIT: close(); break;
    case ID_EDIT_COPY: return view_->OnCopyDib();
    case ID_EDIT_COPY_METAFILE: return view_->OnCopyMetafile();
    case ID_VIEW_OPTIONS: return OnViewOptions();
    // Only the low 16 bits are the switch; the high half is carried over. 0x00030001 becomes
    // 0x00030000, and the next toggle restores it.
    case ID_VIEW_BLT_SIZING: s.bltSizing = (s.bltSizing & 0xFFFF0000u) | ((s.bltSizing & 0xFFFF) ? 0 : 1); break;
    case ID_VIEW_ALLOW_ZOOM: s.allowZoom = s.allowZoom ? 0 : 1; break;
    case ID_VIEW_ZOOM_OUT: {
        // Reuses the view's own handling of the Esc key. sendEvent returns only after delivery, so
        // the event can live on the stack.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(view_, &esc);
        break;
    }
    case ID_VIEW_REFRESH: view_->redraw(); break;
    case ID_VIEW_STATUS_BAR: statusBar()->setVisible(!statusBar()->isVisible()); break;
    case ID_CONVERT_METAFILE:
    case ID_CONVERT_EPS:
    case ID_CONVERT_HPGL:
        return OnConvertVector(command == ID_CONVERT_EPS ? CONVERT_EPS : command == ID_CONVERT_HPGL ? CONVERT_HPGL : CONVERT_METAFILE);
    case ID_CONVERT_DIB: return OnConvertDib();
    case ID_HELP_README: return OnViewReadme();
    case ID_APP_ABOUT: CAboutDlg(this).exec(); break;
    case ID_SET_ASPECT_RATIO: return OnSetAspectRatio();
    case ID_PRINTER_CHANGED: return OnPrinterChanged();
    default: break;
    }
    (void)conv;
    updateMenus();
}

// ---- documents and command strings

bool CMainFrame::openFile(const std::string& path) {
    if (!app_.openDocument(path)) {
        message_(QString::fromLatin1(APP_TITLE), QStringLiteral("Cannot open %1.").arg(QString::fromStdString(path)));
        return false;
    }
    // Reached only after a successful open, so a path that failed does not enter the recent list.
    rememberRecent(path);
    view_->redraw();
    return true;
}

void CMainFrame::OnCommandString(const std::string& text) {
    // Set before the open, which hands the flag to the document: a file received this way counts
    // as temporary and may be deleted later if it lies in the temporary folder.
    app_.options().pendingTemporary = true;
    size_t blank = text.find(' ');
    // The first blank ends the file name, so the name itself cannot contain one. "/tmp/a.tkf -q"
    // gives the file "/tmp/a.tkf" and the options " -q"; without a blank the whole text is the
    // file and the options are empty.
    std::string file = text.substr(0, blank).substr(0, TKF_PATH_MAX);
    std::string options = blank == std::string::npos ? std::string() : text.substr(blank).substr(0, TKF_PATH_MAX);
    tkfTracef(1, "TKFVIEW OnCopyData: filename=%s, cmdline=%s", file.c_str(), options.c_str());
    // The file is opened before the options are handled, so the conversions they start work on the
    // new document.
    openFile(file);
    CMyCmdLineInfo info(app_.options(), app_.settings());
    ParseCommandString(info, options);
    app_.conversions().OnStartupActions();
}

void CMainFrame::OnSaveAs() {
    QFileDialog d(this, QString(), QString(), QStringLiteral("Orvex graphics (*.tkf);;All Files (*)"));
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setDefaultSuffix(QStringLiteral("tkf"));
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return;
    if (!app_.document().saveCopyAs(d.selectedFiles().first().toStdString()))
        message_(QStringLiteral("Error"), QStringLiteral("Error saving file."));
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* e) {
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* e) {
    // Only the first local file of a drop is opened, as the window shows one document; addresses
    // that are not local files are passed over.
    for (const QUrl& url : e->mimeData()->urls())
        if (url.isLocalFile()) {
            openFile(url.toLocalFile().toStdString());
            break;
        }
}

void CMainFrame::closeEvent(QCloseEvent* e) {
    if (printing_) { // a print is never cancelled: the window closes once it is done
        closeAfterPrint_ = true;
        e->ignore();
        return;
    }
    tkfDrawingFlag = false; // a window drawing in progress stops
    tkfTrace().Trace(1, "010-001");
    // normalGeometry is the size outside the maximized or full-screen state, so the next start
    // gets the ordinary window size. It is stored only here, once the close is really going ahead.
    QRect g = normalGeometry().normalized();
    app_.settings().windowPosition = SizedRect::fromCorner(g.left(), g.top(), g.width(), g.height());
    tkfTrace().Trace(1, "010-002");
    QMainWindow::closeEvent(e);
}

// ---- window shape

void CMainFrame::OnSetAspectRatio() {
    // Takes the orientation from the printer first, because the ratio chosen below depends on it.
    OnPrinterChanged();
    QRect work = screen() ? screen()->availableGeometry() : QRect();
    double f = app_.settings().pageOrientation == ORIENTATION_LANDSCAPE ? HEIGHT_PER_WIDTH_LANDSCAPE : HEIGHT_PER_WIDTH_PORTRAIT;
    // In landscape a view 800 wide and 500 high needs 609.375, so the change is 109 after cutting
    // the fraction. A view that is too tall gives a negative change.
    int change = static_cast<int>(std::trunc(f * view_->width() - view_->height()));
    QRect g = geometry();
    // The bars keep their heights, so what is added to the window goes to the view.
    g.setBottom(g.bottom() + change);
    // A window reaching below the work area is moved up by the excess. If that pushes it past the
    // top it is aligned there, so the title bar stays reachable and a too tall window sticks out
    // at the bottom.
    if (!work.isEmpty() && g.bottom() > work.bottom()) {
        g.translate(0, -(g.bottom() - work.bottom()));
        if (g.top() < work.top()) g.translate(0, work.top() - g.top());
    }
    setGeometry(g);
    show();
}

// ---- printing

void CMainFrame::LoadPrinterDefaults(bool force) {
    tkfTrace().Trace(1, "002-001");
    // Without force the printer is left as it is, so the page setup the user last chose survives.
    // The print and setup commands call it this way.
    if (!force) {
        tkfTrace().Trace(1, "002-002");
        tkfTrace().Trace(1, "002-007");
        return;
    }
    tkfTrace().Trace(1, "002-003");
    tkfTrace().Trace(1, "002-004");
    tkfTrace().Trace(1, "002-005");
    // The setting is copied to the printer here, the opposite direction to OnPrinterChanged. Any
    // value other than portrait gives landscape.
    printer_.setPageOrientation(app_.settings().pageOrientation == ORIENTATION_PORTRAIT ? QPageLayout::Portrait
                                                                                        : QPageLayout::Landscape);
    tkfTrace().Trace(1, "002-006");
    tkfTrace().Trace(1, "002-007");
}

void CMainFrame::UpdateOrientationPane() { setPane(2, tkfOrientationText(app_.settings())); }

void CMainFrame::OnPrinterChanged() {
    tkfTrace().Trace(1, "003-001");
    tkfTrace().Trace(1, "003-002");
    // Must come first: the orientation pane below reads its text from this setting.
    app_.settings().pageOrientation =
        printer_.pageLayout().orientation() == QPageLayout::Portrait ? ORIENTATION_PORTRAIT : ORIENTATION_LANDSCAPE;
    tkfTrace().Trace(1, "003-004");
    view_->SetPageSize();
    UpdateOrientationPane();
    view_->UpdateAspectPane(0, 0);
}

// The direct print, the print dialog and the preview all come through here, so the bookkeeping for
// a close during printing exists once.
void CMainFrame::printOn(QPrinter& printer) {
    // Bitmap printing works from a capture of the view, so a fresh one is taken before the job
    // starts.
    if (app_.settings().printMode == PRINT_MODE_BITMAP) view_->CaptureView(menuBar()->height());
    // While this is set closeEvent refuses to close and only notes the wish, so the window and
    // view stay alive until OnPrint returns.
    printing_ = true;
    OnPrint(printer, *view_, app_.settings(), app_.document().path());
    printing_ = false;
    if (closeAfterPrint_) {
        closeAfterPrint_ = false;
        // Queued, because a print or preview dialog may still be running further up the stack; the
        // close happens once control is back in an event loop.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

void CMainFrame::OnFilePrint() {
    tkfTrace().Trace(1, "004-001");
    LoadPrinterDefaults(false);
    tkfTrace().Trace(1, "004-002");
    QPrintDialog d(&printer_, this);
    if (d.exec() == QDialog::Accepted) printOn(printer_);
}

void CMainFrame::OnFilePrintPreview() {
    QPrintPreviewDialog d(&printer_, this);
    // The preview may ask for its pages repeatedly, for instance after a change of page layout,
    // and each request runs a whole print onto the printer object it passes.
    connect(&d, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { printOn(*p); });
    d.exec();
}

void CMainFrame::OnFilePrintSetup() {
    LoadPrinterDefaults(false);
    QPageSetupDialog d(&printer_, this);
    if (d.exec() != QDialog::Accepted) return;
    // Page setup can change the printer's properties, so the capabilities are read again before
    // View Options next uses them.
    QueryPrinterCaps(caps_);
    runCommand(ID_PRINTER_CHANGED);
}

// ---- conversions

std::optional<std::string> CMainFrame::GetOutputPath(int bit) {
    ConversionController& conv = app_.conversions();
    const char* extension = tkfConversionExtension(bit);
    // A conversion requested by the options must not wait for a user, so its path is worked out
    // without a dialog.
    if (conv.pending(bit)) return conv.unattendedOutputPath(extension);
    QFileDialog d(this, QString(), QString::fromStdString(conv.defaultSaveName(extension)), QString::fromLatin1(filterOf(bit)));
    // Qt's own dialog is required: the option panel is added to its grid layout, which a native
    // dialog does not have.
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setAcceptMode(QFileDialog::AcceptSave);
    // Skips the dot, since the suffix is wanted without it: ".eps" becomes "eps".
    d.setDefaultSuffix(QString::fromLatin1(extension + 1));
    d.selectFile(QString::fromStdString(conv.defaultSaveName(extension)));
    TkfSettings& s = app_.settings();
    auto* options = new QWidget(&d);
    auto* form = new QFormLayout(options);
    if (bit == CONVERT_EPS) {
        // These controls change the settings at once, so the values hold for this export and stay
        // changed even if the dialog is cancelled.
        form->addRow(settingBox("Include background color", s.epsIncludeBackground));
        form->addRow(settingBox("Convert lines to black", s.epsCvtToBlackLines));
        form->addRow(QStringLiteral("Scaling factor:"), settingEdit("%5.2lf", s.epsScale));
        form->addRow(QStringLiteral("Min. line width:"), settingEdit("%d", s.epsMinLineWidth));
    } else if (bit == CONVERT_METAFILE) {
        form->addRow(settingBox("Include Background Color", s.emfIncludeBackground));
    } else if (bit == CONVERT_HPGL) {
        auto* pens = new QPushButton(QStringLiteral("&Configure Pen Map..."));
        connect(pens, &QPushButton::clicked, &d, [this, &d] { CHpglClr(app_.settings(), &d).exec(); });
        form->addRow(pens);
    }
    // The bitmap conversion adds no rows and gets no panel. The others get a new last row, where a
    // column span of -1 reaches to the right edge.
    if (auto* grid = qobject_cast<QGridLayout*>(d.layout()); grid && form->rowCount())
        grid->addWidget(options, grid->rowCount(), 0, 1, -1);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return std::nullopt;
    return d.selectedFiles().first().toStdString();
}

void CMainFrame::OnConvertVector(int bit) {
    bool interactive = !app_.conversions().pending(bit);
    std::optional<std::string> path = GetOutputPath(bit);
    if (!path) return;
    // Only a folder the user picked becomes the new Savepath; an unattended path leaves it alone.
    if (interactive) app_.conversions().rememberSaveFolder(*path);
    // The controller keeps its own copy of the zoom, so the current one has to be handed over
    // before the export is started.
    app_.conversions().setViewZoom(view_->zoom());
    if (bit == CONVERT_EPS) app_.conversions().OnConvertEps(*path);
    if (bit == CONVERT_HPGL) app_.conversions().OnConvertHpgl(*path);
    if (bit == CONVERT_METAFILE) app_.conversions().OnConvertEmf(*path);
}

void CMainFrame::OnConvertDib() {
    ConversionController& conv = app_.conversions();
    // Read once at the start, so the way errors are reported stays the same for the whole
    // conversion.
    bool interactive = !conv.pending(CONVERT_BITMAP);
    // An unattended run has nobody to close a message box: its errors go to the error stream.
    auto fail = [&](const char* text) {
        if (interactive)
            message_(QStringLiteral("Error"), QString::fromLatin1(text));
        else
            std::fprintf(stderr, "tkfview: %s\n", text);
        conv.OnConversionDone(CONVERT_BITMAP, false);
    };
    // The capture is taken before the save dialog opens, so the file shows the picture as it was
    // when the command was given.
    if (!view_->CaptureView(0)) return fail("Error obtaining image bitmap."); // the run must still end
    std::optional<std::string> path = GetOutputPath(CONVERT_BITMAP);
    // A cancelled dialog is reported as success, because giving up is no failure and must not turn
    // the exit status to 1.
    if (!path) return conv.OnConversionDone(CONVERT_BITMAP, true);
    std::optional<DibBuffer> dib = DdbToDib(view_->capture());
    if (!dib) return fail("Error creating bitmap.");
    // Cleared first, so that a non-zero value after a failed write is not left over from an
    // earlier call.
    errno = 0;
    if (!WriteDibFile(*path, *dib)) {
        // Copied at once, since building the message may itself change errno.
        const int error = errno;
        std::string text = "Error writing bitmap file " + *path;
        if (error != 0) text += std::string(": ") + std::strerror(error);
        return fail((text + ".").c_str());
    }
    if (interactive) conv.rememberSaveFolder(*path);
    setPane(0, QString::fromStdString(*path));
    conv.OnConversionDone(CONVERT_BITMAP, true);
}

// ---- dialogs

void CMainFrame::OnFileProperties() {
    // Nothing has been opened yet, so there is no size, time or segment count to show.
    if (app_.document().path().empty())
        return message_(QString::fromLatin1(APP_TITLE), QStringLiteral("No file has been loaded."));
    CFileProp(app_.document(), tkfSegmentCounter, view_->drawTimeMs(), this).exec();
}

void CMainFrame::OnViewOptions() {
    CDlgClr d(app_.settings(), caps_, this);
    if (d.exec() != QDialog::Accepted) return;
    // The accepted options may have changed the background colour, so its objects are rebuilt
    // before the redraw uses them.
    app_.CreateBackgroundObjects();
    view_->redraw();
    UpdateOrientationPane();
}

// The name is appended directly, so homeFolder() has to end with a slash. updateMenus tests this
// same path and greys the menu item when the file cannot be read.
std::string CMainFrame::readmePath() const { return app_.homeFolder() + README_NAME; }

void CMainFrame::OnViewReadme() {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(readmePath())));
}
