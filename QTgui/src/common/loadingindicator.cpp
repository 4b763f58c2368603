// The busy indicator: a delayed panel, the wait cursor and the disabled dialog, all undone together.
// Not owned by the dialog: the panel is the dialog's child, the indicator is the caller's.
#include "common/loadingindicator.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// Activation starts a single-shot timer, and only its timeout shows the panel, sets the wait
// cursor and disables the dialog. Deactivation either stops a timer that is still running or
// undoes those three steps. An event filter on the dialog moves the panel along for as long as the
// indicator is active.
constexpr int kPanelMinimumWidth = 200;
constexpr int kProgressWidth = 195; // a little inside the panel's frame
constexpr double kPanelOpacity = 0.9;

} // namespace

bool LoadingIndicatorEventHandler::eventFilter(QObject* watched, QEvent* event)
{
    // Active includes the delay, so a panel not yet shown already follows the dialog.
    if (event->type() == QEvent::Move && m_indicator && m_indicator->isActive())
        m_indicator->centrePanel();
    return QObject::eventFilter(watched, event);
}

LoadingIndicator::LoadingIndicator(QDialog* dialog, const QString& text, int delayMs)
    : m_dialog(dialog), m_delayMs(delayMs), m_eventHandler(new LoadingIndicatorEventHandler(this))
{
    m_dialog->installEventFilter(m_eventHandler);
    buildPanel(text);
    m_delayTimer.setSingleShot(true);
    QObject::connect(&m_delayTimer, &QTimer::timeout, [this] {
        if (m_active)
            showPanel();
    });
}

LoadingIndicator::~LoadingIndicator()
{
    // deleteLater only runs from the event loop; a dialog move before then would otherwise reach a
    // destroyed indicator.
    m_eventHandler->detach(); // it stays installed on the dialog until its deletion runs
    m_eventHandler->deleteLater();
    m_delayTimer.stop();
}

void LoadingIndicator::buildPanel(const QString& text)
{
    // Qt::Tool makes the panel a window of its own despite its parent, which is why it is
    // positioned in screen coordinates.
    m_panel = new QFrame(m_dialog, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    m_panel->setFrameShape(QFrame::Panel);
    m_panel->setFrameShadow(QFrame::Raised);
    m_panel->setMinimumWidth(kPanelMinimumWidth);
    m_panel->setAutoFillBackground(false);
    m_panel->setWindowOpacity(kPanelOpacity);
    auto* layout = new QVBoxLayout(m_panel);
    m_label = new QLabel(text, m_panel);
    m_progress = new QProgressBar(m_panel);
    m_progress->setFixedWidth(kProgressWidth);
    // A range of 0 to 0 makes the bar show busy until setMaximum gives a real one.
    m_progress->setMaximum(0);
    m_progress->setValue(0);
    layout->addWidget(m_label, 0, Qt::AlignCenter);
    layout->addWidget(m_progress, 0, Qt::AlignCenter);
    m_panel->adjustSize();
    m_panel->hide();
}

void LoadingIndicator::showPanel()
{
    // Override cursors form a stack, so this push needs exactly one restore, made in
    // setActive(false).
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_dialog->setEnabled(false);
    m_panel->setEnabled(true); // a child of the disabled dialog
    m_panel->show();
}

void LoadingIndicator::centrePanel()
{
    const QPoint centre = m_dialog->mapToGlobal(m_dialog->rect().center());
    // With the dialog's centre at x 500, a panel 200 wide starts at 400.
    m_panel->move(centre.x() - m_panel->width() / 2, centre.y() - m_panel->height() / 2);
}

void LoadingIndicator::setActive(bool active, const QString& text)
{
    if (!text.isEmpty())
        m_label->setText(text);
    // A repeated call may change the text but must not restart the delay or restore the cursor
    // twice.
    if (active == m_active)
        return;
    m_active = active;
    if (active) {
        centrePanel();
        m_delayTimer.start(m_delayMs);
        return;
    }
    // A running timer means showPanel has not run, so there is no cursor to restore and no dialog
    // to enable.
    if (m_delayTimer.isActive()) {
        m_delayTimer.stop(); // nothing was shown yet
        return;
    }
    m_panel->hide();
    QApplication::restoreOverrideCursor();
    m_dialog->setEnabled(true);
}

void LoadingIndicator::setText(const QString& text) { m_label->setText(text); }

void LoadingIndicator::setMaximum(int maximum) { m_progress->setMaximum(maximum); }

void LoadingIndicator::setValue(int value) { m_progress->setValue(value); }
