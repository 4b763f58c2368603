// A scratch workspace that cannot be made gives an empty mask and the column counts as not
// filtered. Its own process: calloc, with which a workspace's handle is made, is replaced here.
#include <QCoreApplication>

#include <pthread.h>

#include "data/filterdatamodel.h"
#include "engine/orveximport.h"
#include "data/symbolfilterengine.h"
#include "data/symbolfilterpanels.h"
#include "symbols/symbolfiltersortfilterproxymodel.h"
#include "datafixture.h"
#include "filterfixture.h"

#if defined(__SANITIZE_ADDRESS__)
#define ORVEX_CALLOC_HOOK 0 // the sanitizer owns the allocator
#else
#define ORVEX_CALLOC_HOOK 1
extern "C" void* __libc_calloc(size_t n, size_t size);
namespace {
bool failCallocs = false; // on the test's own thread only, while set
pthread_t testThread;
} // namespace
extern "C" void* calloc(size_t n, size_t size)
{
    if (failCallocs && pthread_equal(pthread_self(), testThread)) return nullptr;
    return __libc_calloc(n, size);
}
#endif

namespace {

using EngineWithoutMemory = DataWorkspace;

TEST_F(EngineWithoutMemory, NoScratchWorkspaceGivesAnEmptyMask) {
#if !ORVEX_CALLOC_HOOK
    GTEST_SKIP() << "calloc cannot be replaced under the address sanitizer";
#else
    FakeTable table({{"price", COLTYPE_NUMERIC, {1.0, 2.0}}});
    SymbolFilterEngine engine(&table);
    FilterDataModel* rows = engine.dataFilterWidget()->filterModel();
    rows->refreshHeaders();
    rows->setData(rows->index(0, FilterDataModel::OperationCell), FilterOpIsMissing);
    rows->addFilter();
    ASSERT_TRUE(QTest::qWaitFor([&engine] { return !engine.isComputing(); }));
    ASSERT_TRUE(table.isFiltered(0));
    testThread = pthread_self();
    ORVEX_SetError(0);
    failCallocs = true;
    const QByteArray mask = engine.computeColumnMask(0);
    failCallocs = false;
    EXPECT_TRUE(mask.isEmpty());
    EXPECT_EQ(ORVEX_GetError(), 30); // the creation's memory error: no bad handle (495) was passed on
    EXPECT_EQ(engine.computeColumnMask(0).size(), 2); // with memory again the mask is back
#endif
}

} // namespace
