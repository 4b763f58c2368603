// asciiconv's readers as a process: one table of delimited inputs and one of packed inputs,
// each with its rows (read back by torvex), reports and status.
#include "convcase.h"

namespace {

// Feeds short inputs and command scripts to the converter and compares its exit status, its
// reports and the matrix it wrote. Both tables share this script head, which names the input and
// the output; a case adds the statements that describe its variables. The delimited table covers
// values set apart by separators, the packed table values found by their column in records of a
// fixed length. Each table is run by one test that hands its rows to convCheck, so a new case
// needs only a new row.
const std::string HEAD = "INPUT in.txt; OUTPUT out;\n";

// A row holds the name, script, input, exit status, reports and printed matrix, and in some cases
// a separate warning text. The matrix starts with rows, columns, bytes per value and a complex
// flag, then the names, then 1.00 for a numeric or 0.00 for a character column. An empty line
// follows when there are two rows or more. Numeric names come out in capitals, character names as
// written: "$s #n" gives s and N. A character cell prints its bytes as a number, and the letters
// follow after the rows.
const ConvCase DELIMITED[] = {
    {"soft three values, short last record", HEAD + "INVAR a b c;", "1 2 3\n4,5,,6\n7", 0,
         "End of file <D>/in.txt\n"
         "Last row incomplete - line 3,  file offset e hex,  14 decimal\n",
         "2.00 3.00 8.00 0.00 \n"
         "               A                B                C \n"
         "1.00 1.00 1.00 \n"
         "\n"
         "1.00 2.00 3.00 \n"
         "4.00 5.00 6.00 \n"},
    {"soft 12abc", HEAD + "INVAR a b c;", "12abc 5", 0,
         "ASCIICONV - Found character data in numeric field\n",
         "1.00 3.00 8.00 0.00 \n"
         "               A                B                C \n"
         "1.00 1.00 1.00 \n"
         "12.00 +DEN 5.00 \n"},
    {"soft dot, symbol, 3.", HEAD + "MSYM *; INVAR a b c d;", ". * 3. .5", 0,
         "",
         "1.00 4.00 8.00 0.00 \n"
         "               A                B                C                D \n"
         "1.00 1.00 1.00 1.00 \n"
         "-999.00 -999.00 3.00 0.50 \n"},
    {"soft numbers out of range", HEAD + "INVAR a b c;", "1e999 -1e999 1e-999", 0,
         "",
         "1.00 3.00 8.00 0.00 \n"
         "               A                B                C \n"
         "1.00 1.00 1.00 \n"
         "+INF -INF 0.00 \n"},
    {"soft ten letters", HEAD + "INVAR $s #n;", "abcdefghij 1", 0,
         "ASCIICONV - Character data longer than 8 bytes were truncated\n",
         "1.00 2.00 8.00 0.00 \n"
         "               s                N \n"
         "0.00 1.00 \n"
         "854088322303612443556132715409010294045862401565373483563722442514961219602051402659855976658918436531878259754048734245713781207068881518473287122693797029946174567598895130086455712244280852480.00 1.00 \n"
         "abcdefgh \n"},
    {"soft bad data", HEAD + "INVAR a b;", "1 2\n3 -x", 2,
         "Bad data - file <D>/in.txt,  line 2,  file offset 6 hex,  6 decimal:\n"
         "   Hex:    2d 78 \n"
         "   ASCII: \"-x\"\n",
         "1.00 2.00 8.00 0.00 \n"
         "               A                B \n"
         "1.00 1.00 \n"
         "1.00 2.00 \n"},
    {"two-byte rounding", HEAD + "OUTTYP I; INVAR a b c;", "2.5 -2.5 40000", 0,
         "",
         "1.00 3.00 2.00 0.00 \n"
         "               A                B                C \n"
         "1.00 1.00 1.00 \n"
         "3.00 -2.00 -25536.00 \n",
         "ASCIICONV WARNING: 1 values outside -32768..32767 stored by their low 16 bits\n"},
    {"hard comma after every value", HEAD + "INVAR DELIMIT a b;", "1,2,\n3,4", 0,
         "",
         "2.00 2.00 8.00 0.00 \n"
         "               A                B \n"
         "1.00 1.00 \n"
         "\n"
         "1.00 2.00 \n"
         "3.00 4.00 \n"},
    {"hard missing delimiter", HEAD + "INVAR DELIMIT a b;", "1,2\n3,4", 2,
         "Missing delimiter - file <D>/in.txt,  line 2,  file offset 4 hex,  4 decimal:\n"
         "   Hex:    33 2c 34 \n"
         "   ASCII: \"3,4\"\n",
         "0.00 2.00 8.00 0.00 \n"
         "               A                B \n"
         "1.00 1.00 \n"},
    {"hard empty field", HEAD + "INVAR DELIMIT a b;", "1,,3,4", 0,
         "",
         "2.00 2.00 8.00 0.00 \n"
         "               A                B \n"
         "1.00 1.00 \n"
         "\n"
         "1.00 -999.00 \n"
         "3.00 4.00 \n"},
    {"hard trailing delimiter", HEAD + "INVAR DELIMIT a b;", "1,2,3,4,", 2,
         "Unexpected delimiter - file <D>/in.txt,  line 1,  file offset 7 hex,  7 decimal:\n"
         "   Hex:    2c \n"
         "   ASCII: \",\"\n",
         "1.00 2.00 8.00 0.00 \n"
         "               A                B \n"
         "1.00 1.00 \n"
         "1.00 2.00 \n"},
    {"hard terminator flag, trailing delimiter", HEAD + "INVAR DELIMIT(,N) a b;", "1,2,3,4,", 0,
         "",
         "2.00 2.00 8.00 0.00 \n"
         "               A                B \n"
         "1.00 1.00 \n"
         "\n"
         "1.00 2.00 \n"
         "3.00 4.00 \n"},
    {"hard terminator flag, none at end", HEAD + "INVAR DELIMIT(,N) a b;", "1,2,3,4", 0,
         "End of file <D>/in.txt\n"
         "Last row incomplete - line 1,  file offset 7 hex,  7 decimal\n",
         "1.00 2.00 8.00 0.00 \n"
         "               A                B \n"
         "1.00 1.00 \n"
         "1.00 2.00 \n"},
    {"line break delimiter", HEAD + "INVAR DELIMIT(\\N) a b;", "1\n2\n\n4", 0,
         "",
         "2.00 2.00 8.00 0.00 \n"
         "               A                B \n"
         "1.00 1.00 \n"
         "\n"
         "1.00 2.00 \n"
         "-999.00 4.00 \n"},
    {"line break delimiter, final break", HEAD + "INVAR DELIMIT(\\N) a b;", "1\n2\n", 2,
         "Unexpected delimiter - file <D>/in.txt,  line 3,  file offset 3 hex,  3 decimal:\n"
         "   Hex:    0a \n"
         "   ASCII: \"\x04""\"\n",
         "0.00 2.00 8.00 0.00 \n"
         "               A                B \n"
         "1.00 1.00 \n"},
    {"row mode, too many values", HEAD + "INVAR DELIMIT(\\R) a b c;", "1,2\n4,5,6,7\n", 2,
         "Unexpected delimiter - file <D>/in.txt,  line 2,  file offset 9 hex,  9 decimal:\n"
         "   Hex:    2c 37 0a \n"
         "   ASCII: \",7\x04""\"\n",
         "1.00 3.00 8.00 0.00 \n"
         "               A                B                C \n"
         "1.00 1.00 1.00 \n"
         "1.00 2.00 -999.00 \n"},
    {"row mode, partial record", HEAD + "INVAR DELIMIT(\\R) a b c;", "1,2\n4,5,6\n", 0,
         "",
         "2.00 3.00 8.00 0.00 \n"
         "               A                B                C \n"
         "1.00 1.00 1.00 \n"
         "\n"
         "1.00 2.00 -999.00 \n"
         "4.00 5.00 6.00 \n",
         "WARNING:  Partial record(s) found, completed with missing values.\n"},
    {"complex soft", HEAD + "COMPLEX; INVAR a b;", "1 2 3 4\n5 6 7 8", 0,
         "",
         "2.00 2.00 8.00 1.00 \n"
         "               A                B \n"
         "1.00 1.00 \n"
         "\n"
         "1.00 + 2.00i 3.00 + 4.00i \n"
         "5.00 + 6.00i 7.00 + 8.00i \n"},
};

// Soft cases take a run of separators as one: "4,5,,6" is three values. With DELIMIT a second
// comma means an empty field, stored as -999. A plain DELIMIT rejects a comma after the last
// value, (,N) requires one, (\N) makes each line break a delimiter, and (\R) lets a line break end
// the record and fills the rest with -999. A bad value ends the run with status 2 but keeps the
// rows completed before it. Offsets count from 0: in "1 2\n3 -x" the minus is byte 6.
TEST(AsciiconvDelimited, Table) {
    for (const ConvCase& c : DELIMITED) convCheck(c);
}

// Three records of the RECORD=80 layout, each line 80 bytes and CR/LF.
std::string packedLines() {
    // Column 1 is the letter, followed by four fields of 8 columns up to column 33. The second
    // record carries a lone dot, a blank field and letters, so that missing and non-numeric input
    // pass through the same layout as numbers.
    const char* fields[] = {"M   12345     150       7    1234", "F  -12345       .        abc     ",
                            "M       0   -2500   99999       1"};
    std::string text;
    for (int i = 0; i < 3; ++i) {
        std::string line = fields[i];
        // Fills up to column 59, so that the text added next lands in columns 60 to 69, where the
        // layout expects the total.
        line.resize(59, ' ');
        // Both choices are ten characters wide; the blank one gives a missing total in the second
        // record.
        line += i == 1 ? "          " : "      9999";
        line.resize(80, ' ');
        // The line break comes on top of the 80 bytes, so records start 82 bytes apart although
        // the layout says 80. Both cases that use this text depend on that difference.
        text += line + "\r\n";
    }
    return text;
}

// The star lets a field follow the one before it, so the four vol fields take columns 2 to 33. In
// 8.2 the second number is the implied decimals: 12345 is read as 123.45. The total has none, so
// 9999 stays 9999.
const std::string LAYOUT80 = "INVAR RECORD=80 $(1,1) sex #(*,8.2) vol[4] (60,10) total;";

// The first two cases differ only in NOCHECK. With the check, the line breaks are noticed and the
// length becomes 82. Without it, the second record starts at byte 80 with the CR, and the first
// vol field starts at byte 81, hex 51, with the LF. The report shows that field with its implied
// decimal point already put in, -1.23 for -123, so it lists nine bytes for eight columns. The
// literal is split after \x04 because the F that follows would be read as another hex digit.
const ConvCase PACKED[] = {
    {"82-byte lines, CHECK", HEAD + LAYOUT80, packedLines(), 0,
         "Records beginning with CR/LF... Setting record length to 82\n"
         "ASCIICONV - Found character data in numeric field\n",
         "3.00 6.00 8.00 0.00 \n"
         "             sex             VOL1             VOL2             VOL3             VOL4            TOTAL \n"
         "0.00 1.00 1.00 1.00 1.00 1.00 \n"
         "\n"
         "+DEN 123.45 1.50 -999.00 12.34 9999.00 \n"
         "+DEN -123.45 -999.00 -999.00 +DEN -999.00 \n"
         "+DEN -999.00 -25.00 999.99 -999.00 9999.00 \n"
         "       M        F        M \n"},
    {"82-byte lines, NOCHECK", HEAD + "NOCHECK;" + LAYOUT80, packedLines(), 255,
         "ASCIICONV WARNING: some records begin with CR/LF\n"
         "Bad data - file <D>/in.txt,  line 2,  file offset 51 hex, 81 decimal:\n"
         "   Hex:    0a 46 20 20 2d 31 2e 32 33 \n"
         "   ASCII: \"\x04""F  -1.23\"\n",
         ""},
    {"extra bytes", HEAD + "INVAR RECORD=10 $(1,10) s;", "0123456789abcdefghijABCDEFGHIJabcd", 0,
         "4 extra bytes at end of file <D>/in.txt:\n"
         "   Hex:    61 62 63 64 \n"
         "   ASCII: \"abcd\"\n"
         "ASCIICONV - Character data longer than 8 bytes were truncated\n",
         "3.00 1.00 8.00 0.00 \n"
         "               s \n"
         "0.00 \n"
         "\n"
         "0.00 \n"
         "854088322303612443556132715409010294045862401565373483563722442514961219602051402659855976658918436531878259754048734245713781207068881518473287122693797029946174567598895130086455712244280852480.00 \n"
         "15839800103804824402926068484019465486336.00 \n"
         "01234567 abcdefgh ABCDEFGH \n"},
    {"final line break", HEAD + "INVAR RECORD=10 (1,10) a;", "000000000100000000020000000003\n", 0,
         "",
         "3.00 1.00 8.00 0.00 \n"
         "               A \n"
         "1.00 \n"
         "\n"
         "1.00 \n"
         "2.00 \n"
         "3.00 \n"},
    {"implied decimals and blanks", HEAD + "INVAR RECORD=21 (1,7.2) a (8,7) b (15,7) c;", "  12345  1.5         ", 0,
         "",
         "1.00 3.00 8.00 0.00 \n"
         "               A                B                C \n"
         "1.00 1.00 1.00 \n"
         "123.45 1.50 -999.00 \n"},
    {"letters and blanks before letters", HEAD + "INVAR RECORD=8 (1,4) a b;", "abc   xy", 0,
         "ASCIICONV - Found character data in numeric field\n",
         "1.00 2.00 8.00 0.00 \n"
         "               A                B \n"
         "1.00 1.00 \n"
         "+DEN 0.00 \n"},
    {"12x4 and x", HEAD + "INVAR RECORD=8 (1,4) a b;", "12x4x   ", 0,
         "ASCIICONV - Found character data in numeric field\n",
         "1.00 2.00 8.00 0.00 \n"
         "               A                B \n"
         "1.00 1.00 \n"
         "12.00 +DEN \n"},
    {"lone minus sign", HEAD + "INVAR RECORD=4 (1,2) a b;", "1 - ", 255,
         "Bad data - file <D>/in.txt,  line 1,  file offset 2 hex, 2 decimal:\n"
         "   Hex:    2d 20 \n"
         "   ASCII: \"- \"\n",
         nullptr},
    {"two-byte truncation and missing", HEAD + "OUTTYP I; INVAR RECORD=12 (1,4) a b c;", " 2.7-2.7 .  ", 0,
         "",
         "1.00 3.00 2.00 0.00 \n"
         "               A                B                C \n"
         "1.00 1.00 1.00 \n"
         "2.00 -2.00 -32768.00 \n"},
    {"OUTVAR ignored", HEAD + "INVAR RECORD=2 (1,1) a b; OUTVAR b;", "12", 0,
         "IGNORING: OUTVAR b\n",
         "1.00 2.00 8.00 0.00 \n"
         "               A                B \n"
         "1.00 1.00 \n"
         "1.00 2.00 \n"},
    {"field past the record end", HEAD + "INVAR RECORD=4 (3,4) a;", "1234", 255,
         "ASCIICONV - Field of a reaches past the record end\n",
         nullptr},
    {"record length over the limit", HEAD + "INVAR RECORD=131073 a;", "1", 255,
         "ASCIICONV - Record length must be 1-131072 bytes\n"
         "ASCIICONV - No input variables\n",
         nullptr},
};

TEST(AsciiconvPacked, Table) {
    // The limits are tested just outside: columns 3 to 6 in a record of 4 bytes, and a length of
    // 131073 where 131072 is the largest allowed.
    for (const ConvCase& c : PACKED) convCheck(c);
}

} // namespace
