/*
 * Lays a probe's elements on a regular grid, turning each mask position into a column, a row and a
 * centre, and keeps those the caller's predicate accepts.
 */
#pragma once

namespace hmi::geometry {

template <typename Selected>
void fillElementCentres(GeometryRecord& record, const ElementLayout& layout, Selected selected)
{
    record.elements.clear();
    record.normal = Point(0.0, 0.0, 1.0);
    if (layout.countPrimary <= 0 || layout.countSecondary <= 0 || layout.offset < 0)
        return;
    // Counts are bounded by the mask before anything is multiplied.
    const qint64 total = qint64(layout.countPrimary) * qint64(layout.countSecondary);
    for (qint64 n = 0; n < total && layout.offset + n < elementPositions; ++n) {
        const int index = int(layout.offset + n);
        if (!selected(index))
            continue;
        // Rejected positions still use up their grid place, so the others do not close up. With 16
        // elements along the primary axis, n = 17 gives i = 1, j = 1.
        const qint64 i = n % layout.countPrimary;
        const qint64 j = n / layout.countPrimary;
        const double x = layout.marginPrimary + layout.sizePrimary * 0.5 + double(i) * layout.pitchPrimary;
        const double y = layout.marginSecondary + layout.sizeSecondary * 0.5 + double(j) * layout.pitchSecondary;
        record.elements.append(elementAt(x, y, layout.sizePrimary, layout.sizeSecondary, index));
    }
}

} // namespace hmi::geometry
