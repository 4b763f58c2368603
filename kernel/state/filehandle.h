// One slot of a workspace's table of open files (slots 1-100).
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int32_t FILE_HANDLE_SLOTS = 100;

struct FileIoAtomic;

struct FileHandleRecord {
    int32_t kind;   // a FILE_KIND_ value; 0 for a plain operating-system file
    int32_t mode;   // 0 opened for reading; 2 for reading and writing, or created
    FILE* fp;       // the runtime stream when state is FILE_STATE_STREAM
    char name[1024]; // the file name as opened
    int64_t rows;   // data sets: row count
    int64_t cols;   // data sets: column count
    int32_t state;  // FILE_STATE_ value; 0 free
    char openMode[16]; // the mode string given to fopen
    int32_t elementSize;  // data sets: bytes per stored element
    uint32_t dataOffset;  // data sets: offset of the first row
    int32_t swapped;      // 1 when the file's byte order is the other one
    int64_t fileSize;     // data sets: size when opened
    int64_t position;     // data sets: offset of the next row; HDF5: the next row
    uint32_t flags;       // FILE_FLAG_ bits
    int32_t fd;           // the descriptor when state is FILE_STATE_OS
    int32_t fdForm;       // 1 when opened through the descriptor openers (64 KiB write pieces)
    uint8_t* columnTypes; // one type byte per column, owned by the slot
    uint8_t kindIds[32];  // HDF5 and statistical-package files: the pointer to the handle's body
    FileIoAtomic* replacing; // a created file that takes its name at the close, owned by the slot
    int32_t writeFailed;     // 1 once a write to the file fell short (for a stream, once it was warned of)
    const void* opener;      // data sets: the run state (a thread task's own) that opened it; only compared
};

constexpr int32_t FILE_STATE_OS = 1;     // an operating-system file (also marks outside openers' slots)
constexpr int32_t FILE_STATE_STREAM = 2; // a runtime stream

constexpr uint32_t FILE_FLAG_READABLE = 1;
constexpr uint32_t FILE_FLAG_WRITABLE = 2;
constexpr uint32_t FILE_FLAG_COMPLEX = 4;
constexpr uint32_t FILE_FLAG_APPEND = 8; // writes go behind the rows the file held at the open

constexpr int32_t FILE_KIND_PLAIN = 0;
constexpr int32_t FILE_KIND_HDF5 = 3;
constexpr int32_t FILE_KIND_RSBRIDGE = 4;
constexpr int32_t FILE_KIND_C_STREAM = int32_t(0xA7A7A7A7u);
constexpr int32_t FILE_KIND_DATASET_V96 = int32_t(0xABCDEF02u);
constexpr int32_t FILE_KIND_DATASET_V92 = int32_t(0xEECACACAu);
constexpr int32_t FILE_KIND_MATRIX_V96 = int32_t(0xABCDEF01u);
constexpr int32_t FILE_KIND_MATRIX_V92 = int32_t(0xEECDCDCDu);
constexpr int32_t FILE_KIND_DATASET_V89 = 0xEEDA;
constexpr int32_t FILE_KIND_MATRIX_OLD_A = 0xEEDD;
constexpr int32_t FILE_KIND_MATRIX_OLD_B = 0xDDDD;
