// The meta-object home of Core::IContext.
// Not behaviour: the class is fully inline.
#include "framework/icontext.h"
