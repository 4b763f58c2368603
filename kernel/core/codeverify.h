// Checks code words that come from outside (compiled program files, procedure files) before any
// of them runs: every instruction decodes inside its block, every opcode is one the executors
// know, every reference lies inside its table, every jump lands on an instruction.
// Not the loaders that read the files, nor a check of what the compiler itself emitted.
#pragma once

#include <cstdint>
#include <vector>

struct Workspace;
struct ValueCell;

// What a block's references may name.
struct CodeVerifyLimits {
    int64_t globals = 0;    // value-table entries 1..globals
    int64_t locals = 0;     // frame slots 1..locals of the block's own frame
    int32_t structDefs = 0; // structure definitions 0..structDefs-1
};

// True when the length bytes of code words at base (8-byte aligned) pass every check; the
// caller places a stop word after them, where a jump to the end and the last instruction lead.
bool codeVerifyBlock(const uint8_t* base, int64_t length, const CodeVerifyLimits& limits);

// True when a procedure, function or keyword value holds a well-formed body: its header, its
// descriptor array inside the block, and its code words checked with its own frame's slots.
// A value of any other type passes (it holds no code).
bool codeVerifyProcedure(const ValueCell* proc, const CodeVerifyLimits& limits);

// The frame slots that the instructions from `from` up to `to` (instruction starts of one block)
// name as targets of an element or member store, added to slots (repeats possible). False when
// the words do not decode.
bool codeFrameStoreTargets(const uint32_t* from, const uint32_t* to, std::vector<int64_t>* slots);

// The limits of a workspace's current tables.
CodeVerifyLimits codeVerifyLimitsOf(const Workspace* ws);
