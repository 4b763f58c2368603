// The Debug mode of the mode selector: it shows the editor page, which switches to its debugging
// layout while the mode is current. Not the debugger page (debugpage.h).
#pragma once

#include "framework/imode.h"

class DebugMode : public Core::IMode
{
    Q_OBJECT

public:
    explicit DebugMode(QObject* parent = nullptr);
    ~DebugMode() override;

private slots:
    void handleModeChanged(Core::Id mode);
};
