// The data page area's entry for the main window: registers the Data page and the Data mode.
// Not the page list of the main window, which calls this.
#pragma once

void registerDataPageArea();
