// asciiconv's settings, variable lists and the entry points of its command language, driver and
// readers. Not the data-set format itself (files/datasets/datasetformat.h).
#pragma once

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/paths.h"
#include "files/datasets/datasetformat.h"

constexpr int32_t AC_FILE_NAME_MAX = 1023;  // command-file argument, characters
constexpr int32_t AC_STMT_NAME_MAX = 1020;  // INPUT and OUTPUT names, characters
constexpr size_t AC_PATH_BUFFER = PATH_ABS_MAX + 1; // room for an absolutised name
constexpr uint32_t AC_NAME_WIDTH = DATASET_V96_NAME_WIDTH; // variable names, bytes
constexpr int32_t AC_PACKED_NAME_MAX = 8;   // names in the packed grammar
constexpr int32_t AC_ZERO_FILL_MAX = 32;    // digits of a generated number: no wider than a name
constexpr uint32_t AC_BLOCK = 131072;       // input pieces, output blocks, statements, records
constexpr int32_t AC_CHAR_TEXT = 8;         // bytes of text one element holds
constexpr int32_t AC_WORK_MAX = 79;         // characters of a packed numeric work string
constexpr int AC_STATUS_FATAL = -1;
constexpr int AC_STATUS_DATA_ERROR = 2;     // a reader stopped at bad data; earlier rows kept
constexpr int AC_STATUS_USAGE = 1;          // an option it does not know: nothing read or written

enum class AcLayout { Soft, HardChar, HardLine, Row, Packed };

// Reader results.
constexpr int AC_READ_DONE = 0;
constexpr int AC_READ_NO_MEMORY = 1;
constexpr int AC_READ_WRITE_FAILED = 2;
constexpr int AC_READ_DATA_ERROR = 3;

constexpr uint8_t AC_MARK_CHAR = 1;
constexpr uint8_t AC_MARK_CUT = 255;

struct AcVar {
    char name[AC_NAME_WIDTH];
    uint8_t type = 1;     // 1 numeric, 0 character
    uint8_t decimals = 0; // packed only
    int32_t start = 0;
    int32_t width = 0;
};

struct AcOutVar {
    int32_t index;
    char name[AC_NAME_WIDTH];
    uint8_t type;
};

struct AcSettings {
    char command[AC_PATH_BUFFER] = {};
    char input[AC_PATH_BUFFER] = {};
    char output[AC_PATH_BUFFER] = {};
    int32_t outType = 0; // 0 unset
    int32_t complexFactor = 1;
    char msym = '.';
    bool append = false, check = true, noData = false, vpad = true, preserveCase = false;
    int32_t errors = 0;
    bool msymFailed = false;
    bool noc = false;

    AcLayout layout = AcLayout::Soft;
    char delimiter = ',';
    bool terminator = false;
    int32_t recordLength = 0;
    std::vector<AcVar> invars;
    std::vector<AcOutVar> outvars;
    bool charSelected = false;
    bool truncationNote = false;
};

// A fatal stop: the message (possibly empty) and the status; main prints and cleans up.
struct AcStop {
    std::string message;
    int status = AC_STATUS_FATAL;
};
[[noreturn]] void acFatal(const std::string& message);

// Run state shared by the driver and the readers.
struct AcRun {
    AcSettings* s = nullptr;
    FILE* out = nullptr;             // working file, appending
    FILE* in = nullptr;              // input, raw bytes
    uint64_t rows = 0;
    std::vector<uint8_t> marks;      // per input variable
    uint64_t int16OutOfRange = 0;    // 2-byte values whose low 16 bits were kept
};

// Command language.
// The command line's options: --help prints the usage (*status 0), an option it does not know is
// named on standard error with the usage (*status AC_STATUS_USAGE); true when the run goes on.
bool acOptions(int argc, char** argv, int* status);
void acArguments(AcSettings& s, int argc, char** argv);
void acPrintBanner();
void acPrintSummary();
std::string acReadCommandFile(const AcSettings& s);
void acPassSettings(AcSettings& s, const std::string& text);
void acPassInvar(AcSettings& s, const std::string& text);
void acPassOutvar(AcSettings& s, const std::string& text);
// One statement from pos on (comments dropped, tabs expanded); false at the end of the text.
bool acNextStatement(const std::string& text, size_t& pos, std::string& stmt);
void acApplyCaseRule(const AcSettings& s, char* name, uint8_t type);

// Driver: the whole run; returns the exit status or throws AcStop.
// Working files are named AC_WORK_PREFIX, the process id, '.' and six letters, in the data
// set's folder: a run removes those that ended processes left there.
constexpr const char* AC_WORK_PREFIX = "out_asciiconv-"; // "out_", and distinct from a user's out_ files
struct AcWorking {
    char name[AC_PATH_BUFFER] = {};
    volatile std::sig_atomic_t created = false; // a working file of this run, removed on a fatal stop or a signal
};
int acRun(AcSettings& s, AcWorking& w, int argc, char** argv);

// Output elements and blocks.
bool acIsMissingBits(uint64_t bits);
uint64_t acMissingBits();
void acStoreElement(AcRun& r, uint64_t bits, void* dest, bool truncate);
struct AcBlock {
    std::vector<uint8_t> bytes;
    size_t rowSize = 0, rowsMax = 0, rowsHeld = 0;
    uint8_t* nextRow();
    bool flush(AcRun& r); // writes the held rows; false on a failed write
};
bool acBlockInit(AcBlock& b, size_t rowSize);
void acDumpBytes(const uint8_t* p, size_t n);
// The length of the longest decimal number at p (sign, digits with a point, exponent); 0: none.
size_t acNumberLength(const char* p);
double acNumberValue(const char* p, size_t n);

int acConvertDelimited(AcRun& r);
int acConvertPacked(AcRun& r, int64_t fileSize);
