// The command page area: the factories of the command page and the Command mode.
// Not the page or the mode themselves (commandpage.h, commandmode.h).
#pragma once

void registerCommandPageArea();
