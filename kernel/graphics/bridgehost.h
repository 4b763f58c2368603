// The host side of the 3-D plot bridge: the two sockets of one request in a private folder,
// brg's start, the handshake, the typed writes, the reply and the three request functions.
// Not brg itself (tecplot/brg) nor the items' encoding (bridgewire.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

#include "graphics/bridgewire.h"

// Where brg is installed: the interpreter's home folder, filled by its owner (ends with '/').
using BridgeHomeSource = char* (*)(char* buffer); // a buffer of BRG_HOME_LEN bytes
constexpr size_t BRG_HOME_LEN = 1024;
void bridgeSetHomeSource(BridgeHomeSource source);

// One request's sockets, folder and brg process. The destructor closes what is still open,
// removes the folder and leaves brg to be reaped in the background.
struct BridgeSession {
    BridgeReport report{"(pgd)", "pgdDebugReport", 0, 0};
    std::string folder;          // private (0700), in the temporary folder
    std::string toBrgPath;       // PipeOVStoBRG: the host writes
    std::string fromBrgPath;     // PipeBRGtoOVS: the host reads
    int toBrgListen = -1, fromBrgListen = -1;
    int toBrg = -1, fromBrg = -1;
    pid_t child = 0;
    int32_t childStatus = -1;    // brg's exit status once it has been reaped here

    BridgeSession() = default;
    BridgeSession(const BridgeSession&) = delete;
    BridgeSession& operator=(const BridgeSession&) = delete;
    ~BridgeSession();

    BridgeLink out(int32_t depth) { return {toBrg, &report, depth}; }
    BridgeLink in(int32_t depth) { return {fromBrg, &report, depth}; }
};

// 0; 1 when the outbound socket cannot be made, 2 the inbound one.
int32_t CreatePipes(BridgeSession& s);
// Starts "<home>brg <to-brg path> <from-brg path> <level>"; 0, else 1 (nothing started).
int32_t LaunchBRG(BridgeSession& s, int32_t level);
// Accepts brg on the outbound, then the inbound socket; 0, else the system error code (ETIMEDOUT
// when brg has not connected within BRG_CONNECT_LIMIT_MS, ECHILD when it ended first).
int32_t ServerConnectPipes(BridgeSession& s);
// 0; 1 when the challenge cannot be written, 2 when no answer arrives in time, 3 a wrong answer.
int32_t ServerHandshake(BridgeSession& s);
// The interpreter's string-array block of count elements as a type 6 item; 0, else 1 type word,
// 2 count or total, 3 a total beyond BRG_ARRAY_CHARS_MAX or an element outside it, 4 pairs,
// 5 characters.
int32_t WriteDataStringArray(BridgeLink link, const void* block, uint64_t count);
// Type word 5, the count, the doubles; 0, else 1 (also a count beyond BRG_DOUBLES_MAX).
int32_t WriteDataDoubleArray(BridgeLink link, const double* values, uint64_t count);
// The reply; the message goes into message (BRG_MESSAGE_LEN bytes, cut to fit). 0; 1 when the
// status fails, 2 the message.
int32_t ReadDataStatus(BridgeSession& s, uint32_t* status, char* message);
// Shut down, then close, the outbound and then the inbound socket; 0, else 1 or 2.
int32_t DisconnectPipes(BridgeSession& s);
int32_t ServerClosePipes(BridgeSession& s);
// Waits for brg to end and returns its exit status (-1 when it cannot be read).
int32_t bridgeWaitBrg(BridgeSession& s);

// The interpreter's string-array block of the texts, for callers without an interpreter: the
// (offset, length with the NUL) pairs of 64-bit words, then the characters.
std::vector<uint64_t> bridgeStringArrayBlock(const std::vector<std::string>& texts);

// The three requests. message: BRG_MESSAGE_LEN bytes, emptied first, receives a failure text or
// the reply's message. Result: the reply's status, BRG_HOST_FAILED_BEFORE_REPLY or
// BRG_HOST_FAILED_AT_REPLY.
int32_t ORVEXplot(const char* home, const char* macroFile, double wait, double level, char* message,
                  int32_t reserved);
int32_t ORVEXplotOpenLayoutFile(const char* home, const char* layoutFile, const char* dataFile, double wait,
                                double level, char* message, int32_t reserved);
// zoneNames: a text when zoneData[0] is 1, else a string-array block of zoneData[0] titles;
// varNames: a string-array block of zoneData[1] names.
int32_t ORVEXplotWritePGDDataFile(const char* dataFile, const char* title, const void* zoneNames,
                                  const double* zoneData, uint64_t count, const void* varNames, double level,
                                  char* message, int32_t reserved);
