#pragma once
// One named colour palette: a ramp of colour stops at relative positions 0..1, the three
// colours of samples without an ordinary value, and where the palette came from. A plain
// value, copied freely; the store keeps them by name, palette files read and write them.

#include <QColor>
#include <QGradientStops>
#include <QString>

namespace hmi::model {

struct Palette
{
    QString name;
    // In the order read or set, neither sorted nor checked: whoever draws or edits the
    // ramp orders them itself.
    QGradientStops stops;
    QColor noDataColor;
    QColor noIftColor;
    QColor filteredColor;
    bool builtIn = false;
    // The palette's file; empty while it has none.
    QString filePath;

    // What a palette file leaves when it names no special colour: no name, no stops, the
    // default special colours. Where the record came from stays.
    void reset();
};

} // namespace hmi::model
