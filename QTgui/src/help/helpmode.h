// The Help mode of the mode selector, whose widget is the help page.
// Not the page (helppage.h).
#pragma once

#include "framework/imode.h"

class HelpMode : public Core::IMode
{
    Q_OBJECT

public:
    explicit HelpMode(QObject* parent = nullptr);
};
