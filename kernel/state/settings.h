// Process-wide settings: the last configuration file read in the process sets them.
// Not the configuration file reader (engine/configfile.h).
#pragma once

#include <atomic>
#include <cstdint>

extern std::atomic<int32_t> engOutWidth;       // outwidth, 256
extern std::atomic<int32_t> engCacheSize;      // cache_size
extern std::atomic<int32_t> engExitLog;        // exitlog
extern std::atomic<int32_t> engPromptHistNum;  // prompt_hist_num
extern std::atomic<int32_t> engHexTid;         // hex_tid
extern std::atomic<int32_t> engGuiWorkingDir;  // gui_working_dir: 1 cwd, 2 last
extern std::atomic<int32_t> engDataloopCase;   // dataloop_case
// Largest imaginary part that the Schur built-ins' eigenvalue selection counts as zero (sysstate 21).
extern std::atomic<double> engSchurImagTol;
