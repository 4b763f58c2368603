// The page and mode factories, kept in slot order.
#include "pages/pageregistry.h"

#include <QMap>

namespace {

QMap<int, PageFactory>& pageFactories()
{
    static QMap<int, PageFactory> factories;
    return factories;
}

QMap<int, ModeFactory>& modeFactories()
{
    static QMap<int, ModeFactory> factories;
    return factories;
}

} // namespace

void registerPageFactory(PageSlot slot, PageFactory factory)
{
    pageFactories().insert(static_cast<int>(slot), std::move(factory));
}

void registerModeFactory(ModeSlot slot, ModeFactory factory)
{
    modeFactories().insert(static_cast<int>(slot), std::move(factory));
}

QList<RegisteredPage> registeredPages()
{
    QList<RegisteredPage> pages;
    for (auto it = pageFactories().cbegin(); it != pageFactories().cend(); ++it)
        pages.append({static_cast<PageSlot>(it.key()), it.value()});
    return pages;
}

QList<RegisteredMode> registeredModes()
{
    QList<RegisteredMode> modes;
    for (auto it = modeFactories().cbegin(); it != modeFactories().cend(); ++it)
        modes.append({static_cast<ModeSlot>(it.key()), it.value()});
    return modes;
}

void clearPageRegistry()
{
    pageFactories().clear();
    modeFactories().clear();
}
