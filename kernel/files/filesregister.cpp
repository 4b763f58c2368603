// Registration of what the files subsystem offers the built-ins: the metainfo lookup of sysstate.
#include "core/dispatch.h"
#include "core/sysstate.h"
#include "files/dfservices.h"

void filesRegisterHandlers() {
    sysStateRegister({.findMetainfo = dfFindMetainfo});
}
