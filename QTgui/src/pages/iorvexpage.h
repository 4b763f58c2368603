// The page interface every page of the desktop implements: its id, the id that picks its mode and
// the action ids of its undocked tool bar. Not the page window (orvexpage.h).
#pragma once

#include "framework/id.h"

#include <QVector>

class IOrvexPage
{
public:
    virtual Core::Id id() const = 0;
    virtual Core::Id contextId() const { return id(); }
    virtual QVector<int> toolbarActions() const { return {}; } // OrvexPage::OrvexAction ids, 22 a separator
    virtual ~IOrvexPage() = default;

    // Makes the mode whose id is contextId current; nothing when it already is or none has it.
    void activateMode() const;
};
