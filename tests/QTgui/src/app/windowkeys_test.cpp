// The keys of the main window as orvex builds it, on a virtual X display: in every mode no key is
// bound twice where both bindings are live for one focus (Qt then ignores the key as ambiguous),
// and each key shown in the menus still runs its action.
#include "app/mainwindow.h"
#include "framework/modemanager.h"

#include "windowtestmain.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QShortcutEvent>
#include <QTest>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int WAIT_MS = 60000; // a start on a loaded machine

std::unique_ptr<QTemporaryDir> scratch;
MainWindow* window = nullptr;

// Where a binding is live: for a focus in widget's window (window context), in its subtree
// (widget with children) or on the widget itself.
struct Reach {
    QWidget* widget;
    Qt::ShortcutContext context;
};

struct Binding {
    const QObject* owner; // the action or shortcut
    std::string name;
    Reach reach;
};

std::string describe(const QObject* owner, const QWidget* widget)
{
    QString text = QString::fromLatin1(owner->metaObject()->className());
    if (const auto* action = qobject_cast<const QAction*>(owner))
        text += QStringLiteral(" \"%1\"").arg(action->text());
    text += QStringLiteral(" on %1 '%2'").arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName());
    return text.toStdString();
}

// The visible widgets an action is shown on, through the menus it is in down to their menu bar or
// tool bar; a menu that is no widget's shows it nowhere.
void visibleHosts(const QAction* action, std::vector<QWidget*>& hosts, int depth = 0)
{
    if (depth > 8)
        return;
    for (QWidget* widget : action->associatedWidgets()) {
        if (auto* menu = qobject_cast<QMenu*>(widget))
            visibleHosts(menu->menuAction(), hosts, depth + 1);
        else if (widget->isVisible() && widget->isEnabled())
            hosts.push_back(widget);
    }
}

// The live bindings of each key in the window as it stands.
std::map<QString, std::vector<Binding>> liveBindings()
{
    std::map<QString, std::vector<Binding>> keys;
    for (QShortcut* shortcut : window->findChildren<QShortcut*>()) {
        QWidget* widget = shortcut->parentWidget();
        if (!shortcut->isEnabled() || shortcut->key().isEmpty() || !widget->isVisible() || !widget->isEnabled())
            continue;
        keys[shortcut->key().toString()].push_back({shortcut, describe(shortcut, widget), {widget, shortcut->context()}});
    }
    for (QAction* action : window->findChildren<QAction*>()) {
        if (!action->isEnabled() || action->shortcuts().isEmpty())
            continue;
        std::vector<QWidget*> hosts;
        visibleHosts(action, hosts);
        for (const QKeySequence& key : action->shortcuts())
            for (QWidget* host : hosts)
                keys[key.toString()].push_back({action, describe(action, host), {host, action->shortcutContext()}});
    }
    return keys;
}

// Some focus makes both live.
bool overlap(const Reach& a, const Reach& b)
{
    if (a.widget->window() != b.widget->window())
        return false;
    const auto windowWide = [](const Reach& r) { return r.context == Qt::WindowShortcut || r.context == Qt::ApplicationShortcut; };
    if (windowWide(a) || windowWide(b))
        return true;
    const auto holds = [](const Reach& outer, const Reach& inner) {
        return outer.widget == inner.widget ||
               (outer.context == Qt::WidgetWithChildrenShortcut && outer.widget->isAncestorOf(inner.widget));
    };
    return holds(a, b) || holds(b, a);
}

class WindowKeysTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        window = openMainWindow(WAIT_MS);
        ASSERT_TRUE(window);
    }
};

TEST_F(WindowKeysTest, NoKeyIsBoundTwiceForOneFocusInAnyMode)
{
    const Core::Id first = Core::ModeManager::currentModeId();
    Core::Id mode = first;
    do {
        Core::ModeManager::switchToMode(mode);
        QApplication::processEvents();
        SCOPED_TRACE(mode.toString().toStdString());
        for (const auto& [key, bindings] : liveBindings())
            for (size_t i = 0; i < bindings.size(); ++i)
                for (size_t j = i + 1; j < bindings.size(); ++j)
                    if (bindings[i].owner != bindings[j].owner && overlap(bindings[i].reach, bindings[j].reach)) {
                        ADD_FAILURE() << key.toStdString() << " is bound by " << bindings[i].name << " and by "
                                      << bindings[j].name;
                    }
        mode = Core::ModeManager::nextModeId(mode);
    } while (mode.isValid() && mode != first);
    Core::ModeManager::switchToMode(first);
}

// Eats the shortcut events of the objects it watches and notes who got each and whether Qt found
// the key ambiguous.
class ShortcutEvents : public QObject
{
public:
    struct Got {
        QObject* owner;
        bool ambiguous;
    };
    std::vector<Got> got;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Shortcut)
            return false;
        got.push_back({watched, static_cast<QShortcutEvent*>(event)->isAmbiguous()});
        return true;
    }
};

// The enabled actions with keys in the menus of the menu bar.
void menuActions(const QList<QAction*>& actions, std::vector<QAction*>& out, int depth = 0)
{
    for (QAction* action : actions) {
        if (action->menu() && depth < 8)
            menuActions(action->menu()->actions(), out, depth + 1);
        else if (action->isEnabled() && !action->shortcut().isEmpty())
            out.push_back(action);
    }
}

// Each key a menu shows reaches one binding, never an ambiguous pair, with the focus on the menu
// bar (as keyboard navigation of the menus puts it) and where the mode puts it (where an editor may
// keep its own editing keys).
TEST_F(WindowKeysTest, EachKeyAMenuShowsReachesOneBindingWhereverTheFocusIs)
{
    ShortcutEvents events;
    for (QAction* action : window->findChildren<QAction*>())
        action->installEventFilter(&events);
    for (QShortcut* shortcut : window->findChildren<QShortcut*>())
        shortcut->installEventFilter(&events);
    const Core::Id first = Core::ModeManager::currentModeId();
    Core::Id mode = first;
    do {
        Core::ModeManager::switchToMode(mode);
        QApplication::setActiveWindow(window);
        QApplication::processEvents();
        QWidget* pageFocus = QApplication::focusWidget();
        std::vector<QAction*> shown;
        menuActions(window->menuBar()->actions(), shown);
        ASSERT_FALSE(shown.empty()) << mode.toString().toStdString();
        const struct {
            const char* name;
            QWidget* focus;
        } places[] = {{"the mode's focus", pageFocus}, {"the menu bar", window->menuBar()}};
        for (const auto& place : places) {
            if (!place.focus)
                continue;
            for (QAction* action : shown) {
                SCOPED_TRACE(mode.toString().toStdString() + ", focus on " + place.name + ": " +
                             action->text().toStdString() + " " + action->shortcut().toString().toStdString());
                place.focus->setFocus(Qt::OtherFocusReason);
                events.got.clear();
                const int key = action->shortcut()[0];
                QTest::keyClick(place.focus, Qt::Key(key & ~int(Qt::KeyboardModifierMask)),
                                Qt::KeyboardModifiers(key & int(Qt::KeyboardModifierMask)));
                if (events.got.empty() && place.focus == pageFocus)
                    continue; // an editor does its editing keys itself, as the action would
                ASSERT_EQ(events.got.size(), 1u);
                EXPECT_FALSE(events.got[0].ambiguous);
                EXPECT_TRUE(events.got[0].owner == action || qobject_cast<QShortcut*>(events.got[0].owner));
            }
        }
        mode = Core::ModeManager::nextModeId(mode);
    } while (mode.isValid() && mode != first);
    Core::ModeManager::switchToMode(first);
}

} // namespace

int main(int argc, char** argv) { return runWindowTests(argc, argv, "windowkeys", scratch); }
