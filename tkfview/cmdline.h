// The viewer's options, from its command line and from command strings that arrive later.
// Not their effects: the conversions, the document and the window read the values set here.
#pragma once

#include <cstdint>
#include <string>

#include "tkfsettings.h"

// Conversion bits of "c=" (bit N for c=N).
enum TkfConversionBit : int { CONVERT_EPS = 1, CONVERT_HPGL = 3, CONVERT_BITMAP = 5, CONVERT_METAFILE = 8 };

struct ViewerOptions {
    uint32_t conversionBits = 0;
    std::string outputName; // "cf=": output of unattended conversions
    bool quit = false;      // close once the requested conversions are done
    bool print = false;     // print without the dialog after start-up
    bool minimised = false; // start with the window minimised
    bool pendingTemporary = false; // the next document opened is a temporary copy
    uint32_t waitMs = 0;    // "w=": close this long after start-up (0: never)
    int64_t hostWindow = 0; // "hwnd=": parsed; there is no host window to notify on this system
    std::string serverName; // "svrname=": the viewer pipe
};

class CMyCmdLineInfo {
public:
    CMyCmdLineInfo(ViewerOptions& options, TkfSettings& settings) : options_(options), settings_(settings) {}

    // One parameter of the command line; a flag is passed without its leading '-'.
    void ParseParam(const std::string& text, bool isFlag, bool isLast);
    // Applies one option; true when it was handled here.
    bool ParseViewerOption(bool isFlag, const std::string& text);

    bool opensFile() const { return shellOpen_; } // some parameter asked to open a file
    const std::string& fileName() const { return fileName_; }
    bool helpAsked() const { return help_; }            // "--help"
    const std::string& refused() const { return refused_; } // the first option that is none, or ""

private:
    bool keyedOption(const std::string& key, const std::string& value);

    ViewerOptions& options_;
    TkfSettings& settings_;
    bool shellOpen_ = false;
    bool help_ = false;
    std::string fileName_;
    std::string refused_;
};

// The command line's options, for --help and a command line that names an option there is not.
extern const char* const TKF_USAGE;

// Applies the options of a command string: each begins with '-' at the start or after a blank
// and runs to the next blank. The leading file name is not an option.
void ParseCommandString(CMyCmdLineInfo& info, const std::string& text);
// The file that a command string names: its text up to the first blank.
std::string commandStringFile(const std::string& text);

// Parses the program's arguments: "-x" is the flag x, anything else a plain parameter.
void tkfParseArguments(CMyCmdLineInfo& info, int argc, char** argv);
