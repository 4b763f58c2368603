// The page areas the desktop program is built with: each registers its pages and modes before the
// main window is built. Not the registry itself (pages/pageregistry.h).
#pragma once

void registerPageAreas();
