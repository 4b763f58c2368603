// The type codes of values (VT_*, bits 0-6 of a cell's flags; not the cell record, valuecell.h): in the embedding interface's configuration, which hosts include too.
#pragma once

#include "engine/orvexconf.h"
