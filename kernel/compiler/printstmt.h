// Statements whose operands are options and lists: print, lprint and winprint with their slash
// options, format, show and lshow, run, compile, debug, saveall and lib.
// Not the print engine or the handlers that read the option words.
#pragma once

#include <cstdint>

struct CompileSession;

// Bits of the print option word.
constexpr uint32_t PRT_STYLE_BITS = 0xf;
constexpr uint32_t PRT_LEFT = 0x10;
constexpr uint32_t PRT_SEP_UNIT = 0x80;       // separator 0-3 in bits 7-9
constexpr uint32_t PRT_SEP_BITS = 0x380;
constexpr uint32_t PRT_MNUM_UNIT = 0x400;     // M number 0-3 in bits 10-11
constexpr uint32_t PRT_MNUM_BITS = 0xc00;
constexpr uint32_t PRT_A_FLAG = 0x1000;
constexpr uint32_t PRT_B_FLAG = 0x2000;
constexpr uint32_t PRT_ON = 0x4000;
constexpr uint32_t PRT_FLUSH = 0x8000;
// Bits of the mask word.
constexpr uint32_t PMASK_STYLE = 0x1, PMASK_LEFT = 0x2, PMASK_SEP = 0x4, PMASK_MNUM = 0x8;
constexpr uint32_t PMASK_A = 0x10, PMASK_B = 0x20, PMASK_WIDTH = 0x40, PMASK_FLUSH = 0x80;
constexpr uint32_t PMASK_MAT = 0x100, PMASK_STR = 0x200, PMASK_SA = 0x400, PMASK_ON = 0x800;
constexpr int32_t PRINT_CLOSING_MASK = 2688;  // the mask word of the closing item
// The listing flags of show and lshow.
constexpr int32_t SHOW_ALL = 1023;
constexpr int32_t SHOW_LETTERS_MAX = 17;
constexpr int32_t SHOW_PATTERN_BYTES = 36;
constexpr int32_t SHOW_PATTERN_MAX = 32;
constexpr int32_t PRINT_OPTION_COUNT = 30;     // entries of printoptions.def

// The cursor stands on a `/`: 0 with the option applied, 1 after error 8.
int32_t transFormatOption(CompileSession* cp, const char** cursor, uint32_t* word, uint32_t* mask,
                          int32_t* formFeed, int32_t fileId, int32_t line);
int32_t showParseLetters(int32_t previous, const char* letters);
// The slash option i in the order of comparison, or null.
const char* printOptionName(int32_t i);

// Results TRANS_OK, TRANS_ERROR, TRANS_STOP; the cursor stands after the keyword.
int32_t transPrint(CompileSession* cp, const char** cursor, uint8_t** code, int32_t opcode, int32_t fileId,
                   int32_t line);
int32_t transFormat(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line);
int32_t transShow(CompileSession* cp, const char** cursor, uint8_t** code, int32_t opcode, int32_t fileId,
                  int32_t line);
int32_t transRunCompileDebug(CompileSession* cp, const char** cursor, uint8_t** code, int32_t opcode,
                             int32_t fileId, int32_t line);
int32_t transRunFileOperand(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line);
int32_t transSaveall(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line);
int32_t transLibStatement(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line);
int32_t codeEmitOn(CompileSession* cp, uint8_t** code);
int32_t codeEmitOff(CompileSession* cp, uint8_t** code);
