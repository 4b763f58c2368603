// The part of a dataframe's column metainfo that the value helpers read.
// Not the metadata registry nor its reference calls (files/).
#pragma once

#include <cstdint>

struct ColumnMetainfo {
    uint32_t id;
    int64_t columnCount;
    uint32_t* columnIds; // one column-record id per column; 0: none
    int32_t refCount;    // stored holders; a new metainfo belongs to the cell that carries it
};
