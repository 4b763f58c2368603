/* The hooks a host installs for a thread's output, input and errors, as C and C++ both read them.
   Not the per-thread slots that hold them (threadslots.h). */
#pragma once

struct formatted_error;

typedef void (*OutputHook)(const char* text);
typedef void (*FormattedErrorHook)(const struct formatted_error* report);
typedef void (*FlushHook)(void);
typedef int (*InputStringHook)(char* buffer, int size);
typedef int (*InputCharHook)(void);
typedef int (*CursorHook)(void);
