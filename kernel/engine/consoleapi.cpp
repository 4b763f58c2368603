// The console's reads and writes of workspace settings, under the workspace lock.
#include "engine/consoleapi.h"

#include "engine/handles.h"
#include "state/workspace.h"

int32_t consoleReadSettings(WorkspaceHandle* wh, ConsoleSettings* settings) {
    if (!settings) return 0;
    if (int32_t err = engWorkspaceEnter(wh, EngLockMode::Shared)) return err;
    const Workspace* ws = wh->body->ws;
    *settings = ConsoleSettings{ws->translator, ws->transtrack, ws->lineNumbers, ws->autoloadState,
                                ws->orvexLib,   ws->userLib,    ws->declareWarn, ws->compilerTrace};
    engWorkspaceLeave(wh);
    return 0;
}

int32_t consoleWriteSettings(WorkspaceHandle* wh, const ConsoleSettings* settings) {
    if (!settings) return 0;
    if (int32_t err = engWorkspaceEnter(wh, EngLockMode::Exclusive)) return err;
    Workspace* ws = wh->body->ws;
    ws->translator = settings->translator;
    ws->transtrack = settings->transtrack;
    ws->lineNumbers = settings->lineNumbers;
    ws->autoloadState = settings->autoloadState;
    ws->orvexLib = settings->orvexLib;
    ws->userLib = settings->userLib;
    ws->declareWarn = settings->declareWarn;
    ws->compilerTrace = settings->compilerTrace;
    engWorkspaceLeave(wh);
    return 0;
}
