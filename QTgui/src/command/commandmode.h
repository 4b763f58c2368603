// The Command mode of the mode selector, whose widget is the command page.
// Not the page (commandpage.h).
#pragma once

#include "framework/imode.h"

class CommandMode : public Core::IMode
{
    Q_OBJECT

public:
    explicit CommandMode(QObject* parent = nullptr);
};
