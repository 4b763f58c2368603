// The statistical-package fixtures: Stata, SPSS and SAS files of four rows written by ReadStat.
#pragma once

#include <string>

// Writes people.dta, people.sav, people.xpt, people.sas7bdat and formats.sas7bcat into dir.
bool rsWriteFixtures(const std::string& dir);
