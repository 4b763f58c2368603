// The viewer's main window as far as start-up needs it: the whole page drawn over the client
// area on the background colour, and the status text. Not the menus, zoom or read-outs.
#pragma once

#include <functional>
#include <string>

#include <QImage>
#include <QLabel>
#include <QWidget>

#include "tkfsettings.h"

class ViewerWindow : public QWidget {
    Q_OBJECT
public:
    // picture: the document path at drawing time; background: the colour index in use.
    ViewerWindow(const TkfSettings& settings, std::function<std::string()> picture, std::function<int32_t()> background);
    QString statusText() const { return status_->text(); }

public slots:
    void showStatus(const QString& text) { status_->setText(text); }
    // Draws the picture again (the document or the background changed).
    void refresh();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void render();
    QRect pictureArea() const;

    const TkfSettings& settings_;
    std::function<std::string()> picture_;
    std::function<int32_t()> background_;
    QLabel* status_;
    QImage image_;                        // the last complete drawing, shown by every paint
    bool rendering_ = false, again_ = false, queued_ = false;
};
