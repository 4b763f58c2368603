// The editor page area's registration with the main window's page registry.
// Not the page list of the program, which calls this.
#pragma once

// Registers the editor page (PageSlot::Editor: built, then filed in the object registry) and the Edit
// mode (ModeSlot::Edit). The Debug mode is the debugger page's.
void registerEditorPageArea();
