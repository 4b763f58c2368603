// ThemedIcon: an icon described as grey mask layers tinted with theme colours (or plain pictures),
// the mode icons of the mode selector and the code-model icons. Not cached: each call renders afresh.
#pragma once

#include "framework/utils/theme/theme.h"

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QVector>

// Registers this library's images (masks, pictures) with the resource system; cheap to repeat.
void utilsInitResources();

namespace Utils {

struct IconLayer
{
    QString maskPath;
    int colorRole = -1; // a Theme::Color; -1 for a plain picture
};

class ThemedIcon
{
public:
    enum Style { Plain = 0, Tinted = 1, Shadowed = 2, CutOutline = 4 };

    ThemedIcon() = default;
    explicit ThemedIcon(const QString& imageFile);
    ThemedIcon(const QVector<IconLayer>& layers, int style);

    QIcon icon() const;
    QPixmap pixmap(QIcon::Mode mode = QIcon::Normal) const;

    const QVector<IconLayer>& layers() const { return m_layers; }
    int style() const { return m_style; }
    bool isEmpty() const { return m_layers.isEmpty(); }

private:
    QVector<IconLayer> m_layers;
    int m_style = Plain;
};

// Each black mask pixel takes the colour at (almost) its alpha, white ones become transparent.
QPixmap tintMask(const QPixmap& mask, const QColor& colour);

QIcon createModeIcon(const ThemedIcon& classic, const ThemedIcon& flat, const ThemedIcon& flatActive);

// The code-model icon of kind 0 (structure) to 6 (macro); any other kind gives a null icon.
QIcon codeModelIcon(int kind);

} // namespace Utils
