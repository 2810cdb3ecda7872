#pragma once

namespace hmi::geometry {

template <typename Selected>
void fillElementCentres(GeometryRecord& record, const ElementLayout& layout, Selected selected)
{
    record.elements.clear();
    record.elementCountPrimary = layout.countPrimary;
    record.elementCountSecondary = layout.countSecondary;
    constexpr qint64 positions = 128;
    if (layout.countPrimary <= 0 || layout.countSecondary <= 0 || layout.offset < 0)
        return;
    // Counts are bounded by the mask before anything is multiplied.
    const qint64 total = qint64(layout.countPrimary) * qint64(layout.countSecondary);
    for (qint64 n = 0; n < total && layout.offset + n < positions; ++n) {
        const int index = int(layout.offset + n);
        if (!selected(index))
            continue;
        const qint64 i = n % layout.countPrimary;
        const qint64 j = n / layout.countPrimary;
        GeometryElement element;
        element.x = layout.marginPrimary + layout.sizePrimary * 0.5 + double(i) * layout.pitchPrimary;
        element.y = layout.marginSecondary + layout.sizeSecondary * 0.5 + double(j) * layout.pitchSecondary;
        element.z = 0.0;
        element.index = index;
        record.elements.append(element);
    }
}

} // namespace hmi::geometry
