// The formatted-error record and its kinds (formatted_error, ERR_KIND_*): in the embedding interface's configuration, which hosts include too.
#pragma once

#include "engine/orvexconf.h"
