// The release-feed update checker behind the Help menu's update check: the feed address it keeps,
// its start and end, and the interactive check. Not a background checker: nothing runs unasked.
#pragma once

#include <QString>

void win_sparkle_set_appcast_url(const char* url);
void win_sparkle_init();
void win_sparkle_check_update_with_ui();
void win_sparkle_cleanup();

// The address given to win_sparkle_set_appcast_url (empty before and after cleanup).
QString updateCheckerFeedUrl();
