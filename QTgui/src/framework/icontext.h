// Contexts: ordered lists of Ids, and the context objects that tie a context to a widget.
// Not the composition of the current context: the main window does that from these objects.
#pragma once

#include "framework/id.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <initializer_list>

namespace Core {

// Ordered list of Ids, most specific first; duplicates allowed.
class Context
{
public:
    Context() = default;
    Context(std::initializer_list<Id> ids) : m_ids(ids) {}
    explicit Context(Id id) { m_ids.append(id); }

    void add(Id id) { m_ids.append(id); }
    void add(const Context& other) { m_ids.append(other.m_ids); }
    void prepend(Id id) { m_ids.prepend(id); }
    bool contains(Id id) const { return m_ids.contains(id); }
    int indexOf(Id id) const { return m_ids.indexOf(id); }
    void removeAt(int index) { m_ids.removeAt(index); }
    int size() const { return m_ids.size(); }
    bool isEmpty() const { return m_ids.isEmpty(); }
    Id at(int index) const { return m_ids.at(index); }

    QList<Id>::const_iterator begin() const { return m_ids.cbegin(); }
    QList<Id>::const_iterator end() const { return m_ids.cend(); }

    friend bool operator==(const Context& a, const Context& b) { return a.m_ids == b.m_ids; }
    friend bool operator!=(const Context& a, const Context& b) { return a.m_ids != b.m_ids; }

private:
    QList<Id> m_ids;
};

using HelpIdCallback = std::function<void(const QString& helpId)>;

class IContext : public QObject
{
    Q_OBJECT

public:
    explicit IContext(QObject* parent = nullptr) : QObject(parent) {}

    virtual Context context() const { return m_context; }
    virtual QWidget* widget() const { return m_widget; }
    virtual void contextHelp(const HelpIdCallback& callback) const { callback(m_contextHelp); }

    virtual void setContext(const Context& context) { m_context = context; }
    virtual void setWidget(QWidget* widget) { m_widget = widget; }
    virtual void setContextHelp(const QString& id) { m_contextHelp = id; }

private:
    Context m_context;
    QPointer<QWidget> m_widget; // reads as null once the widget is destroyed
    QString m_contextHelp;
};

} // namespace Core

Q_DECLARE_METATYPE(Core::Context)
