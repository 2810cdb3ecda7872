#pragma once
// What a 2D view gives for each analysis bar it offers (ViewBase::analysisDescriptors):
// the frame around the view makes one cursor analysis bar per descriptor, bound to one
// leaf of one point of a cursor.

#include <QString>

namespace hmi::views2d {

struct AnalysisDescriptor
{
    // Kept for the view's own use; the bar reads neither the flag nor the further value.
    quint8 flag = 0;
    // Which leaf of the point the bar follows.
    int kind = 0;
    QString fileId;
    // The cursor's layout id, as text.
    QString cursorId;
    int pointIndex = 0;
    int further = 0;
};

} // namespace hmi::views2d
