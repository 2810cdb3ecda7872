#pragma once
// The gates a scan's 2D views show, as the 3D view draws them along the scan's sound
// paths: every gate cursor (kind 5) of the file's cursor list whose view shows the scan,
// with its law, its start and end lengths, its level and its colour.
//
//     const QList<GateRecord> gates = collectGates(fileId, scanName, false, overlay,
//                                                  SLOT(refreshGates()));

#include <QList>
#include <QString>

class QObject;

namespace hmi::view3d {

struct GateRecord
{
    // The law whose path the gate lies on (the gate start's path index).
    int pointSetting = 0;
    // Lengths along the path.
    double start = 0.0;
    double end = 0.0;
    // The length of the gate's cross along the path; 0 for none.
    double level = 0.0;
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;
};

// Under the tree lock. A file the files section does not hold gives no gate. With
// secondCoordinate the gates' depths are read in place of their path distances. Every
// node read is connected to slot of receiver (queued, once), so that an edit of the
// scan, the cursor list, a gate's points, colour or level calls it. Throws
// ParamNotFoundException for a scan the file does not hold and std::bad_cast for a gate
// whose level is read from a node of another class.
QList<GateRecord> collectGates(const QString& fileId, const QString& scanName, bool secondCoordinate,
                               QObject* receiver, const char* slot);

} // namespace hmi::view3d
