// The application style: hover fades and their durations, panel predicates, panel heights, the
// combo label's asterisk, the highlight look. Not the platform style's own drawing.
#include "framework/utils/manhattanstyle.h"
#include "framework/utils/styleanimator.h"
#include "framework/utils/stylehelper.h"
#include "framework/utils/theme/theme.h"

#include "testtheme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaEnum>
#include <QPainter>
#include <QSettings>
#include <QStatusBar>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Utils;

namespace {

void useDefaultTheme()
{
    if (!currentTheme() || currentTheme()->id() != QLatin1String("default"))
        setCurrentTheme(loadTheme(Core::Id("default")));
    StyleHelper::setPanelBaseColor(QColor(102, 102, 102));
}

class StyleTest : public testing::Test
{
protected:
    StyleTest() : style((useDefaultTheme(), QStringLiteral("Fusion")))
    {
        toolBar = window.addToolBar(QStringLiteral("tools"));
        button = new QToolButton;
        button->setText(QStringLiteral("Run"));
        toolBar->addWidget(button);
        window.resize(200, 120);
    }

    // One paint of the button's panel with state; the duration of the fade it started, or -1.
    int paintPanel(QStyle::State state)
    {
        QStyleOption option;
        option.initFrom(button);
        option.state = state;
        QImage image(button->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        style.drawPrimitive(QStyle::PE_PanelButtonTool, &option, &p, button);
        auto* t = dynamic_cast<Transition*>(style.animator().animationOf(button));
        return t ? t->duration() : -1;
    }

    ManhattanStyle style;
    QMainWindow window;
    QToolBar* toolBar;
    QToolButton* button;
};

} // namespace

TEST_F(StyleTest, HoverFadesInAndOutAndNotOnAResize)
{
    button->resize(30, 22);
    EXPECT_EQ(paintPanel(QStyle::State_Enabled), -1); // first paint: nothing to fade from
    EXPECT_EQ(paintPanel(QStyle::State_Enabled | QStyle::State_MouseOver), 75);
    EXPECT_EQ(paintPanel(QStyle::State_Enabled), 150);
    button->resize(40, 22);
    EXPECT_EQ(paintPanel(QStyle::State_Enabled | QStyle::State_MouseOver), -1);
}

TEST_F(StyleTest, PanelPredicates)
{
    QDialog dialog;
    auto* dialogBar = new QToolBar(&dialog);
    auto* inDialogBar = new QToolButton(dialogBar);
    window.setProperty("_q_custom_style_disabled", true);
    auto* plain = new QWidget(&window);
    auto* marked = new QWidget(plain);
    plain->setProperty("panelwidget", true);
    struct Case { const QWidget* widget; bool panel; const char* what; } cases[] = {
        {nullptr, false, "null"},
        {inDialogBar, false, "a tool button in a dialog's tool bar"},
        {&window, true, "a main window, even with the style disabled"},
        {button, false, "inside the disabled main window"},
        {marked, false, "a marked ancestor, style disabled above"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isPanelWidget(c.widget), c.panel) << c.what;
    window.setProperty("_q_custom_style_disabled", false);
    EXPECT_TRUE(isPanelWidget(button));
    EXPECT_TRUE(isPanelWidget(marked));
    plain->setProperty("lightColored", true);
    EXPECT_TRUE(isLightColored(marked));
    EXPECT_FALSE(isLightColored(inDialogBar));
}

TEST_F(StyleTest, PanelHeights)
{
    auto* status = new QStatusBar;
    window.setStatusBar(status);
    auto* single = new QWidget(toolBar);
    single->setProperty("panelwidget_singlerow", true);
    auto* edit = new QLineEdit;
    auto* combo = new QComboBox;
    toolBar->addWidget(edit);
    toolBar->addWidget(combo);
    for (QWidget* w : std::initializer_list<QWidget*>{status, single, button, edit, combo})
        style.polish(w);
    EXPECT_EQ(status->minimumHeight(), 26);
    EXPECT_EQ(status->maximumHeight(), 26);
    EXPECT_EQ(single->maximumHeight(), 24);
    EXPECT_EQ(single->minimumHeight(), 24);
    for (QWidget* w : std::initializer_list<QWidget*>{button, edit, combo})
        EXPECT_EQ(w->maximumHeight(), 22) << w->metaObject()->className();
    EXPECT_TRUE(button->testAttribute(Qt::WA_Hover));
}

TEST(ManhattanStyleText, AsteriskStaysAfterElidedText)
{
    const QFontMetrics metrics(QFont(QStringLiteral("Sans"), 10));
    const QString text = QStringLiteral("a rather long document name.ovs*");
    const int width = metrics.horizontalAdvance(text) / 2;
    const QString kept = elidedComboText(text, metrics, width, true);
    EXPECT_TRUE(kept.endsWith(QStringLiteral("\u2026*"))) << kept.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(kept), width + metrics.horizontalAdvance(QStringLiteral("*")));
    EXPECT_FALSE(elidedComboText(text, metrics, width, false).endsWith(QLatin1Char('*')));
    EXPECT_EQ(elidedComboText(QStringLiteral("short*"), metrics, 500, true), QStringLiteral("short*"));
}

TEST_F(StyleTest, HighlightWidgetHasRedTextOnHalfBlack)
{
    button->setProperty("highlightWidget", true);
    button->resize(60, 22);
    QFont font = button->font();
    font.setPointSize(16);
    font.setBold(true);
    button->setFont(font);
    QStyleOptionToolButton option;
    option.initFrom(button);
    option.state = QStyle::State_Enabled;
    option.subControls = QStyle::SC_ToolButton;
    option.text = QStringLiteral("WWW");
    option.toolButtonStyle = Qt::ToolButtonTextOnly;
    QImage image(button->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    style.drawComplexControl(QStyle::CC_ToolButton, &option, &p, button);
    p.end();
    EXPECT_EQ(image.pixel(1, 1), qRgba(0, 0, 0, 128));
    bool red = false;
    for (int y = 0; y < image.height() && !red; ++y)
        for (int x = 0; x < image.width() && !red; ++x)
            red = qRed(image.pixel(x, y)) > 150 && qGreen(image.pixel(x, y)) < 60;
    EXPECT_TRUE(red);
}

TEST_F(StyleTest, MetricsAndPixmapsInPanels)
{
    EXPECT_EQ(style.pixelMetric(QStyle::PM_ToolBarIconSize, nullptr, button), 16);
    EXPECT_EQ(style.pixelMetric(QStyle::PM_ButtonShiftHorizontal, nullptr, button), 0);
    EXPECT_EQ(style.pixelMetric(QStyle::PM_DockWidgetSeparatorExtent), 1);
    EXPECT_FALSE(style.standardPixmap(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, button).isNull());
    EXPECT_FALSE(style.standardIcon(QStyle::SP_ComputerIcon).isNull());
}

namespace {

// The flat look, or the classic one with tool-bar borders.
void useLook(bool flat)
{
    const QByteArray colours = "PanelStatusBarBackgroundColor=ff404244\nIconsBaseColor=ffd0d0d0\n"
                               "PanelTextColorLight=ffffffff\nFancyToolButtonSelectedColor=46000000\n";
    useTestTheme(colours, {flat ? Theme::FlatToolBars : Theme::DrawToolBarBorders});
    StyleHelper::setPanelBaseColor(QColor(102, 102, 102));
}

} // namespace

// The style installed for the whole application draws a window of every panel widget in both looks.
TEST(ManhattanStyleWindow, PaintsPanelsInTheFlatAndTheClassicLook)
{
    for (bool flat : {true, false}) {
        useLook(flat);
        QApplication::setStyle(new ManhattanStyle(QStringLiteral("Fusion")));
        QMainWindow window;
        window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("Open"));
        QToolBar* bar = window.addToolBar(QStringLiteral("tools"));
        bar->addAction(QStringLiteral("Run"));
        auto* menuButton = new QToolButton;
        menuButton->setMenu(new QMenu(menuButton));
        menuButton->setPopupMode(QToolButton::MenuButtonPopup);
        bar->addWidget(menuButton);
        auto* combo = new QComboBox;
        combo->addItem(QStringLiteral("file.ovs*"));
        combo->setProperty("notelideasterisk", true);
        bar->addWidget(combo);
        bar->addWidget(new QLineEdit);
        window.setStatusBar(new QStatusBar);
        window.statusBar()->showMessage(QStringLiteral("ready"));
        window.resize(400, 200);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QImage image = window.grab().toImage();
        const QPoint statusPoint = window.statusBar()->geometry().bottomRight() - QPoint(30, 3);
        if (flat) {
            EXPECT_EQ(QColor(image.pixel(statusPoint)), StyleHelper::panelBaseColor());
        } else {
            EXPECT_NE(QColor(image.pixel(statusPoint)), StyleHelper::panelBaseColor()); // a gradient fill
        }
    }
    QApplication::setStyle(QStringLiteral("Fusion"));
}
