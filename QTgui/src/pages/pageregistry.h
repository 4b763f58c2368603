// The pages and modes the main window builds. Each page area registers a factory for its page
// and one for each of its modes; the main window creates those present in slot order. Not the
// object registry (framework/objectregistry.h), which files the pages once they exist.
#pragma once

#include <QList>

#include <functional>

class QObject;
class QWidget;
class OrvexPage;

namespace Core {
class IMode;
}

// Pages in the order the main window creates them; the ids of their map follow this order.
enum class PageSlot { Command, Help, Editor, Data, Graphics };

// Modes in the order they are added to the mode manager (the selector sorts them by priority).
enum class ModeSlot { Command, Edit, Debug, Data, Graphics, Help };

using PageFactory = std::function<OrvexPage*(QWidget* mainWindow)>;
using ModeFactory = std::function<Core::IMode*(QObject* parent)>;

// A second registration for a slot replaces the first.
void registerPageFactory(PageSlot slot, PageFactory factory);
void registerModeFactory(ModeSlot slot, ModeFactory factory);

struct RegisteredPage {
    PageSlot slot;
    PageFactory create;
};
struct RegisteredMode {
    ModeSlot slot;
    ModeFactory create;
};

// The registered factories in slot order.
QList<RegisteredPage> registeredPages();
QList<RegisteredMode> registeredModes();

// Forgets every factory (tests).
void clearPageRegistry();
