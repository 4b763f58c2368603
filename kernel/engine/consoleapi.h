// What the console programs are granted beyond the embedding interface: the workspace settings
// that the configuration menus show and switch. Not the configuration file.
#pragma once

#include <cstdint>

struct WorkspaceHandle;

// The run and compile switches of a workspace, as the configuration menus read and write them.
struct ConsoleSettings {
    int32_t translator;
    int32_t transtrack;
    int32_t lineNumbers;
    int32_t autoloadState;   // 0 off, 1 autoload and autodelete, 2 autoload only
    int32_t orvexLib;
    int32_t userLib;
    uint8_t declareWarn;
    uint8_t compilerTrace;   // 0 off, 1 file, 2 line, 3 symbol
};

// 0, or the bad-handle error number (the settings are then left as they were).
int32_t consoleReadSettings(WorkspaceHandle* wh, ConsoleSettings* settings);
int32_t consoleWriteSettings(WorkspaceHandle* wh, const ConsoleSettings* settings);
