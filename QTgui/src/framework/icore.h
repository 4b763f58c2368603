// Core::ICore: the facade through which framework code reaches the main window and its signals.
// Not the main window: it forwards to the window's ICoreHost side and keeps no context itself.
#pragma once

#include "framework/icontext.h"

#include <QList>
#include <QMainWindow>
#include <QObject>

namespace Core {

class ICoreHost;

class ICore : public QObject
{
    Q_OBJECT

public:
    enum ContextPriority { High = 0, Low = 1 };

    explicit ICore(QMainWindow* mainWindow);
    ~ICore() override;

    static ICore* instance();
    static QMainWindow* mainWindow();
    static void registerContextObject(IContext* context);
    static void changeAdditionalContexts(const Context& remove, const Context& add,
                                         ContextPriority priority = Low);

signals:
    void coreAboutToOpen();
    void coreAboutToClose();
    void contextAboutToChange(const QList<Core::IContext*>& context);
    void contextChanged(const Core::Context& context);
    void objectAdded(QObject* obj);
    void aboutToRemoveObject(QObject* obj);
};

// What the main window offers ICore: it derives from QMainWindow and from this class.
class ICoreHost
{
public:
    virtual ~ICoreHost() = default;
    virtual void registerContextObject(IContext* context) = 0;
    virtual void changeAdditionalContexts(const Context& remove, const Context& add,
                                          ICore::ContextPriority priority) = 0;
};

} // namespace Core
