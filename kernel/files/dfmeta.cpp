// Column-metadata calls of the value helpers.
// Not the registry: this workspace holds no metainfo tables yet, so no reference is counted here.
#include "files/dfmeta.h"

#include "core/valuecell.h"

void dfDetachMetainfo(Workspace* ws, ValueCell* c) {
    // Without a registry no metainfo is ever retained, so there is nothing left to release.
    c->flags &= ~VF_METADATA;
}

void dfReleaseMetainfoById(Workspace* ws, uint32_t id) {
}

void dfDropMetainfoRef(Workspace* ws, ValueCell* c) {}

void dfReleaseMetainfoRef(Workspace* ws, ValueCell* c) {
    c->flags &= ~VF_METADATA;
}

const char* dfElementText(Workspace* ws, ValueCell* c, uint64_t i, int32_t mode, void* buffer, int32_t size) {
    uint32_t t = valType(c);
    if (t != VT_STRING && t != VT_STRARRAY) return nullptr; // dataframe labels need the registry
    if (!c->data) return nullptr;
    return valStringElement(c, i);
}
