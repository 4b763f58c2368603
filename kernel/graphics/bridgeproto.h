// The wire of the 3-D plot bridge, shared by the host (bridgehost.h, pgd) and brg: handshake
// words, request codes, item types, reply statuses, limits and time limits.
// Not the reading and writing of items (bridgewire.h) nor either side's steps.
#pragma once

#include <cstddef>
#include <cstdint>

// Every word on the wire is 32-bit little-endian.
//
// | type word | item         | payload after the type word                                    |
// |-----------|--------------|----------------------------------------------------------------|
// | 1         | uint         | the value                                                      |
// | 3         | string       | length L with the NUL, then L bytes (text and NUL)             |
// | 5         | double array | count N, then N 8-byte IEEE doubles                            |
// | 6         | string array | count N, total T of characters, N pairs (offset, length with   |
// |           |              | the NUL), then the T characters                                |
//
// A request: string (the interpreter's home folder), uint (reserved, 0), uint command code,
// then the command's items. The reply: uint status, string message.

constexpr uint32_t BRG_TYPE_UINT = 1;
constexpr uint32_t BRG_TYPE_STRING = 3;
constexpr uint32_t BRG_TYPE_DOUBLE_ARRAY = 5;
constexpr uint32_t BRG_TYPE_STRING_ARRAY = 6;

// Bare words of the handshake: the host's challenge and brg's answer.
constexpr uint32_t BRG_HANDSHAKE_CHALLENGE = 0x4F565342u;
constexpr uint32_t BRG_HANDSHAKE_ANSWER = 0x42524721u;

constexpr uint32_t BRG_REQUEST_PLOT_MACRO = 1001;    // viewer with a macro file
constexpr uint32_t BRG_REQUEST_OPEN_LAYOUT = 1002;   // viewer with a layout and a data file
constexpr uint32_t BRG_REQUEST_WRITE_DATA = 1003;    // viewer data file

// Reply statuses of the viewer launch and the data-file writer.
constexpr uint32_t BRG_STATUS_OK = 0;
constexpr uint32_t BRG_STATUS_NO_LAYOUT = 1;
constexpr uint32_t BRG_STATUS_WRITE_FAILED = 2;
constexpr uint32_t BRG_STATUS_NO_MACRO = 3;
constexpr uint32_t BRG_STATUS_BAD_COUNT = 4;         // Z*V outside 1..BRG_MAX_ZONE_VARIABLES
constexpr uint32_t BRG_STATUS_BAD_NAME = 5;          // a variable name's length
constexpr uint32_t BRG_STATUS_REFUSED = 6;           // items inconsistent with each other or beyond a limit
constexpr uint32_t BRG_STATUS_VIEWER_FAILED = 8;
constexpr uint32_t BRG_STATUS_NO_MEMORY = 9;

// Results of the host's request functions besides the reply's status.
constexpr int32_t BRG_HOST_FAILED_BEFORE_REPLY = 11;
constexpr int32_t BRG_HOST_FAILED_AT_REPLY = 12;

// Socket names inside the host's private folder.
constexpr const char* BRG_PIPE_TO_BRG = "PipeOVStoBRG";
constexpr const char* BRG_PIPE_FROM_BRG = "PipeBRGtoOVS";

// Limits on items, checked by both sides before anything is allocated.
constexpr uint32_t BRG_STRING_MAX = 32768;           // a string item's length: paths, titles, messages
constexpr uint32_t BRG_MAX_ZONE_VARIABLES = 32700;   // Z*V of one data file, the viewer's own limit
constexpr uint32_t BRG_ARRAY_COUNT_MAX = BRG_MAX_ZONE_VARIABLES; // zone titles or variable names
constexpr uint32_t BRG_ARRAY_CHARS_MAX = BRG_ARRAY_COUNT_MAX * 129u; // names of at most 128 bytes with the NUL
constexpr uint32_t BRG_DOUBLES_MAX = 1u << 22;       // zone data: 32 MiB, written within the reply's time limit
constexpr uint32_t BRG_NAME_MAX = 128;               // a variable name with its NUL

// Time limits: every read or write of a word or block, and brg's connection to the host.
constexpr int BRG_IO_LIMIT_MS = 2000;
constexpr int BRG_CONNECT_LIMIT_MS = 10000;          // brg's start on a loaded machine
constexpr int BRG_POLL_STEP_MS = 100;                // the host looks at brg's end this often while waiting

constexpr size_t BRG_MESSAGE_LEN = 1024;             // a reply's message buffer, with its NUL
