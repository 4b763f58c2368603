// Core::ICore: the two process-wide pointers and the forwarding to the main window.
// Not thread-safe: GUI thread only.
#include "framework/icore.h"

#include "framework/utils/softassert.h"

namespace Core {

namespace {

ICore* theCore = nullptr;
QMainWindow* theMainWindow = nullptr;

ICoreHost* coreHost()
{
    ICoreHost* host = dynamic_cast<ICoreHost*>(theMainWindow);
    QTC_CHECK(host);
    return host;
}

} // namespace

ICore::ICore(QMainWindow* mainWindow)
{
    theCore = this;
    theMainWindow = mainWindow;
}

ICore::~ICore()
{
    theCore = nullptr;
    theMainWindow = nullptr;
}

ICore* ICore::instance() { return theCore; }

QMainWindow* ICore::mainWindow() { return theMainWindow; }

void ICore::registerContextObject(IContext* context)
{
    if (ICoreHost* host = coreHost())
        host->registerContextObject(context);
}

void ICore::changeAdditionalContexts(const Context& remove, const Context& add, ContextPriority priority)
{
    if (ICoreHost* host = coreHost())
        host->changeAdditionalContexts(remove, add, priority);
}

} // namespace Core
