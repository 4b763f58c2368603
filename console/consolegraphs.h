// The console's graph functions: plotcore's exported ones (or the stub library's) handed to the
// plot built-ins, with the application object made at the first graph. Not the windows.
#pragma once

// Installs the graph functions and plotsave's hook; nothing of Qt starts here.
void consoleInstallGraphs();
// Lets the graph windows draw and answer while the console waits; nothing before the first graph.
void consoleProcessGraphEvents();
// True once the graph library is open (after the first graph).
bool consoleGraphsLoaded();
