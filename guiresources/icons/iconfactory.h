// The one registry of the interface icons, shared by the graph library and the desktop program,
// and the status icon of a button. Not the images themselves (images/, built into the library).
#pragma once

#include <QHash>
#include <QIcon>
#include <QString>

class QWidget;

class IconFactory {
public:
    enum IconId {
        NoIcon = 0,
#define ICON(name, id, image) name = id,
#include "icons/icontable.def"
#undef ICON
    };

    static IconFactory& instance();
    static QIcon icon(IconId id);
    ~IconFactory();

    IconFactory(const IconFactory&) = delete;
    IconFactory& operator=(const IconFactory&) = delete;

private:
    IconFactory();
    QIcon _get_icon(IconId id) const;

    QHash<int, QString> registry_;
};

// Shows a status as a button's icon and tool tip, starting with the loading image.
class IconStatusUpdater {
public:
    using IconStatus = IconFactory::IconId;
    static constexpr IconStatus Loading = IconFactory::Loading;

    explicit IconStatusUpdater(QWidget* widget);
    IconStatusUpdater(const IconStatusUpdater&) = default;
    IconStatusUpdater& operator=(const IconStatusUpdater&) = default;
    ~IconStatusUpdater();

    void setStatus(IconStatus status, const QString& toolTip);
    void setWidget(QWidget* widget);
    IconStatus status() const { return status_; }

private:
    IconStatus status_ = Loading;
    QWidget* widget_ = nullptr; // not owned
};
