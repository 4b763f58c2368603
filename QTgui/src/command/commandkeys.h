// The code a program receives for a key typed while it runs or waits for a key.
// Not the command window's own key handling (commandpage.cpp).
#pragma once

#include <Qt>

// By the exact modifier state: none, Shift, Ctrl or Alt alone; any other combination reads as none.
// A key the table does not list, or lacks for Alt, gives the low 16 bits of its Qt key code.
int commandKeyCode(int key, Qt::KeyboardModifiers modifiers);
