// A private virtual X display for a console program without a screen: an Xvfb server of its own,
// reachable only with a cookie the program keeps, ended with the program. The 3-D surface draws
// through OpenGL, which the offscreen platform makes only on an X display. Not the graph functions
// that use it (guiexports.cpp).
#pragma once

#include <string>

// Starts the server once and points DISPLAY and XAUTHORITY at it; true when it runs. False when
// Xvfb is not installed or does not come up; nothing is left behind then.
bool virtualDisplayStart();

// Removes what killed programs left in the temporary folder: a display folder of this user whose
// owner process is gone, with its authority file. A link, another user's folder or one of a running
// process is left alone. virtualDisplayStart calls it first.
void virtualDisplayRemoveLeftovers(const std::string& tempFolder);
