#pragma once
// The context that travels with a layout load and with every drag payload of a layout or
// a new item: which file the loaded items show and what the source saw of that file.
// A plain value; registered as the metatype "StLayoutContext" so that it can pass through
// queued signals.

#include <QDataStream>
#include <QMetaType>
#include <QString>

namespace hmi::layout {

struct StLayoutContext
{
    // The encoder mode of the source file's configuration (0, 1 or 2); 0 for a sheet's
    // own loads.
    int number = 0;
    // The source file holds no acquisition data.
    bool flag = false;
    // The open file the loaded items show; when not empty it replaces the file id of
    // each item record.
    QString fileId;
    // A scan the loaded items show; when not empty the scan ids are not reordered.
    QString scanMapping;
    // A probe, for the item kinds that show one.
    QString extra;
};

// qint32, bool and the three texts, in the order of the members.
QDataStream& operator<<(QDataStream& out, const StLayoutContext& context);
QDataStream& operator>>(QDataStream& in, StLayoutContext& context);

bool operator==(const StLayoutContext& a, const StLayoutContext& b);
inline bool operator!=(const StLayoutContext& a, const StLayoutContext& b)
{
    return !(a == b);
}

} // namespace hmi::layout

Q_DECLARE_METATYPE(hmi::layout::StLayoutContext)
