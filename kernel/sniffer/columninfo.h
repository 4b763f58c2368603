// The column information of a sniffed table: in the import services of the embedding interface, which hosts include.
#pragma once

#include "engine/orveximport.h"
