// The marks' texts, order and stored entries. Not the list of marks (marginmodel.h).
#include "editor/bookmark.h"

#include "common/guiutils.h"

#include <QFileInfo>
#include <QSettings>

bool Bookmark::isValid() const { return !file.isEmpty() && line >= 0; }

QVariant Bookmark::data(bool lineColumn, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return QVariant();
    if (lineColumn) return line + 1;
    return role == Qt::ToolTipRole ? file : QFileInfo(file).fileName();
}

bool Bookmark::isEditable() const { return true; }

bool Bookmark::operator<(const Bookmark& other) const
{
    const int c = QString::compare(file, other.file, Qt::CaseSensitive);
    return c != 0 ? c < 0 : line < other.line;
}

QString Bookmark::arrayKey() { return QStringLiteral("bookmarks"); }

void Bookmark::writeEntry(QSettings& settings) const
{
    settings.setValue(QStringLiteral("bkmk-file"), file);
    settings.setValue(QStringLiteral("bkmk-line"), line);
}

Bookmark Bookmark::readEntry(QSettings& settings)
{
    return Bookmark(nativeFilePath(settings.value(QStringLiteral("bkmk-file")).toString()),
                    settings.value(QStringLiteral("bkmk-line"), -1).toInt());
}

QString Breakpoint::arrayKey() { return QStringLiteral("breakpoints"); }

void Breakpoint::writeEntry(QSettings& settings) const
{
    settings.setValue(QStringLiteral("bkpt-file"), file);
    settings.setValue(QStringLiteral("bkpt-line"), line);
    settings.setValue(QStringLiteral("bkpt-cycles"), cycles);
}

Breakpoint Breakpoint::readEntry(QSettings& settings)
{
    return Breakpoint(nativeFilePath(settings.value(QStringLiteral("bkpt-file")).toString()),
                      settings.value(QStringLiteral("bkpt-line"), -1).toInt(),
                      settings.value(QStringLiteral("bkpt-cycles"), 1).toInt());
}
