// Rendering, image export, copying and printing of the graph container.
// Not the container's structure and graph file (graphicscontainer.cpp).
#include "container/graphicscontainer.h"

void GraphicsContainer::createExportDialog() {}

void GraphicsContainer::resetExportDialog() {}

void GraphicsContainer::renderGraph(QPainter*, const QSizeF&) {}

QImage GraphicsContainer::renderImage(const QSizeF&) { return QImage(); }

void GraphicsContainer::copyToClipboard() {}

void GraphicsContainer::print() {}

void GraphicsContainer::doPrint(QPrinter*) {}

QString GraphicsContainer::exportToFile(const QString&, double, double, int, int) { return QString(); }
