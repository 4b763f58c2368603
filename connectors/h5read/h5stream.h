// The exchange between the interpreter and the HDF5 reader program (h5read.cpp), which opens one
// file named by its argument and answers requests about it over its standard input and output.
// Not the reading or writing of either side.
//
// With H5_UNLOCKED_OPTION before the file's name the reader takes no lock on the file: the
// interpreter holds it open for writing (and has flushed it).
//
// Integers are unsigned, in the byte order of the machine (both ends run on it); a number is an
// IEEE double. A message is a tag byte and its fields. First the reader says whether the file
// opened ('F', or 'E' with H5_STEP_FILE_OPEN, after which it ends); then each request gets its
// reply, until the interpreter closes its end.
//
//   requests   tag  fields                                    reply
//   set        'S'  nameLength:u32 name                       'D', or 'E'
//   read       'R'  rank:u32 start:u64[rank] count:u64[rank]  'P'... then 'Z', or 'E' (also after 'P's)
//   attribute  'A'  nameLength:u32 name                       'N', 'T', 'M', or 'E'
//   convert    'C'  -                                         'Z', or 'E': doubles converted to
//                                                             the set's type, as a write does
//
//   replies    tag  fields
//   file       'F'  -                                         the file opened
//   set        'D'  rank:u32 dims:u64[rank] kind:u8            the data set opened (rank 0: scalar)
//   piece      'P'  offset:u64[rank] count:u64[rank] values  a block of a read, placed at offset
//                                                             in it; values in C order
//   end        'Z'  -                                         the conversion is done
//   read's end 'Z'  told:u32 then per entry                   the read is whole: for an integer
//                   column:u64 rounded:u64 first:u64           set wider than a double's
//                                                             significand, the values that were
//                                                             read rounded (h5wide.h) by index of
//                                                             the block's last dimension (rank 2
//                                                             or more, at most
//                                                             H5_ROUNDED_COLUMNS_MAX of them),
//                                                             else one entry of column 0, or
//                                                             H5_ROUNDED_WHOLE_BLOCK past that
//                                                             many; first is the C-order index in
//                                                             the block of the first; told 0 for
//                                                             every other set
//   none       'N'  -                                         the set has no such attribute
//   texts      'T'  rank:u32 dims:u64[rank] then per element length:u32 text
//   numbers    'M'  rank:u32 dims:u64[rank] values:f64[elements] rounded:u64 first:u64
//                                                             for an integer attribute wider
//                                                             than a double's significand, the
//                                                             values read rounded (h5wide.h) and
//                                                             the C-order index of the first;
//                                                             0 and 0 for every other
//   failed     'E'  step:u8                                   the H5_STEP_ that failed; after
//                                                             H5_STEP_FILTER the filter's
//                                                             id:u32 nameLength:u32 name
//
// A read, an attribute and a conversion refer to the set of the last 'S' that opened. Ranks are at most
// H5_RANK_MAX, texts at most H5_TEXT_BYTES_MAX bytes, attributes at most H5_ATTR_ELEMENTS_MAX
// elements.
#pragma once

#include <cstdint>

constexpr const char* H5_UNLOCKED_OPTION = "--unlocked";

constexpr char H5_TAG_SET = 'S';
constexpr char H5_TAG_READ = 'R';
constexpr char H5_TAG_ATTRIBUTE = 'A';
constexpr char H5_TAG_CONVERT = 'C';
constexpr char H5_TAG_FILE = 'F';
constexpr char H5_TAG_INFO = 'D';
constexpr char H5_TAG_PIECE = 'P';
constexpr char H5_TAG_END = 'Z';
constexpr char H5_TAG_NONE = 'N';
constexpr char H5_TAG_TEXTS = 'T';
constexpr char H5_TAG_NUMBERS = 'M';
constexpr char H5_TAG_FAILED = 'E';

// The library's own limit on dimensions.
constexpr uint32_t H5_RANK_MAX = 32;
// Names of sets and attributes, and one text of an attribute.
constexpr uint32_t H5_NAME_BYTES_MAX = uint32_t(1) << 16;
constexpr uint32_t H5_TEXT_BYTES_MAX = uint32_t(1) << 26;
// The name a filter's pipeline entry keeps (the file's own text: read at most this much).
constexpr uint32_t H5_FILTER_NAME_BYTES_MAX = 255;
// Indices of a read block's last dimension whose rounded values the read's end counts apart.
constexpr uint64_t H5_ROUNDED_COLUMNS_MAX = uint64_t(1) << 16;
constexpr uint64_t H5_ROUNDED_WHOLE_BLOCK = UINT64_MAX;
// Elements of one attribute: attributes live in object headers and small heaps.
constexpr uint64_t H5_ATTR_ELEMENTS_MAX = uint64_t(1) << 26;

// What a data set holds: numbers read as a matrix; every other kind is named in the refusal.
enum H5SetKind : uint8_t {
    H5_KIND_NUMBERS,   // integer, floating-point or enumerated elements
    H5_KIND_STRINGS,   // fixed- or variable-length strings
    H5_KIND_COMPLEX,   // a compound of two floating-point members (how complex numbers are kept)
    H5_KIND_COMPOUND,  // records of other members
    H5_KIND_NULL,      // a null data space: no elements and no shape
    H5_KIND_OTHER,     // bit fields, opaque data, references, sequences, arrays, times
    H5_KIND_COUNT
};

// The step a failure happened in, for the interpreter's message.
enum H5Step : uint8_t {
    H5_STEP_FILE_OPEN,   // not an HDF5 file, or not readable
    H5_STEP_SET_OPEN,    // no such data set
    H5_STEP_SET_SPACE,   // its data space or type cannot be had
    H5_STEP_SELECT,      // the block does not fit the set
    H5_STEP_MEMSPACE,    // no memory space for the block
    H5_STEP_READ,        // the library's read failed with every filter of the set at hand: damage
    H5_STEP_FILTER,      // the set is compressed by a filter this build lacks (named after the step)
    H5_STEP_ATTR_OPEN,
    H5_STEP_ATTR_SPACE,
    H5_STEP_ATTR_RANK,
    H5_STEP_ATTR_DIMS,
    H5_STEP_ATTR_TYPE,
    H5_STEP_ATTR_CLASS,
    H5_STEP_ATTR_STRLEN,
    H5_STEP_ATTR_NATIVE,
    H5_STEP_ATTR_READ,
    H5_STEP_ATTR_COMPLEX,  // an attribute of complex numbers, compound records or another type,
    H5_STEP_ATTR_COMPOUND, // which reads as neither numbers nor texts
    H5_STEP_ATTR_OTHER,
    H5_STEP_CONVERT,     // doubles cannot be converted to the set's type
    H5_STEP_DAMAGED,     // a claim the file cannot hold (an attribute larger than the file)
    H5_STEP_REQUEST,     // a request out of order (no set open) or malformed
    H5_STEP_COUNT
};
