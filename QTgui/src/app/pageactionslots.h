// Adds the main window's receivers of the page actions and the menus' slots.
// Not the pages' receivers, which their areas add.
#pragma once

// Before the pages build their actions; again is harmless.
void addMainWindowActionSlots();
