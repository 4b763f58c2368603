// Info bars: short notices with an optional button shown above a window's content, the Ids the
// user closed (per bar) or silenced for good ("SuppressedWarnings"). Not a notification pop-up.
#pragma once

#include "framework/id.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QSet>

#include <functional>

class QBoxLayout;
class QSettings;
class QWidget;

namespace Core {

class InfoBarEntry
{
public:
    enum GlobalSuppression { GlobalSuppressionDisabled = 0, GlobalSuppressionEnabled = 1 };
    using CallBack = std::function<void()>;

    InfoBarEntry(Id id, const QString& infoText, GlobalSuppression suppression = GlobalSuppressionDisabled);

    void setCustomButton(const QString& buttonText, CallBack callBack);
    void setCloseCallback(CallBack callBack);

private:
    friend class InfoBar;
    friend class InfoBarDisplay;

    Id m_id;
    QString m_infoText;
    QString m_buttonText;
    CallBack m_buttonCallBack;
    CallBack m_closeCallBack;
    GlobalSuppression m_globalSuppression;
};

class InfoBar : public QObject
{
    Q_OBJECT

public:
    void addEntry(const InfoBarEntry& entry);
    void removeEntry(Id id);
    bool canShowEntry(Id id) const;
    void suppressInfo(Id id);
    void globallySuppressInfo(Id id);

    static void loadGlobalSuppressions(QSettings* settings);
    static void saveGlobalSuppressions();

signals:
    void changed();

private:
    friend class InfoBarDisplay;

    QList<InfoBarEntry> m_entries;
    QSet<Id> m_suppressed;
};

class InfoBarDisplay : public QObject
{
    Q_OBJECT

public:
    explicit InfoBarDisplay(QObject* parent = nullptr);
    ~InfoBarDisplay() override;

    void setHostLayout(QBoxLayout* layout, int index);
    void setInfoBar(InfoBar* infoBar);
    void rebuild();

private:
    void deleteRows();
    void onInfoBarDestroyed();
    void onRowDestroyed(QObject* row);
    QWidget* buildRow(const InfoBarEntry& entry);

    QList<QWidget*> m_rows;
    InfoBar* m_infoBar = nullptr;     // not owned
    QBoxLayout* m_boxLayout = nullptr; // not owned
    int m_boxIndex = 0;
    QColor m_textColor{0x00, 0x40, 0x85};
    QColor m_backgroundColor{0xcc, 0xe5, 0xff};
};

} // namespace Core
