// The Data mode's name, icon, priority, id, context and widget. Not the mode manager that places it.
#include "data/datamode.h"

#include "common/appconstants.h"
#include "data/matrixeditor.h"
#include "framework/objectregistry.h"

namespace {

constexpr int DATA_MODE_PRIORITY = 85; // after Command and Edit on the mode selector

} // namespace

DataMode::DataMode(QObject* parent) : Core::IMode(parent)
{
    setObjectName(QStringLiteral("DataMode"));
    setDisplayName(tr("Data"));
    setIcon(modeIcon(DesktopMode::Data));
    setPriority(DATA_MODE_PRIORITY);
    setId("Data");
    setWidget(registeredObject<MatrixEditor>());
    setContext(Core::Context("Core.DataMode"));
}
