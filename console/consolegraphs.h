// The console's graph functions: plotcore's exported ones (or the stub library's) handed to the
// plot built-ins, with the application object made at the first graph. Not the windows.
#pragma once

// Installs the graph functions and plotsave's hook; nothing of Qt starts here.
void consoleInstallGraphs();
