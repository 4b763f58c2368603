// The Data mode of the mode selector, whose widget is the registered data page.
// Not the page (matrixeditor.h).
#pragma once

#include "framework/imode.h"

class DataMode : public Core::IMode
{
    Q_OBJECT
public:
    explicit DataMode(QObject* parent = nullptr);
};
