// Reset of the column-metadata registry. The workspace holds no metadata tables yet; the LRU cache of
// derived metainfos is recreated here once the cache and the tables share one home.
#include "files/dfregistry.h"

void dfRegistryClear(Workspace* ws) { (void)ws; }
