// The configuration menus behind the "config" command: run and compile settings of the
// workspace "main", shown and switched. Not the configuration file, which is never written.
#pragma once

#include <cstdint>
#include <string>

struct ConsoleSettings;

constexpr int32_t MENU_ENTRY_LEN = 10;      // an entry: 9 characters; the rest is the next entry
constexpr int32_t MENU_HEAD_TEXT_MAX = 111; // "%s - %s" of a submenu head

void configMenu(ConsoleSettings* ws);
void runMenu(ConsoleSettings* ws);
void compileMenu(ConsoleSettings* ws);
int32_t onOffMenu(const char* name, const char* label);
int32_t traceMenu(const char* name, const char* label);
int32_t menuSelect(int32_t n);
void menuTitle(int32_t width, const char* title);
void menuRule(int32_t n);
void stripNewline(char* text);

const char* onOffLabel(int32_t value);
const char* traceLabel(int32_t value);
