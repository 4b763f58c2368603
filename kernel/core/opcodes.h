// The opcode space: code-word ranges, opcode constants and the three name tables
// (built-ins, statements, symbolic opcode names). Not the dispatch table or the handlers.
#pragma once

#include <cstddef>
#include <cstdint>

struct Workspace;

// Every opcode with a symbolic name, as OPC_<name> (operand variants as OPC_<base>_IX,
// _TG and _IXTG; names that open with an underscore as OPC_PRIV_<name>).
enum Opcode : uint32_t {
#define ORVEX_OPNAME(ident, code, name) OPC_##ident = code,
#include "core/opnames.def"
#undef ORVEX_OPNAME
    // Operations from 1863 on have no symbolic name; the ones the core itself needs.
    OPC_SPSOL = 1863,
    OPC_SPSOLPD = 1864,
    OPC_THREADFOR = 1942,
    OPC_VARARGS = 1952,          // `...`
    OPC_CONSTINDEXELEM = 1996,   // element of a vector by a constant index
    OPC_CHAINVCAT = 1997,        // chained `|`
    OPC_CHAINHCAT = 1998,        // chained `~`
    OPC_CHAINPLUSMINUS = 1999,   // chained `+` / `-`
    OPC_SCALASSIGN = 1100,       // guarded scalar assignment before its general code
    OPC_MOVE = 2032,
    OPC_DFCOLUMNNAME = 2055,
    OPC_RESHAPE_PRIV = 2083,     // __reshape, the reshape of a load item
    OPC_WARNINGLOG = 2080,
    OPC_WARNINGLOGAT = 2081,
    // One-element indexing with a plain index, in the place of the indexed word they stand for.
    OPC_ELEMREAD = 1120,         // x[i] of a global
    OPC_LELEMREAD = 1121,        // x[i] of a local
    OPC_ELEMTARGET = 1122,       // target y[i] of a global
    OPC_LELEMTARGET = 1123,      // target y[i] of a local
    // `v = v $+ w`: the join before the store, v grown in place where it may be; else the join.
    OPC_STRAPPEND = 1124,
    // A join of `v = v $+ a $+ b ...` before its last: the join, or, where the texts allow, the
    // right operand kept for the joins after it (see vmStrChainKeep).
    OPC_STRCHAIN = 1125,
    // Built-ins without a symbolic name that their subsystems register.
    OPC_DELROWS = 1869,           // delrows
    OPC_THREADSELF = 1870,        // threadself
    OPC_DBADDDATABASE = 1871,     // dbadddatabase
    OPC_DBCLOSE = 1872,           // dbclose
    OPC_DBCOMMIT = 1873,          // dbcommit
    OPC_DBCREATEQUERY = 1874,     // dbcreatequery
    OPC_DBGETCONNECTIONNAME = 1875, // dbgetconnectionname
    OPC_DBGETDATABASENAME = 1876, // dbgetdatabasename
    OPC_DBGETDRIVERNAME = 1877,   // dbgetdrivername
    OPC_DBGETPASSWORD = 1878,     // dbgetpassword
    OPC_DBGETHOSTNAME = 1879,     // dbgethostname
    OPC_DBGETPORT = 1880,         // dbgetport
    OPC_DBISOPEN = 1881,          // dbisopen
    OPC_DBISOPENERROR = 1882,     // dbisopenerror
    OPC_DBGETNUMERICALPRECPOLICY = 1883, // dbgetnumericalprecpolicy
    OPC_DBQUERYSEEKFIRST = 1884,  // dbqueryseekfirst
    OPC_DBQUERYGETPOSITION = 1885, // dbquerygetposition
    OPC_DBQUERYGETSIZE = 1888,    // dbquerygetsize
    OPC_DBQUERYISACTIVE = 1889,   // dbqueryisactive
    OPC_DBQUERYISFORWARDONLY = 1890, // dbqueryisforwardonly
    OPC_DBQUERYISSELECT = 1891,   // dbqueryisselect
    OPC_DBQUERYISVALID = 1892,    // dbqueryisvalid
    OPC_DBQUERYSEEKLAST = 1893,   // dbqueryseeklast
    OPC_DBQUERYSEEKNEXT = 1894,   // dbqueryseeknext
    OPC_DBROLLBACK = 1895,        // dbrollback
    OPC_DBQUERYPREPARE = 1896,    // dbqueryprepare
    OPC_DBHASFEATURE = 1897,      // dbhasfeature
    OPC_DBGETCONNECTOPTIONS = 1898, // dbgetconnectoptions
    OPC_DBGETEXECUTEDQUERY = 1899, // dbgetexecutedquery
    OPC_DBGETUSERNAME = 1900,     // dbgetusername
    OPC_DBGETLASTERRORNUM = 1901, // dbgetlasterrornum
    OPC_DBSETHOSTNAME = 1902,     // dbsethostname
    OPC_DBSETPASSWORD = 1903,     // dbsetpassword
    OPC_DBSETUSERNAME = 1904,     // dbsetusername
    OPC_DBSETPORT = 1905,         // dbsetport
    OPC_DBSETNUMERICALPRECPOLICY = 1906, // dbsetnumericalprecpolicy
    OPC_DBQUERYCLEAR = 1907,      // dbqueryclear
    OPC_DBQUERYFINISH = 1908,     // dbqueryfinish
    OPC_DBREMOVEDATABASE = 1909,  // dbremovedatabase
    OPC_DBTRANSACTION = 1910,     // dbtransaction
    OPC_DBQUERYISNULL = 1911,     // dbqueryisnull
    OPC_DBISVALID = 1912,         // dbisvalid
    OPC_DBOPEN = 1913,            // dbopen
    OPC_DBSETDATABASENAME = 1914, // dbsetdatabasename
    OPC_DBEXECQUERY = 1915,       // dbexecquery
    OPC_DBQUERYFETCHALLM = 1916,  // dbqueryfetchallm
    OPC_DBGETLASTERRORTEXT = 1917, // dbgetlasterrortext
    OPC_DBQUERYGETLASTERRORTEXT = 1918, // dbquerygetlasterrortext
    OPC_DBQUERYGETLASTERRORNUM = 1919, // dbquerygetlasterrornum
    OPC_DBQUERYFETCHALLSA = 1920, // dbqueryfetchallsa
    OPC_DBGETTABLES = 1921,       // dbgettables
    OPC_DBGETDRIVERS = 1922,      // dbgetdrivers
    OPC_DBSETCONNECTOPTIONS = 1923, // dbsetconnectoptions
    OPC_DBQUERYBINDVALUE = 1924,  // dbquerybindvalue
    OPC_DBQUERYGETLASTINSERTID = 1926, // dbquerygetlastinsertid
    OPC_DBQUERYGETLASTQUERY = 1927, // dbquerygetlastquery
    OPC_DBQUERYSETFORWARDONLY = 1928, // dbquerysetforwardonly
    OPC_DBQUERYGETBOUNDVALUE = 1929, // dbquerygetboundvalue
    OPC_DBQUERYGETBOUNDVALUES = 1930, // dbquerygetboundvalues
    OPC_DBQUERYSEEK = 1931,       // dbqueryseek
    OPC_DBGETPRIMARYINDEX = 1932, // dbgetprimaryindex
    OPC_DBQUERYFETCHONEM = 1933,  // dbqueryfetchonem
    OPC_DBQUERYFETCHONESA = 1934, // dbqueryfetchonesa
    OPC_DBQUERYGETFIELD = 1935,   // dbquerygetfield
    OPC_DBQUERYEXECPREPARED = 1936, // dbqueryexecprepared
    OPC_DBISDRIVERAVAILABLE = 1937, // dbisdriveravailable
    OPC_DBGETTABLEHEADERS = 1938, // dbgettableheaders
    OPC_DBQUERYROWS = 1939,       // dbqueryrows
    OPC_DBQUERYCOLS = 1940,       // dbquerycols
    OPC_DBQUERYSEEKPREVIOUS = 1941, // dbqueryseekprevious
    OPC_NTOS_CODE = 1944,         // ntos
    OPC_LDLSOL = 1948,            // ldlsol
    OPC_RNDCHISQUARE = 1949,      // rndchisquare
    OPC_PDFBINOMIAL = 1953,       // pdfbinomial
    OPC_PDFHYPERGEO = 1954,       // pdfhypergeo
    OPC_CDFHYPERGEO = 1955,       // cdfhypergeo
    OPC_SAMPLEDATA = 1956,        // sampledata
    OPC_PDFPOISSON = 1957,        // pdfpoisson
    OPC_RESCALE = 1958,           // rescale
    OPC_RNDHYPERGEO = 1959,       // rndhypergeo
    OPC_QZ = 1960,                // qz
    OPC_LDL_CODE = 1976,          // ldl
    OPC_RECLASSIFY = 1977,        // reclassify
    OPC_DOT_CODE = 1985,          // dot
    OPC_PRIV_RNDNG10 = 1987,      // _rndng10
    OPC_H5CREATE = 1979,          // h5create
    OPC_H5OPEN = 1980,            // h5open
    OPC_H5WRITEATTRIBUTE = 1981,  // h5writeAttribute
    OPC_H5WRITE = 1982,           // h5write
    OPC_H5READ = 1983,            // h5read
    OPC_H5READATTRIBUTE = 1984,   // h5readAttribute
    OPC_SYLVESTER = 1986,         // sylvester
    OPC_BESSELK = 1988,           // besselk
    OPC_EVAL = 1989,              // eval
    OPC_PDFLOGNORM = 2000,        // pdflognorm
    OPC_RSOPEN_PRIV = 2001,       // __rsopen
    OPC_RSHEADERS_PRIV = 2002,    // __rsheaders
    OPC_URLENCODE = 2003,         // urlencode
    OPC_RSLOOKUPF_PRIV = 2004,    // __rslookupf
    OPC_RSREADM_PRIV = 2005,      // __rsreadm
    OPC_RSREADSA_PRIV = 2006,     // __rsreadsa
    OPC_RSLOOKUPINDICESF_PRIV = 2007, // __rslookupindicesf
    OPC_STRREPLACE_CODE = 2008,   // strreplace
    OPC_STRCTOPOSIX = 2015,       // strctoposix
    OPC_STRCTODT = 2016,          // strctodt
    OPC_POSIXTOSTRC = 2017,       // posixtostrc
    OPC_DTTOSTRC = 2018,          // dttostrc
    OPC_LAGTRIM = 2019,           // lagtrim
    OPC_NORM = 2020,              // norm
    OPC_REGEX_MATCH_PRIV = 2021,  // __regex_match
    OPC_TIMEDELTADT = 2022,       // timedeltadt
    OPC_TIMEDELTAPOSIX = 2023,    // timedeltaposix
    OPC_SEQADT = 2024,            // seqadt
    OPC_SEQAPOSIX = 2025,         // seqaposix
    OPC_TIMEDIFFDT = 2026,        // timediffdt
    OPC_TIMEDIFFPOSIX = 2027,     // timediffposix
    OPC_RECSERVAR = 2028,         // recservar
    OPC_DTTOPOSIX = 2029,         // dttoposix
    OPC_TEST_FOR_MIN_PRIV = 2030, // __test_for_min
    OPC_DBQUERYDELETE = 2031,     // dbquerydelete
    OPC_DYNARGSGET = 2036,        // dynargsget
    OPC_SPRINTF_CODE = 2039,      // sprintf
    OPC_FORMATSTR_CODE = 2040,    // __formatstr
    OPC_DYNARGSCOUNT = 2041,      // dynargscount
    OPC_DYNARGSTYPES = 2042,      // dynargstypes
    OPC_DBEXECQUERIES = 2045,     // dbexecqueries
    OPC_SETCOLNAMES = 2046,       // setcolnames
    OPC_GETCOLNAMES = 2047,       // getcolnames
    OPC_ASMATRIX = 2048,          // asmatrix
    OPC_SETCOLTYPES = 2049,       // setcoltypes
    OPC_GETCOLTYPES_PRIV = 2050,  // __getcoltypes
    OPC_SETCOLLABELS = 2051,      // setcollabels
    OPC_GETCOLLABELS = 2052,      // getcollabels
    OPC_ISMEMBER = 2009,          // ismember
    OPC_ROWCONTAINS = 2010,       // rowcontains
    OPC_AGGREGATE = 2033,         // aggregate
    OPC_MODEC = 2034,             // modec
    OPC_GETCOLLABELVALUES = 2053, // getcollabelvalues
    OPC_SETCOLMETADATA = 2054,    // setcolmetadata
    OPC_HASMETADATA = 2056,       // hasmetadata
    OPC_REGEX_REPLACE_PRIV = 2057, // __regex_replace
    OPC_SETCOLDATEFORMATS = 2058, // setcoldateformats
    OPC_TOKENIZEINSTRUCTION = 2059, // tokenizeinstruction
    OPC_COPYMETADATA = 2060,      // copymetadata
    OPC_GETCOLDATEFORMATS = 2061, // getcoldateformats
    OPC_RESETSOURCEPATHS = 2064,  // resetsourcepaths
    OPC_ASDF = 2065,              // asdf
    OPC_NORMALIZECOLLABELS = 2068, // normalizecollabels
    OPC_DFNAME = 2069,            // dfname
    OPC_DFTYPE = 2070,            // dftype
    OPC_ASDATE = 2071,            // asdate
    OPC_ISUNIQUE = 2072,          // isunique
    OPC_ISROWUNIQUE = 2073,       // isrowunique
    OPC_ISROWDUPLICATE = 2074,    // isrowduplicate
    OPC_CURRENTPROCNAME = 2075,   // currentprocname
    OPC_FINDSEQUENCE = 2076,      // findsequence
    OPC_OUTERJOIN = 2079,         // outerjoin
    OPC_DFAPPEND = 2082,          // dfappend
    OPC_WHERE = 2084,             // where
    OPC_HTTPGET_PRIV = 2085,      // __httpget
    OPC_CSVGUESSDIALECT = 2086,   // csvguessdialect
    OPC_CSVGUESSDIALECTF = 2087,  // csvguessdialectf
    OPC_SNIFFDATA_PRIV = 2088,    // __sniffdata
    OPC_GUESSDATEFORMAT = 2089,   // guessdateformat
    OPC_SHIFTC = 2090,            // shiftc
    OPC_REGISTERCLEANUPHANDLER = 2091, // registercleanuphandler
    OPC_JSONPARSE_PRIV = 2092,    // __jsonparse
    OPC_JSONDUMP_PRIV = 2093,     // __jsondump
    OPC_PRODR = 2094,             // prodr
    OPC_READDELIMITED_PRIV = 2095, // __readdelimited, the loader's delimited-text reader
    OPC_ERROREND_PRIV = 2096,     // __errorend
    OPC_MISSINGWORDS_PRIV = 2097, // __missingwords, the loader's words for a missing number
    OPC_H5LACKEDFILTER_PRIV = 2098, // __h5lackedfilter, the filter an HDF5 read lacked, for the loader
    OPC_HEADERFIT_PRIV = 2099,    // __headerfit, a header line's fields against the rows', for the loader
    OPC_H5ROUNDED_PRIV = 2100,    // __h5rounded, the values an HDF5 read gave rounded, for the loader
    OPC_SLPOSTRUCT_TG = 539,     // defined, but the name table has no row for it
    // The plot built-ins from 1863 on (graphics/).
    OPC_PLOTTS = 1867,            // plotts
    OPC_PLOTADDTS = 1868,         // plotaddts
    OPC_PLOTAREA = 1925,          // plotarea
    OPC_PLOTADDSHAPE = 1945,      // plotaddshape
    OPC_PLOTADDARROW = 1946,      // plotaddarrow
    OPC_PLOTADDTEXTBOX = 1947,    // plotaddtextbox
    OPC_PLOTADDAREA = 1951,       // plotaddarea
    OPC_PLOTADDSURFACE = 1968,    // plotaddsurface
    OPC_PLOTERRORBAR = 1969,      // ploterrorbar
    OPC_PLOTADDERRORBAR = 1970,   // plotadderrorbar
    OPC_PLOTCANVASSIZE = 1990,    // plotcanvassize
    OPC_GETCOLORPALETTE = 1991,   // getcolorpalette
    OPC_LISTCOLORPALETTES = 1992, // listcolorpalettes
    OPC_GETHSLPALETTE = 1993,     // gethslpalette
    OPC_GETHSLUVPALETTE = 1994,   // gethsluvpalette
    OPC_BLENDCOLORPALETTE = 1995, // blendcolorpalette
    OPC_PLOTTSLOG = 2011,         // plottslog
    OPC_PLOTADDTSLOG = 2012,      // plotaddtslog
    OPC_PLOTTSHF = 2013,          // plottshf
    OPC_PLOTADDTSHF = 2014,       // plotaddtshf
    OPC_PRIV_PLOTSURFACE2D = 2035, // _plotsurface2d
    OPC_PLOTXYFILL = 2038,        // plotxyfill
    OPC_PLOTBARH = 2043,          // plotbarh
    OPC_PLOTADDBARH = 2044,       // plotaddbarh
    OPC_PLOTADDXYFILL = 2062,     // plotaddxyfill
    OPC_PLOTCLOSEALL = 2063,      // plotcloseall
    OPC_PRIV_PLOTADDVBAR = 2066,  // __plotaddvbar
    OPC_PRIV_PLOTADDHBAR = 2067,  // __plotaddhbar
    OPC_PRIV_PLOTADDVLINE = 2077, // __plotaddvline
    OPC_PRIV_PLOTADDHLINE = 2078, // __plotaddhline
};

// Ranges of code words.
constexpr uint32_t OP_INDEXED = 256;           // operand code + 256: indexed reference
constexpr uint32_t OP_TARGET = 512;            // operand code + 512: assignment target
constexpr uint32_t OPC_FIRST_OPERAND = 2;
constexpr uint32_t OPC_LAST_OPERAND = 39;
constexpr uint32_t OPC_LAST_OPERAND_VARIANT = 807;
constexpr uint32_t OPC_FIRST_OPERATION = 1128;
constexpr uint32_t OPC_LAST_OPERATION = 2100;
constexpr uint32_t OPC_LAST_NAMED = 1862;      // the opcode name table stops here

// Built-in table entry: word = precedence * 65536 + opcode.
struct BuiltinEntry {
    const char* name;
    uint32_t word;
};
inline constexpr uint32_t builtinOpcode(const BuiltinEntry& e) { return e.word & 0xffffu; }
inline constexpr uint32_t builtinPrecedence(const BuiltinEntry& e) { return e.word >> 16; }

struct StatementEntry {
    const char* name;
    int32_t opcode;
};

struct OpcodeNameEntry {
    int32_t code;
    const char* name;
};

constexpr int32_t BUILTIN_COUNT = 834;
constexpr int32_t STATEMENT_COUNT = 112;
constexpr int32_t OPCODE_NAME_COUNT = 855;

// Sorted by spelling in byte order; the five unnamed entries come first.
extern const BuiltinEntry builtinTable[];
extern const int32_t builtinCount;
// Sorted by keyword in byte order.
extern const StatementEntry statementTable[];
extern const int32_t statementCount;
// Operand codes, then operations 1128..1862, in ascending order (KEYWORD, IND, SCALAR first).
extern const OpcodeNameEntry opcodeNameTable[];
extern const int32_t opcodeNameCount;

// Binary search in byte order over the built-in table; null when absent.
const BuiltinEntry* opcodeFindBuiltin(const char* spelling);
// Binary search without regard to case over the statement table; null when absent.
const StatementEntry* opcodeFindStatement(const char* keyword);
// The symbolic name of a code ("MAT+OP_INDEXED", "CALLPROC"), or null when it has none.
const char* opcodeSymbolicName(int32_t code);
// First built-in spelling with the opcode, else the first statement keyword; null when neither.
const char* opcodeSpelling(int32_t code);

// The fixed values the dispatch passes to a handler shared by several opcodes (the opcode
// itself aside): false when the opcode has none. altBuild selects the alternative build's values.
struct OpcodeSelector {
    int32_t first;  // selector, graph type, call flag, matrix type, ...
    int32_t second; // add flag, error-log kind, ...
};
bool opcodeFixedSelector(uint32_t opcode, int32_t altBuild, OpcodeSelector* out);

// Trace description sizes the executors use.
constexpr size_t OPC_TRACE_SHORT = 128;  // undefined-opcode message
constexpr size_t OPC_TRACE_LONG = 1024;  // termination line

// Describes one instruction into buf (cut to size, always terminated; empty when it has none).
// pc points just after the code word, so the marker operands can be read.
void opcodeTraceName(const Workspace* ws, int32_t code, char* buf, size_t size, const uint32_t* pc);
