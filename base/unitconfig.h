#pragma once
// The 55-byte settings record of a worker run, handed over whole by the code that
// configures a unit. Its byte layout is shared with that code, so the record is
// packed; the bytes the base library does not read are kept as they come.

#include <QtGlobal>

#include <cstddef>

namespace hmi {

struct __attribute__((packed)) UnitConfig
{
    quint8 reserved0 = 0;
    quint8 valueAEditable = 0;  // the unit monitor may show and change valueA
    quint8 allowRestart = 0;    // lets modes 3 and 4 run, with a time-out per frame
    quint8 reserved3[13] = {};
    qint32 valueAInitial = 0;
    quint8 reserved20[8] = {};
    quint8 valueBEditable = 0;  // the unit monitor may show and change valueB
    quint8 allowRestartAlt = 0; // the same as allowRestart
    quint8 reserved30[13] = {};
    qint32 valueBInitial = 0;
    quint8 reserved47[8] = {};

    bool restartAllowed() const { return allowRestart != 0 || allowRestartAlt != 0; }
};

static_assert(sizeof(UnitConfig) == 55, "the record is shared byte for byte");
static_assert(offsetof(UnitConfig, valueAEditable) == 1 && offsetof(UnitConfig, allowRestart) == 2
                  && offsetof(UnitConfig, valueAInitial) == 16 && offsetof(UnitConfig, valueBEditable) == 28
                  && offsetof(UnitConfig, allowRestartAlt) == 29 && offsetof(UnitConfig, valueBInitial) == 43,
              "field positions are part of the shared layout");

} // namespace hmi
