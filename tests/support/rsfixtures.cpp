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

// Date columns, two rows (2025-02-23 and 2020-01-01 at 13:45:30, the second date missing): a day
// count and a date-and-time count in each package's own epoch and unit under its date formats.
bool writeDates(const std::string& path, Begin begin, const char* dayFormat, const char* timeFormat, double dayUnit,
                double timeUnit, double epochDays) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    readstat_writer_t* w = readstat_writer_init();
    readstat_set_data_writer(w, writeBytes);
    readstat_variable_t* id = readstat_add_variable(w, "id", READSTAT_TYPE_DOUBLE, 0);
    readstat_variable_t* day = readstat_add_variable(w, "day", READSTAT_TYPE_DOUBLE, 0);
    readstat_variable_t* stamp = readstat_add_variable(w, "stamp", READSTAT_TYPE_DOUBLE, 0);
    readstat_variable_set_format(day, dayFormat);
    readstat_variable_set_format(stamp, timeFormat);
    const double posixDays[] = {20142, 18262}; // 2025-02-23, 2020-01-01 since 1970
    const double seconds = 13 * 3600 + 45 * 60 + 30;
    bool ok = begin(w, f, 2) == READSTAT_OK;
    for (int r = 0; ok && r < 2; ++r) {
        ok = readstat_begin_row(w) == READSTAT_OK;
        readstat_insert_double_value(w, id, r + 1);
        if (r == 1) readstat_insert_missing_value(w, day);
        else readstat_insert_double_value(w, day, (posixDays[r] + epochDays) * dayUnit);
        readstat_insert_double_value(w, stamp, ((posixDays[r] + epochDays) * 86400 + seconds) * timeUnit);
        ok = ok && readstat_end_row(w) == READSTAT_OK;
    }
    ok = ok && readstat_end_writing(w) == READSTAT_OK;
    readstat_writer_free(w);
    return std::fclose(f) == 0 && ok;
}

// The first half of a written file, as a transfer cut short leaves it.
bool writeTruncated(const std::string& from, const std::string& to) {
    FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) return false;
    std::string bytes;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;) bytes.append(buf, n);
    std::fclose(in);
    FILE* out = std::fopen(to.c_str(), "wb");
    if (!out) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size() / 2, out) == bytes.size() / 2;
    return std::fclose(out) == 0 && ok;
}

} // namespace

bool rsWriteFixtures(const std::string& dir) {
    return writeFile(dir + "/people.dta", readstat_begin_writing_dta, true, true, 118) &&
           writeFile(dir + "/people117.dta", readstat_begin_writing_dta, true, true, 117) &&
           writeFile(dir + "/people114.dta", readstat_begin_writing_dta, true, true, 114) &&
           writeFile(dir + "/people.sav", readstat_begin_writing_sav, true, true, 0) &&
           writeFile(dir + "/people.xpt", readstat_begin_writing_xport, false, false, 8) &&
           writeFile(dir + "/people.sas7bdat", readstat_begin_writing_sas7bdat, false, false, 0, true) &&
           writeCatalog(dir + "/formats.sas7bcat") &&
           // Stata: days and milliseconds since 1960; SPSS: seconds since 1582-10-14; SAS: days and seconds since 1960.
           writeDates(dir + "/dates.dta", readstat_begin_writing_dta, "%td", "%tc", 1, 1000, 3653) &&
           writeDates(dir + "/dates.sav", readstat_begin_writing_sav, "DATE11", "DATETIME20", 86400, 1, 141428) &&
           writeDates(dir + "/dates.sas7bdat", readstat_begin_writing_sas7bdat, "DATE9", "DATETIME19", 1, 1, 3653) &&
           writeTruncated(dir + "/people.dta", dir + "/truncated.dta") &&
           writeTruncated(dir + "/people.sav", dir + "/truncated.sav");
}
