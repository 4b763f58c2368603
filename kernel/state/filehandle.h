// One slot of a workspace's table of open files (slots 1-100).
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int32_t FILE_HANDLE_SLOTS = 100;

struct FileHandleRecord {
    int32_t kind;   // 0 free; otherwise the kind of open file
    int32_t mode;   // open mode bits
    FILE* fp;
    char name[1024];
    int64_t rows;   // data sets: row count
    int64_t cols;   // data sets: column count
    int32_t state;  // FILE_STATE_STREAM for a C stream
    char openMode[16];
};

constexpr int32_t FILE_KIND_C_STREAM = int32_t(0xA7A7A7A7u);
constexpr int32_t FILE_STATE_STREAM = 2;
