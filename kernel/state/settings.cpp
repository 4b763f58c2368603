// Process-wide settings and their values before any configuration file is read.
#include "state/settings.h"

std::atomic<int32_t> engOutWidth{256};
std::atomic<int32_t> engCacheSize{0};
std::atomic<int32_t> engExitLog{0};
std::atomic<int32_t> engPromptHistNum{0};
std::atomic<int32_t> engHexTid{0};
std::atomic<int32_t> engGuiWorkingDir{2};
std::atomic<int32_t> engDataloopCase{0};
std::atomic<double> engSchurImagTol{2.23e-16};
