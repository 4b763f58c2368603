// The engine started once per test process on a copy of the build tree's home folder, with its main
// workspace set as the desktop's (the scanner reads keywords from it).
// Not a test of its own.
#pragma once

#include "engine/orvex.h"

WorkspaceHandle* startedMainWorkspace();
