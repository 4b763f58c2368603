// Error numbers of the embedding interface: the last error per thread and the message lookup.
// Not the interpreter's reporting of run-time errors.
#include "engine/engineerror.h"

#include <cstdio>

#include "engine/orvex.h"
#include "engine/threadslots.h"

namespace {
// The texts of the numbers this subsystem reports, until the core's message table is linked in.
struct EngineMessage {
    int32_t number;
    const char* text;
};
constexpr EngineMessage engineMessages[] = {
    {28, "Can't open configuration file"},
    {29, "Missing left parenthesis"},
    {30, "Insufficient memory"},
    {85, "Invalid file type"},
    {94, "Argument out of range"},
    {431, "Error closing dynamic library"},
    {432, "Error opening dynamic library"},
    {471, "Null pointer"},
    {472, "Invalid name"},
    {482, "ORVEX Engine already initialized"},
    {483, "Cannot determine home directory"},
    {484, "Cannot open log file"},
    {485, "Cannot write to log file"},
    {486, "Character argument too long"},
    {488, "Cannot stat file"},
    {489, "File has no execute permissions"},
    {493, "Program execute failed"},
    {495, "Workspace inactive or corrupt"},
    {496, "Program inactive or corrupt"},
    {497, "Missing right parenthesis"},
    {498, "Environment variable referenced but not defined"},
    {499, "Recursive definition of ORVEXDIR"},
    {511, "Program compile failed"},
    {530, "User interrupt"},
    {539, "Program terminated with STOP"},
    {540, "Program terminated with END"},
};
} // namespace

int32_t engSetError(int32_t errnum) { return engSetLastError(errnum); }

const char* engErrorMessage(int32_t errnum) {
    if (errnum < 0 || errnum >= ENG_ERROR_COUNT) return "";
    for (const EngineMessage& m : engineMessages)
        if (m.number == errnum) return m.text;
    return "";
}

extern "C" char* ORVEX_ErrorText(char* buffer, int32_t errnum) {
    if (!buffer) return nullptr;
    std::snprintf(buffer, ORVEX_ERROR_TEXT_LEN, "%s", engErrorMessage(errnum)); // out of range: empty
    return buffer;
}

extern "C" int32_t ORVEX_SetError(int32_t errnum) { return engSetError(errnum); }

extern "C" int32_t ORVEX_GetError(void) { return engThreadSlots().lastError; }
