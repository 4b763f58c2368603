// The hooks a host installs for a thread's output, input and errors: in the embedding interface's configuration, which hosts include too.
#pragma once

#include "engine/orvexconf.h"
