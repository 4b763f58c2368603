// The HDF5 reader process of one file: its start in the home folder, the requests, and every
// answer checked against what was asked before it is used.
// Not the reader program (connectors/h5read/h5read.cpp).
#include "files/hdf5/h5reader.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <new>
#include <string>

#include <sys/wait.h>

#include "base/enginepaths.h"
#include "base/stoppoll.h"
#include "readerproc/readerproc.h"

namespace {

constexpr const char* READER_NAME = ORVEX_H5READ_NAME;

std::atomic<H5HomeSource> homeSource{nullptr};
std::atomic<H5ReaderStart> readerStart{nullptr};

constexpr uint64_t CLEAR_PIECE = uint64_t(1) << 22; // values of a block cleared between two stop polls
constexpr uint64_t ATTR_PIECE = uint64_t(1) << 16;  // values of an attribute taken at a time

bool stopAsked() { return baseStopPoll(); }

// The product of dims, false when it overflows.
bool elementCount(const std::vector<uint64_t>& dims, uint64_t* n) {
    *n = 1;
    for (uint64_t d : dims) {
        if (d && *n > UINT64_MAX / d) return false;
        *n *= d;
    }
    return true;
}

// A filter as a message names it: the file's name for it (its printable characters) and its id.
std::string filterText(uint32_t id, const std::string& name) {
    std::string shown;
    for (char c : name)
        if (c > ' ' && c < 127) shown += c;
        else if (c == ' ' && !shown.empty()) shown += c;
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    const std::string number = "filter " + std::to_string(id);
    return shown.empty() ? number : shown + " (" + number + ")";
}

} // namespace

void h5SetHomeSource(H5HomeSource source) { homeSource.store(source); }
void h5SetReaderStart(H5ReaderStart start) { readerStart.store(start); }

H5Reader::H5Reader() = default;
H5Reader::~H5Reader() {
    in_.reset();
    if (proc_) proc_->finish(false); // idle or not, it has nothing more to tell
}

namespace {

// Whether a signal is the file's doing: a crash of the library on it, or the reader's CPU clock
// (SIGPROF), which ends a library that loops on a damaged structure (milliseconds on any real file).
bool fileSignal(int sig) {
    return sig == SIGSEGV || sig == SIGBUS || sig == SIGILL || sig == SIGFPE || sig == SIGABRT || sig == SIGSYS ||
           sig == SIGTRAP || sig == SIGPROF;
}

} // namespace

H5Answer H5Reader::broken() {
    const bool stopped = in_ && in_->stopped();
    // A stream the reader closed: it is ending, and is waited for as it ends, to learn why.
    const bool ended = in_ && in_->ended();
    dead_ = true;
    in_.reset();
    if (proc_) proc_->finish(ended);
    lost_ = H5Answer::DAMAGED;
    if (stopped) lost_ = H5Answer::STOPPED;
    else if (proc_ && ended) {
        const int st = proc_->waitStatus();
        if (WIFEXITED(st) && WEXITSTATUS(st) == READER_EXIT_NO_MEMORY) {
            lost_ = H5Answer::NO_MEMORY;
        } else if (WIFSIGNALED(st) && !fileSignal(WTERMSIG(st))) {
            const char* name = strsignal(WTERMSIG(st));
            why_ = "the reader of the file was ended by signal " + std::to_string(WTERMSIG(st)) + " (" +
                   (name ? name : "unknown") + ")";
            lost_ = H5Answer::ENDED;
        }
    }
    return lost_;
}

H5Answer H5Reader::open(const char* file, bool unlocked) {
    const char* option = unlocked ? H5_UNLOCKED_OPTION : nullptr;
    const H5ReaderStart other = readerStart.load();
    char home[ENG_PATH_LEN] = "";
    if (H5HomeSource src = homeSource.load(); src && !other) src(home);
    if (!home[0] && !other) {
        why_ = std::string("the HDF5 reader ") + READER_NAME + " has no home folder to be found in";
        return H5Answer::NO_READER;
    }
    const std::string program = std::string(home) + READER_NAME;
    proc_ = std::make_unique<ReaderProcess>();
    pid_t child = -1;
    int channel = -1;
    const int err = other ? other(option, file, &child, &channel) : proc_->start(program, file, true, option);
    if (other && !err) proc_->adopt(child, channel);
    if (err) {
        why_ = "cannot start the HDF5 reader " + program + ": " + std::strerror(err);
        proc_.reset();
        dead_ = true;
        return H5Answer::NO_READER;
    }
    in_ = std::make_unique<StreamIn>(proc_->channel(), stopAsked);
    uint8_t tag = 0;
    const H5Answer a = reply(&tag);
    if (a != H5Answer::OK) return a;
    return tag == H5_TAG_FILE ? H5Answer::OK : broken();
}

bool H5Reader::request(uint8_t tag, const std::string* name, const std::vector<uint64_t>* start,
                       const std::vector<uint64_t>* count) {
    std::string msg(1, char(tag));
    const auto put = [&](const void* p, size_t n) { msg.append(static_cast<const char*>(p), n); };
    if (name) {
        const auto n = uint32_t(name->size());
        put(&n, sizeof n);
        msg += *name;
    }
    if (start && count) {
        const auto rank = uint32_t(start->size());
        put(&rank, sizeof rank);
        put(start->data(), start->size() * sizeof(uint64_t));
        put(count->data(), count->size() * sizeof(uint64_t));
    }
    return proc_->send(msg.data(), msg.size());
}

// The next reply's tag; a failure reply is read whole here (FAILED, its step kept).
H5Answer H5Reader::reply(uint8_t* tag) {
    if (dead_ || !in_) return lost_;
    if (!in_->byte(tag)) return broken();
    if (*tag != H5_TAG_FAILED) return H5Answer::OK;
    uint8_t step = 0;
    if (!in_->byte(&step) || step >= H5_STEP_COUNT) return broken();
    step_ = H5Step(step);
    if (step_ == H5_STEP_FILE_OPEN) dead_ = true; // the reader ends after it
    if (step_ == H5_STEP_FILTER) {
        uint32_t id = 0;
        std::string name;
        if (!in_->u32(&id) || !in_->text(&name, H5_FILTER_NAME_BYTES_MAX)) return broken();
        lackedFilter_ = filterText(id, name);
    }
    return step_ == H5_STEP_DAMAGED ? broken() : H5Answer::FAILED;
}

bool H5Reader::shape(int32_t* rank, std::vector<uint64_t>* dims, uint64_t* count) {
    uint32_t r = 0;
    if (!in_->u32(&r) || r > H5_RANK_MAX) return false;
    dims->assign(r, 0);
    for (auto& d : *dims)
        if (!in_->u64(&d)) return false;
    *rank = int32_t(r);
    return elementCount(*dims, count);
}

H5Answer H5Reader::openSet(const char* name, H5SetInfo* info) {
    const std::string n = name;
    if (dead_) return lost_;
    if (n.size() > H5_NAME_BYTES_MAX) {
        step_ = H5_STEP_SET_OPEN;
        return H5Answer::FAILED;
    }
    if (!request(H5_TAG_SET, &n)) return broken();
    uint8_t tag = 0, kind = 0;
    if (const H5Answer a = reply(&tag); a != H5Answer::OK) return a;
    uint64_t count = 0;
    if (tag != H5_TAG_INFO || !shape(&info->rank, &info->dims, &count) || !in_->byte(&kind) || kind >= H5_KIND_COUNT)
        return broken();
    info->kind = H5SetKind(kind);
    return H5Answer::OK;
}

H5Answer H5Reader::read(const std::vector<uint64_t>& start, const std::vector<uint64_t>& count, double* out,
                        std::vector<H5Rounded>* rounded) {
    uint64_t total = 0;
    rounded->clear();
    if (dead_) return lost_;
    if (start.size() != count.size() || !elementCount(count, &total)) {
        step_ = H5_STEP_SELECT;
        return H5Answer::FAILED;
    }
    if (!request(H5_TAG_READ, nullptr, &start, &count)) return broken();
    // Nothing of this process's memory shows through; cleared in pieces, between which a stop
    // request ends the read (and the reader) as one in the stream does.
    for (uint64_t at0 = 0; at0 < total; at0 += CLEAR_PIECE) {
        if (stopAsked()) {
            dead_ = true;
            lost_ = H5Answer::STOPPED;
            in_.reset();
            proc_->finish(false);
            return lost_;
        }
        std::memset(out + at0, 0, size_t(std::min(CLEAR_PIECE, total - at0)) * sizeof(double));
    }
    const size_t rank = count.size();
    std::vector<uint64_t> stride(rank, 1), off(rank), n(rank), at(rank);
    for (size_t k = rank; k-- > 1;) stride[k - 1] = stride[k] * count[k];
    uint64_t got = 0;
    for (;;) {
        uint8_t tag = 0;
        if (const H5Answer a = reply(&tag); a != H5Answer::OK) return a;
        if (tag == H5_TAG_END) return got == total && roundedCells(count, total, rounded) ? H5Answer::OK : broken();
        if (tag != H5_TAG_PIECE) return broken();
        for (auto* v : {&off, &n})
            for (auto& x : *v)
                if (!in_->u64(&x)) return broken();
        uint64_t values = 0;
        for (size_t k = 0; k < rank; ++k)
            if (n[k] == 0 || off[k] > count[k] || n[k] > count[k] - off[k]) return broken();
        if (!elementCount(n, &values) || values > total - got) return broken();
        if (rank == 0) {
            if (!in_->bytes(out, sizeof(double))) return broken();
        } else { // row by row of the last dimension, each to its place in the block
            std::fill(at.begin(), at.end(), 0);
            for (;;) {
                uint64_t to = off[rank - 1];
                for (size_t k = 0; k + 1 < rank; ++k) to += (off[k] + at[k]) * stride[k];
                if (!in_->bytes(out + to, size_t(n[rank - 1]) * sizeof(double))) return broken();
                size_t k = rank - 1;
                while (k > 0 && ++at[k - 1] == n[k - 1]) at[k - 1] = 0, --k;
                if (k == 0) break;
            }
        }
        got += values;
    }
}

bool H5Reader::roundedCells(const std::vector<uint64_t>& count, uint64_t total, std::vector<H5Rounded>* rounded) {
    const uint64_t columns = count.size() >= 2 ? count.back() : 1;
    uint32_t told = 0;
    if (!in_->u32(&told) || told > std::min<uint64_t>(columns, H5_ROUNDED_COLUMNS_MAX)) return false;
    for (uint32_t i = 0; i < told; ++i) {
        H5Rounded c;
        if (!in_->u64(&c.column) || !in_->u64(&c.count) || !in_->u64(&c.first)) return false;
        const bool whole = c.column == H5_ROUNDED_WHOLE_BLOCK && told == 1;
        if ((!whole && c.column >= columns) || c.count == 0 || c.count > total || c.first >= total ||
            (!whole && c.first % columns != c.column))
            return false;
        rounded->push_back(c);
    }
    return true;
}

H5Answer H5Reader::convert() {
    if (dead_) return lost_;
    if (!request(H5_TAG_CONVERT, nullptr)) return broken();
    uint8_t tag = 0;
    if (const H5Answer a = reply(&tag); a != H5Answer::OK) return a;
    return tag == H5_TAG_END ? H5Answer::OK : broken();
}

H5Answer H5Reader::attribute(const char* name, H5AttrValue* out) {
    const std::string n = name;
    out->rounded = out->firstRounded = 0;
    if (dead_) return lost_;
    if (n.size() > H5_NAME_BYTES_MAX) {
        out->what = H5AttrValue::NONE;
        return H5Answer::OK;
    }
    if (!request(H5_TAG_ATTRIBUTE, &n)) return broken();
    uint8_t tag = 0;
    if (const H5Answer a = reply(&tag); a != H5Answer::OK) return a;
    if (tag == H5_TAG_NONE) {
        out->what = H5AttrValue::NONE;
        return H5Answer::OK;
    }
    uint64_t count = 0;
    if ((tag != H5_TAG_TEXTS && tag != H5_TAG_NUMBERS) || !shape(&out->rank, &out->dims, &count) ||
        count > H5_ATTR_ELEMENTS_MAX)
        return broken();
    // The values are held as they arrive: a count the stream does not back costs no memory.
    try {
        if (tag == H5_TAG_NUMBERS) {
            out->what = H5AttrValue::NUMBERS;
            out->numbers.clear();
            for (uint64_t got = 0; got < count;) {
                const uint64_t n = std::min(ATTR_PIECE, count - got);
                out->numbers.resize(size_t(got + n));
                if (!in_->bytes(out->numbers.data() + got, size_t(n) * sizeof(double))) return broken();
                got += n;
            }
            if (!in_->u64(&out->rounded) || !in_->u64(&out->firstRounded) || out->rounded > count ||
                (out->rounded > 0 && out->firstRounded >= count))
                return broken();
            return H5Answer::OK;
        }
        out->what = H5AttrValue::TEXTS;
        out->texts.clear();
        for (uint64_t i = 0; i < count; ++i) {
            std::string t;
            if (!in_->text(&t, H5_TEXT_BYTES_MAX)) return broken();
            out->texts.push_back(std::move(t));
        }
    } catch (const std::bad_alloc&) {
        broken(); // the rest of its answer cannot be taken
        return H5Answer::NO_MEMORY;
    }
    return H5Answer::OK;
}
