// The page's actions and menus, built on first request from the tables orvexactions.def and
// orvexmenus.def, connected through the receivers the program installs (actionslots.h). Not the
// menu bars that show them.
#include "pages/orvexpage.h"

#include "pages/actionslots.h"

#include "framework/actionmanager/keytext.h"
#include "icons/iconfactory.h"
#include "pages/opmainwindow.h"

#include <QAction>

using Core::keySequenceText;
using Core::keyText;
#include <QCoreApplication>
#include <QMenu>
#include <QSignalMapper>

namespace {

enum ActionFlag {
    Disabled = 0x01,
    Checkable = 0x02,
    CheckedAtStart = 0x04,
    IconInMenu = 0x08,
    Separator = 0x10,
    CopiesLineAction = 0x20, // data and "type" from the page's action 75
    RolePreferences = 0x100,
    RoleQuit = 0x200,
    RoleAbout = 0x400,
};

constexpr int PREVIOUS_DOCUMENT_KEY = int(Qt::CTRL) | int(Qt::SHIFT) | int(Qt::Key_AsciiTilde);
constexpr int NEXT_DOCUMENT_KEY = int(Qt::CTRL) | int(Qt::Key_AsciiTilde);
constexpr int LINE_ACTION = OrvexPage::Action75;
constexpr int ARROW_ACTION = OrvexPage::Action76;
constexpr int LINE_MENU = OrvexPage::Menu8;
constexpr int VIEW_MENU = OrvexPage::Menu9;

QString T(const char* text) { return QCoreApplication::translate("OrvexPage", text); }
QKeySequence none() { return {}; }
QKeySequence std(QKeySequence::StandardKey key) { return QKeySequence(key); }
QKeySequence keys(const char* text) { return QKeySequence(QString::fromLatin1(text)); }
QKeySequence ctrlW() { return QKeySequence(keyText(int(Qt::CTRL) | int(Qt::Key_W)), QKeySequence::NativeText); }

struct ActionSpec {
    int id;
    QString text;
    QString tip;
    QKeySequence keys;
    int icon;
    int flags;
    int data;
    int type;
    int menu;
};

// Built on first use: the texts pass through translation and the key texts need the application.
const QHash<int, ActionSpec>& actionTable()
{
    static const QHash<int, ActionSpec> table = [] {
        QHash<int, ActionSpec> specs;
#define ORVEX_ACTION(id, text, tip, keys, icon, receiver, slot, flags, data, type, menu) \
    specs.insert(id, ActionSpec{id, text, tip, keys, icon, flags, data, type, menu});
#include "pages/orvexactions.def"
#undef ORVEX_ACTION
        return specs;
    }();
    return table;
}

const QHash<int, QString>& menuTable()
{
    static const QHash<int, QString> table = [] {
        QHash<int, QString> specs;
#define ORVEX_MENU(id, title, triggered, refill) specs.insert(id, title);
#include "pages/orvexmenus.def"
#undef ORVEX_MENU
        return specs;
    }();
    return table;
}

PageActionSlots& installedSlots()
{
    static PageActionSlots table = [] {
        PageActionSlots own;
#define ORVEX_ACTION_SLOT_ThisPageReceiver(id, slot) \
    own.actions.insert(id, actionConnector<OrvexPage>(ThisPageReceiver, slot));
#include "pages/actionslotsof.h"
        return own;
    }();
    return table;
}

} // namespace

void addPageActionSlots(const PageActionSlots& part)
{
    PageActionSlots& table = installedSlots();
    table.actions.insert(part.actions);
    table.triggered.insert(part.triggered);
    table.refills.insert(part.refills);
}
const PageActionSlots& pageActionSlots() { return installedSlots(); }

QObject* pageReceiver(int receiverKind, OrvexPage* page)
{
    if (receiverKind == ThisPageReceiver)
        return page;
    return receiverKind == MainWindowReceiver ? page->mainWindow : nullptr;
}

QList<QKeySequence> OrvexPage::actionKeys()
{
    QList<QKeySequence> keys;
    for (const ActionSpec& spec : actionTable())
        if (!spec.keys.isEmpty())
            keys << spec.keys;
    return keys;
}

QPointer<QAction> OrvexPage::action(int id, QWidget* parent)
{
    if (QPointer<QAction> known = pageActions.value(id))
        return known;
    auto* made = new QAction(parent ? parent : winPage);
    made->setMenuRole(QAction::NoRole);
    if (id != SeparatorAction)
        pageActions.insert(id, made);
    made->setData(id);
    connect(made, &QObject::destroyed, actionMapper, qOverload<>(&QSignalMapper::map));
    actionMapper->setMapping(made, id);
    configureAction(made, id);
    return made;
}

void OrvexPage::configureAction(QAction* made, int id)
{
    const auto found = actionTable().constFind(id);
    if (found == actionTable().constEnd())
        return;
    const ActionSpec& spec = *found;
    made->setText(spec.text);
    if (!spec.tip.isEmpty())
        made->setStatusTip(spec.tip);
    if (!spec.keys.isEmpty()) {
        // One binding that the menus show: on its widget too, so that the key works wherever that
        // widget's window has the focus, in a menu or not (a second binding makes the key ambiguous).
        made->setShortcut(spec.keys);
        made->setShortcutContext(Qt::WindowShortcut);
        made->parentWidget()->addAction(made);
    }
    if (spec.icon)
        made->setIcon(IconFactory::icon(IconFactory::IconId(spec.icon)));
    made->setIconVisibleInMenu(spec.flags & IconInMenu);
    made->setSeparator(spec.flags & Separator);
    made->setEnabled(!(spec.flags & Disabled));
    made->setCheckable(spec.flags & Checkable);
    made->setChecked(spec.flags & CheckedAtStart);
    if (spec.flags & RolePreferences)
        made->setMenuRole(QAction::PreferencesRole);
    if (spec.flags & RoleQuit)
        made->setMenuRole(QAction::QuitRole);
    if (spec.flags & RoleAbout)
        made->setMenuRole(QAction::AboutRole);
    if (spec.data >= 0)
        made->setData(spec.data);
    if (spec.type >= 0)
        made->setProperty("type", spec.type);
    if (spec.flags & CopiesLineAction) {
        QPointer<QAction> line = action(LINE_ACTION);
        made->setData(line->data());
        made->setProperty("type", line->property("type"));
    }
    if (spec.menu)
        made->setMenu(menu(spec.menu));
    if (const ActionConnector connectSlot = pageActionSlots().actions.value(id))
        connectSlot(made, this);
}

void OrvexPage::clearAction(int id) { pageActions.remove(id); }
void OrvexPage::clearMenu(int id) { pageMenus.remove(id); }

void OrvexPage::setActionEnabled(int id, bool enabled) { action(id)->setEnabled(enabled); }
void OrvexPage::setActionToolTip(int id, const QString& text) { action(id)->setToolTip(text); }

QPointer<QMenu> OrvexPage::menu(int menuId)
{
    if (QPointer<QMenu> old = pageMenus.value(menuId))
        delete old.data();
    auto* made = new QMenu(winPage);
    made->setStyleSheet(QStringLiteral("* { menu-scrollable: 1 }"));
    pageMenus.insert(menuId, made);
    connect(made, &QObject::destroyed, menuMapper, qOverload<>(&QSignalMapper::map));
    menuMapper->setMapping(made, menuId);
    setUpMenu(made, menuId);
    return made;
}

void OrvexPage::setUpMenu(QMenu* made, int menuId)
{
    const auto found = menuTable().constFind(menuId);
    if (found == menuTable().constEnd())
        return;
    made->setTitle(*found);
    if (menuId == LINE_MENU) {
        made->clear();
        made->addAction(action(LINE_ACTION));
        made->addAction(action(ARROW_ACTION));
        return;
    }
    if (menuId == VIEW_MENU)
        made->setProperty("pageId", id().toString());
    if (const MenuConnector connectSlot = pageActionSlots().triggered.value(menuId))
        connectSlot(made, this);
    if (const MenuConnector connectSlot = pageActionSlots().refills.value(menuId))
        connectSlot(made, this);
}
