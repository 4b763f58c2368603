// The icon registry filled from the icon table, and the status icon of a button.
// Not the images (images/images.qrc).
#include "icons/iconfactory.h"

#include <QAbstractButton>

namespace {

// Fills a hash from icon id to resource path once, on first use, then builds icons from it on
// request. A status updater draws on that registry: setting a status puts the icon and tool tip on
// its widget if that is a button, and otherwise only records the status.
struct IconRow {
    int id;
    const char* image;
};
constexpr IconRow ICON_ROWS[] = {
#define ICON(name, id, image) {id, image},
#include "icons/icontable.def"
#undef ICON
};

} // namespace

IconFactory& IconFactory::instance() {
    static IconFactory factory;
    return factory;
}

QIcon IconFactory::icon(IconId id) { return instance()._get_icon(id); }

IconFactory::IconFactory() {
    for (const IconRow& r : ICON_ROWS)
        registry_.insert(r.id, QStringLiteral(":/images/") + QLatin1String(r.image) + QStringLiteral(".png"));
}

IconFactory::~IconFactory() = default;

QIcon IconFactory::_get_icon(IconId id) const {
    if (id == NoIcon) return QIcon();
    // An id without a row yields an empty path, and so a null icon.
    return QIcon(registry_.value(id));
}

IconStatusUpdater::IconStatusUpdater(QWidget* widget) : widget_(widget) { setStatus(Loading, QString()); }

IconStatusUpdater::~IconStatusUpdater() { setWidget(nullptr); }

void IconStatusUpdater::setStatus(IconStatus status, const QString& toolTip) {
    status_ = status;
    if (auto* button = qobject_cast<QAbstractButton*>(widget_)) {
        button->setIcon(IconFactory::icon(status));
        button->setToolTip(toolTip);
    }
}

void IconStatusUpdater::setWidget(QWidget* widget) {
    // Clears the old button only while it still shows loading; a final status stays on it.
    if (widget_ && status_ == Loading) setStatus(IconFactory::NoIcon, QString());
    widget_ = widget;
    setStatus(Loading, QString());
}
