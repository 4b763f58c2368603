// ReadStat, opened at the first statistical-package file of a run.
#pragma once

#include <readstat.h>

#include <string>

// The functions this layer calls, by their names without the "readstat_" prefix.
#define ORVEX_READSTAT_FUNCTIONS(X)                                                                        \
    X(double_value) X(error_message) X(get_row_count) X(parse_dta) X(parse_por) X(parse_sas7bcat)          \
    X(parse_sas7bdat) X(parse_sav) X(parse_xport) X(parser_free) X(parser_init) X(set_error_handler)       \
    X(set_file_character_encoding) X(set_handler_character_encoding) X(set_metadata_handler)               \
    X(set_row_limit) X(set_row_offset) X(set_value_handler) X(set_value_label_handler)                     \
    X(set_variable_handler) X(string_value) X(value_is_missing) X(value_is_tagged_missing)                 \
    X(value_type_class) X(variable_get_format) X(variable_get_index) X(variable_get_name)                    \
    X(variable_get_type_class) X(set_open_handler) X(set_close_handler) X(set_seek_handler)                \
    X(set_read_handler) X(set_update_handler) X(set_io_ctx)

struct ReadStatApi {
#define ORVEX_READSTAT_MEMBER(name) decltype(&::readstat_##name) name;
    ORVEX_READSTAT_FUNCTIONS(ORVEX_READSTAT_MEMBER)
#undef ORVEX_READSTAT_MEMBER
};

// Filled by readstatLoad; read only after it returned true.
extern ReadStatApi readstat;

// Opens the library at the first call; true when every function is there, else false with the
// reason in *why (the same at every later call).
bool readstatLoad(std::string* why);
