// Reading the viewer's options. Keys with a value ("po=", "c=", ...) are matched whole; flags
// without '=' are "tmp", "p", or any flag holding q (close when done) or i (start minimised).
// Not the platform's own parameters: a plain parameter is the file to open, later ones are ignored.
#include "cmdline.h"

#include <algorithm>
#include <iterator>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tracelog.h"

namespace {

// Turns program arguments and later command strings into values stored straight in the options and
// settings objects that the parser refers to. Both routes meet in ParseViewerOption, which hands
// text with '=' to keyedOption and tests the rest as flags. Only the argument route, through
// ParseParam, also keeps a file name, notes a request for help and records an unknown option; a
// command string passes over unknown ones silently.
constexpr double WAIT_SECONDS_MAX = 9.2e15; // keeps the millisecond truncation inside 64 bits

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string cutText(const std::string& s) { return s.substr(0, TKF_PATH_MAX); }

bool hasLetter(const std::string& s, char letter) { return lower(s).find(letter) != std::string::npos; }

// Hexadecimal text is read with 64 bits, other text as a plain decimal int. "0x1F" gives 31; "0x"
// alone or text that is no number gives 0.
int64_t parseHostWindow(const std::string& v) {
    unsigned long long x = 0;
    if (v.size() > 1 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) {
        if (std::sscanf(v.c_str() + 2, "%llx", &x) != 1) x = 0;
        return static_cast<int64_t>(x);
    }
    int d = 0;
    if (std::sscanf(v.c_str(), "%d", &d) != 1) d = 0;
    return d;
}

uint32_t waitMilliseconds(const std::string& v) {
    // The clamp comes first because converting a double beyond the 64-bit range is undefined.
    // "2.5" gives 2500, and text that is no number gives 0, which means no wait.
    double s = std::clamp(std::atof(v.c_str()), -WAIT_SECONDS_MAX, WAIT_SECONDS_MAX);
    return static_cast<uint32_t>(static_cast<int64_t>(std::trunc(s * 1000.0))); // the low 32 bits
}

// Whether a flag (without its '-') is one of the viewer's options.
bool isViewerOption(const std::string& text) {
    // These names must match the ones keyedOption handles: a key known only there would be applied
    // and still be recorded as refused.
    static const char* const KEYS[] = {"po", "c", "cf", "w", "wp", "hwnd", "svrname", "cwd"};
    const size_t eq = text.find('=');
    const std::string l = lower(text.substr(0, eq));
    if (eq != std::string::npos) return std::find(std::begin(KEYS), std::end(KEYS), l) != std::end(KEYS);
    return l == "tmp" || l == "p" || hasLetter(l, 'q') || hasLetter(l, 'i');
}

bool isConversionBit(uint32_t bit) {
    return bit == CONVERT_EPS || bit == CONVERT_HPGL || bit == CONVERT_BITMAP || bit == CONVERT_METAFILE;
}

} // namespace

const char* const TKF_USAGE =
    "Usage: tkfview [file.tkf] [options]\n"
    "\n"
    "  -c=N          convert at start-up: 1 EPS, 3 HP-GL, 5 bitmap, 8 metafile (SVG)\n"
    "  -cf=file      the output file of the conversions\n"
    "  -q            close once the conversions are done\n"
    "  -w=seconds    close that long after start-up\n"
    "  -p            print after start-up\n"
    "  -po=P|L       page orientation: portrait or landscape\n"
    "  -i            start minimised\n"
    "  -wp=l,t,w,h   window position and size\n"
    "  -tmp          the file is a temporary copy, removed at the end\n"
    "  -svrname=name the viewer pipe to listen on\n"
    "  -hwnd=N, -cwd=folder  accepted from the interpreter, without effect here\n"
    "  --help        this text\n";

bool CMyCmdLineInfo::keyedOption(const std::string& key, const std::string& value) {
    if (key == "po") {
        // Only the first letter counts, in either case, so "landscape" works like "L". Any other
        // value leaves the orientation as it was.
        char l = value.empty() ? 0 : static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
        if (l == 'P') settings_.pageOrientation = 1;
        if (l == 'L') settings_.pageOrientation = 2;
        return true;
    }
    if (key == "c") {
        // The mask keeps the shift below within 32 bits, so 33 acts as 1. Text that is no number
        // becomes 0, which is no conversion, and is refused.
        const uint32_t bit = static_cast<uint32_t>(std::atoi(value.c_str())) & 31;
        if (!isConversionBit(bit)) { // never done, so a run waiting for it would never close
            if (refused_.empty()) refused_ = "-c=" + value;
            return true;
        }
        options_.conversionBits |= 1u << bit;
        return true;
    }
    if (key == "cf") {
        options_.outputName = cutText(value);
        // False although the value is stored. For ParseParam this only means going on to the file
        // name test, which a flag never passes.
        return false;
    }
    if (key == "w") {
        options_.waitMs = waitMilliseconds(value);
        return true;
    }
    if (key == "wp") {
        int l, t, w, h;
        // All four numbers must be read, or the earlier position stands.
        if (std::sscanf(value.c_str(), "%d,%d,%d,%d", &l, &t, &w, &h) == 4)
            settings_.windowPosition = SizedRect::fromCorner(l, t, w, h);
        return false;
    }
    if (key == "hwnd") {
        options_.hostWindow = parseHostWindow(value);
        tkfTracef(2, "TKFVIEW decoded Orvex hWnd from cmdline hWnd=%llx", static_cast<unsigned long long>(options_.hostWindow));
        return true;
    }
    if (key == "svrname") {
        options_.serverName = cutText(value);
        return true;
    }
    return key == "cwd"; // the starter's working folder: known, nothing to do
}

bool CMyCmdLineInfo::ParseViewerOption(bool isFlag, const std::string& text) {
    if (!isFlag) return false;
    size_t eq = text.find('=');
    // Only the key is lowered; the value keeps its case, which matters for file and pipe names.
    if (eq != std::string::npos) return keyedOption(lower(text.substr(0, eq)), text.substr(eq + 1));
    std::string l = lower(text);
    // Each of these returns assigns the option and yields true. The first match wins, so a flag
    // holding both letters, such as "qi", sets quit and not minimised.
    if (l == "tmp") return options_.pendingTemporary = true;
    if (l == "p") return options_.print = true;
    if (hasLetter(text, 'q')) return options_.quit = true;
    if (hasLetter(text, 'i')) return options_.minimised = true;
    return false;
}

void CMyCmdLineInfo::ParseParam(const std::string& text, bool isFlag, bool isLast) {
    // "--help" arrives as "-help", since tkfParseArguments has cut one '-'.
    if (isFlag && text == "-help") {
        help_ = true;
        return;
    }
    if (isFlag && !isViewerOption(text) && refused_.empty()) refused_ = "-" + text;
    // Set by options as well as by file names, so opensFile() can be true while fileName() is
    // empty.
    shellOpen_ = true;
    if (ParseViewerOption(isFlag, text)) return;
    if (!isFlag && fileName_.empty()) fileName_ = text;
}

void ParseCommandString(CMyCmdLineInfo& info, const std::string& text) {
    size_t at = 0;
    while (at < text.size()) {
        // A '-' inside a word starts no option: in "my-plot.tkf -q" the first one follows a 'y'
        // and is skipped, and only "q" is parsed.
        size_t minus = text.find('-', at);
        while (minus != std::string::npos && minus > 0 && text[minus - 1] != ' ') minus = text.find('-', minus + 1);
        if (minus == std::string::npos) return;
        size_t end = text.find(' ', minus);
        if (end == std::string::npos) end = text.size();
        info.ParseViewerOption(true, text.substr(minus + 1, end - minus - 1));
        at = end + 1;
    }
}

// Without a blank, find gives npos and the whole text is the name.
std::string commandStringFile(const std::string& text) { return text.substr(0, text.find(' ')); }

void tkfParseArguments(CMyCmdLineInfo& info, int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // A lone "-" counts as a flag with empty text, so it ends up in refused_ and is not taken
        // as a file name.
        bool flag = !a.empty() && a[0] == '-';
        info.ParseParam(flag ? a.substr(1) : a, flag, i == argc - 1);
    }
}
