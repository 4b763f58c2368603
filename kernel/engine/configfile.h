// The configuration file orvex.cfg: its key table, the line reader, $(NAME) expansion and the
// two passes that fill a new workspace. Not the workspace defaults set before it is read.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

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

// Process-wide settings: the last configuration file read in the process sets them.
extern std::atomic<int32_t> engOutWidth;       // outwidth, 256
extern std::atomic<int32_t> engCacheSize;      // cache_size
extern std::atomic<int32_t> engExitLog;        // exitlog
extern std::atomic<int32_t> engPromptHistNum;  // prompt_hist_num
extern std::atomic<int32_t> engHexTid;         // hex_tid
extern std::atomic<int32_t> engGuiWorkingDir;  // gui_working_dir: 1 cwd, 2 last
extern std::atomic<int32_t> engDataloopCase;   // dataloop_case

int32_t read_config_file(const char* path, Workspace* ws);

// The next logical line into `line`; false at the end of the file.
bool cfgReadLine(std::string& line, FILE* f);
// Replaces the $(NAME) references of a pass-2 line; 0 or an error number (last error set).
int32_t cfgExpandNames(std::string& line, const std::string& orvexdir, const char* packageDir);
// The same for the ORVEXDIR line, environment variables only.
int32_t cfgExpandOrvexdir(std::string& line);
