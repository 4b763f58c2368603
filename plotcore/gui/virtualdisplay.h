// A private virtual X display for a console program without a screen: an Xvfb server of its own,
// reachable only with a cookie the program keeps, ended with the program. The 3-D surface draws
// through OpenGL, which the offscreen platform makes only on an X display. Not the graph functions
// that use it (guiexports.cpp).
#pragma once

// Starts the server once and points DISPLAY and XAUTHORITY at it; true when it runs. False when
// Xvfb is not installed or does not come up; nothing is left behind then.
bool virtualDisplayStart();
