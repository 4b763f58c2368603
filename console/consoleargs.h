// The command line of torvex: flag clusters, program and expression arguments run in order,
// the usage and help texts. Not start-up before the walk nor the prompt loop after it.
#pragma once

#include <cstdint>

constexpr int32_t CONSOLE_ARG_LEN = 1024;      // a program argument: 1023 characters
constexpr int32_t CONSOLE_EXPR_LEN = 65536;    // an expression: 65535 characters

// The exit statuses under -x are EXIT_* of engine/orvex.h.

// 1 when the command loop follows, 0 in batch mode; ends the process on a usage error and
// whenever the workspace's exit request is set after a run.
int32_t consoleParseArgs(int argc, char** argv);
void consolePrintUsage();
void consolePrintHelp();
