// Placing modes by priority, their commands and shortcuts, following the selector's signals and
// moving away from a disabled current mode. Not thread-safe: GUI thread only.
#include "framework/modemanager.h"

#include "framework/actionmanager/actionmanager.h"
#include "framework/coreconstants.h"
#include "framework/fancytabwidget.h"
#include "framework/icore.h"
#include "framework/imode.h"
#include "framework/objectregistry.h"
#include "framework/utils/softassert.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QVector>

namespace Core {

namespace Internal {

struct ModeManagerPrivate
{
    QMainWindow* mainWindow = nullptr;          // not owned
    FancyTabWidget* modeStack = nullptr;        // not owned
    FancyActionBar* actionBar = nullptr;        // child of the mode stack
    QVector<IMode*> modes;                      // display order; not owned
    QVector<Command*> modeCommands;             // parallel to modes
    Context addedContexts;
    int oldCurrent = -1;
};

} // namespace Internal

namespace {

const char kModeActionPrefix[] = "ORVEX.Mode.";

ModeManager* theInstance = nullptr;
Internal::ModeManagerPrivate* d = nullptr;

} // namespace

ModeManager::ModeManager(QMainWindow* mainWindow, Internal::FancyTabWidget* modeStack)
{
    theInstance = this;
    d = new Internal::ModeManagerPrivate;
    d->mainWindow = mainWindow;
    d->modeStack = modeStack;
    d->actionBar = new Internal::FancyActionBar(modeStack);
    d->modeStack->addCornerWidget(d->actionBar);
    setModeSelectorVisible(true);
    connect(modeStack, &Internal::FancyTabWidget::currentAboutToShow, this, &ModeManager::onTabAboutToChange);
    connect(modeStack, &Internal::FancyTabWidget::currentChanged, this, &ModeManager::onTabChanged);
    connect(modeStack, &Internal::FancyTabWidget::menuTriggered, this, &ModeManager::popupModeMenu);
}

ModeManager::~ModeManager()
{
    delete d;
    d = nullptr;
    theInstance = nullptr;
}

ModeManager* ModeManager::instance() { return theInstance; }

void ModeManager::setModeSelectorVisible(bool visible) { d->modeStack->setSelectionWidgetVisible(visible); }

Id ModeManager::currentModeId()
{
    const int index = d->modeStack->currentIndex();
    return index >= 0 && index < d->modes.size() ? d->modes.at(index)->id() : Id();
}

IMode* ModeManager::modeById(Id id)
{
    const int index = indexOfMode(id);
    return index >= 0 ? d->modes.at(index) : nullptr;
}

int ModeManager::indexOfMode(Id id)
{
    for (int i = 0; i < d->modes.size(); ++i)
        if (d->modes.at(i)->id() == id)
            return i;
    return -1;
}

void ModeManager::addMode(QObject* obj)
{
    auto* mode = qobject_cast<IMode*>(obj);
    if (!mode)
        return;
    ICore::registerContextObject(mode);
    int index = 0;
    for (const IMode* m : qAsConst(d->modes))
        if (m->priority() > mode->priority())
            ++index;
    registerObject(mode->widget());
    d->modes.insert(index, mode);
    d->modeStack->insertTab(index, mode->widget(), mode->icon(), mode->displayName(), mode->menu() != nullptr);
    d->modeStack->setTabEnabled(index, mode->isEnabled());

    auto* action = new QAction(tr("Switch to <b>%1</b> mode").arg(mode->displayName()), this);
    Command* command = ActionManager::registerAction(action, mode->id().withPrefix(kModeActionPrefix),
                                                     Context(Id(Constants::C_GLOBAL)));
    d->modeCommands.insert(index, command);
    connect(command, &Command::keySequenceChanged, this, &ModeManager::onShortcutChanged);
    renumberShortcuts();
    const Id id = mode->id();
    connect(action, &QAction::triggered, this, [id] { ModeManager::switchToMode(id); });
    connect(mode, &IMode::enabledStateChanged, this, &ModeManager::onModeEnabledChanged);
}

void ModeManager::renumberShortcuts()
{
    for (int i = 0; i < d->modeCommands.size(); ++i) {
        Command* command = d->modeCommands.at(i);
        const bool atDefault = command->keySequence() == command->defaultKeySequence();
        command->setDefaultKeySequence(QKeySequence(QStringLiteral("Ctrl+%1").arg(i + 1)));
        if (atDefault)
            command->setKeySequence(command->defaultKeySequence());
    }
}

void ModeManager::switchToMode(Id id)
{
    const int target = indexOfMode(id);
    if (target >= 0 && target != d->modeStack->currentIndex())
        d->modeStack->setCurrentIndex(target);
}

void ModeManager::switchToModeSilently(Id id)
{
    const bool blocked = d->modeStack->blockSignals(true);
    switchToMode(id);
    d->modeStack->blockSignals(blocked);
}

void ModeManager::onTabAboutToChange(int index)
{
    if (index >= 0 && index < d->modes.size())
        emit currentModeAboutToChange(d->modes.at(index)->id());
}

void ModeManager::onTabChanged(int index)
{
    if (index < 0 || index >= d->modes.size())
        return;
    IMode* mode = d->modes.at(index);
    ICore::changeAdditionalContexts(d->addedContexts, mode->context(), ICore::Low);
    d->addedContexts = mode->context();
    const IMode* oldMode = d->oldCurrent >= 0 && d->oldCurrent < d->modes.size() ? d->modes.at(d->oldCurrent) : nullptr;
    d->oldCurrent = index;
    emit currentModeChanged(mode->id(), oldMode ? oldMode->id() : Id());
}

void ModeManager::onModeEnabledChanged()
{
    auto* mode = qobject_cast<IMode*>(sender());
    QTC_ASSERT(mode, return);
    const int index = d->modes.indexOf(mode);
    QTC_ASSERT(index >= 0, return);
    d->modeStack->setTabEnabled(index, mode->isEnabled());
    if (mode->isEnabled() || mode->id() != currentModeId())
        return;
    for (IMode* other : qAsConst(d->modes)) {
        if (other != mode && other->isEnabled()) {
            switchToMode(other->id());
            return;
        }
    }
}

void ModeManager::onShortcutChanged()
{
    auto* command = qobject_cast<Command*>(sender());
    const int index = command ? d->modeCommands.indexOf(command) : -1;
    if (index >= 0)
        d->modeStack->setTabToolTip(index, command->action()->toolTip());
}

void ModeManager::popupModeMenu(int index, QMouseEvent* event)
{
    QTC_ASSERT(index >= 0 && index < d->modes.size() && d->modes.at(index)->menu(), return);
    d->modes.at(index)->menu()->popup(event->globalPos());
}

namespace {

Id neighbourModeId(Id id, int step)
{
    if (!id.isValid())
        id = ModeManager::currentModeId();
    const int i = ModeManager::indexOfMode(id);
    if (i < 0)
        return Id();
    const int n = int(d->modes.size());
    return d->modes.at((i + step + n) % n)->id();
}

} // namespace

Id ModeManager::nextModeId(Id id) { return neighbourModeId(id, 1); }
Id ModeManager::previousModeId(Id id) { return neighbourModeId(id, -1); }

} // namespace Core
