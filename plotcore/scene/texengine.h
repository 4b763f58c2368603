// LaTeX formulas to SVG documents for text boxes, through an installed latex and dvisvgm run
// with an argument vector in a private temporary folder under a time limit. Not a TeX parser.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QString>

class TeXEngine {
public:
    static TeXEngine& instance();

    // The SVG document of the formula in font and colour; empty when no renderer is installed or
    // the formula does not render.
    QByteArray TeX2SVG(const QString& tex, const QFont& font, const QColor& colour) const;
    // Pixels per unit of the SVG's default size.
    double dpiRatio() const;
    bool available() const;

    // The document that the renderer is given.
    static QString texDocument(const QString& tex, const QFont& font, const QColor& colour);

private:
    TeXEngine();
    QString latex_;
    QString dvisvgm_;
};
