// SAS, Stata and SPSS files over ReadStat.
#include "rsbridge/rsbridge.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "rsbridge/dtacheck.h"
#include "rsbridge/dtarows.h"
#include "rsbridge/rslib.h"
#include "rsbridge/textblock.h"

namespace {

enum class Format { Dta, Sav, Por, Sas7bdat, Xport, Unknown };

Format formatOf(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return Format::Unknown;
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (ext == "dta") return Format::Dta;
    if (ext == "sav" || ext == "zsav") return Format::Sav;
    if (ext == "por") return Format::Por;
    if (ext == "sas7bdat") return Format::Sas7bdat;
    if (ext == "xpt") return Format::Xport;
    return Format::Unknown;
}

// Hands texts to a caller's message outputs.
void giveMessages(const std::vector<std::string>& texts, void** messages, int32_t* count) {
    if (messages) *messages = textblockPack(texts);
    if (count) *count = messages && *messages ? int32_t(texts.size()) : 0;
}

template <class T>
T* copyOut(const std::vector<T>& v) {
    if (v.empty()) return nullptr;
    auto* p = static_cast<T*>(std::malloc(v.size() * sizeof(T)));
    if (p) std::memcpy(p, v.data(), v.size() * sizeof(T));
    return p;
}

// Column type codes of the header (rsbridge.h): numbers whose display format is a date or time.
enum TimeKind : int32_t { KIND_TEXT = 0, KIND_NUMBER = 1, KIND_DATE = 2, KIND_TIME = 3, KIND_DATETIME = 4 };

struct Variable {
    std::string name;
    bool text = false;
    int32_t kind = KIND_NUMBER;
    std::string labelSet;
};

// Display formats by name prefix (upper case, checked in order: a longer name before its prefix).
struct FormatPrefix {
    const char* prefix;
    TimeKind kind;
};

// SPSS: every date and time counts seconds since 1582-10-14 (a time of day: since midnight).
constexpr FormatPrefix SPSS_TIME_FORMATS[] = {
    {"DATETIME", KIND_DATETIME}, {"YMDHMS", KIND_DATETIME}, {"ADATE", KIND_DATE}, {"EDATE", KIND_DATE},
    {"JDATE", KIND_DATE},        {"SDATE", KIND_DATE},      {"DATE", KIND_DATE},  {"MOYR", KIND_DATE},
    {"QYR", KIND_DATE},          {"WKYR", KIND_DATE},       {"MTIME", KIND_TIME}, {"TIME", KIND_TIME},
};
// SAS: dates count days and dates with times seconds since 1960-01-01; a time of day seconds.
constexpr FormatPrefix SAS_TIME_FORMATS[] = {
    {"DATETIME", KIND_DATETIME}, {"DATEAMPM", KIND_DATETIME}, {"E8601DT", KIND_DATETIME}, {"B8601DT", KIND_DATETIME},
    {"NLDATM", KIND_DATETIME},   {"MDYAMPM", KIND_DATETIME},  {"DATE", KIND_DATE},        {"DDMMYY", KIND_DATE},
    {"MMDDYY", KIND_DATE},       {"YYMMDD", KIND_DATE},       {"MONYY", KIND_DATE},       {"YYMON", KIND_DATE},
    {"YYQ", KIND_DATE},          {"WEEKDATE", KIND_DATE},     {"WORDDATE", KIND_DATE},    {"WEEKDATX", KIND_DATE},
    {"WORDDATX", KIND_DATE},     {"E8601DA", KIND_DATE},      {"B8601DA", KIND_DATE},     {"JULIAN", KIND_DATE},
    {"NLDATE", KIND_DATE},       {"TIMEAMPM", KIND_TIME},     {"TIME", KIND_TIME},        {"HHMM", KIND_TIME},
    {"TOD", KIND_TIME},          {"E8601TM", KIND_TIME},      {"B8601TM", KIND_TIME},     {"NLTIME", KIND_TIME},
};

constexpr double SECONDS_PER_DAY = 86400;
constexpr double DAYS_1960_TO_1970 = 3653;     // the Stata and SAS epoch before the POSIX one
constexpr double DAYS_1582_TO_1970 = 141428;   // the SPSS epoch (1582-10-14) before the POSIX one
constexpr double STATA_MS_PER_SECOND = 1000;   // %tc counts milliseconds

template <size_t N>
int32_t kindByPrefix(const FormatPrefix (&table)[N], const std::string& name) {
    for (const FormatPrefix& f : table)
        if (name.rfind(f.prefix, 0) == 0) return f.kind;
    return KIND_NUMBER;
}

// The column type code of a number variable with this display format in a file of format f.
// Stata's %td and %d are days, %tc and %tC milliseconds; its weeks, months, quarters and years
// are counts of periods, not instants, and stay numbers.
int32_t timeKindOf(Format f, const char* format) {
    std::string name;
    for (const char* c = format ? format : ""; *c; ++c)
        if (*c != '%' && *c != '-') name.push_back(char(*c >= 'a' && *c <= 'z' ? *c - 'a' + 'A' : *c));
    switch (f) {
    case Format::Dta:
        if (name.rfind("TC", 0) == 0) return KIND_DATETIME;
        return name.rfind("TD", 0) == 0 || (name.rfind("D", 0) == 0 && name.rfind("DA", 0) != 0) ? KIND_DATE
                                                                                                  : KIND_NUMBER;
    case Format::Sav:
    case Format::Por: return kindByPrefix(SPSS_TIME_FORMATS, name);
    case Format::Sas7bdat:
    case Format::Xport: return kindByPrefix(SAS_TIME_FORMATS, name);
    case Format::Unknown: break;
    }
    return KIND_NUMBER;
}

// A stored date or time value as seconds since 1970-01-01 UTC (a time of day: since midnight).
double posixSeconds(Format f, int32_t kind, double v) {
    if (kind == KIND_TIME) return v;
    switch (f) {
    case Format::Dta:
        if (kind == KIND_DATETIME) return v / STATA_MS_PER_SECOND - DAYS_1960_TO_1970 * SECONDS_PER_DAY;
        return (v - DAYS_1960_TO_1970) * SECONDS_PER_DAY;
    case Format::Sav:
    case Format::Por: return v - DAYS_1582_TO_1970 * SECONDS_PER_DAY;
    case Format::Sas7bdat:
    case Format::Xport:
        if (kind == KIND_DATETIME) return v - DAYS_1960_TO_1970 * SECONDS_PER_DAY;
        return (v - DAYS_1960_TO_1970) * SECONDS_PER_DAY;
    case Format::Unknown: break;
    }
    return v;
}

// The text of a date or time column's value, as the loader's date formats show it.
std::string timeText(int32_t kind, double seconds) {
    constexpr double TIME_RANGE = 0x1p62; // far past any year gmtime shows, inside time_t
    if (!(std::fabs(seconds) < TIME_RANGE)) return "";
    const auto t = time_t(std::floor(seconds));
    std::tm parts{};
    if (!gmtime_r(&t, &parts)) return "";
    const char* layout = kind == KIND_DATE ? "%Y-%m-%d" : kind == KIND_TIME ? "%H:%M:%S" : "%Y-%m-%d %H:%M:%S";
    char buf[64];
    return std::strftime(buf, sizeof buf, layout, &parts) ? buf : "";
}

struct LabelSet {
    std::vector<double> values;
    std::vector<std::string> labels;
};

// The error texts of a parse; every parse's context derives from it.
struct ErrorSink {
    std::vector<std::string> errors;
    int64_t values = 0; // handed over so far by this read, for the stop test
};

// What a pass over a file gathers.
struct FileInfo : ErrorSink {
    Format format = Format::Unknown;
    int64_t rows = -1;
    std::vector<Variable> vars;
    std::map<std::string, LabelSet> labelSets;
    size_t labelNameMax = SIZE_MAX; // bytes of a label-set name field that may lack its terminator
    bool noMemory = false;          // a read's block did not fit in memory
};

FileInfo* infoOf(void* ctx) { return static_cast<FileInfo*>(static_cast<ErrorSink*>(ctx)); }

int onMetadata(readstat_metadata_t* m, void* ctx) {
    infoOf(ctx)->rows = readstat.get_row_count(m);
    return READSTAT_HANDLER_OK;
}

int onVariable(int index, readstat_variable_t* v, const char* valLabels, void* ctx) {
    auto* info = infoOf(ctx);
    if (index < 0) return READSTAT_HANDLER_ABORT;
    if (size_t(index) >= info->vars.size()) info->vars.resize(size_t(index) + 1);
    Variable& var = info->vars[size_t(index)];
    const char* name = readstat.variable_get_name(v);
    var.name = name ? name : "";
    var.text = readstat.variable_get_type_class(v) == READSTAT_TYPE_CLASS_STRING;
    var.kind = var.text ? KIND_TEXT : timeKindOf(info->format, readstat.variable_get_format(v));
    var.labelSet = valLabels ? std::string(valLabels, strnlen(valLabels, info->labelNameMax)) : "";
    return READSTAT_HANDLER_OK;
}

int onValueLabel(const char* set, readstat_value_t value, const char* label, void* ctx) {
    // Only labels of numbers have a level; text-keyed and tagged labels are left out.
    if (!set || readstat.value_type_class(value) != READSTAT_TYPE_CLASS_NUMERIC || readstat.value_is_tagged_missing(value))
        return READSTAT_HANDLER_OK;
    FileInfo* info = infoOf(ctx);
    LabelSet& ls = info->labelSets[std::string(set, strnlen(set, info->labelNameMax))];
    ls.values.push_back(readstat.double_value(value));
    ls.labels.emplace_back(label ? label : "");
    return READSTAT_HANDLER_OK;
}

void onError(const char* text, void* ctx) {
    std::string s = text ? text : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    if (!s.empty()) static_cast<ErrorSink*>(ctx)->errors.push_back(s);
}

readstat_error_t parseFormat(readstat_parser_t* p, Format f, const char* path, void* ctx);

// The file a parse reads, through a buffer of RS_BUFFER_BYTES: the library's own reader asks the
// system for every row, a few dozen bytes at a time.
constexpr size_t RS_BUFFER_BYTES = size_t(1) << 20;
struct BufferedFile {
    int fd = -1;
    readstat_off_t pos = 0, start = 0; // the read position; the file offset of the buffer's first byte
    size_t filled = 0;
    std::vector<char> buffer;

    static int open(const char* path, void* io) {
        auto* f = static_cast<BufferedFile*>(io);
        f->fd = ::open(path, O_RDONLY | O_CLOEXEC);
        f->pos = f->start = 0;
        f->filled = 0;
        return f->fd;
    }
    static int close(void* io) {
        auto* f = static_cast<BufferedFile*>(io);
        const int r = f->fd >= 0 ? ::close(f->fd) : 0;
        f->fd = -1;
        return r;
    }
    static readstat_off_t seek(readstat_off_t offset, readstat_io_flags_t whence, void* io) {
        auto* f = static_cast<BufferedFile*>(io);
        readstat_off_t base = 0;
        if (whence == READSTAT_SEEK_CUR) base = f->pos;
        else if (whence == READSTAT_SEEK_END) {
            struct stat st;
            if (fstat(f->fd, &st) != 0) return -1;
            base = readstat_off_t(st.st_size);
        }
        if (base + offset < 0) return -1;
        return f->pos = base + offset;
    }
    static ssize_t read(void* buf, size_t n, void* io) {
        auto* f = static_cast<BufferedFile*>(io);
        size_t done = 0;
        while (done < n) {
            if (f->pos < f->start || f->pos >= f->start + readstat_off_t(f->filled)) {
                if (n - done >= RS_BUFFER_BYTES) { // a large read goes straight into the caller's buffer
                    const ssize_t r = pread(f->fd, static_cast<char*>(buf) + done, n - done, off_t(f->pos));
                    if (r < 0) return done ? ssize_t(done) : -1;
                    if (r == 0) break;
                    f->pos += r;
                    done += size_t(r);
                    continue;
                }
                if (f->buffer.empty()) f->buffer.resize(RS_BUFFER_BYTES);
                const ssize_t r = pread(f->fd, f->buffer.data(), RS_BUFFER_BYTES, off_t(f->pos));
                if (r < 0) return done ? ssize_t(done) : -1;
                f->start = f->pos;
                f->filled = size_t(r);
                if (r == 0) break;
            }
            const size_t at = size_t(f->pos - f->start), k = std::min(n - done, f->filled - at);
            std::memcpy(static_cast<char*>(buf) + done, f->buffer.data() + at, k);
            f->pos += readstat_off_t(k);
            done += k;
        }
        return ssize_t(done);
    }
    static readstat_error_t update(long, readstat_progress_handler, void*, void*) { return READSTAT_OK; }
};

// One parse by parse() with the parser reading through a buffered file that lives for it.
template <class Parse>
readstat_error_t parseBuffered(readstat_parser_t* p, Parse parse) {
    BufferedFile file;
    readstat.set_open_handler(p, BufferedFile::open);
    readstat.set_close_handler(p, BufferedFile::close);
    readstat.set_seek_handler(p, BufferedFile::seek);
    readstat.set_read_handler(p, BufferedFile::read);
    readstat.set_update_handler(p, BufferedFile::update);
    readstat.set_io_ctx(p, &file);
    struct Closer { // the library closes what it opened; a file it leaves open is closed here
        BufferedFile& f;
        ~Closer() { BufferedFile::close(&f); }
    } closer{file};
    return parse();
}

readstat_error_t parseAs(readstat_parser_t* p, Format f, const char* path, void* ctx) {
    return parseBuffered(p, [&] { return parseFormat(p, f, path, ctx); });
}

readstat_error_t parseFormat(readstat_parser_t* p, Format f, const char* path, void* ctx) {
    switch (f) {
    case Format::Dta: return readstat.parse_dta(p, path, ctx);
    case Format::Sav: return readstat.parse_sav(p, path, ctx);
    case Format::Por: return readstat.parse_por(p, path, ctx);
    case Format::Sas7bdat: return readstat.parse_sas7bdat(p, path, ctx);
    case Format::Xport: return readstat.parse_xport(p, path, ctx);
    case Format::Unknown: break;
    }
    return READSTAT_ERROR_PARSE;
}

// A parser with the error handler and the file's encoding; null after the reason in errors.
readstat_parser_t* newParser(const std::string& encoding, std::vector<std::string>* errors) {
    std::string why;
    if (!readstatLoad(&why)) {
        errors->push_back("Cannot load the ReadStat library: " + why);
        return nullptr;
    }
    readstat_parser_t* p = readstat.parser_init();
    if (!p) {
        errors->push_back("Unknown character encoding '" + encoding + "'");
        return nullptr;
    }
    readstat.set_error_handler(p, onError);
    if (!encoding.empty() && readstat.set_file_character_encoding(p, encoding.c_str()) != READSTAT_OK) {
        readstat.parser_free(p);
        errors->push_back("Unknown character encoding '" + encoding + "'");
        return nullptr;
    }
    readstat.set_handler_character_encoding(p, "UTF-8");
    return p;
}

int onAnyVariable(int, readstat_variable_t*, const char*, void*) { return READSTAT_HANDLER_OK; }

constexpr int64_t RS_STOP_VALUES = 1 << 16; // values between two stop tests: well under a millisecond
std::atomic<int (*)(void)> stopTest{nullptr};

// Whether the read is to end at a stop request: the test asked at the read's first value and
// every RS_STOP_VALUES values after it.
bool stopAsked(void* ctx) {
    if (static_cast<ErrorSink*>(ctx)->values++ % RS_STOP_VALUES != 0) return false;
    int (*test)(void) = stopTest.load(std::memory_order_relaxed);
    return test && test() != 0;
}

int countRows(int obsIndex, readstat_variable_t*, readstat_value_t, void* ctx) {
    if (stopAsked(ctx)) return READSTAT_HANDLER_ABORT;
    auto* info = infoOf(ctx);
    if (obsIndex + 1 > info->rows) info->rows = obsIndex + 1;
    return READSTAT_HANDLER_OK;
}

bool failParse(FileInfo* info, const std::string& path, readstat_error_t e) {
    info->errors.push_back("Could not read '" + path + "': " + readstat.error_message(e));
    return false;
}

// Whether a transport file is made of whole records, as every complete one is: the library reads a
// cut file's last rows as absent rather than as damage.
bool wholeRecords(const std::string& path) {
    constexpr off_t XPORT_RECORD = 80;
    struct stat sb{};
    return ::stat(path.c_str(), &sb) == 0 && sb.st_size % XPORT_RECORD == 0;
}

std::string damagedRows(const std::string& path) {
    return "Could not read '" + path + "': the file is damaged (its rows or value labels do not fit in it)";
}

// Variables, row count and value labels of a file (and of its catalog when one is given).
bool readInfo(const std::string& path, const std::string& catalog, const std::string& encoding, FileInfo* info) {
    const Format f = formatOf(path);
    if (f == Format::Unknown) {
        info->errors.push_back("'" + path + "' is not a SAS, Stata or SPSS file (.sas7bdat, .xpt, .dta, .sav, .zsav, .por)");
        return false;
    }
    if (f == Format::Xport && !wholeRecords(path)) {
        info->errors.push_back("Could not read '" + path + "': the file is damaged (not whole 80-byte records)");
        return false;
    }
    if (f == Format::Dta && !dtaWhole(path)) {
        info->errors.push_back(damagedRows(path));
        return false;
    }
    if (f == Format::Dta) info->labelNameMax = dtaLabelNameBytes(path);
    info->format = f;
    readstat_parser_t* p = newParser(encoding, &info->errors);
    if (!p) return false;
    readstat.set_metadata_handler(p, onMetadata);
    readstat.set_variable_handler(p, onVariable);
    readstat.set_value_label_handler(p, onValueLabel);
    auto* sink = static_cast<ErrorSink*>(info);
    readstat_error_t e = parseAs(p, f, path.c_str(), sink);
    if (e == READSTAT_OK && info->rows < 0) {
        // Formats that keep no row count in their header: count the rows.
        info->rows = 0;
        readstat.set_metadata_handler(p, nullptr);
        readstat.set_variable_handler(p, onAnyVariable);
        readstat.set_value_label_handler(p, nullptr);
        readstat.set_value_handler(p, countRows);
        e = parseAs(p, f, path.c_str(), sink);
    }
    if (e == READSTAT_OK && !catalog.empty()) {
        readstat.set_metadata_handler(p, nullptr);
        readstat.set_variable_handler(p, nullptr);
        readstat.set_value_handler(p, nullptr);
        readstat.set_value_label_handler(p, onValueLabel);
        e = parseBuffered(p, [&] { return readstat.parse_sas7bcat(p, catalog.c_str(), sink); });
        if (e != READSTAT_OK) {
            readstat.parser_free(p);
            return failParse(info, catalog, e);
        }
    }
    readstat.parser_free(p);
    if (e != READSTAT_OK) return failParse(info, path, e);
    if (info->rows < 0) info->rows = 0;
    return true;
}

std::vector<std::string> namesOf(const FileInfo& info) {
    std::vector<std::string> names;
    for (const Variable& v : info.vars) names.push_back(v.name);
    return names;
}

// The numbers of a block in memory of malloc's, handed to the caller as they are (no copy).
class Numbers {
public:
    Numbers() = default;
    Numbers(const Numbers&) = delete;
    Numbers& operator=(const Numbers&) = delete;
    ~Numbers() { std::free(data_); }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    double& operator[](size_t i) { return data_[i]; }
    void clear() { size_ = 0; }
    // Grows to n cells, the new ones fill; throws std::bad_alloc as a vector would.
    void resize(size_t n, double fill) {
        if (n > SIZE_MAX / sizeof(double)) throw std::bad_alloc();
        if (n > size_) {
            auto* p = static_cast<double*>(std::realloc(data_, n * sizeof(double)));
            if (!p) throw std::bad_alloc();
            data_ = p;
            std::fill(data_ + size_, data_ + n, fill);
        }
        size_ = n;
    }
    // The cells for the caller to free (null when there are none); the block is empty after.
    double* release() {
        double* p = size_ ? data_ : nullptr;
        if (!p) std::free(data_);
        data_ = nullptr;
        size_ = 0;
        return p;
    }

private:
    double* data_ = nullptr;
    size_t size_ = 0;
};

// A block of rows: the selected variables in order, one cell per row and variable.
struct Block : ErrorSink {
    std::vector<int32_t> slotOfVar; // variable index -> position in the row, or -1
    int32_t width = 0;
    int64_t first = 0; // 0-based first row
    int64_t count = 0;
    bool text = false;
    Numbers numbers;
    std::vector<std::string> texts;
    int64_t base = -1; // obs index of the first row delivered
    FileInfo* info = nullptr;
    RsProgress progress = nullptr; // told every PROGRESS_ROWS rows, when given
    void* progressUser = nullptr;
    double progressFrom = 0;  // the share of the whole read done before this block
    double progressShare = 1; // and this block's share of it
    int64_t lastRow = -1;
    int64_t rowsSeen = 0; // rows delivered so far
    bool stopped = false;
    bool noMemory = false;
    // A read of numbers asked to keep texts: the texts of its text variables as well, as a read
    // of texts gives them (keptWidth of them a row, by keptSlotOfVar).
    bool keepTexts = false;
    std::vector<int32_t> keptSlotOfVar, keptVars;
    int32_t keptWidth = 0;
    std::vector<std::string> kept;

    // Room for the cell at `at`: the block grows as rows arrive, not by the header's row count,
    // which a damaged file can overstate by billions.
    bool room(size_t at) {
        const size_t size = text ? texts.size() : numbers.size();
        if (at < size) return true;
        const size_t cells = size_t(count) * size_t(width);
        const size_t grown = std::min(cells, std::max({at + 1, 2 * size, size_t(width) * GROWTH_ROWS}));
        try {
            if (text) texts.resize(grown);
            else numbers.resize(grown, textblockMissing());
            if (keptWidth > 0) kept.resize((grown + size_t(width) - 1) / size_t(width) * size_t(keptWidth));
        } catch (const std::bad_alloc&) {
            noMemory = true;
            return false;
        }
        return true;
    }
    static constexpr size_t GROWTH_ROWS = 4096;
};

// Rows between two progress reports: often enough for a bar, rare enough to cost nothing.
constexpr int64_t PROGRESS_ROWS = 100;

// Reports the block's progress at each new row that is a multiple of PROGRESS_ROWS; false when
// the caller asked to stop.
bool blockProgress(Block* b, int64_t row) {
    if (!b->progress || row == b->lastRow) return true;
    b->lastRow = row;
    if (row % PROGRESS_ROWS != 0 || b->count <= 0) return true;
    const double done = b->progressFrom + b->progressShare * double(row) / double(b->count);
    if (b->progress(done, b->progressUser) == 0) return true;
    b->stopped = true;
    return false;
}

std::string numberText(double d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", d);
    return buf;
}

// A value as a read of texts gives it: its text, or its number or time written out.
std::string valueText(const Block& b, int32_t kind, readstat_value_t value) {
    if (readstat.value_type_class(value) == READSTAT_TYPE_CLASS_STRING) {
        const char* s = readstat.string_value(value);
        return s ? s : "";
    }
    if (kind >= KIND_DATE) return timeText(kind, posixSeconds(b.info->format, kind, readstat.double_value(value)));
    return numberText(readstat.double_value(value));
}

int onValue(int obsIndex, readstat_variable_t* v, readstat_value_t value, void* ctx) {
    if (stopAsked(ctx)) return READSTAT_HANDLER_ABORT;
    auto* b = static_cast<Block*>(static_cast<ErrorSink*>(ctx));
    if (b->base < 0) b->base = obsIndex;
    const int64_t row = obsIndex - b->base;
    const int idx = readstat.variable_get_index(v);
    if (row < 0 || row >= b->count || idx < 0 || size_t(idx) >= b->slotOfVar.size()) return READSTAT_HANDLER_OK;
    if (!blockProgress(b, row)) return READSTAT_HANDLER_ABORT;
    if (row >= b->rowsSeen) b->rowsSeen = row + 1;
    const int32_t slot = b->slotOfVar[size_t(idx)];
    if (slot < 0) return READSTAT_HANDLER_OK;
    const size_t at = size_t(row) * size_t(b->width) + size_t(slot);
    if (!b->room(at)) return READSTAT_HANDLER_ABORT;
    const bool missing = readstat.value_is_missing(value, v) != 0;
    const bool isText = readstat.value_type_class(value) == READSTAT_TYPE_CLASS_STRING;
    const int32_t kind = b->info->vars[size_t(idx)].kind; // read before the block
    if (b->text) {
        if (!missing) b->texts[at] = valueText(*b, kind, value);
        return READSTAT_HANDLER_OK;
    }
    if (missing) return READSTAT_HANDLER_OK;
    if (b->keptWidth > 0)
        if (const int32_t k = b->keptSlotOfVar[size_t(idx)]; k >= 0)
            b->kept[size_t(row) * size_t(b->keptWidth) + size_t(k)] = valueText(*b, kind, value);
    if (isText) {
        // Texts that are whole numbers read as numbers; others are missing.
        const char* s = readstat.string_value(value);
        char* end = nullptr;
        const double d = s && *s ? std::strtod(s, &end) : 0;
        if (s && *s && end && *end == '\0') b->numbers[at] = d;
    } else if (kind >= KIND_DATE) {
        b->numbers[at] = posixSeconds(b->info->format, kind, readstat.double_value(value));
    } else {
        b->numbers[at] = readstat.double_value(value);
    }
    return READSTAT_HANDLER_OK;
}

// Whether a read that hands over n more values has come to a stop request: asked as often as
// stopAsked asks.
bool stopAskedFor(ErrorSink* sink, int64_t n) {
    const int64_t before = sink->values;
    sink->values += n;
    if (before != 0 && before / RS_STOP_VALUES == sink->values / RS_STOP_VALUES) return false;
    int (*test)(void) = stopTest.load(std::memory_order_relaxed);
    return test && test() != 0;
}

// A text's number, as a read of numbers gives it: a text that is a whole number (blanks after it
// left out, as the library's texts had none) reads as it; others are missing.
void textNumber(const std::string& s, double* cell) {
    size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    if (n == 0) return;
    const std::string t = s.substr(0, n);
    char* end = nullptr;
    const double d = std::strtod(t.c_str(), &end);
    if (end && *end == '\0') *cell = d;
}

// The block's rows of a Stata file read straight from its layout, each value as onValue makes
// it of the library's, strings with the blanks they hold: READSTAT_OK, or the error as the
// library would have ended with it (a stop and a lack of memory marked in the block).
readstat_error_t readDtaBlock(DtaRows& rows, Block* b) {
    const DtaLayout& layout = rows.layout();
    const std::vector<Variable>& vars = b->info->vars;
    const size_t nvars = vars.size(), width = size_t(b->width);
    std::string text;
    bool aborted = false;
    const bool ok = rows.forRows(b->first, b->count, [&](const unsigned char* row, int64_t r) {
        if (stopAskedFor(b, int64_t(nvars))) {
            aborted = true;
            return false;
        }
        if (!blockProgress(b, r)) return false;
        for (size_t idx = 0; idx < nvars; ++idx) {
            const int32_t slot = b->slotOfVar[idx];
            if (slot < 0) continue;
            const DtaLayout::Field& f = layout.fields[idx];
            const size_t at = size_t(r) * width + size_t(slot);
            const int32_t kind = vars[idx].kind;
            if (f.kind == DtaLayout::STRING || f.kind == DtaLayout::STRL) {
                if (!rows.text(f, row, &text)) return false;
                if (b->text) {
                    b->texts[at] = text;
                    continue;
                }
                if (b->keptWidth > 0)
                    if (const int32_t k = b->keptSlotOfVar[idx]; k >= 0)
                        b->kept[size_t(r) * size_t(b->keptWidth) + size_t(k)] = text;
                textNumber(text, &b->numbers[at]);
                continue;
            }
            double d = 0;
            if (!rows.number(f, row, &d)) continue; // missing: an empty text, the missing number
            const bool time = kind >= KIND_DATE;
            if (b->text) b->texts[at] = time ? timeText(kind, posixSeconds(b->info->format, kind, d)) : numberText(d);
            else b->numbers[at] = time ? posixSeconds(b->info->format, kind, d) : d;
        }
        return true;
    });
    if (ok) {
        b->rowsSeen = b->count;
        return READSTAT_OK;
    }
    if (aborted || b->stopped) return READSTAT_ERROR_USER_ABORT;
    switch (rows.failure()) {
    case DtaRows::Failure::NO_MEMORY: b->noMemory = true; return READSTAT_ERROR_MALLOC;
    case DtaRows::Failure::PARSE: return READSTAT_ERROR_PARSE;
    case DtaRows::Failure::BAD_STRING: return READSTAT_ERROR_CONVERT_BAD_STRING;
    case DtaRows::Failure::READ:
    case DtaRows::Failure::NONE: break;
    }
    return READSTAT_ERROR_READ;
}

bool wholeNumber(double d) { return std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15; }

// Checks the row range and column list against the file and reads the block.
bool readBlock(const std::string& path, const std::string& encoding, const double* range, const double* columns,
               int32_t columnCount, Block* b) {
    FileInfo& info = *b->info;
    if (!readInfo(path, "", encoding, &info)) return false;
    const int64_t rows = info.rows;
    if (!range || !wholeNumber(range[0]) || !wholeNumber(range[1]) || range[0] < 1 || range[1] < 0) {
        info.errors.emplace_back("The row range must be two whole numbers: a first row from 1 and a last row (0 for the end)");
        return false;
    }
    const auto first = int64_t(range[0]);
    int64_t last = int64_t(range[1]);
    if (last == 0 || last > rows) last = rows;
    if (first > rows || last < first) {
        info.errors.push_back("The row range " + numberText(range[0]) + " to " + numberText(range[1]) +
                              " lies outside the " + std::to_string(rows) + " rows of '" + path + "'");
        return false;
    }
    const size_t nvars = info.vars.size();
    b->slotOfVar.assign(nvars, -1);
    std::vector<int32_t> order;
    if (columnCount <= 0 || !columns) {
        for (size_t i = 0; i < nvars; ++i) order.push_back(int32_t(i));
    } else {
        for (int32_t k = 0; k < columnCount; ++k) {
            const double c = columns[k];
            if (!wholeNumber(c) || c < 1 || c > double(nvars)) {
                info.errors.push_back("Column " + numberText(c) + " is not one of the " + std::to_string(nvars) +
                                      " variables of '" + path + "'");
                return false;
            }
            order.push_back(int32_t(c) - 1);
        }
    }
    // A variable listed twice fills each of its positions: the first position is read, the others copied.
    std::vector<std::pair<int32_t, int32_t>> repeats;
    for (size_t k = 0; k < order.size(); ++k) {
        int32_t& s = b->slotOfVar[size_t(order[k])];
        if (s < 0) s = int32_t(k);
        else repeats.emplace_back(s, int32_t(k));
    }
    b->width = int32_t(order.size());
    b->keptSlotOfVar.assign(nvars, -1);
    b->keptVars.clear();
    b->keptWidth = 0;
    b->kept.clear();
    for (size_t i = 0; b->keepTexts && !b->text && i < nvars; ++i)
        if (info.vars[i].text && b->slotOfVar[i] >= 0) {
            b->keptSlotOfVar[i] = b->keptWidth++;
            b->keptVars.push_back(int32_t(i));
        }
    b->first = first - 1;
    b->count = last - first + 1;
    b->texts.clear();
    b->numbers.clear();
    // The rows of a Stata file whose layout is known are read from it straight; others by the library.
    readstat_error_t e = READSTAT_OK;
    DtaRows dta;
    if (info.format == Format::Dta && dta.open(path, encoding) && dta.layout().fields.size() == nvars) {
        // Its rows were checked to fit in the file (each cell at least a byte of it): the block is
        // made whole at once, not grown. Releases that are not checked are grown as rows arrive.
        if (b->count > 0 && b->width > 0 && !b->room(size_t(b->count) * size_t(b->width) - 1)) {
            info.errors.push_back("Out of memory reading '" + path + "'");
            info.noMemory = true;
            return false;
        }
        e = readDtaBlock(dta, b);
    } else {
        readstat_parser_t* p = newParser(encoding, &info.errors);
        if (!p) return false;
        readstat.set_variable_handler(p, onAnyVariable); // the dta reader needs one beside a value handler
        readstat.set_value_handler(p, onValue);
        readstat.set_row_offset(p, long(b->first));
        readstat.set_row_limit(p, long(b->count));
        e = parseAs(p, formatOf(path), path.c_str(), static_cast<ErrorSink*>(b));
        readstat.parser_free(p);
    }
    if (b->stopped) {
        info.errors.push_back("Reading '" + path + "' was stopped");
        return false;
    }
    if (b->noMemory) {
        info.errors.push_back("Out of memory reading '" + path + "'");
        info.noMemory = true;
        return false;
    }
    if (e != READSTAT_OK) {
        info.errors.insert(info.errors.end(), b->errors.begin(), b->errors.end());
        return failParse(&info, path, e);
    }
    if (b->width > 0 && b->rowsSeen < b->count) {
        info.errors.push_back(damagedRows(path));
        return false;
    }
    const size_t cells = size_t(b->count) * size_t(b->width);
    if (cells > 0 && !b->room(cells - 1)) { // the last row's cells past its last value
        info.errors.push_back("Out of memory reading '" + path + "'");
        info.noMemory = true;
        return false;
    }
    for (int64_t r = 0; r < b->count; ++r) {
        const size_t row = size_t(r) * size_t(b->width);
        for (auto [from, to] : repeats) {
            if (b->text) b->texts[row + size_t(to)] = b->texts[row + size_t(from)];
            else b->numbers[row + size_t(to)] = b->numbers[row + size_t(from)];
        }
    }
    return true;
}

// readBlock for the exported readers: the messages and the block's shape handed out; 0, 1 or RS_NO_MEMORY.
int readForCaller(const char* path, const char* encoding, void** messages, int32_t* messageCount, int32_t* rows,
                  int32_t* columns, const double* range, const double* columnList, int32_t columnCount, Block* b) {
    *rows = *columns = 0;
    FileInfo info;
    b->info = &info;
    const bool ok = readBlock(path ? path : "", encoding ? encoding : "", range, columnList, columnCount, b);
    if (ok && b->count > INT32_MAX) info.errors.emplace_back("The file has too many rows to read at once");
    b->info = nullptr;
    if (!ok || b->count > INT32_MAX) {
        giveMessages(info.errors, messages, messageCount);
        return info.noMemory ? RS_NO_MEMORY : 1;
    }
    giveMessages({}, messages, messageCount);
    *rows = int32_t(b->count);
    *columns = b->width;
    return 0;
}

// The columns of a list as doubles: the caller's list, or with none the variables of one kind.
std::vector<double> columnsOf(const double* list, int32_t count, const FileInfo& info, bool text, bool anyListed) {
    std::vector<double> out;
    if (anyListed) {
        if (list)
            for (int32_t k = 0; k < count; ++k) out.push_back(list[k]);
        return out;
    }
    for (size_t i = 0; i < info.vars.size(); ++i)
        if (info.vars[i].text == text) out.push_back(double(i + 1));
    return out;
}

// One block of data_ex; its errors join *errors.
bool readPart(const std::string& path, const std::string& encoding, const double* range,
              const std::vector<double>& list, Block* b, std::vector<std::string>* errors) {
    FileInfo info;
    b->info = &info;
    const bool ok = readBlock(path, encoding, range, list.data(), int32_t(list.size()), b);
    b->info = nullptr;
    errors->insert(errors->end(), info.errors.begin(), info.errors.end());
    return ok;
}

// The texts of the text variables that the last read of numbers met, for the read of texts that
// the loader makes next of the same file, rows and variables: it takes them instead of parsing the
// file again. One read's at a time; any later read of numbers or texts drops them.
struct KeptTexts {
    std::string path, encoding;
    struct stat file{}; // the file as it was before the read
    double range[2] = {0, 0};
    int64_t rows = 0;
    std::vector<int32_t> vars; // 0-based
    std::vector<std::string> texts; // rows x vars, row by row
};
std::mutex keptMutex;
KeptTexts kept; // rows 0: none

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Keeps the block's texts of its text variables (without a block or texts: drops the kept ones).
void keepTexts(const char* path, const char* encoding, const struct stat& file, const double* range, Block* b) {
    std::lock_guard<std::mutex> lock(keptMutex);
    kept = KeptTexts{};
    if (!b || b->keptWidth == 0 || b->count == 0) return;
    kept.path = path;
    kept.encoding = encoding;
    kept.file = file;
    kept.range[0] = range[0];
    kept.range[1] = range[1];
    kept.rows = b->count;
    kept.vars = std::move(b->keptVars);
    kept.texts = std::move(b->kept);
}

// The kept texts of the columns (1-based variables) when they are those of this file, rows and
// variables, as string-array data in *strings: true; false (nothing kept fits) otherwise. Drops
// the kept texts either way.
bool takeKeptTexts(const char* path, const char* encoding, const double* range, const double* columns,
                   int32_t columnCount, void** strings, int32_t* rows, int32_t* cols) {
    std::lock_guard<std::mutex> lock(keptMutex);
    KeptTexts k = std::move(kept);
    kept = KeptTexts{};
    struct stat now{};
    if (k.rows == 0 || !path || !encoding || !range || !columns || columnCount <= 0 || k.path != path ||
        k.encoding != encoding || k.range[0] != range[0] || k.range[1] != range[1] || ::stat(path, &now) != 0 ||
        !sameFile(now, k.file))
        return false;
    std::vector<size_t> at;
    for (int32_t c = 0; c < columnCount; ++c) {
        const auto it = std::find(k.vars.begin(), k.vars.end(), int32_t(columns[c]) - 1);
        if (!wholeNumber(columns[c]) || it == k.vars.end()) return false;
        at.push_back(size_t(it - k.vars.begin()));
    }
    std::vector<std::string> texts;
    try {
        texts.reserve(size_t(k.rows) * at.size());
        for (int64_t r = 0; r < k.rows; ++r)
            for (size_t j : at) texts.push_back(std::move(k.texts[size_t(r) * k.vars.size() + j]));
    } catch (const std::bad_alloc&) {
        return false;
    }
    *strings = textblockPack(texts);
    if (!*strings) return false;
    *rows = int32_t(k.rows);
    *cols = columnCount;
    return true;
}

} // namespace

struct RsContext {
    std::string path;
    FileInfo info;
};

extern "C" {

int rs_orvex_headers(const char* path, const char* encoding, void** messages, int32_t* messageCount, void** names,
                     int32_t* nameCount) {
    FileInfo info;
    *names = nullptr;
    *nameCount = 0;
    if (!readInfo(path ? path : "", "", encoding ? encoding : "", &info)) {
        giveMessages(info.errors, messages, messageCount);
        return 1;
    }
    giveMessages({}, messages, messageCount);
    const std::vector<std::string> list = namesOf(info);
    *names = textblockPack(list);
    if (!list.empty() && !*names) return 1;
    *nameCount = int32_t(list.size());
    return 0;
}

int rs_orvex_context_open(const char* path, const char* catalog, const char* encoding, void** messages,
                          int32_t* messageCount, int32_t* rows, int32_t* columns, RsContext** context) {
    *context = nullptr;
    auto* ctx = new (std::nothrow) RsContext;
    if (!ctx) return 1;
    ctx->path = path ? path : "";
    if (!readInfo(ctx->path, catalog ? catalog : "", encoding ? encoding : "", &ctx->info) ||
        ctx->info.rows > INT32_MAX || ctx->info.vars.size() > size_t(INT32_MAX)) {
        if (ctx->info.errors.empty()) ctx->info.errors.push_back("'" + ctx->path + "' has too many rows or columns");
        giveMessages(ctx->info.errors, messages, messageCount);
        delete ctx;
        return 1;
    }
    giveMessages({}, messages, messageCount);
    *rows = int32_t(ctx->info.rows);
    *columns = int32_t(ctx->info.vars.size());
    *context = ctx;
    return 0;
}

int rs_orvex_context_get_header_types_extended(RsContext* context, double** types, int32_t* typeCount) {
    *types = nullptr;
    *typeCount = 0;
    if (!context) return 1;
    std::vector<double> t;
    for (const Variable& v : context->info.vars) t.push_back(v.kind);
    *types = copyOut(t);
    if (!t.empty() && !*types) return 1;
    *typeCount = int32_t(t.size());
    return 0;
}

int rs_orvex_context_get_headers(RsContext* context, void** names, int32_t* nameCount) {
    *names = nullptr;
    *nameCount = 0;
    if (!context) return 1;
    const std::vector<std::string> list = namesOf(context->info);
    *names = textblockPack(list);
    if (!list.empty() && !*names) return 1;
    *nameCount = int32_t(list.size());
    return 0;
}

int rs_orvex_context_get_lookups(RsContext* context, int32_t variable, double** levels, int32_t* levelCount,
                                 void** labels, int32_t* labelCount) {
    *levels = nullptr;
    *labels = nullptr;
    *levelCount = *labelCount = 0;
    if (!context || variable < 1 || size_t(variable) > context->info.vars.size()) return 1;
    const Variable& v = context->info.vars[size_t(variable) - 1];
    const auto it = context->info.labelSets.find(v.labelSet);
    if (v.labelSet.empty() || it == context->info.labelSets.end()) return 0;
    *levels = copyOut(it->second.values);
    *labels = textblockPack(it->second.labels);
    if (!*levels || !*labels) {
        std::free(*levels);
        std::free(*labels);
        *levels = nullptr;
        *labels = nullptr;
        return 1;
    }
    *levelCount = int32_t(it->second.values.size());
    *labelCount = int32_t(it->second.labels.size());
    return 0;
}

int rs_orvex_context_get_lookup_idxs(RsContext* context, double** indices, int32_t* indexCount) {
    *indices = nullptr;
    *indexCount = 0;
    if (!context) return 1;
    std::vector<double> idx;
    for (size_t i = 0; i < context->info.vars.size(); ++i) {
        const std::string& set = context->info.vars[i].labelSet;
        if (!set.empty() && context->info.labelSets.count(set)) idx.push_back(double(i + 1));
    }
    *indices = copyOut(idx);
    if (!idx.empty() && !*indices) return 1;
    *indexCount = int32_t(idx.size());
    return 0;
}

int rs_orvex_data_only(const char* path, const char* encoding, void** messages, int32_t* messageCount, double** data,
                       int32_t* rows, int32_t* columns, const double* rowRange, const double* columnList,
                       int32_t columnCount) {
    *data = nullptr;
    Block b;
    struct stat file{};
    b.keepTexts = path && encoding && rowRange && ::stat(path, &file) == 0;
    const int rc =
        readForCaller(path, encoding, messages, messageCount, rows, columns, rowRange, columnList, columnCount, &b);
    keepTexts(path, encoding, file, rowRange, rc == 0 && b.keepTexts ? &b : nullptr);
    if (rc != 0) return rc;
    *data = b.numbers.release();
    return 0;
}

int rs_orvex_string_data(void*, const char* path, const char* encoding, void** messages, int32_t* messageCount,
                         void** strings, int32_t* rows, int32_t* columns, const double* rowRange,
                         const double* columnList, int32_t columnCount) {
    *strings = nullptr;
    if (takeKeptTexts(path, encoding, rowRange, columnList, columnCount, strings, rows, columns)) {
        giveMessages({}, messages, messageCount);
        return 0;
    }
    Block b;
    b.text = true;
    if (const int rc =
            readForCaller(path, encoding, messages, messageCount, rows, columns, rowRange, columnList, columnCount, &b))
        return rc;
    *strings = textblockPack(b.texts);
    return !b.texts.empty() && !*strings ? 1 : 0;
}

int rs_orvex_data_ex(void*, const char* path, const char* catalog, const char* encoding, void** messages,
                     int32_t* messageCount, double** data, int32_t* rows, int32_t* columns, void** strings,
                     int32_t* stringRows, int32_t* stringColumns, int32_t withHeader, void** header,
                     int32_t* headerCount, const double* rowRange, const double* stringList, int32_t stringCount,
                     const double* numberList, int32_t numberCount, RsProgress progress, void* user) {
    *data = nullptr;
    *strings = nullptr;
    *header = nullptr;
    *rows = *columns = *stringRows = *stringColumns = *headerCount = 0;
    const std::string file = path ? path : "", enc = encoding ? encoding : "";
    FileInfo info;
    if (!readInfo(file, catalog ? catalog : "", enc, &info) || info.rows > INT32_MAX) {
        if (info.errors.empty()) info.errors.push_back("'" + file + "' has too many rows to read at once");
        giveMessages(info.errors, messages, messageCount);
        return 1;
    }
    if (withHeader) {
        *header = textblockPack(namesOf(info));
        *headerCount = *header ? int32_t(info.vars.size()) : 0;
    }
    const bool anyListed = (stringCount > 0 && stringList) || (numberCount > 0 && numberList);
    const std::vector<double> textCols = columnsOf(stringList, stringCount, info, true, anyListed);
    const std::vector<double> numberCols = columnsOf(numberList, numberCount, info, false, anyListed);
    // {first, one past the last} -> the inclusive {first, last} of readBlock (0: through the end).
    const double first = rowRange && wholeNumber(rowRange[0]) && rowRange[0] >= 1 ? rowRange[0] : 1;
    const double end = rowRange && wholeNumber(rowRange[1]) ? rowRange[1] : 0;
    const double range[2] = {first, end > first ? end - 1 : 0};
    std::vector<std::string> errors;
    Block nb, tb;
    tb.text = true;
    for (Block* b : {&nb, &tb}) {
        b->progress = progress;
        b->progressUser = user;
        b->progressShare = textCols.empty() || numberCols.empty() ? 1 : 0.5;
    }
    tb.progressFrom = numberCols.empty() ? 0 : nb.progressShare;
    bool ok = info.rows == 0 || ((numberCols.empty() || readPart(file, enc, range, numberCols, &nb, &errors)) &&
                                 (textCols.empty() || readPart(file, enc, range, textCols, &tb, &errors)));
    if (ok && info.rows > 0) {
        *strings = textblockPack(tb.texts);
        ok = tb.texts.empty() || *strings;
        *data = ok ? nb.numbers.release() : nullptr;
        if (!ok) {
            std::free(*data);
            std::free(*strings);
            *data = nullptr;
            *strings = nullptr;
            errors.emplace_back("Out of memory reading '" + file + "'");
        }
    }
    if (ok && *data) {
        *rows = int32_t(nb.count);
        *columns = nb.width;
    }
    if (ok && *strings) {
        *stringRows = int32_t(tb.count);
        *stringColumns = tb.width;
    }
    if (ok && progress) progress(1.0, user);
    giveMessages(errors, messages, messageCount);
    return ok ? 0 : 1;
}

int rs_orvex_context_close(RsContext* context) {
    delete context;
    return 0;
}

void rs_orvex_set_stop_test(int (*test)(void)) { stopTest.store(test); }

} // extern "C"
