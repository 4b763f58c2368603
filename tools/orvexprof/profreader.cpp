// The profile reader: every record is checked before it is used, the open-call stack grows as
// needed, and the main exit record closes whatever the run left open.
// Not the reports.
#include "profreader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>

bool CaseLess::operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

std::string ProfileTables::fileName(int64_t id) const {
    auto it = fileNames.find(id);
    return it != fileNames.end() ? it->second : "<file " + std::to_string(id) + ">";
}

namespace {

struct Position {
    int64_t file = 0;
    int64_t line = 0;
};

// What the reader follows of one thread's records: the run's own, or a thread task's between
// "* task K" and "* task 0".
struct Stream {
    double lastTime = 0; // of the stream's last record
    std::vector<OpenCall> open;
    std::map<std::string, int64_t, CaseLess> openCount; // open calls per procedure name
    LineRecord* current = nullptr;
    double currentStart = 0; // of the current line's open visit
    bool justEntered = false;
    double entryTime = 0;   // of the call just entered: its first line's time starts there
    bool fromEntry = false; // no line current since that entry
    Position head;          // the head marker after it
    Position returnTo, last;
};

class Reader {
public:
    Reader(const char* path, ProfileTables& t, FILE* err) : path_(path), t_(t), err_(err) {}

    bool record(std::string line, int64_t number);
    bool finish(bool cutMidLine);

private:
    bool fail(const char* reason);
    bool entry(const char* rest);
    bool exit(const char* rest);
    bool lineRecord(const char* rest);
    bool fileRecord(const char* rest);
    bool summaryRecord(const char* text);
    void touchLine(int64_t file, int64_t line, double time, bool move, double increment);
    void endLine(double time);
    void closeCall(const std::string& name, double time, bool update);
    ProcRecord& proc(const std::string& name);

    const char* path_;
    ProfileTables& t_;
    FILE* err_;
    int64_t number_ = 0;
    bool sawEntry_ = false;
    bool sawMainExit_ = false;
    std::map<int64_t, Stream> streams_{{0, Stream{}}};
    Stream* s_ = &streams_[0]; // the stream the records read belong to
    bool mainSummed_ = false;  // a summary gave the run's own figures
    ProcRecord mainSum_;
};

bool Reader::fail(const char* reason) {
    fprintf(err_, "orvexprof: %s:%lld: %s\n", path_, static_cast<long long>(number_), reason);
    return false;
}

// A decimal integer at p; false when there is none or it does not fit.
bool readInt(const char*& p, int64_t* out) {
    if (!isdigit(static_cast<unsigned char>(*p)) && !((*p == '-') && isdigit(static_cast<unsigned char>(p[1]))))
        return false;
    errno = 0;
    char* end = nullptr;
    const long long v = strtoll(p, &end, 10);
    if (errno == ERANGE) return false;
    *out = v;
    p = end;
    return true;
}

// A time after optional blanks, then only blanks to the end; "=" is the time of the record
// before (*out holds it on entry).
bool readTime(const char* p, double* out) {
    while (*p == ' ') ++p;
    if (!*p) return false;
    errno = 0;
    char* end = const_cast<char*>(p) + 1;
    const double v = *p == '=' ? *out : strtod(p, &end);
    if (end == p || errno == ERANGE) return false;
    while (*end == ' ') ++end;
    if (*end) return false;
    *out = v;
    return true;
}

// A line record's time and, when the collector folded visits of one clock tick, their count.
bool readTimeAndVisits(const char* p, double* time, double* visits) {
    while (*p == ' ') ++p;
    const char* blank = strchr(p, ' ');
    const char* q = blank;
    while (q && *q == ' ') ++q;
    if (!blank || !*q) return readTime(p, time);
    int64_t n = 0;
    if (!readInt(q, &n) || n < 1) return false;
    while (*q == ' ') ++q;
    if (*q) return false;
    *visits = double(n);
    return readTime(std::string(p, size_t(blank - p)).c_str(), time);
}

// "name time": the name up to the first blank, cut to the kept length.
bool readNameTime(const char* p, std::string* name, double* time) {
    const char* blank = strchr(p, ' ');
    if (!blank || blank == p) return false;
    name->assign(p, size_t(blank - p) < PROF_NAME_MAX ? size_t(blank - p) : PROF_NAME_MAX);
    return readTime(blank + 1, time);
}

ProcRecord& Reader::proc(const std::string& name) {
    auto [it, added] = t_.procs.try_emplace(name);
    if (added) it->second.name = name;
    return it->second;
}

bool Reader::record(std::string line, int64_t number) {
    number_ = number;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.size() > PROF_LINE_MAX) return fail("record longer than 2047 characters");
    if (line.empty()) return true;
    const bool kind = line[0] == '!' || line[0] == '+' || line[0] == '-' || line[0] == '.';
    if (line.size() < 2 || line[1] != ' ') return kind ? fail("record without its blank after the kind") : true;
    const char* rest = line.c_str() + 2;
    switch (line[0]) {
    case '!': return fileRecord(line.c_str());
    case '+': return entry(rest);
    case '-': return exit(rest);
    case '.': return lineRecord(rest);
    case '*': return summaryRecord(line.c_str());
    default: return true; // other kinds are not the reader's
    }
}

bool Reader::fileRecord(const char* text) {
    if (strncmp(text, "! file ", 7) != 0) return true;
    const char* p = text + 7;
    int64_t id = 0;
    if (!readInt(p, &id) || id < 0 || *p != ' ') return fail("file record without an id and a name");
    t_.fileNames[id] = p + 1;
    t_.hadFileRecords = true;
    return true;
}

// Optional blanks, then an integer of at least lowest.
bool readCount(const char*& p, int64_t lowest, int64_t* out) {
    while (*p == ' ') ++p;
    return readInt(p, out) && *out >= lowest;
}

// "* proc name calls total self" and "* line file line visits time": a thread's sums, added to
// what the trace records and other threads' summaries give. The run's own "(main)" figures stand
// in for those of its main records.
bool Reader::summaryRecord(const char* text) {
    int64_t a = 0, b = 0, c = 0, d = 0;
    if (strncmp(text, "* task ", 7) == 0) {
        const char* p = text + 7;
        if (!readCount(p, 0, &a) || *p) return fail("task record without its number");
        s_ = &streams_[a];
        return true;
    }
    if (strncmp(text, "* proc ", 7) == 0) {
        const char* p = text + 7;
        const char* blank = strchr(p, ' ');
        if (!blank || blank == p) return fail("procedure summary without a name");
        const std::string name(p, std::min<size_t>(size_t(blank - p), PROF_NAME_MAX));
        p = blank;
        if (!readCount(p, 0, &a) || !readCount(p, INT64_MIN, &b) || !readCount(p, INT64_MIN, &c) || *p)
            return fail("procedure summary without its calls and times");
        ProcRecord& r = name[0] == '(' ? mainSum_ : proc(name);
        mainSummed_ = mainSummed_ || name[0] == '(';
        r.called += double(a);
        r.totalTime += double(b);
        r.exclusiveTime += double(c);
        return true;
    }
    if (strncmp(text, "* line ", 7) == 0) {
        const char* p = text + 7;
        if (!readCount(p, 0, &a) || !readCount(p, 0, &b) || !readCount(p, 0, &c) || !readCount(p, INT64_MIN, &d) || *p)
            return fail("line summary without its file, line, visits and time");
        LineRecord& r = t_.lines[a][b];
        r.count += double(c);
        r.time += double(d);
        return true;
    }
    return true; // other summaries are not the reader's
}

// The current line's time runs to time (or, right after a call's entry, its head line's, where
// its head marker came: a procedure of its head line alone, a fn, visits it), and then no line's
// until the next marker.
void Reader::endLine(double time) {
    Stream& s = *s_;
    if (s.current) {
        s.current->time += time - s.currentStart;
    } else if (s.fromEntry && s.head.file != 0) {
        LineRecord& head = t_.lines[s.head.file][s.head.line];
        head.time += time - s.entryTime;
        head.count += 1;
    }
    s.current = nullptr;
    s.fromEntry = false;
}

bool Reader::entry(const char* rest) {
    Stream& s = *s_;
    std::string name;
    double time = s.lastTime;
    if (!readNameTime(rest, &name, &time)) return fail("entry record without a name and a time");
    proc(name).called += 1;
    s.lastTime = time;
    // The calling line's time ends at the entry: the procedure's own lines, its first one from
    // the entry, take what follows, so that they add up to its own time.
    endLine(time);
    s.currentStart = s.entryTime = time;
    s.fromEntry = true;
    s.head = Position{};
    s.open.push_back(OpenCall{name, time, s.last.file, s.last.line});
    ++s.openCount[name];
    s.justEntered = true;
    sawEntry_ = true;
    return true;
}

bool Reader::exit(const char* rest) {
    Stream& s = *s_;
    std::string name;
    double time = s.lastTime;
    if (!readNameTime(rest, &name, &time)) return fail("exit record without a name and a time");
    if (s.open.empty()) return fail("exit record with no open call");
    s.lastTime = time;
    const bool main = name[0] == '(';
    sawMainExit_ = sawMainExit_ || main;
    if (!main) endLine(time); // the procedure's last line ends here
    closeCall(name, time, true);
    if (!main && s.returnTo.file != 0) { // the calling line's time goes on from the return
        s.current = &t_.lines[s.returnTo.file][s.returnTo.line];
        s.currentStart = time;
    }
    s.justEntered = false;
    return true;
}

bool Reader::lineRecord(const char* rest) {
    Stream& s = *s_;
    const char* p = rest;
    int64_t file = 0, line = 0;
    double time = 0, visits = 1;
    if (!readInt(p, &file)) return fail("line record without its file id");
    s.last.file = file;
    if (file == 0) return true; // no source file yet: the rest tells nothing
    time = s.lastTime;
    if (*p != ' ' || !readInt(++p, &line) || *p != ' ' || !readTimeAndVisits(p + 1, &time, &visits))
        return fail("line record without its line and time");
    s.last.line = line;
    s.lastTime = time;
    if (file == s.returnTo.file && line != 0 && line == s.returnTo.line) { // the calling line goes on
        s.returnTo = Position{};
        touchLine(file, line, time, true, 0);
    } else if (s.justEntered) { // the marker at the head of the procedure just entered
        s.justEntered = false;
        s.head = Position{file, line};
        const bool main = !s.open.empty() && s.open.back().name[0] == '('; // the run's first line, a visit
        touchLine(file, line, time, main, main ? visits : 0);
    } else {
        touchLine(file, line, time, true, visits);
    }
    return true;
}

void Reader::touchLine(int64_t file, int64_t line, double time, bool move, double increment) {
    Stream& s = *s_;
    auto& lines = t_.lines[file];
    auto [it, added] = lines.try_emplace(line);
    LineRecord& r = it->second;
    r.count += increment;
    if (!move) return;
    if (s.current) s.current->time += time - s.currentStart;
    else if (s.fromEntry) r.time += time - s.entryTime; // a procedure's first line from its entry
    s.fromEntry = false;
    s.current = &r;
    s.currentStart = time;
}

void Reader::closeCall(const std::string& name, double time, bool update) {
    Stream& s = *s_;
    if (name[0] == '(') // the main exit closes every procedure the run left open
        while (!s.open.empty() && s.open.back().name[0] != '(') {
            const std::string inner = s.open.back().name; // a copy: the call pops the entry it names
            closeCall(inner, time, false);
        }
    if (s.open.empty()) return;
    const OpenCall top = s.open.back();
    s.open.pop_back();
    --s.openCount[top.name];
    const double a = time - top.entryTime;
    if (update) s.returnTo = Position{top.callerFile, top.callerLine};
    ProcRecord& p = proc(name);
    if (name[0] == '(' && mainSummed_) { // the run's figures are the summary's
        p.exclusiveTime += mainSum_.exclusiveTime;
        p.totalTime += mainSum_.totalTime;
        mainSummed_ = false;
    } else {
        p.exclusiveTime += a;
        if (s.openCount[name] == 0) p.totalTime += a; // an outer open call of name already holds a
        if (!s.open.empty()) proc(s.open.back().name).exclusiveTime -= a;
    }
    if (name[0] == '(') endLine(time);
}

// A file that a killed or crashed run left ends without its main exit record: what is still
// open is closed at the last time the file holds, and the report says so.
bool Reader::finish(bool cutMidLine) {
    if (!sawEntry_) {
        fprintf(err_, "orvexprof: %s: no entry record: not a profile of a run\n", path_);
        return false;
    }
    if (!sawMainExit_ || cutMidLine) {
        fprintf(err_, "orvexprof: %s: the profile ends early (%s); the report covers its complete records\n", path_,
                cutMidLine ? "its last record is cut short" : "no main exit record");
        t_.endsEarly = true;
    }
    for (auto& [task, stream] : streams_) {
        s_ = &stream;
        while (!stream.open.empty()) {
            const std::string name = stream.open.back().name; // a copy: the call pops the entry it names
            closeCall(name, stream.lastTime, false);
        }
    }
    return true;
}

} // namespace

bool profReadRecords(FILE* f, const char* path, ProfileTables& tables, FILE* err) {
    Reader reader(path, tables, err);
    std::string line;
    int64_t number = 0;
    char buf[4096];
    while (fgets(buf, sizeof buf, f)) {
        line += buf;
        // A line is read whole, up to its limit: a longer one is refused without reading on.
        if (line.back() != '\n' && line.size() <= PROF_LINE_MAX + 1 && !feof(f)) continue;
        if (line.back() != '\n' && feof(f)) break; // the last record, cut short by the end of the file
        if (!reader.record(line, ++number)) return false;
        line.clear();
    }
    return reader.finish(!line.empty());
}

bool profReadText(const std::string& text, const char* path, ProfileTables& tables, FILE* err) {
    Reader reader(path, tables, err);
    int64_t number = 0;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos) return reader.finish(true);
        if (!reader.record(text.substr(at, end - at), ++number)) return false;
        at = end + 1;
    }
    return reader.finish(false);
}
