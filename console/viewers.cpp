// The debugger's paging viewers of a run's variables.
#include "viewers.h"

ViewerSettings& viewSettings() {
    static ViewerSettings settings;
    return settings;
}

void consoleViewSymbols(WorkspaceHandle*, ExecState*, ValueCell*, const char*, int32_t) {}
void consoleViewSymbol(WorkspaceHandle*, ExecState*, ValueCell*, const char*, int32_t) {}

const char* viewQuoteText(const char*, int32_t, int64_t) {
    static char buffer[VIEW_QUOTE_BUF];
    buffer[0] = '\0';
    return buffer;
}
