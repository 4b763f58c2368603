// The configuration file orvex.cfg: its key table, the line reader, $(NAME) expansion and the
// two passes that fill a new workspace. Not the workspace defaults set before it is read.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "state/settings.h"

struct Workspace;

constexpr int32_t CFG_KEY_COUNT = 83;
constexpr int32_t CFG_TABLE_COUNT = CFG_KEY_COUNT + 2; // then the variable and file names
constexpr int32_t CFG_NAME_MAX = 40;                   // characters of a $(NAME)
constexpr int32_t CFG_MAX_EXPANSIONS = 256;            // references replaced in one line
constexpr size_t CFG_MAX_LINE = 65536;                 // a line may grow to this by expansion
constexpr int32_t CFG_FRED_KEY_MAX = 32;

// The keys in their fixed order, then "ORVEX25_CFG" and "orvex.cfg".
extern const char* const configKeyTable[CFG_TABLE_COUNT];

// Working minimums and maximums of the size keys (values outside are clamped and logged).
constexpr int32_t CFG_MIN_MAXGLOBALS = 64;
constexpr int32_t CFG_MIN_MAXLOCALS = 60;
constexpr int32_t CFG_MIN_MAXPROCLOCALS = 16;
constexpr int32_t CFG_MIN_MAXDECLET = 1024;
constexpr int32_t CFG_MIN_LRU = 2;                     // the cache needs two nodes to evict
constexpr int32_t CFG_MAX_SIZE = 10000000;             // maxglobals, maxlocals, maxproclocals, cache
constexpr int32_t CFG_MAX_MAXDECLET = 500000000;       // twice this still fits 32 bits

int32_t read_config_file(const char* path, Workspace* ws);

// The next logical line into `line`; false at the end of the file.
bool cfgReadLine(std::string& line, FILE* f);
// Where an expanded line holds the folders its ORVEXDIR and PACKAGEDIR references named: [from, to).
using CfgFolderSpans = std::vector<std::pair<size_t, size_t>>;
// Replaces the $(NAME) references of a pass-2 line; 0 or an error number (last error set).
// folders, when given, receives the spans of the folders put in.
int32_t cfgExpandNames(std::string& line, const std::string& orvexdir, const char* packageDir,
                       CfgFolderSpans* folders = nullptr);
// The same for the ORVEXDIR line, environment variables only.
int32_t cfgExpandOrvexdir(std::string& line);
