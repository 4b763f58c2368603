// Text menus over standard output and standard input: a head, numbered items, a selection
// prompt. End of input counts as quit at every level.
#include "configmenu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/consoleapi.h"

namespace {

constexpr int32_t TOP_WIDTH = 40;
constexpr int32_t SUB_WIDTH = 50;
constexpr int32_t SELECT_RULE = 29;
constexpr const char* ITEM_FORMAT = "\n   %i - %-35.35s %s\n";

void menuHead(int32_t width, const char* title) {
    std::fputs("\n", stdout);
    menuRule(-width);
    menuTitle(width, title);
    menuRule(-width);
}

void submenuHead(const char* name, const char* label) {
    char text[MENU_HEAD_TEXT_MAX + 1];
    std::snprintf(text, sizeof text, "%s - %s", name, label);
    const int32_t n = int32_t(std::strlen(text));
    std::fputs("\n", stdout);
    menuRule(-n);
    std::printf("%s\n", text);
    menuRule(-n);
}

// b = 1 on, 2 off, 0 unchanged.
void applyOnOff(int32_t b, int32_t& field) {
    if (b == 1) field = 1;
    else if (b == 2) field = 0;
}
void applyOnOff(int32_t b, uint8_t& field) {
    if (b == 1) field = 1;
    else if (b == 2) field = 0;
}

} // namespace

const char* onOffLabel(int32_t value) { return value ? "[ On ]" : "[ Off ]"; }

const char* traceLabel(int32_t value) {
    switch (value) {
    case 0: return "[ Off ]";
    case 1: return "[ File ]";
    case 2: return "[ Line ]";
    default: return "[ Symbol ]";
    }
}

void stripNewline(char* text) {
    const size_t n = std::strlen(text);
    if (n && text[n - 1] == '\n') text[n - 1] = '\0';
}

void menuRule(int32_t n) {
    const int32_t count = n < 0 ? -n : n;
    for (int32_t i = 0; i < count; ++i) std::fputc('=', stdout);
    if (n < 0) std::fputc('\n', stdout);
}

void menuTitle(int32_t width, const char* title) {
    const int32_t len = int32_t(std::strlen(title));
    if (width < len + 2) width = len + 2;
    if (len == 0) {
        menuRule(width);
    } else {
        const int32_t left = (width - len - 2) / 2;
        const int32_t right = width - len - left - 2;
        menuRule(left);
        std::printf(" %s ", title);
        menuRule(right);
    }
    std::fputc('\n', stdout);
}

int32_t menuSelect(int32_t n) {
    std::fputs("\n   Q - Quit\n\n", stdout);
    menuRule(-SELECT_RULE);
    for (;;) {
        std::fputs("Please enter selection [ Q ]: ", stdout);
        std::fflush(stdout);
        char entry[MENU_ENTRY_LEN];
        if (!std::fgets(entry, sizeof entry, stdin)) {
            std::clearerr(stdin);
            return 0;
        }
        stripNewline(entry);
        if (entry[0] == '\0' || entry[0] == 'Q' || entry[0] == 'q') return 0;
        const int32_t k = std::atoi(entry);
        if (k >= 1 && k <= n) return k;
        std::fputs("[Invalid] ", stdout);
    }
}

int32_t onOffMenu(const char* name, const char* label) {
    submenuHead(name, label);
    std::fputs("\n   1 - On\n", stdout);
    std::fputs("\n   2 - Off\n", stdout);
    return menuSelect(2);
}

int32_t traceMenu(const char* name, const char* label) {
    submenuHead(name, label);
    std::fputs("\n   1 - Off\n", stdout);
    std::fputs("\n   2 - File\n", stdout);
    std::fputs("\n   3 - Line\n", stdout);
    std::fputs("\n   4 - Symbol\n", stdout);
    return menuSelect(4);
}

void runMenu(ConsoleSettings* ws) {
    static constexpr const char* NAMES[] = {"Translator", "Translator line number tracking", "Line number tracking"};
    for (;;) {
        int32_t* fields[] = {&ws->translator, &ws->transtrack, &ws->lineNumbers};
        menuHead(SUB_WIDTH, "Run Menu");
        for (int32_t i = 0; i < 3; ++i) std::printf(ITEM_FORMAT, i + 1, NAMES[i], onOffLabel(*fields[i]));
        const int32_t k = menuSelect(3);
        if (k == 0) return;
        applyOnOff(onOffMenu(NAMES[k - 1], onOffLabel(*fields[k - 1])), *fields[k - 1]);
    }
}

void compileMenu(ConsoleSettings* ws) {
    static constexpr const char* NAMES[] = {"Autoload", "Autodelete", "ORVEX Library", "User Library",
                                            "Declare Warnings", "Compiler Trace"};
    for (;;) {
        const char* labels[] = {onOffLabel(ws->autoloadState != 0), onOffLabel(ws->autoloadState == 1),
                                onOffLabel(ws->orvexLib),          onOffLabel(ws->userLib),
                                onOffLabel(ws->declareWarn),       traceLabel(ws->compilerTrace)};
        menuHead(SUB_WIDTH, "Compile Menu");
        for (int32_t i = 0; i < 6; ++i) std::printf(ITEM_FORMAT, i + 1, NAMES[i], labels[i]);
        const int32_t k = menuSelect(6);
        if (k == 0) return;
        if (k == 6) {
            const int32_t b = traceMenu(NAMES[5], labels[5]);
            if (b >= 1 && b <= 4) ws->compilerTrace = uint8_t(b - 1);
            continue;
        }
        const int32_t b = onOffMenu(NAMES[k - 1], labels[k - 1]);
        switch (k) {
        case 1:
            if (b == 1 && ws->autoloadState == 0) ws->autoloadState = 2;
            else if (b == 2) ws->autoloadState = 0;
            break;
        case 2:
            if (b == 1) ws->autoloadState = 1;
            else if (b == 2 && ws->autoloadState != 0) ws->autoloadState = 2;
            break;
        case 3: applyOnOff(b, ws->orvexLib); break;
        case 4: applyOnOff(b, ws->userLib); break;
        case 5: applyOnOff(b, ws->declareWarn); break;
        }
    }
}

void configMenu(ConsoleSettings* ws) {
    for (;;) {
        menuHead(TOP_WIDTH, "Configuration Menu");
        std::fputs("\n   1 - Run Options\n", stdout);
        std::fputs("\n   2 - Compile Options\n", stdout);
        const int32_t k = menuSelect(2);
        if (k == 0) {
            std::fputs("\n", stdout);
            return;
        }
        if (k == 1) runMenu(ws);
        else compileMenu(ws);
    }
}
