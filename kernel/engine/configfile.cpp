// The configuration file reader. Pass 1 finds the ORVEXDIR line; pass 2 applies every key.
// File text is untrusted: every value is bounded by its field, and $(NAME) expansion is
// bounded in rounds and length so a self-referencing variable fails instead of hanging.
#include "engine/configfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include <strings.h>

#include "compiler/srcpaths.h"
#include "state/enginelog.h"
#include "base/errortable.h"
#include "engine/engineerror.h"
#include "base/enginepaths.h"
#include "engine/enginesetup.h"
#include "engine/foreignlib.h"
#include "base/globallocks.h"
#include "base/paths.h"
#include "state/workspace.h"
#include "palettes/guipalette.h"

// Reads a settings file into a Workspace and some variables outside it. The file is read twice,
// because a line may use $(ORVEXDIR) before the line that sets it. For each line cfgReadLine joins
// continuations and cuts comments, expandReferences replaces $(NAME) and notes where folder names
// landed, findKey turns the key into a table index, and applyKey stores the value. An error number
// other than 0 stops the reading, but settings already stored stay.
const char* const configKeyTable[CFG_TABLE_COUNT] = {
    "src_path", "lib_path", "err_path", "log_file", "loadexe_path", "save_path", "loadm_path",
    "loadp_path", "loads_path", "tmp_path", "autoload", "autodelete", "declare_warn", "compiler_trace",
    "enter_execute", "user_lib", "orvex_lib", "complex_numbers", "complex_char", "lpwidth", "outwidth",
    "precision", "crout_tol", "chol_tol", "screen", "print", "lprint", "tab_size", "escape_char",
    "case_sensitivity", "insert_mode", "alt_editor", "local_names", "translator", "transtrack",
    "ctrl_z", "workspace", "workspace_path", "devdebug", "progspace", "maxglobals", "maxlocals",
    "stop_on_esc", "unix_shell", "translator_name", "translated_file", "line_numbers", "cmd_filter",
    "file_permissions", "show_pid", "trace_files", "debug_files", "signed_zeros", "warp_pointer",
    "cache_size", "debugger_color", "dlib_path", "swap_check", "make", "dat_fmt_version",
    "maxprocsize", "coreleft_val", "unix_spooler_cmd", "win_printer_device", "maxdeclet", "exitlog",
    "maxproclocals", "extra_lib_path", "prompt_hist_num", "no_dlclose", "hex_tid", "gui_working_dir",
    "dataloop_case", "PACKAGEDIR", "palette_path", "chained_plus_minus",
    "atomic_elem_single_numeric_index", "policy_allow_fn_iter", "df_lru_cache_size",
    "policy_scalar_df_indexing", "policy_check_df_header_dupes", "policy_formula_auto_infer",
    "fred_api_key",
    "ORVEX25_CFG", "orvex.cfg",
};

namespace {
// Each enumerator is the index of its name in configKeyTable, so a new key goes in at the same
// place in both. The assert below compares only the count: two swapped entries would compile and
// send values to the wrong settings.
enum ConfigKey : int32_t {
    K_SRC_PATH, K_LIB_PATH, K_ERR_PATH, K_LOG_FILE, K_LOADEXE_PATH, K_SAVE_PATH, K_LOADM_PATH,
    K_LOADP_PATH, K_LOADS_PATH, K_TMP_PATH, K_AUTOLOAD, K_AUTODELETE, K_DECLARE_WARN,
    K_COMPILER_TRACE, K_ENTER_EXECUTE, K_USER_LIB, K_ORVEX_LIB, K_COMPLEX_NUMBERS, K_COMPLEX_CHAR,
    K_LPWIDTH, K_OUTWIDTH, K_PRECISION, K_CROUT_TOL, K_CHOL_TOL, K_SCREEN, K_PRINT, K_LPRINT,
    K_TAB_SIZE, K_ESCAPE_CHAR, K_CASE_SENSITIVITY, K_INSERT_MODE, K_ALT_EDITOR, K_LOCAL_NAMES,
    K_TRANSLATOR, K_TRANSTRACK, K_CTRL_Z, K_WORKSPACE, K_WORKSPACE_PATH, K_DEVDEBUG, K_PROGSPACE,
    K_MAXGLOBALS, K_MAXLOCALS, K_STOP_ON_ESC, K_UNIX_SHELL, K_TRANSLATOR_NAME, K_TRANSLATED_FILE,
    K_LINE_NUMBERS, K_CMD_FILTER, K_FILE_PERMISSIONS, K_SHOW_PID, K_TRACE_FILES, K_DEBUG_FILES,
    K_SIGNED_ZEROS, K_WARP_POINTER, K_CACHE_SIZE, K_DEBUGGER_COLOR, K_DLIB_PATH, K_SWAP_CHECK,
    K_MAKE, K_DAT_FMT_VERSION, K_MAXPROCSIZE, K_CORELEFT_VAL, K_UNIX_SPOOLER_CMD,
    K_WIN_PRINTER_DEVICE, K_MAXDECLET, K_EXITLOG, K_MAXPROCLOCALS, K_EXTRA_LIB_PATH,
    K_PROMPT_HIST_NUM, K_NO_DLCLOSE, K_HEX_TID, K_GUI_WORKING_DIR, K_DATALOOP_CASE, K_PACKAGEDIR,
    K_PALETTE_PATH, K_CHAINED_PLUS_MINUS, K_ATOMIC_ELEM, K_POLICY_ALLOW_FN_ITER, K_DF_LRU_CACHE_SIZE,
    K_POLICY_SCALAR_DF_INDEXING, K_POLICY_CHECK_DF_HEADER_DUPES, K_POLICY_FORMULA_AUTO_INFER,
    K_FRED_API_KEY,
};
static_assert(K_FRED_API_KEY == CFG_KEY_COUNT - 1);

constexpr double CORELEFT_UNIT = 1048576.0;
constexpr int32_t LPWIDTH_MAX = 256;
constexpr int32_t DAT_FMT_DEFAULT = 96;
constexpr size_t ORVEXDIR_LEN = 8;        // the letters of "ORVEXDIR"
constexpr const char* FRED_KEY_ENV = "ORVEX_FRED_API_KEY";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

void logValueMessage(const char* format, const char* key) {
    char msg[256];
    std::snprintf(msg, sizeof msg, format, key);
    mtengLog(0, msg);
}

void logInvalid(const char* key) {
    logValueMessage("Invalid value for '%s' in configuration file, ignored.\n", key);
}

// On means that the lowercase letters on appear somewhere in the value. Anything else, ON and an
// empty value included, is off.
bool onOff(const std::string& v) { return v.find("on") != std::string::npos; }

int64_t leadingInteger(const std::string& v, int base = 10) {
    errno = 0;
    long long n = std::strtoll(v.c_str(), nullptr, base);
    return n; // strtoll saturates; no digits gives 0
}

double leadingReal(const std::string& v) { return std::strtod(v.c_str(), nullptr); }

// A size key's value, clamped to [lo, hi] with a message when it had to be.
int32_t clampedSize(const std::string& v, const char* key, int64_t lo, int64_t hi) {
    int64_t n = leadingInteger(v);
    if (n < lo || n > hi) {
        char msg[256];
        std::snprintf(msg, sizeof msg, "Value for '%s' in configuration file out of range, %lld used.\n", key,
                      (long long)(n < lo ? lo : hi));
        mtengLog(0, msg);
        n = n < lo ? lo : hi;
    }
    return int32_t(n);
}

// Copies a value into a fixed field; a value too long is refused with a message.
bool storeText(char* field, size_t size, const std::string& v, const char* key) {
    // The terminator needs a byte too, so a field of size 8 takes at most 7 characters. A refused
    // value leaves the field as it was.
    if (v.size() >= size) {
        logValueMessage("Value for '%s' in configuration file too long, ignored.\n", key);
        return false;
    }
    std::memcpy(field, v.c_str(), v.size() + 1);
    return true;
}

// path: slashes native; an empty value leaves the setting alone.
void storePath(char* field, std::string v, const char* key, bool folder) {
    if (v.empty()) return;
    pathToNative(v);
    if (folder && v.back() != '/') v += '/';
    // field must be WS_PATH_LEN bytes long, as the pointer carries no size. The folder slash is
    // already in v, so a folder that fits only without its slash is refused.
    storeText(field, WS_PATH_LEN, v, key);
}

char* dupString(const std::string& v) {
    char* p = static_cast<char*>(std::malloc(v.size() + 1));
    if (p) std::memcpy(p, v.c_str(), v.size() + 1);
    return p;
}

std::string nativeSlashes(std::string v) {
    pathToNative(v);
    return v;
}

// A list value as the list reader takes it: split at the ';' the line has outside the folders
// its references named (a home folder's own ';' is part of its name), each entry's slashes
// native and quoted where it holds a ';'.
std::string listValue(const std::string& v, const CfgFolderSpans& folders) {
    std::string out, entry;
    size_t span = 0;
    bool first = true;
    auto flush = [&]() {
        if (!first) out += ';';
        first = false;
        out += pathListQuote(nativeSlashes(entry));
        entry.clear();
    };
    // With /h;x/a;/b and a folder span from 0 to 4, the semicolon at 2 lies inside the folder and
    // is kept, while the one at 6 splits, giving /h;x/a and /b. Spans come in rising order, so one
    // index moving forward is enough.
    for (size_t i = 0; i < v.size(); ++i) {
        while (span < folders.size() && folders[span].second <= i) ++span;
        const bool inFolder = span < folders.size() && folders[span].first <= i;
        if (v[i] == ';' && !inFolder) flush();
        else entry += v[i];
    }
    flush();
    return out;
}

// The effective path lists follow the configured ones; pattern expansion belongs to the
// library module and happens when it rebuilds them.
int32_t replacePathList(char** configured, char** effective, const std::string& v, const char* prefix) {
    // Both copies are made before an old list is freed, so a failed allocation returns 30 with the
    // old lists in place. For prefix /inc and value /a;/b, configured keeps /a;/b and effective
    // becomes /inc;/a;/b.
    char* c = dupString(v);
    std::string eff = prefix && *prefix ? std::string(prefix) + ";" + v : v;
    char* e = dupString(eff);
    if (!c || !e) {
        std::free(c);
        std::free(e);
        return 30;
    }
    std::free(*configured);
    std::free(*effective);
    *configured = c;
    *effective = e;
    return 0;
}

void setPolicyBit(Workspace* ws, int bit, bool on) {
    if (on)
        ws->policy |= (1u << bit);
    else
        ws->policy &= ~(1u << bit);
}

// The two keys stand on separate lines in either order, but the workspace keeps one combined
// number. They are gathered here and joined in readBothPasses after the last line.
struct PassState {
    bool autoload;
    bool autodelete;
};

// Applies one key; 0 or an error number that ends the reading.
// folders: where the value holds the folders its references named.
int32_t applyKey(Workspace* ws, int32_t key, const std::string& value, const CfgFolderSpans& folders, PassState& st) {
    const char* name = configKeyTable[key];
    switch (key) {
    case K_SRC_PATH: {
        int32_t e = replacePathList(&ws->srcPathConfigured, &ws->srcPath, listValue(value, folders), ws->includeDirs);
        return e ? e : srcPathRebuild(ws); // patterns expanded, #includedir folders in front
    }
    case K_EXTRA_LIB_PATH: {
        int32_t e = replacePathList(&ws->extraLibPathConfigured, &ws->extraLibPath, listValue(value, folders), nullptr);
        return e ? e : libPathRebuild(ws);
    }
    case K_LIB_PATH: storePath(ws->libPath, value, name, false); break;
    case K_ERR_PATH: storePath(ws->errPath, value, name, false); break;
    case K_LOG_FILE: storePath(ws->logFile, value, name, false); break;
    case K_LOADEXE_PATH: storePath(ws->loadexePath, value, name, true); break;
    case K_SAVE_PATH: storePath(ws->savePath, value, name, false); break;
    case K_LOADM_PATH: storePath(ws->loadmPath, value, name, false); break;
    case K_LOADP_PATH: storePath(ws->loadpPath, value, name, false); break;
    case K_LOADS_PATH: storePath(ws->loadsPath, value, name, false); break;
    case K_TMP_PATH: storePath(ws->tmpPath, value, name, false); break;
    case K_DLIB_PATH: storePath(ws->dlibPath, value, name, true); break;
    case K_AUTOLOAD: st.autoload = onOff(value); break;
    case K_AUTODELETE: st.autodelete = onOff(value); break;
    case K_DECLARE_WARN: ws->declareWarn = onOff(value); break;
    case K_COMPILER_TRACE:
        // The first match wins, so a value holding both file and line selects file.
        if (value.find("off") != std::string::npos) ws->compilerTrace = COMPILER_TRACE_OFF;
        else if (value.find("file") != std::string::npos) ws->compilerTrace = COMPILER_TRACE_FILE;
        else if (value.find("line") != std::string::npos) ws->compilerTrace = COMPILER_TRACE_LINE;
        else if (value.find("symbol") != std::string::npos) ws->compilerTrace = COMPILER_TRACE_SYMBOL;
        else logInvalid(name);
        break;
    case K_USER_LIB: ws->userLib = onOff(value); break;
    case K_ORVEX_LIB: ws->orvexLib = onOff(value); break;
    case K_COMPLEX_NUMBERS: ws->complexNumbers = onOff(value); break;
    case K_COMPLEX_CHAR: ws->complexChar = value.empty() ? '\0' : value[0]; break;
    case K_LPWIDTH:
    case K_OUTWIDTH: {
        int64_t n = leadingInteger(value);
        // A width outside 0 to 256 is ignored, not clamped as the size keys are. lpwidth is stored
        // in the workspace, outwidth in a variable outside it.
        if (n < 0 || n > LPWIDTH_MAX) {
            logInvalid(name);
        } else if (key == K_LPWIDTH) {
            ws->lpWidth = int32_t(n);
        } else {
            engOutWidth.store(int32_t(n));
        }
        break;
    }
    case K_CROUT_TOL: ws->croutTol = leadingReal(value); break;
    case K_CHOL_TOL: ws->cholTol = leadingReal(value); break;
    case K_SCREEN: ws->screenOn = onOff(value); break;
    case K_ALT_EDITOR:
        if (!value.empty()) storeText(ws->editor, sizeof ws->editor, value, name);
        break;
    case K_TRANSLATOR: ws->translator = onOff(value); break;
    case K_TRANSTRACK: ws->transtrack = onOff(value); break;
    case K_MAXGLOBALS:
        // The clamp applies to the number in the file. The extra 1 here, the extra 4 for maxlocals
        // and the doubling for maxdeclet come afterwards, so the stored number can lie above the
        // limit.
        ws->symbolCapacity = clampedSize(value, name, CFG_MIN_MAXGLOBALS, CFG_MAX_SIZE) + 1;
        break;
    case K_MAXLOCALS:
        ws->stackSize = clampedSize(value, name, CFG_MIN_MAXLOCALS, CFG_MAX_SIZE) + 4;
        break;
    case K_MAXPROCLOCALS:
        ws->procLocalsLimit = clampedSize(value, name, CFG_MIN_MAXPROCLOCALS, CFG_MAX_SIZE);
        break;
    case K_MAXDECLET:
        ws->declBufferSize = 2 * clampedSize(value, name, CFG_MIN_MAXDECLET, CFG_MAX_MAXDECLET);
        break;
    case K_DF_LRU_CACHE_SIZE:
        ws->lruCapacity = clampedSize(value, name, CFG_MIN_LRU, CFG_MAX_SIZE);
        break;
    case K_UNIX_SHELL:
        if (!value.empty()) storeText(ws->unixShell, sizeof ws->unixShell, value, name);
        break;
    case K_LINE_NUMBERS: ws->lineNumbers = onOff(value); break;
    // Read as octal, so 644 becomes 420, and cut to the low twelve bits.
    case K_FILE_PERMISSIONS: ws->filePermissions = int32_t(leadingInteger(value, 8) & 07777); break;
    case K_TRACE_FILES: ws->traceFiles = onOff(value); break;
    case K_SIGNED_ZEROS: ws->signedZeros = onOff(value); break;
    case K_CACHE_SIZE: engCacheSize.store(int32_t(leadingInteger(value))); break;
    case K_MAKE: ws->make = onOff(value); break;
    case K_DAT_FMT_VERSION: {
        // The first character is skipped, so v92 gives 92. A number other than 92 or 96, or a
        // value of one character, ends as 96.
        int64_t n = value.size() > 1 ? leadingInteger(value.substr(1)) : 0;
        ws->datFmtVersion = (n == 92 || n == 96) ? int32_t(n) : DAT_FMT_DEFAULT;
        break;
    }
    // The value is scaled, so 1.5 is stored as 1572864.
    case K_CORELEFT_VAL: ws->coreleft = leadingReal(value) * CORELEFT_UNIT; break;
    case K_UNIX_SPOOLER_CMD:
        if (!value.empty()) storeText(ws->spoolerCommand, sizeof ws->spoolerCommand, value, name);
        break;
    case K_WIN_PRINTER_DEVICE:
        if (!value.empty()) storeText(ws->printerDevice, sizeof ws->printerDevice, value, name);
        break;
    case K_EXITLOG: engExitLog.store(onOff(value)); break;
    case K_PROMPT_HIST_NUM: engPromptHistNum.store(int32_t(leadingInteger(value))); break;
    case K_NO_DLCLOSE: engNoDlclose.store(onOff(value)); break;
    case K_HEX_TID: engHexTid.store(onOff(value)); break;
    case K_GUI_WORKING_DIR:
        if (value.find("cwd") != std::string::npos) engGuiWorkingDir.store(1);
        else if (value.find("last") != std::string::npos) engGuiWorkingDir.store(2);
        else logValueMessage("Invalid value for '%s' in configuration file, set to 'cwd' or 'last'.\n", name);
        break;
    case K_DATALOOP_CASE: engDataloopCase.store(onOff(value)); break;
    case K_PACKAGEDIR: {
        // The copy is made before the old folder is freed. Lines further down see the new folder,
        // since readSettings passes ws->packageDir again for each line; a line that sets it from
        // $(PACKAGEDIR) still gets the former one if there was one.
        char* p = dupString(nativeSlashes(value));
        if (!p) return 30;
        std::free(ws->packageDir);
        ws->packageDir = p;
        break;
    }
    case K_PALETTE_PATH: GUI_SetColorPalettePath(nativeSlashes(value).c_str()); break;
    case K_CHAINED_PLUS_MINUS: ws->chainedOps[0].enabled = onOff(value); break;
    case K_ATOMIC_ELEM: ws->singleNumericIndex = onOff(value); break;
    case K_POLICY_ALLOW_FN_ITER: setPolicyBit(ws, 0, onOff(value)); break;
    case K_POLICY_SCALAR_DF_INDEXING: setPolicyBit(ws, 1, onOff(value)); break;
    case K_POLICY_CHECK_DF_HEADER_DUPES: setPolicyBit(ws, 2, onOff(value)); break;
    case K_POLICY_FORMULA_AUTO_INFER: setPolicyBit(ws, 3, onOff(value)); break;
    case K_FRED_API_KEY: // a secret: cut to its field, never logged
        std::snprintf(ws->fredApiKey, sizeof ws->fredApiKey, "%.*s", int(CFG_FRED_KEY_MAX), value.c_str());
        break;
    default: break; // accepted keys without effect
    }
    return 0;
}

// Ignores case and searches only the first CFG_KEY_COUNT entries, so the names after the last key
// in the table cannot be used as keys.
int32_t findKey(const std::string& key) {
    for (int32_t i = 0; i < CFG_KEY_COUNT; ++i)
        if (strcasecmp(key.c_str(), configKeyTable[i]) == 0) return i;
    return -1;
}

int32_t failExpansion(int32_t errnum) {
    engSetError(errnum);
    return errnum;
}

// The shared loop of both expansions; `lookup` gives a name's value or null.
// A value that `lookup` marks as a folder (ORVEXDIR, PACKAGEDIR: already expanded) is not read
// again, so a '$' in a home folder's name stays a character; other values are expanded in turn.
template <class Lookup>
int32_t expandReferences(std::string& line, Lookup lookup, CfgFolderSpans* folders = nullptr) {
    size_t from = 0; // where the next reference is looked for
    // round goes up by one for each reference replaced, so a line with very many plain references
    // meets the same limit as one that refers to itself.
    for (int32_t round = 0;; ++round) {
        size_t d = from;
        for (;; ++d) {
            d = line.find('$', d);
            if (d == std::string::npos) return 0;
            // Only the search passes over the pair; the backslash stays in the line.
            if (d == 0 || line[d - 1] != '\\') break; // \$ is not a reference
        }
        if (round >= CFG_MAX_EXPANSIONS) return failExpansion(ERR_CHARACTER_ARGUMENT_TOO_LONG); // a reference that never ends
        if (d + 1 >= line.size() || line[d + 1] != '(') return failExpansion(ERR_MISSING_LEFT_PARENTHESIS);
        size_t close = line.find(')', d + 2);
        if (close == std::string::npos) return failExpansion(ERR_MISSING_RIGHT_PARENTHESIS);
        std::string name = line.substr(d + 2, close - d - 2);
        if (name.size() > size_t(CFG_NAME_MAX)) return failExpansion(ERR_CHARACTER_ARGUMENT_TOO_LONG);
        int32_t rc = 0;
        bool folder = false;
        const char* value = lookup(name, rc, folder);
        if (rc) return failExpansion(rc);
        if (!value) return failExpansion(ERR_ENVIRONMENT_VARIABLE_REFERENCED_BUT);
        // The new length is worked out before the replacement, so the line never grows past the
        // limit. For a$(X)b with X set to yz, d is 1 and close is 4: 6 - 4 + 2 = 4, the length of
        // ayzb.
        size_t grown = line.size() - (close + 1 - d) + std::strlen(value);
        if (grown > CFG_MAX_LINE) return failExpansion(ERR_CHARACTER_ARGUMENT_TOO_LONG);
        line.replace(d, close + 1 - d, value);
        // Staying at d makes the next search read the new value and expand references inside it. A
        // folder is stepped over, which also keeps its recorded span right, as later replacements
        // lie behind it.
        from = folder ? d + std::strlen(value) : d;
        if (folder && folders) folders->emplace_back(d, from); // later references come after it
    }
}
} // namespace

// Returns false only when nothing was left to read. A line with just a comment gives true and an
// empty string, so callers must accept empty lines. The last line needs no newline, and a
// continuation cut off by the end of the file returns what was gathered so far.
bool cfgReadLine(std::string& line, FILE* f) {
    line.clear();
    bool readAny = false;
    std::string phys;
    for (;;) {
        phys.clear();
        int c;
        bool got = false;
        while ((c = std::fgetc(f)) != EOF) {
            got = true;
            if (c == '\n') break;
            phys.push_back(char(c));
        }
        if (!got) break; // end of file (or a read error, which ends it the same way)
        readAny = true;
        const size_t nul = phys.find('\0');
        if (nul != std::string::npos) phys.resize(nul); // a value ends at a NUL byte
        while (!phys.empty() && (phys.back() == '\r' || phys.back() == '\n')) phys.pop_back();
        if (phys.empty()) continue; // neither ends nor breaks a continuation
        // Tested after the carriage return is removed, so files with CRLF line ends can continue
        // lines too. A blank after the backslash prevents the joining, and blanks at the start of
        // the next line are kept.
        if (phys.back() == '\\') {
            phys.pop_back();
            line += phys;
            continue;
        }
        line += phys;
        break;
    }
    // Runs on the joined line, so a # in one part also removes the parts joined after it. The
    // blanks before it go as well, so they do not end up in the value.
    size_t hash = line.find('#');
    if (hash != std::string::npos) {
        while (hash > 0 && isBlank(line[hash - 1])) --hash;
        line.erase(hash);
    }
    return readAny;
}

// The two folder names are answered before the environment is asked, so a variable called ORVEXDIR
// does not override the setting. Without a packageDir, PACKAGEDIR comes from the environment and,
// not being marked as a folder, has its own references expanded.
int32_t cfgExpandNames(std::string& line, const std::string& orvexdir, const char* packageDir, CfgFolderSpans* folders) {
    return expandReferences(
        line,
        [&](const std::string& name, int32_t&, bool& folder) -> const char* {
            folder = name == "ORVEXDIR" || (name == "PACKAGEDIR" && packageDir);
            if (name == "ORVEXDIR") return orvexdir.c_str();
            if (name == "PACKAGEDIR" && packageDir) return packageDir;
            return std::getenv(name.c_str());
        },
        folders);
}

// Serves the line that defines ORVEXDIR. The name has no value yet at that point, so a reference
// to it ends with 499 and is not looked up in the environment.
int32_t cfgExpandOrvexdir(std::string& line) {
    return expandReferences(line, [&](const std::string& name, int32_t& rc, bool&) -> const char* {
        if (name == "ORVEXDIR") {
            rc = 499;
            return nullptr;
        }
        return std::getenv(name.c_str());
    });
}

namespace {
// Pass 1: the value of the first valid ORVEXDIR line, or empty; 0 or an error number.
int32_t readOrvexdir(FILE* f, std::string& value) {
    std::string line;
    value.clear();
    while (cfgReadLine(line, f)) {
        // The name must start the line in capitals with no blank before it, whereas findKey
        // ignores case.
        if (line.compare(0, ORVEXDIR_LEN, "ORVEXDIR") != 0) continue;
        if (int32_t rc = cfgExpandOrvexdir(line)) {
            mtengLog(rc, "get_orvexdir() failed");
            return rc;
        }
        size_t p = ORVEXDIR_LEN;
        while (p < line.size() && isBlank(line[p])) ++p;
        // Passes over longer names that begin the same way, such as ORVEXDIRS = x, and goes on
        // looking.
        if (p >= line.size() || line[p] != '=') continue;
        ++p;
        while (p < line.size() && isBlank(line[p])) ++p;
        value = nativeSlashes(line.substr(p));
        // The first valid line settles the folder, even with an empty value.
        return 0;
    }
    return 0;
}

int32_t readSettings(FILE* f, Workspace* ws, const std::string& orvexdir, PassState& st) {
    std::string line;
    while (cfgReadLine(line, f)) {
        if (line.empty()) continue;
        CfgFolderSpans folders;
        // The whole line is expanded before its key is known, so a bad reference ends the reading
        // even under a key that would be ignored.
        if (int32_t rc = cfgExpandNames(line, orvexdir, ws->packageDir, &folders)) return rc;
        size_t p = 0;
        while (p < line.size() && isBlank(line[p])) ++p;
        if (p >= line.size()) continue;
        size_t k = p;
        while (k < line.size() && !isBlank(line[k]) && line[k] != '=') ++k;
        // The key ends at a blank or an equals sign, and the step after it skips a run of both, so
        // autoload on and autoload = on read the same.
        std::string key = line.substr(p, k - p);
        while (k < line.size() && (isBlank(line[k]) || line[k] == '=')) ++k;
        int32_t index = findKey(key);
        // Unknown keys are passed over without a message. The ORVEXDIR line, already used in pass
        // 1, ends here too.
        if (index < 0) continue;
        CfgFolderSpans inValue; // the same spans, counted from the value's start
        // With the folder /h, src_path = $(ORVEXDIR)/src expands to a line whose folder lies at 11
        // to 13 and whose value starts at 11, so the span becomes 0 to 2. A folder that ends
        // before the value is dropped.
        for (const auto& [from, to] : folders)
            if (to > k) inValue.emplace_back(from > k ? from - k : 0, to - k);
        if (int32_t rc = applyKey(ws, index, line.substr(k), inValue, st)) return rc;
    }
    return 0;
}

int32_t readBothPasses(FILE* f, Workspace* ws) {
    std::string orvexdir;
    if (int32_t rc = readOrvexdir(f, orvexdir)) return rc;
    std::rewind(f);

    // Sets the default home first; the file's folder replaces it only if it fits together with its
    // slash and terminator. The value for $(ORVEXDIR) is taken from homeDir afterwards, so both
    // agree in either case.
    engCopyHome(ws->homeDir);
    if (!orvexdir.empty()) {
        if (orvexdir.back() != '/') orvexdir += '/';
        if (orvexdir.size() < size_t(WS_PATH_LEN))
            std::memcpy(ws->homeDir, orvexdir.c_str(), orvexdir.size() + 1);
        else
            logValueMessage("Value for '%s' in configuration file too long, ignored.\n", "ORVEXDIR");
    }
    std::string dirValue = ws->homeDir;
    // Without its final slash the folder gives a single slash in $(ORVEXDIR)/src. homeDir itself
    // keeps the slash.
    if (!dirValue.empty() && dirValue.back() == '/') dirValue.pop_back();

    // The state is 1 for autoload with autodelete, 2 for autoload alone and 0 for neither;
    // autodelete without autoload also ends as 0. Starting from the present state lets a key
    // missing from the file keep its setting.
    PassState st{ws->autoloadState == 1 || ws->autoloadState == 2, ws->autoloadState == 1};
    if (int32_t rc = readSettings(f, ws, dirValue, st)) return rc;
    ws->autoloadState = st.autoload ? (st.autodelete ? 1 : 2) : 0;
    return 0;
}
} // namespace

// Returns 0, 28 if the file cannot be opened, or the number that ended the reading. ws must hold
// null or malloc pointers in its lists, since replacing a list frees the old one. After a failure
// the steps behind the reading, such as setting the error file prefix, do not run.
int32_t read_config_file(const char* path, Workspace* ws) {
    FILE* f = std::fopen(path, "r");
    if (!f) {
        mtengLog(28, path);
        engSetError(ERR_CANT_OPEN_CONFIGURATION_FILE);
        return 28;
    }
    int32_t rc;
    // The strings used in the reading may throw while the file is open. Catching here lets fclose
    // run and turns both exceptions into 30, the number that failed copies return as well.
    try {
        rc = readBothPasses(f, ws);
    } catch (const std::bad_alloc&) {
        rc = 30;
    } catch (const std::length_error&) {
        rc = 30;
    }
    std::fclose(f);
    if (rc) {
        engSetError(rc);
        return rc;
    }

    // The access key may come from the environment, so it need not be written into a file.
    if (ws->fredApiKey[0] == '\0')
        if (const char* k = std::getenv(FRED_KEY_ENV))
            std::snprintf(ws->fredApiKey, sizeof ws->fredApiKey, "%.*s", int(CFG_FRED_KEY_MAX), k);

    // Never the working folder, which may be read-only: an unset err_path or tmp_path means the
    // user's own folder in the temporary folder.
    char runFolder[ENG_PATH_LEN];
    std::string prefix = ws->errPath[0] ? ws->errPath : engRunFilesDir(runFolder);
    if (prefix.back() != '/') prefix += '/';
    prefix += "orvex.";
    // With an err_path of /e the result is /e/orvex. and a longer text is cut to the field.
    std::snprintf(ws->errorFile, sizeof ws->errorFile, "%s", prefix.c_str());

    if (ws->tmpPath[0] == '\0')
        engRunFilesDir(ws->tmpPath);
    else
        engPathValidateFolder(ws->tmpPath);
    return 0;
}
