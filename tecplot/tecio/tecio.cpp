// The stand-in data-file library: one Tecplot ASCII file at a time, written beside its target
// and renamed into place by tecend. Not a reader, nor any zone kind but ordered block zones.
#include "tecio.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The pattern sits in the target's own folder, so the rename at the end stays within one file
// system and replaces the target in one step.
constexpr const char* TEMP_SUFFIX = ".XXXXXX"; // mkstemp's pattern after the target's name

// State of the one file in progress. A non-null f means a file is open, and a non-empty temp names
// a file that mkstemp created here, so only such a file is ever unlinked.
struct TecFile {
    FILE* f = nullptr;
    std::string target;
    std::string temp;
    int32_t variables = 0;     // names in the VARIABLES line
    int64_t zonePoints = 0;    // I*J*K of the current zone; 0 before the first zone
    int32_t written = 0;       // variables of the current zone written so far
};

TecFile current;

// Drops the file being written and its temporary; -1 for the caller.
int32_t tecAbandon() {
    // Works from any half-made state: after a failed mkstemp both tests are false, and after
    // tecend's fclose f is null, so the stream is not closed twice.
    if (current.f) std::fclose(current.f);
    if (!current.temp.empty()) unlink(current.temp.c_str());
    current = TecFile{};
    return -1;
}

bool tecPut(const char* text) { return std::fputs(text, current.f) >= 0; }

// text in double quotes, with '"' and '\' escaped.
bool tecPutQuoted(const char* text, size_t n) {
    std::string q = "\"";
    for (size_t i = 0; i < n; ++i) {
        if (text[i] == '"' || text[i] == '\\') q += '\\';
        q += text[i];
    }
    q += '"';
    return tecPut(q.c_str());
}

// Splits at commas and counts the names as it writes them. For "X,Y" the first pass writes "X" and
// moves start to 2, the second finds no comma and writes "Y", leaving variables at 2. Spaces round
// a comma stay in the name, and an empty list still gives one variable, with an empty name.
bool tecPutVariables(const char* list) {
    if (!tecPut("VARIABLES = ")) return false;
    std::string names = list;
    size_t start = 0;
    for (;;) {
        size_t end = names.find(',', start);
        size_t stop = end == std::string::npos ? names.size() : end;
        if (current.variables > 0 && !tecPut(", ")) return false;
        if (!tecPutQuoted(names.c_str() + start, stop - start)) return false;
        ++current.variables;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return tecPut("\n");
}

// True before the first zone, so that teczne100 can open one; tecend therefore tests zonePoints
// itself.
bool zoneComplete() { return current.zonePoints == 0 || current.written == current.variables; }

bool isZero(const int32_t* p) { return !p || *p == 0; }

} // namespace

int32_t tecini100(const char* title, const char* variables, const char* fileName, const char* scratchDir,
                  const int32_t* debug, const int32_t* vIsDouble) {
    // A second call while a file is open returns -1 without tecAbandon, which would throw away the
    // file being written.
    if (current.f || !title || !variables || !fileName || !*fileName || !vIsDouble || *vIsDouble != 1) return -1;
    current.target = fileName;
    std::string pattern = current.target + TEMP_SUFFIX;
    int fd = mkstemp(pattern.data());
    if (fd < 0) return tecAbandon();
    // mkstemp has replaced the X's in pattern by now; the name copied before the call would match
    // no file.
    current.temp = pattern;
    // The mask can only be read by setting it, so it is put back at once. With a mask of 022 the
    // file gets 0644.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask); // the data file gets the usual permissions, not mkstemp's 0600
    current.f = fdopen(fd, "w");
    if (!current.f) {
        // No stream owns fd yet, and tecAbandon closes only a stream.
        close(fd);
        return tecAbandon();
    }
    if (!tecPut("TITLE = ") || !tecPutQuoted(title, std::string(title).size()) || !tecPut("\n") ||
        !tecPutVariables(variables))
        return tecAbandon();
    return 0;
}

int32_t teczne100(const char* zoneTitle, const int32_t* zoneType, const int32_t* iMax, const int32_t* jMax,
                  const int32_t* kMax, const int32_t* iCellMax, const int32_t* jCellMax, const int32_t* kCellMax,
                  const int32_t* isBlock, const int32_t* numFaceConnections, const int32_t* faceNeighborMode,
                  const int32_t* valueLocation, const int32_t* shareVarFromZone,
                  const int32_t* shareConnectivityFromZone) {
    if (!current.f) return -1;
    // The flags must be present, the two counts may be null or point to 0, and the two
    // per-variable arrays must be null.
    bool ordered = zoneType && *zoneType == TECIO_ZONE_ORDERED && isBlock && *isBlock == 1 &&
                   isZero(numFaceConnections) && isZero(shareConnectivityFromZone) && !valueLocation &&
                   !shareVarFromZone;
    // A refused zone drops the whole file, including the zones already complete.
    if (!ordered || !zoneComplete() || !iMax || !jMax || !kMax || *iMax < 1 || *jMax < 1 || *kMax < 1)
        return tecAbandon();
    char dims[160];
    std::snprintf(dims, sizeof dims, ", I = %d, J = %d, K = %d, ZONETYPE = ORDERED, DATAPACKING = BLOCK\n",
                  int(*iMax), int(*jMax), int(*kMax));
    const char* t = zoneTitle ? zoneTitle : "";
    if (!tecPut("ZONE T = ") || !tecPutQuoted(t, std::string(t).size()) || !tecPut(dims)) return tecAbandon();
    // Widened before multiplying: 2000 x 2000 x 1000 is 4,000,000,000, more than 32 bits hold.
    current.zonePoints = int64_t(*iMax) * *jMax * *kMax;
    current.written = 0;
    return 0;
}

int32_t tecdat100(const int32_t* n, const void* data, const int32_t* isDouble) {
    if (!current.f || current.zonePoints == 0 || current.written >= current.variables || !n ||
        *n != current.zonePoints || !data || !isDouble || *isDouble != 1)
        return tecAbandon();
    const double* v = static_cast<const double*>(data);
    for (int32_t i = 0; i < *n; ++i) {
        // Eight values break after i = 5 and i = 7. Twelve break after 5 and 11, with no empty
        // line at the end.
        bool last = (i + 1) % TECIO_VALUES_PER_LINE == 0 || i + 1 == *n;
        // Seventeen significant digits let a reader get the same double back.
        if (std::fprintf(current.f, "%.17g%c", v[i], last ? '\n' : ' ') < 0) return tecAbandon();
    }
    ++current.written;
    return 0;
}

int32_t tecend() {
    if (!current.f || current.zonePoints == 0 || !zoneComplete()) return tecAbandon();
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    bool ok = std::fflush(current.f) == 0 && fsync(fileno(current.f)) == 0;
    // fclose stands first so that it runs even when the flush has failed.
    ok = std::fclose(current.f) == 0 && ok;
    current.f = nullptr;
    if (!ok || std::rename(current.temp.c_str(), current.target.c_str()) != 0) return tecAbandon();
    current = TecFile{};
    return 0;
}
