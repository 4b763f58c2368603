// A packed DIB from a captured image: 8 bits with a 256-entry table for palette images, 24 bits
// otherwise. Not the file: bitmapfile.h writes it.
#pragma once

#include <optional>

#include <QImage>

#include "bitmapfile.h"

// None when the image is empty.
std::optional<DibBuffer> DdbToDib(const QImage& capture);
