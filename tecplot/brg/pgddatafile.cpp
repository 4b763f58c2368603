// Request 1003: the zone data, titles and names are checked against each other and written as a
// viewer data file through the data-file library. Not the reading of the request (brgrun.cpp).
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <unistd.h>

#include "brg.h"
#include "tecio.h"

namespace {

constexpr const char* PREFIX = "WritePGDDataFile";
constexpr uint32_t MATRIX_ZONE_KIND = 6;
constexpr size_t MATRIX_HEADER = 4;   // length, kind, rows, columns
constexpr size_t CUBE_HEADER = 5;     // length, kind, three orders
constexpr const char* SCRATCH_PREFIX = "tecXXXXXX";

// One zone as the writer hands it on.
struct Zone {
    int32_t i, j, k;
    size_t values;   // element of its first value
    std::string title;
};

uint32_t refuse(std::string* message, uint32_t status, const char* format, ...) {
    char text[BRG_MESSAGE_LEN];
    int n = std::snprintf(text, sizeof text, "%s: ", PREFIX);
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text + n, sizeof text - size_t(n), format, ap);
    va_end(ap);
    *message = text;
    return status;
}

// A count stored as a double: a whole number within 0..limit.
bool wholeCount(double x, double limit) { return std::isfinite(x) && x >= 0 && x <= limit && x == std::floor(x); }

// The file can be written: an existing one is opened without truncating, a new one made and removed.
bool dataFileWritable(const std::string& name) {
    int fd = open(name.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) return close(fd) == 0;
    if (errno != ENOENT) return false;
    fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    close(fd);
    return unlink(name.c_str()) == 0;
}

bool scratchWritable(const std::string& folder) {
    std::string probe = folder + "/" + SCRATCH_PREFIX;
    int fd = mkstemp(probe.data());
    if (fd < 0) return false;
    close(fd);
    return unlink(probe.c_str()) == 0;
}

// Texts taken one after another from the characters, each of its pair's length with its NUL;
// "" when they fit, else the mismatch.
std::string sequentialTexts(const BridgeStringArray& a, uint32_t n, const char* what, std::vector<std::string>* out) {
    size_t pos = 0;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t len = a.length(i);
        if (len == 0 || len > a.chars.size() - pos || strnlen(&a.chars[pos], len) != len - 1) {
            char text[200];
            std::snprintf(text, sizeof text, "%s #%u does not end within the %zu characters sent", what, i,
                          a.chars.size());
            return text;
        }
        out->emplace_back(&a.chars[pos], len - 1);
        pos += len;
    }
    return "";
}

// The zone blocks against Z, V and the received doubles; 0, else BRG_STATUS_REFUSED.
uint32_t readZones(const std::vector<double>& d, size_t zones, size_t vars, std::vector<Zone>* out,
                   std::string* message) {
    size_t pos = 2;
    for (size_t z = 0; z < zones; ++z) {
        if (d.size() < pos + 2) return refuse(message, BRG_STATUS_REFUSED, "zone %zu starts beyond the %zu doubles sent", z, d.size());
        bool matrix = d[pos + 1] == MATRIX_ZONE_KIND;
        size_t head = matrix ? MATRIX_HEADER : CUBE_HEADER;
        if (d.size() < pos + head)
            return refuse(message, BRG_STATUS_REFUSED, "zone %zu's header reaches beyond the %zu doubles sent", z, d.size());
        double dims[3];
        for (size_t t = 0; t < 3; ++t) dims[t] = matrix ? (t == 2 ? 1.0 : d[pos + 3 - t]) : d[pos + 4 - t];
        double points = dims[0] * dims[1] * dims[2];
        for (double v : dims)
            if (!wholeCount(v, BRG_DOUBLES_MAX) || v < 1)
                return refuse(message, BRG_STATUS_REFUSED, "zone %zu has an order of %g", z, v);
        double need = double(head) + double(vars) * points;
        double length = d[pos];
        if (!wholeCount(length, BRG_DOUBLES_MAX) || length < need)
            return refuse(message, BRG_STATUS_REFUSED, "zone %zu's block length %g is less than its %g elements", z, length, need);
        if (double(d.size() - pos) < length)
            return refuse(message, BRG_STATUS_REFUSED, "zone %zu's block of %g elements reaches beyond the %zu doubles sent", z, length, d.size());
        out->push_back({int32_t(dims[0]), int32_t(dims[1]), int32_t(dims[2]), pos + head, ""});
        pos += size_t(length);
    }
    return BRG_STATUS_OK;
}

// Zone titles: one string for a single zone, else one per zone from the array.
uint32_t readTitles(const PgdDataRequest& req, std::vector<Zone>& zones, std::string* message) {
    std::vector<std::string> titles;
    if (!req.titlesAsArray) {
        if (zones.size() != 1)
            return refuse(message, BRG_STATUS_REFUSED, "one zone title for %zu zones", zones.size());
        titles.push_back(req.oneTitle);
    } else if (req.titles.count() < zones.size()) {
        return refuse(message, BRG_STATUS_REFUSED, "%u zone titles for %zu zones", req.titles.count(), zones.size());
    } else {
        std::string bad = sequentialTexts(req.titles, uint32_t(zones.size()), "zone title", &titles);
        if (!bad.empty()) return refuse(message, BRG_STATUS_REFUSED, "%s", bad.c_str());
    }
    for (size_t z = 0; z < zones.size(); ++z) zones[z].title = titles[z];
    return BRG_STATUS_OK;
}

// Variable names: count against V, lengths 1..BRG_NAME_MAX, then their places in the characters.
uint32_t readNames(const BridgeStringArray& names, uint32_t vars, std::vector<std::string>* out, std::string* message) {
    if (names.count() < vars) return refuse(message, BRG_STATUS_REFUSED, "%u variable names for %u variables", names.count(), vars);
    for (uint32_t i = 0; i < vars; ++i)
        if (names.length(i) == 0 || names.length(i) > BRG_NAME_MAX)
            return refuse(message, BRG_STATUS_BAD_NAME, "Bad length for array name #%d (%d)", int(i), int(names.length(i)));
    std::string bad = sequentialTexts(names, vars, "variable name", out);
    return bad.empty() ? BRG_STATUS_OK : refuse(message, BRG_STATUS_REFUSED, "%s", bad.c_str());
}

// The checks before anything reaches the library; 0 with the zones and names filled.
uint32_t checkRequest(const PgdDataRequest& req, std::vector<Zone>* zones, std::vector<std::string>* names,
                      std::string* message) {
    if (req.fileName.empty() || !dataFileWritable(req.fileName))
        return refuse(message, BRG_STATUS_WRITE_FAILED, "Unable to write Tecplot data file '%s'", req.fileName.c_str());
    const std::vector<double>& d = req.zoneData;
    if (d.size() < 2) return refuse(message, BRG_STATUS_REFUSED, "%zu doubles sent hold no zone and variable counts", d.size());
    if (!wholeCount(d[0], BRG_MAX_ZONE_VARIABLES) || !wholeCount(d[1], BRG_MAX_ZONE_VARIABLES))
        return refuse(message, BRG_STATUS_REFUSED, "zone count %g and variable count %g are not counts", d[0], d[1]);
    double zv = d[0] * d[1];
    if (zv < 1 || zv > BRG_MAX_ZONE_VARIABLES)
        return refuse(message, BRG_STATUS_BAD_COUNT, "Bad number of variables (%d)", int(zv));
    if (uint32_t rc = readNames(req.names, uint32_t(d[1]), names, message)) return rc;
    if (uint32_t rc = readZones(d, size_t(d[0]), size_t(d[1]), zones, message)) return rc;
    return readTitles(req, *zones, message);
}

std::string joinNames(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& n : names) list += (list.empty() ? "" : ",") + n;
    return list;
}

// The zones through the library; false at the first failed call (no tecend then).
bool writeZones(const std::vector<Zone>& zones, size_t vars, const std::vector<double>& d) {
    const int32_t zero = 0, one = 1, ordered = TECIO_ZONE_ORDERED;
    for (const Zone& z : zones) {
        if (teczne100(z.title.c_str(), &ordered, &z.i, &z.j, &z.k, &zero, &zero, &zero, &one, &zero, &zero, nullptr,
                      nullptr, &zero) == -1)
            return false;
        const int32_t n = z.i * z.j * z.k;
        for (size_t v = 0; v < vars; ++v)
            if (tecdat100(&n, &d[z.values + v * size_t(n)], &one) != 0) return false;
    }
    return tecend() != -1;
}

} // namespace

uint32_t WritePGDDataFileMain(BrgRun& run, const PgdDataRequest& req, int32_t depth, std::string* message) {
    bridgeReportEnter(run.rep, depth, "WritePGDDataFileMain");
    message->clear();
    std::vector<Zone> zones;
    std::vector<std::string> names;
    if (uint32_t rc = checkRequest(req, &zones, &names, message)) return rc;
    std::string scratch = bridgeTempFolder();
    if (!scratchWritable(scratch))
        return refuse(message, BRG_STATUS_WRITE_FAILED, "Unable to write to temporary directory '%s'", scratch.c_str());
    std::string list;
    try {
        list = joinNames(names);
    } catch (const std::bad_alloc&) {
        size_t size = req.names.chars.size() + names.size();
        return refuse(message, BRG_STATUS_NO_MEMORY, "Unable to allocate %d bytes of memory for variable name list", int(size));
    }
    const int32_t debug = run.rep.level != 0 ? 1 : 0, isDouble = 1;
    if (tecini100(req.title.c_str(), list.c_str(), req.fileName.c_str(), scratch.c_str(), &debug, &isDouble) == -1 ||
        !writeZones(zones, names.size(), req.zoneData))
        return BRG_STATUS_WRITE_FAILED;
    bridgeReportExit(run.rep, depth, "WritePGDDataFileMain");
    return BRG_STATUS_OK;
}
