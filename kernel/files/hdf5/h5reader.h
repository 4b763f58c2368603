// The HDF5 reader process of one file (the program orvex-h5read in the home folder): data sets,
// blocks of their values and their attributes, asked over its stream with every answer checked.
// A reader that dies on the file (a crash, or its time allowance spent on a structure the library
// loops on) or breaks its stream is the file's damage; one that ends for another reason (out of
// memory, a signal from outside) says that reason.
// Not the built-ins (h5data.cpp), nor the in-process library that writes (h5lib.h).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "h5read/h5stream.h"

class ReaderProcess;
class StreamIn;

// Where the engine's home folder comes from (with its trailing '/'): filled by the engine.
using H5HomeSource = char* (*)(char* buffer);
void h5SetHomeSource(H5HomeSource source);
// Starts a file's reader another way than the program from the home folder (the fuzz targets set
// one, which runs the reader's code in children of their own under their coverage and
// sanitizers): with the program's arguments after its name (option, when given, then the file),
// 0 with a child of this process and this process's end of its socket, or the error number.
// Null (the default) starts the program.
using H5ReaderStart = int (*)(const char* option, const char* file, pid_t* child, int* channel);
void h5SetReaderStart(H5ReaderStart start);

// How a request ended.
enum class H5Answer {
    OK,
    FAILED,    // the library refused: step() says where
    DAMAGED,   // the reader died or broke its stream
    STOPPED,   // a stop request ended the wait
    NO_READER, // the reader program could not be started: why() says why
    NO_MEMORY, // an answer too large for this process's memory, or the reader out of its own
    ENDED,     // the reader ended for another reason than the file: why() says which
};

struct H5SetInfo {
    int32_t rank = 0; // 0: a scalar set
    std::vector<uint64_t> dims;
    H5SetKind kind = H5_KIND_NUMBERS;
};

struct H5AttrValue {
    enum What { NONE, TEXTS, NUMBERS } what = NONE;
    int32_t rank = 0; // 0: a scalar attribute
    std::vector<uint64_t> dims;
    std::vector<std::string> texts;
    std::vector<double> numbers;
    // Of numbers read from integers wider than a double's significand: how many no double holds
    // exactly (h5wide.h), and the C-order index of the first.
    uint64_t rounded = 0;
    uint64_t firstRounded = 0;
};

// Values of a read that no double holds exactly (an integer set wider than a double's
// significand), counted by index of the block's last dimension as the exchange tells them
// (h5stream.h): column H5_ROUNDED_WHOLE_BLOCK counts the whole block.
struct H5Rounded {
    uint64_t column = 0;
    uint64_t count = 0;
    uint64_t first = 0; // index in the block, C order
};

class H5Reader {
public:
    H5Reader();
    ~H5Reader();
    H5Reader(const H5Reader&) = delete;
    H5Reader& operator=(const H5Reader&) = delete;

    // Starts the reader on the file (an absolute path); unlocked when this process holds it open
    // for writing (flushed first), whose lock would keep the reader out.
    H5Answer open(const char* file, bool unlocked = false);
    // Opens a data set; a read or attribute refers to the last one opened.
    H5Answer openSet(const char* name, H5SetInfo* info);
    // The block at start of count (one per dimension; none for a scalar set) as doubles in C
    // order into out, which holds their product; the values read rounded into rounded (none:
    // empty).
    H5Answer read(const std::vector<uint64_t>& start, const std::vector<uint64_t>& count, double* out,
                  std::vector<H5Rounded>* rounded);
    // An attribute of the set: NONE when it does not exist.
    H5Answer attribute(const char* name, H5AttrValue* out);
    // Doubles converted to the set's type, as a write of doubles does.
    H5Answer convert();

    H5Step step() const { return step_; }
    // After H5_STEP_FILTER: the filter the set needs and this build lacks, as the file names it
    // ("lzf (filter 32000)", or "filter N" when the file keeps no name).
    const std::string& lackedFilter() const { return lackedFilter_; }
    const std::string& why() const { return why_; }

private:
    bool request(uint8_t tag, const std::string* name, const std::vector<uint64_t>* start = nullptr,
                 const std::vector<uint64_t>* count = nullptr);
    H5Answer reply(uint8_t* tag);
    H5Answer broken();
    bool shape(int32_t* rank, std::vector<uint64_t>* dims, uint64_t* count);
    bool roundedCells(const std::vector<uint64_t>& count, uint64_t total, std::vector<H5Rounded>* rounded);

    std::unique_ptr<ReaderProcess> proc_;
    std::unique_ptr<StreamIn> in_;
    bool dead_ = false;
    H5Answer lost_ = H5Answer::DAMAGED; // what a dead reader answers
    H5Step step_ = H5_STEP_FILE_OPEN;
    std::string why_;
    std::string lackedFilter_;
};
