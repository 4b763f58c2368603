// The entries and silenced Ids of info bars, the process-wide suppressed set in the settings, and
// the rows a display builds for a bar. Not thread-safe: GUI thread only.
#include "framework/infobar.h"

#include "icons/iconfactory.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QSettings>
#include <QToolButton>

namespace Core {

namespace {

const char kSuppressedWarningsKey[] = "SuppressedWarnings"; // top level, without the version prefix
constexpr int kRowSpacing = 10;
constexpr int kRowMargin = 2;

QSet<Id> globallySuppressed;
QSettings* suppressionSettings = nullptr; // not owned; lives to the end of the process

} // namespace

InfoBarEntry::InfoBarEntry(Id id, const QString& infoText, GlobalSuppression suppression)
    : m_id(id), m_infoText(infoText), m_globalSuppression(suppression)
{
}

void InfoBarEntry::setCustomButton(const QString& buttonText, CallBack callBack)
{
    m_buttonText = buttonText;
    m_buttonCallBack = std::move(callBack);
}

void InfoBarEntry::setCloseCallback(CallBack callBack) { m_closeCallBack = std::move(callBack); }

void InfoBar::addEntry(const InfoBarEntry& entry)
{
    m_entries.append(entry);
    emit changed();
}

void InfoBar::removeEntry(Id id)
{
    const int before = m_entries.size();
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [id](const InfoBarEntry& e) { return e.m_id == id; }),
                    m_entries.end());
    if (m_entries.size() != before)
        emit changed();
}

bool InfoBar::canShowEntry(Id id) const
{
    const bool shown = std::any_of(m_entries.begin(), m_entries.end(),
                                   [id](const InfoBarEntry& e) { return e.m_id == id; });
    return !shown && !m_suppressed.contains(id) && !globallySuppressed.contains(id);
}

void InfoBar::suppressInfo(Id id)
{
    removeEntry(id);
    m_suppressed.insert(id);
}

void InfoBar::globallySuppressInfo(Id id)
{
    removeEntry(id);
    globallySuppressed.insert(id);
    saveGlobalSuppressions();
}

void InfoBar::loadGlobalSuppressions(QSettings* settings)
{
    suppressionSettings = settings;
    if (!settings)
        return;
    QSet<Id> ids;
    for (const QString& name : settings->value(QLatin1String(kSuppressedWarningsKey)).toStringList())
        ids.insert(Id::fromString(name));
    globallySuppressed = ids;
}

void InfoBar::saveGlobalSuppressions()
{
    if (!suppressionSettings)
        return;
    QStringList names;
    for (const Id id : qAsConst(globallySuppressed)) // a set: each Id once
        names << id.toString();
    suppressionSettings->setValue(QLatin1String(kSuppressedWarningsKey), names);
}

InfoBarDisplay::InfoBarDisplay(QObject* parent) : QObject(parent) {}

InfoBarDisplay::~InfoBarDisplay() { deleteRows(); }

void InfoBarDisplay::deleteRows()
{
    for (QWidget* row : qAsConst(m_rows)) {
        disconnect(row, nullptr, this, nullptr); // its destruction is not reported
        delete row;
    }
    m_rows.clear();
}

void InfoBarDisplay::setHostLayout(QBoxLayout* layout, int index)
{
    m_boxLayout = layout;
    m_boxIndex = index;
}

void InfoBarDisplay::setInfoBar(InfoBar* infoBar)
{
    if (m_infoBar == infoBar)
        return;
    if (m_infoBar)
        m_infoBar->disconnect(this);
    m_infoBar = infoBar;
    if (m_infoBar) {
        connect(m_infoBar, &InfoBar::changed, this, &InfoBarDisplay::rebuild);
        connect(m_infoBar, &QObject::destroyed, this, &InfoBarDisplay::onInfoBarDestroyed);
    }
    rebuild();
}

void InfoBarDisplay::onInfoBarDestroyed() { m_infoBar = nullptr; }

void InfoBarDisplay::onRowDestroyed(QObject* row) { m_rows.removeOne(static_cast<QWidget*>(row)); }

QWidget* InfoBarDisplay::buildRow(const InfoBarEntry& entry)
{
    auto* row = new QFrame;
    QPalette pal;
    pal.setBrush(QPalette::All, QPalette::Window, m_backgroundColor);
    pal.setBrush(QPalette::All, QPalette::WindowText, m_textColor);
    row->setPalette(pal);
    row->setFrameShape(QFrame::Panel);
    row->setFrameShadow(QFrame::Raised);
    row->setLineWidth(1);
    row->setAutoFillBackground(true);
    auto* vbox = new QVBoxLayout(row);
    vbox->setContentsMargins(0, 0, 0, 0);
    auto* hbox = new QHBoxLayout;
    hbox->setContentsMargins(kRowMargin, kRowMargin, kRowMargin, kRowMargin);
    vbox->addLayout(hbox);
    hbox->addSpacing(kRowSpacing);
    auto* label = new QLabel(entry.m_infoText);
    label->setWordWrap(true);
    hbox->addWidget(label);
    if (!entry.m_buttonText.isEmpty()) {
        auto* button = new QToolButton;
        button->setText(entry.m_buttonText);
        const InfoBarEntry::CallBack callBack = entry.m_buttonCallBack;
        connect(button, &QToolButton::clicked, this, [callBack] { if (callBack) callBack(); });
        hbox->addWidget(button);
    }
    const Id id = entry.m_id;
    if (entry.m_globalSuppression == InfoBarEntry::GlobalSuppressionEnabled) {
        auto* never = new QToolButton;
        never->setText(tr("Do Not Show Again"));
        connect(never, &QToolButton::clicked, this, [this, id] {
            if (m_infoBar)
                m_infoBar->globallySuppressInfo(id);
        });
        hbox->addWidget(never);
    }
    auto* close = new QToolButton;
    close->setAutoRaise(true);
    close->setIcon(IconFactory::icon(IconFactory::FindClose57));
    close->setToolTip(tr("Close"));
    if (const InfoBarEntry::CallBack callBack = entry.m_closeCallBack)
        connect(close, &QToolButton::clicked, this, [callBack] { callBack(); });
    connect(close, &QToolButton::clicked, this, [this, id] {
        if (m_infoBar)
            m_infoBar->suppressInfo(id);
    });
    hbox->addWidget(close);
    return row;
}

void InfoBarDisplay::rebuild()
{
    deleteRows();
    if (!m_infoBar)
        return;
    for (const InfoBarEntry& entry : qAsConst(m_infoBar->m_entries)) {
        QWidget* row = buildRow(entry);
        connect(row, &QObject::destroyed, this, &InfoBarDisplay::onRowDestroyed);
        if (m_boxLayout)
            m_boxLayout->insertWidget(m_boxIndex, row);
        m_rows.append(row);
    }
}

} // namespace Core
