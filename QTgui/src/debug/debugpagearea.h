// The debugger page area's registration with the main window's page registry.
// Not the page list of the program, which calls this.
#pragma once

// Registers the Debug mode (ModeSlot::Debug) and the factory by which the editor page builds the
// debugger page in its window (editorDebuggerFactory); the debugger has no page slot of its own.
void registerDebugPageArea();
