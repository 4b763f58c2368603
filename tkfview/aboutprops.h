// File Properties (facts about the current file and its last drawing) and the About box with its
// animated curve. Not the document: CTkfviewDoc keeps the file status.
#pragma once

#include <cstdint>
#include <string>

#include <QColor>
#include <QDialog>
#include <QLabel>
#include <QTimer>

#include "document.h"

// n with a comma before every third digit from the right: 1234567 gives 1,234,567.
std::string FormatThousands(int64_t n);
// "%ld ms" up to 1000 ms, else "%1.1lf sec".
std::string tkfDrawTimeText(int64_t ms);

class CFileProp : public QDialog {
    Q_OBJECT
public:
    CFileProp(const CTkfviewDoc& doc, int64_t segments, int64_t drawTimeMs, QWidget* parent = nullptr);
    QLabel *fileName, *size, *lastModified, *vectorCount, *drawTime;
};

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int ABOUT_TICK_MS = 50;
    static constexpr int CURVE_POINTS = 42;

    explicit CAboutDlg(QWidget* parent = nullptr);
    void OnTimer();
    int counter() const { return counter_; }
    QColor currentColour() const;
    QImage icon() const { return icon_; }

    QLabel *versionLine, *companyLine, *iconLabel;

private:
    QTimer timer_;
    QImage icon_;
    int counter_ = 0, colour_ = 1;
};
