// asciiconv's driver: the passes over the command file, the working file and its header, the
// append checks, the reader call, the closing reports and the move into place. Not the readers.
#include <cerrno>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "asciiconv.h"
#include "base/tempfiles.h"
#include "files/io/fileio.h"

namespace {

constexpr uint32_t AC_PROBE_WORDS = 5;
// The flag follows straight after the five probe words, which take bytes 0 to 19.
constexpr uint32_t AC_SWAP_FLAG_OFFSET = 20;
constexpr uint32_t AC_MAGIC_OFFSET = 28;
constexpr uint32_t AC_V92_MAGIC_OFFSET = 4;
constexpr uint32_t AC_NEW_FILE_MODE = 0666; // less the umask, as fopen creates files

uint32_t acWord(const uint8_t* h, uint32_t offset) {
    // memcpy because h is a byte buffer with no promise of alignment for a 32-bit read.
    uint32_t w;
    std::memcpy(&w, h + offset, 4);
    return w;
}

bool acHasProbe(const uint8_t* h) {
    // The words 0 and -1 read the same in either byte order, so the probe also matches a file with
    // reversed bytes. That lets acOpenForAppend() go on to the swap flag and give such a file its
    // own message.
    static const int32_t probe[AC_PROBE_WORDS] = {-1, 0, -1, 0, -1};
    return std::memcmp(h, probe, sizeof probe) == 0;
}

// The writers' lock of the data set, which torvex's appending and updating handles take too: held
// by an append for the whole run, by a replacing run across the rename (an appender waiting on the
// old file then opens the new one). Released when it goes.
struct AcLock {
    int fd = -1;
    AcLock() = default;
    // Not copied, since two owners would close the same descriptor.
    AcLock(const AcLock&) = delete;
    AcLock& operator=(const AcLock&) = delete;
    ~AcLock() {
        if (fd >= 0) close(fd);
    }
    // Locks the data set at path, waiting as the writers of data sets do: false when there is no
    // regular file there (nothing to lock); fatal when another writer held it past the wait.
    bool take(const char* path, const char* verb) {
        if (fd >= 0) close(fd);
        // O_NONBLOCK keeps the open from hanging on a pipe without a writer; the fstat below then
        // turns the pipe away.
        fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat st;
        if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) close(fd), fd = -1;
        if (fd < 0) return false;
        // The call gets the address of fd along with the path and open flags, so a copy of the
        // descriptor must not be kept across it. When an error below is fatal, the exception
        // unwinds acRun() and the destructor closes fd.
        const int32_t e = fileIoLockInPlace(&fd, path, O_RDONLY | O_NONBLOCK);
        if (e == EWOULDBLOCK)
            acFatal(std::string("ASCIICONV - Can't ") + verb + " " + path + ": it is being written by another program\n");
        if (e) acFatal(std::string("ASCIICONV - Can't ") + verb + " " + path + ": " + std::strerror(e) + "\n");
        return true;
    }
};

// Append to an existing data set: checks its kind; the row count, header and size for the later
// checks and for a failed run to cut the file back to.
bool acOpenForAppend(AcRun& r, DatasetHeaderV96* existing, off_t* size) {
    // This mode needs an existing file and does not create one. On false, acRun() builds a new
    // data set instead.
    FILE* f = std::fopen(r.s->output, "r+b");
    if (!f) return false;
    struct stat st;
    *size = fstat(fileno(f), &st) == 0 ? st.st_size : 0;
    uint8_t h[DATASET_HEADER_SIZE] = {};
    const size_t got = std::fread(h, 1, sizeof h, f);
    std::fclose(f);
    if (got < sizeof h || !acHasProbe(h)) {
        // The older format has its magic number near the start, so a file shorter than a full
        // header can still be recognized and given the more useful message.
        if (got >= AC_V92_MAGIC_OFFSET + 4 && acWord(h, AC_V92_MAGIC_OFFSET) == DATASET_V92_MAGIC)
            acFatal("asciiconv -- v92 file format, use dsrecode before appending\n");
        acFatal("asciiconv -- unrecognized output file type, cannot append\n");
    }
    const bool swapped = acWord(h, AC_SWAP_FLAG_OFFSET) != 0;
    const uint32_t magic = acWord(h, AC_MAGIC_OFFSET);
    // The magic number is turned round first when the flag is set, so a reversed v96 file passes
    // here and is refused below for its byte order, while other files are called unrecognized.
    if ((swapped ? __builtin_bswap32(magic) : magic) != DATASET_V96_MAGIC)
        acFatal("asciiconv -- unrecognized output file type, cannot append\n");
    if (swapped) acFatal("asciiconv -- byte order reversed, use dsrecode before appending\n");
    std::memcpy(existing, h, sizeof h);
    // AcBlock::flush() adds to this count, so the header written at the end holds the total: 100
    // old rows and 25 new ones give 125.
    r.rows = existing->rows;
    return true;
}

void acCreateWorking(AcRun& r, AcWorking& w) {
    const char* out = r.s->output;
    const char* slash = std::strrchr(out, '/');
    // The working file is made in the directory of the output, so the final rename stays within
    // one file system. "data/out" gives "data/", and a bare "out" gives "./".
    const std::string dir = slash ? std::string(out, size_t(slash - out + 1)) : std::string("./");
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) acFatal("ASCIICONV - Can't create temporary output file\n");
    removeEndedProcessFiles(dir.c_str(), AC_WORK_PREFIX);
    const std::string prefix = AC_WORK_PREFIX + std::to_string(getpid()) + ".";
    int fd = -1;
    if (tempFileName(w.name, sizeof w.name, dir.c_str(), prefix.c_str(), &fd) != 0)
        acFatal("ASCIICONV - Can't create temporary output file\n");
    // Set as soon as the file exists, so that a failure in the steps below still leaves it on
    // record. acRun() clears it after the rename.
    w.created = true;
    // Holds the place of the header until acWriteHeader() fills it. All zeros do not match the
    // probe, so a file left at this stage is not accepted as a data set.
    const uint8_t zeros[DATASET_HEADER_SIZE] = {};
    // The data set's mode, not the working file's private one: a replaced file keeps its own.
    const bool ok = fchmod(fd, mode_t(replacementFileMode(out, AC_NEW_FILE_MODE))) == 0 &&
                    write(fd, zeros, sizeof zeros) == ssize_t(sizeof zeros);
    close(fd);
    if (!ok) acFatal("ASCIICONV - Internal error 802\n");
}

// Names (32 bytes each), type bytes and the zero fill at byte 128.
void acWriteNames(const AcWorking& w, const std::vector<std::pair<const char*, uint8_t>>& cols, const char* pass) {
    // This mode keeps what is there: the header, and on an append the old rows too, as w.name is
    // then the data set itself.
    FILE* f = std::fopen(w.name, "r+b");
    if (!f) acFatal(std::string("ASCIICONV - Can't open temporary file ") + (pass[0] == '1' ? "760" : "6") + "\n");
    const std::string tag = std::string(" to header (") + pass + ")\n";
    std::vector<uint8_t> names(cols.size() * AC_NAME_WIDTH, 0), types(cols.size(), 0);
    for (size_t i = 0; i < cols.size(); ++i) {
        std::memcpy(names.data() + i * AC_NAME_WIDTH, cols[i].first, AC_NAME_WIDTH);
        types[i] = cols[i].second;
    }
    uint32_t offset = 0;
    datasetDataOffset(cols.size(), AC_NAME_WIDTH, &offset);
    // Zeros up to the offset where the rows begin. Three columns take 96 bytes of names and 3 of
    // types, so the fill is what lies between those 99 bytes and the offset. It may not exceed the
    // 8 bytes of zeros.
    const size_t fill = offset - DATASET_HEADER_SIZE - cols.size() * (AC_NAME_WIDTH + 1);
    const uint8_t zeros[8] = {};
    bool ok = std::fseek(f, DATASET_HEADER_SIZE, SEEK_SET) == 0 &&
              std::fwrite(names.data(), 1, names.size(), f) == names.size();
    // Closed first because acFatal() throws and nothing else would close f.
    if (!ok) std::fclose(f), acFatal("ASCIICONV - Can't write variable names" + tag);
    if (std::fwrite(types.data(), 1, types.size(), f) != types.size())
        std::fclose(f), acFatal("ASCIICONV - Can't write variable types" + tag);
    ok = std::fwrite(zeros, 1, fill, f) == fill;
    // The close comes first in the expression so that it happens even after a failed write.
    // Buffered bytes may reach the disk only here, so its result counts.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) acFatal("ASCIICONV - Can't write variable types to header (" + std::string(pass) + "a)\n");
}

// The pairs point at the names inside s, so invars and outvars must not change while the list is
// in use. Packed input has no output selection and takes every input variable; acReports() and
// acRun() make the same choice and must stay in step.
std::vector<std::pair<const char*, uint8_t>> acOutputColumns(const AcSettings& s) {
    std::vector<std::pair<const char*, uint8_t>> cols;
    if (s.outvars.empty() || s.layout == AcLayout::Packed)
        for (const AcVar& v : s.invars) cols.emplace_back(v.name, v.type);
    else
        for (const AcOutVar& o : s.outvars) cols.emplace_back(o.name, o.type);
    return cols;
}

// Needs charSelected, which acRun() works out from the columns, and has to come before the append
// check, the row size and the conversion, which all use outType. Character data changes a smaller
// type to 8 bytes only when check is set; otherwise the loss is just announced.
void acSettleOutputType(AcSettings& s) {
    if (s.outType == 0) {
        s.outType = 8;
        return;
    }
    if (!s.charSelected || s.outType == 8) return;
    if (s.check) {
        std::printf("ASCIICONV - Character data in output file\n");
        std::printf("       Setting output file to double precision\n");
        s.outType = 8;
    } else {
        std::printf("ASCIICONV - OUTput TYPe D required for character data\n");
        std::printf("       Character data in output file will be lost\n");
    }
}

const char* acKindName(uint8_t type) { return type == 0 ? "character" : "numeric"; }

// A data set appended to must have the columns, element size and complex flag of this run, and
// each column its kind.
void acCheckAppendShape(const AcSettings& s, const DatasetHeaderV96& h,
                        const std::vector<std::pair<const char*, uint8_t>>& cols) {
    if (h.cols != cols.size())
        acFatal("asciiconv -- data set has " + std::to_string(h.cols) + " variables, command file " +
                std::to_string(cols.size()) + ", cannot append\n");
    if (h.elementSize != uint32_t(s.outType))
        acFatal("asciiconv -- data set has " + std::to_string(h.elementSize) + "-byte elements, output type " +
                std::to_string(s.outType) + ", cannot append\n");
    if ((h.complexFlag != 0) != (s.complexFactor == 2))
        acFatal(std::string("asciiconv -- data set is ") + (h.complexFlag ? "complex" : "real") +
                ", command file " + (s.complexFactor == 2 ? "complex" : "real") + ", cannot append\n");
    // The extra byte is not read into; names.size() - 1 is the length of the names in the file.
    std::vector<char> names(cols.size() * AC_NAME_WIDTH + 1, 0);
    std::vector<uint8_t> types(cols.size(), 0);
    FILE* f = std::fopen(s.output, "rb");
    const bool read = f && std::fseek(f, DATASET_HEADER_SIZE, SEEK_SET) == 0 &&
                      std::fread(names.data(), 1, names.size() - 1, f) == names.size() - 1 &&
                      std::fread(types.data(), 1, types.size(), f) == types.size();
    if (f) std::fclose(f);
    if (!read) acFatal("asciiconv -- cannot read the variables of " + std::string(s.output) + ", cannot append\n");
    for (size_t k = 0; k < cols.size(); ++k) {
        // Type 0 is character and any other value numeric, so two different nonzero types agree.
        // The names are not compared, they only serve the message.
        if ((types[k] == 0) == (cols[k].second == 0)) continue;
        // A name that fills its whole width has no NUL after it, hence strnlen.
        const std::string had(names.data() + k * AC_NAME_WIDTH, strnlen(names.data() + k * AC_NAME_WIDTH, AC_NAME_WIDTH));
        acFatal("asciiconv -- data set's variable " + had + " is " + acKindName(types[k]) + ", command file's " +
                std::string(cols[k].first, strnlen(cols[k].first, AC_NAME_WIDTH)) + " " + acKindName(cols[k].second) +
                ", cannot append\n");
    }
}

void acReports(const AcRun& r, int result) {
    const AcSettings& s = *r.s;
    bool numericText = false, cut = s.truncationNote;
    const size_t cols = s.outvars.empty() || s.layout == AcLayout::Packed ? s.invars.size() : s.outvars.size();
    for (size_t k = 0; k < cols; ++k) {
        // Marks are kept by input variable, so an output column is traced back to its own.
        // Variables that were not selected do not cause a report.
        const size_t var = s.outvars.empty() || s.layout == AcLayout::Packed ? k : size_t(s.outvars[k].index);
        if (s.invars[var].type == 1 && r.marks[var]) numericText = true;
        if (r.marks[var] == AC_MARK_CUT) cut = true;
    }
    if (numericText) std::printf("ASCIICONV - Found character data in numeric field\n");
    // When the text is lost in the smaller elements anyway, this replaces the note about cut text.
    if (numericText && s.outType != 8) {
        std::printf("ASCIICONV - OUTput TYPe D required for character data\n");
        std::printf("       Character data in output file will be lost\n");
    } else if (cut) {
        std::printf("ASCIICONV - Character data longer than 8 bytes were truncated\n");
    }
    if (result == AC_READ_NO_MEMORY) std::printf("ASCIICONV - Out of memory 2\n");
    if (result == AC_READ_WRITE_FAILED) std::printf("ASCIICONV - Disk full - conversion incomplete\n");
    if (r.int16OutOfRange)
        std::fprintf(stderr, "ASCIICONV WARNING: %llu values outside -32768..32767 stored by their low 16 bits\n",
                     static_cast<unsigned long long>(r.int16OutOfRange));
}

void acWriteHeader(const AcRun& r, const AcWorking& w, size_t cols) {
    const AcSettings& s = *r.s;
    // The header holds the row count in 32 bits, so 4294967295 rows are the most it can state.
    if (r.rows > UINT32_MAX) acFatal("ASCIICONV - More rows than a data set holds\n");
    DatasetHeaderV96 h;
    datasetHeaderV96Fill(&h, uint32_t(cols), s.outType, s.complexFactor == 2);
    h.writer = DATASET_WRITER_CONVERTER;
    h.rows = uint32_t(r.rows);
    const int fd = open(w.name, O_WRONLY);
    if (fd < 0) acFatal("ASCIICONV - Can't open temporary output file\n");
    // Written after all the rows: until then an appended data set still states its old row count,
    // and a new one has the zero header. The fsync puts rows and header on disk before the rename
    // gives them the final name.
    const bool ok = pwrite(fd, &h, sizeof h, 0) == ssize_t(sizeof h) && fsync(fd) == 0;
    if (close(fd) != 0 || !ok) acFatal("ASCIICONV - Internal error 502.3\n");
}

void acFirstPassChecks(const AcSettings& s) {
    // Starts from the errors of the settings pass and adds to them, so every problem is printed
    // before the run stops.
    int32_t errors = s.errors;
    if (!s.input[0] && !s.noData) std::printf("ASCIICONV - No input file\n"), ++errors;
    if (!s.output[0]) std::printf("ASCIICONV - No output file\n"), ++errors;
    if (s.noData) std::printf("ASCIICONV - NODATA command not supported.\n"), ++errors;
    if (errors || s.msymFailed) acFatal("");
}

// A folder named as the input is refused with the reason.
void acRefuseFolderInput(const AcSettings& s) {
    struct stat st;
    // On Linux fopen opens a folder for reading without complaint and only the read fails. A stat
    // that fails is passed over here, as acOpenInput() reports an input that can't be opened.
    if (stat(s.input, &st) == 0 && S_ISDIR(st.st_mode))
        acFatal(std::string("ASCIICONV - Can't read input file ") + s.input + ": " + std::strerror(EISDIR) + "\n");
}

// Packed records are counted from the input's size and read at their places: a pipe or a device
// has neither, so such input is refused before a row is written.
int64_t acOpenInput(AcRun& r) {
    r.in = std::fopen(r.s->input, "rb");
    if (!r.in) acFatal("ASCIICONV - Can't open input file\n");
    struct stat st;
    if (fstat(fileno(r.in), &st) != 0)
        acFatal(std::string("ASCIICONV - Can't read input file ") + r.s->input + ": " + std::strerror(errno) + "\n");
    if (r.s->layout == AcLayout::Packed && !S_ISREG(st.st_mode))
        acFatal(std::string("ASCIICONV - Packed input must be a regular file, its records are counted from its size: ") +
                r.s->input + (S_ISFIFO(st.st_mode) ? " is a pipe" : " is not a regular file") + "\n");
    // Used by the packed reader alone; the delimited one reads to the end, so a pipe will do for
    // it.
    return int64_t(st.st_size);
}

} // namespace

// Unwinds to the caller of acRun(), running destructors on the way, which is how AcLock lets go of
// its lock. A plain FILE pointer has no destructor.
[[noreturn]] void acFatal(const std::string& message) { throw AcStop{message, AC_STATUS_FATAL}; }

int acRun(AcSettings& s, AcWorking& w, int argc, char** argv) {
    if (int status = 0; !acOptions(argc, argv, &status)) return status;
    acArguments(s, argc, argv);
    if (!s.noc) acPrintBanner();
    if (argc < 2) {
        acPrintSummary();
        return 0;
    }
    // Read once; the settings, input variable and output variable passes all work on this same
    // text.
    const std::string text = acReadCommandFile(s);
    acPassSettings(s, text);
    acFirstPassChecks(s);

    AcRun r;
    r.s = &s;
    acRefuseFolderInput(s); // before anything is written
    DatasetHeaderV96 existing{};
    off_t existingSize = 0;
    AcLock lock; // before the header is read, so the rows counted are the rows there
    // The result is not needed: with no file to lock, acOpenForAppend() finds none either and a
    // new data set is made.
    if (s.append) lock.take(s.output, "append to");
    const bool appending = s.append && acOpenForAppend(r, &existing, &existingSize);
    // On an append the data set itself serves as the working file, so created is not set for it
    // and there is no rename at the end.
    if (appending) std::snprintf(w.name, sizeof w.name, "%s", s.output);
    else acCreateWorking(r, w);

    acPassInvar(s, text);
    if (s.invars.empty()) acFatal("ASCIICONV - No input variables\n");
    acPassOutvar(s, text);
    // The errors of both variable passes are gathered before the run stops.
    if (s.errors) acFatal("");
    const auto cols = acOutputColumns(s);
    for (const auto& c : cols) s.charSelected = s.charSelected || c.second == 0;
    acSettleOutputType(s);
    // Has to pass before acWriteNames(), which writes over the names and types of the data set.
    // The equal column count keeps that write clear of the old rows.
    if (appending) acCheckAppendShape(s, existing, cols);
    uint64_t rowSize = 0;
    // acBlockInit() refuses a wider row too, but its failure would be reported as a lack of
    // memory.
    if (!datasetRowSize(cols.size(), s.outType, s.complexFactor == 2, &rowSize) || rowSize > AC_BLOCK)
        acFatal("ASCIICONV - A row of " + std::to_string(rowSize) + " bytes is wider than the output block of " +
                std::to_string(AC_BLOCK) + "\n");
    acWriteNames(w, cols, s.outvars.empty() || s.layout == AcLayout::Packed ? "1" : "2");

    const int64_t inputSize = acOpenInput(r);
    r.marks.assign(s.invars.size(), 0);
    // Append mode puts the rows behind the names and fill of a new file, or behind the old rows of
    // an existing one.
    r.out = std::fopen(w.name, "ab");
    if (!r.out) acFatal("ASCIICONV - Can't open temporary output file\n");
    const int result = s.layout == AcLayout::Packed ? acConvertPacked(r, inputSize) : acConvertDelimited(r);
    std::fclose(r.in);
    r.in = nullptr;
    // The close can be the first to notice a full disk, so its failure is treated as a failed
    // write.
    const bool closed = std::fclose(r.out) == 0;
    r.out = nullptr;
    acReports(r, closed ? result : AC_READ_WRITE_FAILED);
    // A data error is not in this list: the rows before it are kept, the header is written and the
    // run ends with AC_STATUS_DATA_ERROR.
    if (!closed || result == AC_READ_WRITE_FAILED || result == AC_READ_NO_MEMORY) {
        // The rows are incomplete: a new data set never appears, an appended one loses what was added.
        if (appending && truncate(s.output, existingSize) != 0)
            acFatal(std::string("ASCIICONV - Can't cut ") + s.output + " back to its old rows: " + std::strerror(errno) +
                    "\n");
        acFatal(appending ? std::string("ASCIICONV - ") + s.output + " keeps its old rows\n"
                          : std::string("ASCIICONV - No data set written\n"));
    }
    // Comes after r.out is closed, when r.rows is final and no buffered rows are left to write.
    acWriteHeader(r, w, cols.size());

    // Taken just before the rename and held until acRun() returns. With no old file there is
    // nothing to lock, and the rename goes ahead.
    if (!appending) lock.take(s.output, "replace");
    if (!appending && std::rename(w.name, s.output) != 0)
        acFatal(std::string("ASCIICONV - Can't move the working file to ") + s.output + ": " + std::strerror(errno) + "\n");
    // The working name no longer exists after the rename, so there is nothing left to remove.
    w.created = false;
    if (!s.noc) {
        std::printf("Command file:  %s\n", s.command);
        std::printf("Input file:    %s\n", s.input);
        std::printf("Output file:   %s\n", s.output);
    }
    return result == AC_READ_DATA_ERROR ? AC_STATUS_DATA_ERROR : 0;
}
