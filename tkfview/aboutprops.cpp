// The two small dialogs of the File and Help menus.
// Not the version of the trace header: tracelog.cpp reads the same constants.
#include "aboutprops.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QVBoxLayout>

#include "tkfversion.h"

namespace {

// Fills one dialog with facts about a file and runs a small animation in another. The properties
// dialog turns its arguments into label texts once, in the constructor, so an open dialog does not
// follow later changes. The about box keeps its picture in icon_; a repeating timer calls OnTimer,
// which paints the next points of the curve and copies the whole image to the label.
constexpr int64_t DRAW_TIME_MS_MAX = 1000; // longer draw times are shown in seconds
constexpr int ICON_SIZE = 32;

// Pixel positions in drawing order, each inside the ICON_SIZE square. OnTimer walks them by index,
// so the list and CURVE_POINTS must change together.
const QPoint CURVE[CAboutDlg::CURVE_POINTS] = {
    {7, 13},  {7, 12},  {7, 11},  {7, 10},  {8, 10},  {8, 9},   {8, 8},   {9, 7},   {10, 7},  {10, 6},  {11, 6},
    {12, 6},  {12, 7},  {13, 7},  {14, 8},  {14, 9},  {14, 10}, {15, 10}, {15, 11}, {15, 12}, {15, 13}, {16, 14},
    {16, 15}, {16, 16}, {16, 17}, {17, 17}, {17, 18}, {17, 19}, {18, 20}, {19, 20}, {19, 21}, {20, 21}, {21, 21},
    {21, 20}, {22, 20}, {23, 19}, {23, 18}, {23, 17}, {24, 17}, {24, 16}, {24, 15}, {24, 14}};

// The dialog is the parent and so deletes the button box; callers only place it in their layout.
QDialogButtonBox* okButton(QDialog* d) {
    auto* b = new QDialogButtonBox(QDialogButtonBox::Ok, d);
    QObject::connect(b, &QDialogButtonBox::accepted, d, &QDialog::accept);
    return b;
}

QString lastModifiedText(const std::string& path) {
    QFileInfo info(QString::fromStdString(path));
    // A copied file can keep an old modification time although it was created recently; the later
    // of the two is shown.
    QDateTime when = std::max(info.birthTime().isValid() ? info.birthTime() : QDateTime(), info.lastModified());
    std::time_t t = when.toSecsSinceEpoch();
    char text[128] = "";
    if (std::tm* local = std::localtime(&t)) std::strftime(text, sizeof text, "%A, %B %d, %Y", local);
    return QString::fromLocal8Bit(text);
}

} // namespace

std::string FormatThousands(int64_t n) {
    std::string s = std::to_string(n);
    int counted = 0;
    // Works leftwards from the last digit, so an inserted comma shifts only characters already
    // passed. 1234567 becomes 1234,567 and then 1,234,567. The stop at '-' keeps -123 from turning
    // into -,123.
    for (size_t i = s.size(); i-- > 1;) {
        if (s[i - 1] == '-') break;
        if (++counted % 3 == 0) s.insert(i, 1, ',');
    }
    return s;
}

std::string tkfDrawTimeText(int64_t ms) {
    char text[64];
    // The limit itself still counts as short: 1000 gives "1000 ms" and 1500 gives "1.5 sec".
    if (ms >= 0 && ms <= DRAW_TIME_MS_MAX)
        std::snprintf(text, sizeof text, "%ld ms", static_cast<long>(ms));
    else
        std::snprintf(text, sizeof text, "%1.1lf sec", static_cast<double>(static_cast<uint64_t>(ms)) / 1000.0);
    return text;
}

CFileProp::CFileProp(const CTkfviewDoc& doc, int64_t segments, int64_t drawTimeMs, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("File Properties"));
    auto label = [](const std::string& s) { return new QLabel(QString::fromStdString(s)); };
    fileName = label(doc.path());
    size = label(FormatThousands(doc.fileSize()) + " bytes");
    // Without a path the line stays blank, as there is no file to take a date from.
    lastModified = new QLabel(doc.path().empty() ? QString() : lastModifiedText(doc.path()));
    vectorCount = label(FormatThousands(segments) + " line segments");
    drawTime = label(tkfDrawTimeText(drawTimeMs));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Filename:"), fileName);
    form->addRow(QStringLiteral("Size:"), size);
    form->addRow(QStringLiteral("Last Modified:"), lastModified);
    form->addRow(QStringLiteral("Vector Count:"), vectorCount);
    form->addRow(QStringLiteral("Draw Time:"), drawTime);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okButton(this));
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent), icon_(ICON_SIZE, ICON_SIZE, QImage::Format_RGB32) {
    setWindowTitle(QStringLiteral("About Viewer"));
    icon_.fill(Qt::white);
    iconLabel = new QLabel;
    iconLabel->setPixmap(QPixmap::fromImage(icon_));
    versionLine = new QLabel(QStringLiteral("TKF File Viewer, Version %1.%2.%3")
                                 .arg(TKF_VERSION_MAJOR)
                                 .arg(TKF_VERSION_MINOR)
                                 .arg(TKF_VERSION_BUILD));
    companyLine = new QLabel(QString::fromLatin1(TKF_COMPANY_NAME));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(iconLabel);
    layout->addWidget(versionLine);
    layout->addWidget(companyLine);
    layout->addWidget(okButton(this));
    connect(&timer_, &QTimer::timeout, this, &CAboutDlg::OnTimer);
    timer_.start(ABOUT_TICK_MS);
}

QColor CAboutDlg::currentColour() const { return colour_ == 0 ? QColor(0, 127, 0) : QColor(0, 0, 0); }

void CAboutDlg::OnTimer() {
    // Each tick paints two points, so counter_ runs 0, 2, up to 40, and the tick that finds 42
    // starts over in the other colour. A pass takes 21 ticks, about a second. The first is black,
    // since colour_ starts at 1; nothing is erased, so the next pass paints green over it.
    if (counter_ > CURVE_POINTS - 2) {
        counter_ = 0;
        colour_ = 1 - colour_;
    }
    for (int i : {counter_, counter_ + 1})
        if (i < CURVE_POINTS) icon_.setPixelColor(CURVE[i], currentColour());
    iconLabel->setPixmap(QPixmap::fromImage(icon_));
    counter_ += 2;
}
