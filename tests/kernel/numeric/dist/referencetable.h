// The reference tables of the distribution tests: rows "family,arguments...,value" read from a CSV
// file that a generator script beside it wrote. Not the comparisons, which each test makes.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct ReferenceRow {
    std::string family;
    std::vector<double> args;
    double value;
};

// Every row of the file; lines that are empty or start with '#' are skipped.
inline std::vector<ReferenceRow> loadReferenceTable(const char* path) {
    std::vector<ReferenceRow> rows;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        std::string field;
        ReferenceRow r;
        std::getline(s, r.family, ',');
        std::vector<double> fields;
        while (std::getline(s, field, ',')) fields.push_back(std::strtod(field.c_str(), nullptr));
        r.value = fields.back();
        fields.pop_back();
        r.args = fields;
        rows.push_back(r);
    }
    return rows;
}
