#pragma once
// The task of the "dev" worker thread. Started once by the section, it lists every
// base-library unit as an element of the startup entry's unit list.

#include "param/periodictask.h"

namespace hmi {
class RegisteredObject;
}

namespace hmi::param {

class UnitList;

class DevScanTask : public PeriodicTask
{
    Q_OBJECT
public:
    static const char taskName[];
    // The state texts of units that are simulated and live; other texts give state 2.
    static const char simulatedStateText[];
    static const char liveStateText[];

    explicit DevScanTask(QObject* parent);

    // The unit scan, under the tree lock: one UnitEntry per registered unit, read from
    // the unit's description and then write-protected. A unit whose description cannot
    // be read is logged and left out.
    void start() override;

    static void scanUnits(UnitList& units);

public slots:
    void tick() override {}
};

} // namespace hmi::param
