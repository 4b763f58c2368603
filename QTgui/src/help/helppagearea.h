// The help area's entry for the main window: registers the help page and the Help mode.
// Not the page or the mode themselves (helppage.h, helpmode.h).
#pragma once

// Registers the factories of PageSlot::Help and ModeSlot::Help; the page files itself in the object
// registry when built, so the mode finds it.
void registerHelpPageArea();
