// CTkfviewView: the picture stretched over the view, the zoom rubber band, the cursor and aspect
// read-outs, ESC cancelling a drawing, and the screen capture that copies and bitmap prints use.
// Not the menus or the status bar: the frame shows the pane texts this view sends.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QImage>
#include <QRubberBand>
#include <QWidget>

#include "document.h"
#include "tkfmeta.h"
#include "tkfsettings.h"

// Zoom states; ZOOM_DRAGGING is a bit added while a band is dragged.
enum TkfZoomState : int { ZOOM_REST = 0, ZOOM_DRAGGING = 1, ZOOM_ZOOMED = 2 };

constexpr double ZOOM_SCALE_LIMIT = 10.0; // no new zoom band once the x scale reached this
constexpr int ZOOM_BAND_MIN = 20;         // smaller bands (in either direction) do not zoom

// The rectangle a renderer draws into for base under the zoom: base itself unless zoomed.
SizedRect tkfComputeDrawRect(const TkfZoom& zoom, int state, const SizedRect& base);
// The aspect pane's text for a client of w x h in the orientation (1 portrait, 2 landscape).
QString tkfAspectText(int w, int h, uint32_t orientation);

class CTkfviewView : public QWidget {
    Q_OBJECT
public:
    using ErrorSink = std::function<void(const QString& text)>; // message boxes with the caption "Error"

    CTkfviewView(const TkfSettings& settings, CTkfviewDoc& document, std::function<int32_t()> background,
                 QWidget* parent = nullptr);
    ~CTkfviewView() override;

    const TkfZoom& zoom() const { return zoom_; }
    int zoomState() const { return state_; }
    void resetZoom(); // at rest, redrawn at once
    SizedRect ComputeDrawRect(const SizedRect& base) const { return tkfComputeDrawRect(zoom_, state_, base); }
    void SetPageSize();
    int32_t pageWidth() const { return pageW_; }
    int32_t pageHeight() const { return pageH_; }
    void UpdateAspectPane(int w, int h);

    // Redraws at once; a call during a drawing asks for one more drawing when it ends.
    void redraw();
    bool drawing() const { return drawing_; }
    int64_t drawTimeMs() const { return drawTimeMs_; }
    // Shown in pane 0 after the next drawing, then emptied.
    void setPendingStatus(const QString& text) { pending_ = text; }

    // Captures the view below skip rows; false (previous capture kept) when nothing could be grabbed.
    bool CaptureView(int skip);
    const QImage& capture() const { return capture_; }
    bool captured() const { return captured_; }

    void OnCopyDib();
    void OnCopyMetafile();
    void setErrorSink(ErrorSink sink) { error_ = std::move(sink); }
    void showError(const QString& text) { error_(text); }

signals:
    void paneText(int pane, const QString& text);
    void zoomChanged();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    void render();
    void queueRedraw(); // one redraw from the event loop, however many sizes and shows ask
    void renderOnce();
    void newDocumentShown();
    void showCursor(int x, int y);
    void showBand();
    void endDrag(int x, int y);

    const TkfSettings& settings_;
    CTkfviewDoc& document_;
    std::function<int32_t()> background_;
    ErrorSink error_;
    TkfZoom zoom_;
    int state_ = ZOOM_REST;
    int32_t pageW_ = TKF_FILE_WIDTH, pageH_ = TKF_FILE_HEIGHT;
    SizedRect band_, lastDraw_;
    QPoint lastMouse_;
    QRubberBand* rubber_;
    QImage image_, capture_;
    bool captured_ = false, drawing_ = false, again_ = false, queued_ = false;
    int64_t drawTimeMs_ = 0;
    QString pending_;
    std::vector<std::string> clipboardFiles_; // SVG files of metafile copies, removed with the view
};
