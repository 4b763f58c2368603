// The small Stata, SPSS and SAS files the statistical-package tests read, written by ReadStat's
// writer: people.dta, people.sav, people.xpt, people.sas7bdat and its catalog formats.sas7bcat.
// Four rows: id, name (text), score (the third missing), group (value labels 1 "low", 2 "high",
// 9 "unknown"; the SAS file names them through the format of group, kept in the catalog; the
// transport file keeps none); Stata and SPSS files add small (16-bit) and ratio (single
// precision, the second missing).
#include "rsfixtures.h"

#include <readstat.h>

#include <cstdio>
#include <string>

namespace {

ssize_t writeBytes(const void* data, size_t len, void* ctx) {
    return ssize_t(std::fwrite(data, 1, len, static_cast<FILE*>(ctx)));
}

using Begin = readstat_error_t (*)(readstat_writer_t*, void*, long);

bool writeFile(const std::string& path, Begin begin, bool labels, bool typed, int version, bool sasFormat = false) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    readstat_writer_t* w = readstat_writer_init();
    readstat_set_data_writer(w, writeBytes);
    if (version) readstat_writer_set_file_format_version(w, uint8_t(version));
    readstat_label_set_t* groups = nullptr;
    if (labels) {
        groups = readstat_add_label_set(w, READSTAT_TYPE_DOUBLE, "grouplbl");
        readstat_label_double_value(groups, 1, "low");
        readstat_label_double_value(groups, 2, "high");
        readstat_label_double_value(groups, 9, "unknown");
    }
    readstat_variable_t* id = readstat_add_variable(w, "id", READSTAT_TYPE_DOUBLE, 0);
    readstat_variable_t* name = readstat_add_variable(w, "name", READSTAT_TYPE_STRING, 8);
    readstat_variable_t* score = readstat_add_variable(w, "score", READSTAT_TYPE_DOUBLE, 0);
    readstat_variable_t* group = readstat_add_variable(w, "group", READSTAT_TYPE_DOUBLE, 0);
    if (groups) readstat_variable_set_label_set(group, groups);
    if (sasFormat) readstat_variable_set_format(group, "GROUPLBL");
    // Stata and SPSS keep narrower numbers: a 16-bit integer and a single-precision column.
    readstat_variable_t* small = typed ? readstat_add_variable(w, "small", READSTAT_TYPE_INT16, 0) : nullptr;
    readstat_variable_t* ratio = typed ? readstat_add_variable(w, "ratio", READSTAT_TYPE_FLOAT, 0) : nullptr;
    const int16_t smalls[] = {-32000, 0, 7, 32000};
    const float ratios[] = {0.5f, 0.25f, -1.5f, 3.0f};
    const char* names[] = {"ann", "bo", "cy", "dee"};
    const double scores[] = {1.5, -2.25, 0, 1e6};
    const double groupOf[] = {1, 2, 2, 9};
    bool ok = begin(w, f, 4) == READSTAT_OK;
    for (int r = 0; ok && r < 4; ++r) {
        ok = readstat_begin_row(w) == READSTAT_OK;
        readstat_insert_double_value(w, id, r + 1);
        readstat_insert_string_value(w, name, names[r]);
        if (r == 2) readstat_insert_missing_value(w, score);
        else readstat_insert_double_value(w, score, scores[r]);
        readstat_insert_double_value(w, group, groupOf[r]);
        if (small) readstat_insert_int16_value(w, small, smalls[r]);
        if (ratio && r == 1) readstat_insert_missing_value(w, ratio);
        else if (ratio) readstat_insert_float_value(w, ratio, ratios[r]);
        ok = ok && readstat_end_row(w) == READSTAT_OK;
    }
    ok = ok && readstat_end_writing(w) == READSTAT_OK;
    readstat_writer_free(w);
    return std::fclose(f) == 0 && ok;
}

// The catalog: the one label set of group, under the format name the SAS file gives it.
bool writeCatalog(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    readstat_writer_t* w = readstat_writer_init();
    readstat_set_data_writer(w, writeBytes);
    readstat_label_set_t* groups = readstat_add_label_set(w, READSTAT_TYPE_DOUBLE, "GROUPLBL");
    readstat_label_double_value(groups, 1, "low");
    readstat_label_double_value(groups, 2, "high");
    readstat_label_double_value(groups, 9, "unknown");
    const bool ok = readstat_begin_writing_sas7bcat(w, f) == READSTAT_OK && readstat_end_writing(w) == READSTAT_OK;
    readstat_writer_free(w);
    return std::fclose(f) == 0 && ok;
}

} // namespace

bool rsWriteFixtures(const std::string& dir) {
    return writeFile(dir + "/people.dta", readstat_begin_writing_dta, true, true, 118) &&
           writeFile(dir + "/people.sav", readstat_begin_writing_sav, true, true, 0) &&
           writeFile(dir + "/people.xpt", readstat_begin_writing_xport, false, false, 8) &&
           writeFile(dir + "/people.sas7bdat", readstat_begin_writing_sas7bdat, false, false, 0, true) &&
           writeCatalog(dir + "/formats.sas7bcat");
}
