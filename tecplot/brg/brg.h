// brg's own declarations: the run's sockets and report, the request handlers, the viewer launch
// and the data-file writer. Not the wire (graphics/bridgewire.h), which the host shares.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/bridgewire.h"

// Depths of the report: the run, its top steps, what they call.
constexpr int32_t BRG_RUN_DEPTH = 1;
constexpr int32_t BRG_STEP_DEPTH = 2;
constexpr int32_t BRG_INNER_DEPTH = 3;

struct BrgRun {
    BridgeReport rep;      // "(brg)", "brgDebugReport"
    int readFd = -1;       // the host's outbound socket
    int writeFd = -1;      // the host's inbound socket
    BridgeLink in(int32_t depth) { return {readFd, &rep, depth}; }
    BridgeLink out(int32_t depth) { return {writeFd, &rep, depth}; }
};

// Steps of the run; 0 or the failure code of the step.
int32_t ClientConnectPipes(BrgRun& run, const char* readPath, const char* writePath);
int32_t ClientHandshake(BrgRun& run);
int32_t WriteDataStatus(BrgRun& run, uint32_t status, const char* message);
int32_t brgORVEXplot(BrgRun& run);
int32_t brgORVEXplotOpenLayoutFile(BrgRun& run);
int32_t brgORVEXplotWritePGDDataFile(BrgRun& run);

// The viewer: "bin/tecplot" under its home folder, or the program ORVEX_TECPLOT_VIEWER names.
struct ViewerRequest {
    std::string home;
    const char* caller = ""; // "ORVEXplot" or "ORVEXplotOpenLayoutFile"
    std::string layout;    // empty: none
    std::string data;
    std::string macro;
    bool wait = false;
};
uint32_t ORVEXplotMain(BrgRun& run, const ViewerRequest& req, int32_t depth, std::string* message);
// -1 when the process cannot be made, 0 when not waiting, else the viewer's exit code.
int32_t launchViewer(const std::string& program, const std::vector<std::string>& args, bool wait);

// Request 1003 as received: zone titles as one string or as a string array.
struct PgdDataRequest {
    std::string fileName;
    std::string title;
    bool titlesAsArray = false;
    std::string oneTitle;
    BridgeStringArray titles;
    std::vector<double> zoneData;
    BridgeStringArray names;
};
uint32_t WritePGDDataFileMain(BrgRun& run, const PgdDataRequest& req, int32_t depth, std::string* message);
