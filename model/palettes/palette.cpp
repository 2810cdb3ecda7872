/*
 * Clears a palette's content and leaves builtIn and filePath as they are.
 */
#include "model/palettes/palette.h"

namespace hmi::model {

void Palette::reset()
{
    name.clear();
    stops.clear();
    noDataColor = QColor(Qt::red);
    noIftColor = QColor(Qt::yellow);
    filteredColor = QColor(Qt::black);
}

} // namespace hmi::model
