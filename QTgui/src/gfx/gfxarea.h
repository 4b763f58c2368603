// The graphics page area: the factories of the graphics page and the Graphics mode.
// Not the page or the mode themselves (gfxpage.h).
#pragma once

void registerGraphicsPageArea();
