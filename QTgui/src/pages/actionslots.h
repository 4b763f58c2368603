// The receivers of the page actions and menus by id, as member functions: each page area adds the
// lines of orvexactions.def it receives (actionslotsof.h), the program the main window's and the
// menus, where they know the receiving class, so a missing slot fails the build. Not the actions:
// OrvexPage builds them and asks here for their connections.
#pragma once

#include "framework/objectregistry.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QString>

#include <cstddef>
#include <functional>
#include <type_traits>

class OrvexPage;

// Where an action's receiver is found: the page's main window, the page itself, or the registered
// object of the slot's class.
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

// Connects a built action or menu of a page; an absent receiver leaves it unconnected.
using ActionConnector = std::function<void(QAction*, OrvexPage*)>;
using MenuConnector = std::function<void(QMenu*, OrvexPage*)>;

struct PageActionSlots {
    QHash<int, ActionConnector> actions;
    QHash<int, MenuConnector> triggered; // a menu's triggered(QAction*)
    QHash<int, MenuConnector> refills;   // before a menu shows, with the menu
};

// Adds a part of the table, an id again replacing its connector; actions and menus built later
// follow it. The table starts with the page's own (ThisPageReceiver) lines.
void addPageActionSlots(const PageActionSlots& part);
const PageActionSlots& pageActionSlots();

// The page's main window or the page itself, by receiver kind; null for the other kinds.
QObject* pageReceiver(int receiverKind, OrvexPage* page);

template <typename C>
C* actionReceiver(int receiverKind, OrvexPage* page)
{
    if (receiverKind == MainWindowReceiver || receiverKind == ThisPageReceiver)
        return qobject_cast<C*>(pageReceiver(receiverKind, page));
    return registeredObject<C>();
}

// The arguments an action passes: an empty name, true (a floating window), 0 for the rest; the
// defaults of the receiving slots.
template <typename T>
std::decay_t<T> actionArgument()
{
    if constexpr (std::is_same_v<std::decay_t<T>, bool>)
        return true;
    else
        return std::decay_t<T>{};
}

// C is the receiving class; the slot may be one it inherits.
template <typename C, typename B, typename R, typename... A>
ActionConnector actionConnector(int receiverKind, R (B::*slot)(A...))
{
    static_assert(std::is_base_of_v<B, C>, "the slot belongs to the receiving class");
    return [receiverKind, slot](QAction* action, OrvexPage* page) {
        if (C* receiver = actionReceiver<C>(receiverKind, page))
            QObject::connect(action, &QAction::triggered, receiver,
                             [receiver, slot] { (receiver->*slot)(actionArgument<A>()...); });
    };
}

template <typename C>
ActionConnector actionConnector(int, std::nullptr_t)
{
    return {};
}

template <typename C, typename B, typename R>
MenuConnector menuTriggeredConnector(R (B::*slot)(QAction*))
{
    static_assert(std::is_base_of_v<B, C>, "the slot belongs to the receiving class");
    return [slot](QMenu* menu, OrvexPage* page) {
        if (C* receiver = actionReceiver<C>(MainWindowReceiver, page))
            QObject::connect(menu, &QMenu::triggered, receiver, [receiver, slot](QAction* chosen) { (receiver->*slot)(chosen); });
    };
}

template <typename C, typename B, typename R>
MenuConnector menuRefillConnector(R (B::*slot)(QMenu*))
{
    static_assert(std::is_base_of_v<B, C>, "the slot belongs to the receiving class");
    return [slot](QMenu* menu, OrvexPage* page) {
        if (C* receiver = actionReceiver<C>(MainWindowReceiver, page))
            QObject::connect(menu, &QMenu::aboutToShow, receiver, [receiver, menu, slot] { (receiver->*slot)(menu); });
    };
}

template <typename C>
MenuConnector menuTriggeredConnector(std::nullptr_t)
{
    return {};
}

template <typename C>
MenuConnector menuRefillConnector(std::nullptr_t)
{
    return {};
}
