// The statistical-package fixtures: Stata, SPSS and SAS files of four rows written by ReadStat.
#pragma once

#include <string>

// Writes people.dta (and the older Stata releases people117.dta and people114.dta), people.sav,
// people.xpt, people.sas7bdat and formats.sas7bcat into dir, the date columns dates.dta, dates.sav
// and dates.sas7bdat, and truncated.dta and truncated.sav (the first half of the people files).
bool rsWriteFixtures(const std::string& dir);
