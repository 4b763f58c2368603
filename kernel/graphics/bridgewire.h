// Both ends of the plot bridge's sockets: reads and writes under the time limit, the typed items
// with their failure codes and texts, and the debug report both sides keep.
// Not the host's requests (bridgehost.h) nor brg's handlers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/bridgeproto.h"

// The debug report: lines "<tag>[%2d]<blanks><text>" on standard output and appended to the file
// in bridgeTempFolder().
struct BridgeReport {
    const char* tag = "(brg)";
    const char* fileName = "brgDebugReport";
    int32_t level = 0;
    int32_t line = 0;  // restarts at each request
};

// TEMP, else TMPDIR, else the current folder ("."); never ends with '/' unless it is "/".
std::string bridgeTempFolder();
void bridgeReportHeader(BridgeReport& rep);                        // "<tag> <seconds> ---..."
void bridgeReportLine(BridgeReport& rep, int32_t depth, const char* text);  // when level >= depth
void bridgeReportError(BridgeReport& rep, const char* text);       // when level is not 0
void bridgeReportEnter(BridgeReport& rep, int32_t depth, const char* name); // "name()\n"
void bridgeReportExit(BridgeReport& rep, int32_t depth, const char* name);  // "name() exit\n"

// Whole transfers on a stream socket within BRG_IO_LIMIT_MS of the first attempt; false on a
// timeout, a closed peer or an error. Writes never raise SIGPIPE.
bool bridgeReadAll(int fd, void* buffer, size_t size);
bool bridgeWriteAll(int fd, const void* data, size_t size);
bool bridgeReadWord(int fd, uint32_t* word);
bool bridgeWriteWord(int fd, uint32_t word);
// The next word without consuming it, under the same limit.
bool bridgePeekWord(int fd, uint32_t* word);

// One socket of a session with the report its steps write to and their depth.
struct BridgeLink {
    int fd;
    BridgeReport* rep;
    int32_t depth;
};

// A received string array: the N (offset, length) pairs and the T characters.
struct BridgeStringArray {
    std::vector<uint32_t> pairs;  // 2 * count words
    std::vector<char> chars;
    uint32_t count() const { return uint32_t(pairs.size() / 2); }
    uint32_t length(uint32_t i) const { return pairs[2 * i + 1]; }
};

// Typed items; 0 or the step's failure code (its text goes to the report). A length beyond its
// limit fails the step before anything is allocated and puts the mismatch into *refusal.
int32_t WriteDataUint(BridgeLink link, uint32_t value);
int32_t WriteDataString(BridgeLink link, const char* text);
int32_t ReadDataUint(BridgeLink link, uint32_t* value);
int32_t ReadDataString(BridgeLink link, std::string* text, std::string* refusal);
int32_t ReadDataDoubleArray(BridgeLink link, std::vector<double>* values, std::string* refusal);
int32_t ReadDataStringArray(BridgeLink link, BridgeStringArray* array, std::string* refusal);
