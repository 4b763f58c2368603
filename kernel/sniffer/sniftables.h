// The column kinds and the date-format table: in the import services of the embedding interface, which hosts include.
#pragma once

#include "engine/orveximport.h"
