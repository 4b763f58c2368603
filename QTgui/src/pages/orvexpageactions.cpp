// The page's actions and menus, built on first request from the tables orvexactions.def and
// orvexmenus.def, with their receivers found in the object registry. Not the menu bars that show them.
#include "pages/orvexpage.h"

#include "framework/actionmanager/keytext.h"
#include "framework/objectregistry.h"
#include "icons/iconfactory.h"
#include "pages/opmainwindow.h"

#include <QAction>

using Core::keySequenceText;
using Core::keyText;
#include <QCoreApplication>
#include <QMenu>
#include <QMetaMethod>
#include <QShortcut>
#include <QSignalMapper>

namespace {

enum ActionReceiver {
    NoReceiver,
    MainWindowReceiver,
    ThisPageReceiver,
    EditorPageReceiver,
    DataPageReceiver,
    DebugPageReceiver,
    GfxPageReceiver,
    HelpViewerReceiver,
};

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
    int receiver;
    const char* slot;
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
    specs.insert(id, ActionSpec{id, text, tip, keys, icon, receiver, slot, flags, data, type, menu});
#include "pages/orvexactions.def"
#undef ORVEX_ACTION
        return specs;
    }();
    return table;
}

struct MenuSpec {
    QString title;
    const char* triggered;
    const char* refill;
};

const QHash<int, MenuSpec>& menuTable()
{
    static const QHash<int, MenuSpec> table = [] {
        QHash<int, MenuSpec> specs;
#define ORVEX_MENU(id, title, triggered, refill) specs.insert(id, MenuSpec{title, triggered, refill});
#include "pages/orvexmenus.def"
#undef ORVEX_MENU
        return specs;
    }();
    return table;
}

const char* const RECEIVER_CLASSES[] = {nullptr, nullptr, nullptr, "EditorWindow", "MatrixEditor", "DebugPage",
                                        "GfxPage", "HelpViewer"};

int methodIndex(const QObject* target, const char* signature)
{
    return target ? target->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(signature).constData()) : -1;
}

QByteArray methodName(const char* signature)
{
    const QByteArray text(signature);
    return text.left(text.indexOf('('));
}

} // namespace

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
        made->setShortcut(spec.keys);
        made->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        auto* shortcut = new QShortcut(spec.keys, made->parentWidget());
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, made, &QAction::trigger);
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
    connectAction(made, spec.receiver, spec.slot);
}

// A receiver that is absent, or lacks the slot, leaves the action unconnected.
void OrvexPage::connectAction(QAction* made, int receiverKind, const char* slot)
{
    QObject* receiver = nullptr;
    if (receiverKind == MainWindowReceiver)
        receiver = mainWindow;
    else if (receiverKind == ThisPageReceiver)
        receiver = this;
    else if (receiverKind != NoReceiver)
        receiver = objectRegistry().value(QString::fromLatin1(RECEIVER_CLASSES[receiverKind]));
    const int index = methodIndex(receiver, slot);
    if (index < 0)
        return;
    const QMetaMethod method = receiver->metaObject()->method(index);
    if (method.parameterCount() == 0) {
        connect(made, QMetaMethod::fromSignal(&QAction::triggered), receiver, method);
        return;
    }
    // A slot with a name argument runs with an empty name; a second (bool) argument asks for a floating window.
    const QByteArray name = methodName(slot);
    const bool floating = method.parameterCount() > 1;
    connect(made, &QAction::triggered, receiver, [receiver, name, floating] {
        if (floating)
            QMetaObject::invokeMethod(receiver, name.constData(), Q_ARG(QString, QString()), Q_ARG(bool, true));
        else
            QMetaObject::invokeMethod(receiver, name.constData(), Q_ARG(QString, QString()));
    });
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
    made->setTitle(found->title);
    if (menuId == LINE_MENU) {
        made->clear();
        made->addAction(action(LINE_ACTION));
        made->addAction(action(ARROW_ACTION));
        return;
    }
    if (menuId == VIEW_MENU)
        made->setProperty("pageId", id().toString());
    const int triggered = methodIndex(mainWindow, found->triggered);
    if (triggered >= 0)
        connect(made, QMetaMethod::fromSignal(&QMenu::triggered), mainWindow, mainWindow->metaObject()->method(triggered));
    if (methodIndex(mainWindow, found->refill) < 0)
        return;
    const QByteArray refill = methodName(found->refill);
    QWidget* window = mainWindow;
    connect(made, &QMenu::aboutToShow, window,
            [window, made, refill] { QMetaObject::invokeMethod(window, refill.constData(), Q_ARG(QMenu*, made)); });
}
