/*
 * Builds the leaves that show a cursor's readings in its file's measurement pool, and takes them
 * out again. A group selects a constant table of rows, and each row decides the leaf's name
 * suffix, class, unit and decimals. Copies register their source as a dependency and recompute
 * from it, while the other two classes have no source and hold what the cursor writes. Publishing
 * and withdrawing bracket their pool changes with snapshotElements and commitElements under the
 * parameter system's lock, and the caller's list of guarded pointers links the two.
 */
#include "model/state/publishedvalues.h"

#include "model/document/filenode.h"
#include "model/state/cursorvariants.h"
#include "param/listparam.h"
#include "param/noderef.h"
#include "param/paramsys.h"

#include "base/exception.h"

#include <QCoreApplication>

#include "base/unitlabels.h"

#include <iterator>

namespace hmi::model {

using hmi::param::ListParam;
using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

// The down arrow marks the values read along the sample axis.
#define VORLAN_DOWN_ARROW "\u21D3"

// Stored by layouts: the suffixes are the values' names, never change them.
// Positions are lengths in millimetres to the hundredth, as the view's axes and the
// sample axis (the scan's range along the beams) give them; the deviation is a percentage.
constexpr int lengthDecimals = 2;
constexpr int percentDecimals = 1;

const PublishedValueRow positionRows[] = {
    {"X", "X", {"pointX", nullptr}, PublishedClass::Copy, PublishedSource::FirstPoint, LengthMm, lengthDecimals},
    {"Y", "Y", {"pointY", nullptr}, PublishedClass::Copy, PublishedSource::FirstPoint, LengthMm, lengthDecimals},
    {"Path", "Path", {"pathDistance", nullptr}, PublishedClass::Copy, PublishedSource::FirstPoint, LengthMm,
     lengthDecimals},
};

const PublishedValueRow cartesianRows[] = {
    {"S1", "S1" VORLAN_DOWN_ARROW, {nullptr, nullptr}, PublishedClass::CursorValue, PublishedSource::Cursor, LengthMm,
     lengthDecimals},
    {"S2", "S2" VORLAN_DOWN_ARROW, {nullptr, nullptr}, PublishedClass::CursorValue, PublishedSource::Cursor, LengthMm,
     lengthDecimals},
    {"S3", "S3" VORLAN_DOWN_ARROW, {nullptr, nullptr}, PublishedClass::CursorValue, PublishedSource::Cursor, LengthMm,
     lengthDecimals},
    {"S4", "S4" VORLAN_DOWN_ARROW, {nullptr, nullptr}, PublishedClass::CursorValue, PublishedSource::Cursor, LengthMm,
     lengthDecimals},
    {"Dv", "Dev", {nullptr, nullptr}, PublishedClass::Ratio, PublishedSource::Cursor, Ratio, percentDecimals},
};

#undef VORLAN_DOWN_ARROW

// The node the row's path starts from; null when the cursor has none.
Param* sourceNode(CursorNode& cursor, PublishedSource source)
{
    // Null for a cursor without the two measurement records; a row that reads one of them then
    // gets no source.
    auto* extended = dynamic_cast<ExtendedCursorNode*>(&cursor);
    switch (source) {
    case PublishedSource::FirstPoint:
        // The count is tested first because a cursor may have no points yet.
        return cursor.points->elementCount() > 0 ? cursor.point(0) : nullptr;
    case PublishedSource::FirstRecord:
        return extended ? &extended->measurementA : nullptr;
    case PublishedSource::SecondRecord:
        return extended ? &extended->measurementB : nullptr;
    case PublishedSource::Cursor:
        break;
    }
    return nullptr;
}

// Walks down from the source node one child name at a time. A null piece ends the path, so
// {"pointX", nullptr} stops at the first point's child pointX; a node missing on the way makes the
// result null.
Param* sourceLeaf(CursorNode& cursor, const PublishedValueRow& row)
{
    Param* node = sourceNode(cursor, row.source);
    for (const char* piece : row.pathPieces) {
        if (!node || !piece)
            break;
        node = node->tryChild(QLatin1String(piece));
    }
    return node;
}

// The one builder of the published values.
Param* createValue(ListParam* pool, CursorNode& cursor, const PublishedValueRow& row, const QString& prefix)
{
    const QString name = prefix + QLatin1String(row.suffix);
    // Generic because setDisplay belongs to PublishedDisplay and not to Param: the unit and
    // decimals must be set while the leaf's concrete type is still known.
    auto shown = [&row](auto* leaf) {
        leaf->setDisplay(row.unit, row.decimals);
        return leaf;
    };
    Param* value = nullptr;
    switch (row.nodeClass) {
    case PublishedClass::Copy:
        value = shown(new PublishedCopyLeaf(pool, name, sourceLeaf(cursor, row)));
        break;
    case PublishedClass::CursorValue:
        value = shown(new PublishedCursorValue(pool, name));
        break;
    case PublishedClass::Ratio:
        value = shown(new PublishedRatioLeaf(pool, name, 0.0));
        break;
    }
    // The text is decoded as UTF-8 for the arrow, which Latin-1 lacks. With the prefix Cartesian1,
    // the first cartesian row is named Cartesian1S1 and described as Cartesian1S1 followed by the
    // arrow.
    value->setEncodedText(prefix + QString::fromUtf8(row.text));
    return value;
}

} // namespace

PublishedRows publishedValueRows(PublishedGroup group)
{
    if (group == PublishedGroup::Cartesian)
        return {cartesianRows, int(std::size(cartesianRows))};
    return {positionRows, int(std::size(positionRows))};
}

QString publishedMarker(int kind, int pointCount)
{
    // One point of kind 9 gives "_P"; two points of kind 9, or one point of kind 2, give an empty
    // marker.
    const bool marked = pointCount == 1 && (kind == 1 || kind == 9 || kind == 11);
    return marked ? QLatin1String(onePointMarker) : QString();
}

PublishedCopyLeaf::PublishedCopyLeaf(Param* parent, const QString& name, Param* source)
    : PublishedDisplay(parent, name)
    , m_source(source)
{
    if (source)
        addSource(source);
}

bool PublishedCopyLeaf::recompute() const
{
    // The guarded pointer turns null when the source is deleted, so the next recompute stores 0
    // instead of reading a dead leaf.
    store(m_source ? m_source->toVariant().toDouble() : 0.0);
    return true;
}

void publishValues(PublishedValues& values, CursorNode& cursor, PublishedGroup group, const QString& prefix)
{
    ParamSysLocker locker;
    // The old values go first, so publishing a group again under the same prefix does not meet its
    // own names in the pool. They are already gone if the search for the owning file throws.
    withdrawValues(values);
    ListParam* pool = findOwningFile(&cursor)->measurementPool();
    pool->snapshotElements();
    const PublishedRows rows = publishedValueRows(group);
    for (int i = 0; i < rows.count; ++i)
        values.append(createValue(pool, cursor, rows.rows[i], prefix));
    pool->commitElements();
}

template <typename T>
Param* makeValueReference(ListParam* pool, const QString& name, Param* source, const QString& path)
{
    // The cast also fails for a null source, and the message then shows the new value's name
    // because there is no path to show. A qint32 leaf asked for as double is refused, not
    // converted.
    if (!dynamic_cast<hmi::param::ValueLeaf<T>*>(source))
        throw Exception(QCoreApplication::translate("hmi::model::PublishedValues", "%1 is not a value that can be published")
                            .arg(source ? source->path() : name),
                        WrongTypeError);
    return new hmi::param::NodeRef<T>(pool, name, source, path, true, true);
}

// The template's body is visible only in this source file, so a further value type needs its own
// line here to link.
template Param* makeValueReference<double>(ListParam*, const QString&, Param*, const QString&);
template Param* makeValueReference<qint32>(ListParam*, const QString&, Param*, const QString&);
template Param* makeValueReference<QString>(ListParam*, const QString&, Param*, const QString&);

void makeInOneChange(ListParam* pool, const std::function<void()>& make)
{
    ParamSysLocker locker;
    pool->snapshotElements();
    try {
        make();
    } catch (const Exception&) {
        // Closes the change opened above before the exception leaves; the sort is skipped.
        pool->commitElements();
        throw;
    }
    pool->commitElements();
    pool->sortElements();
}

void withdrawValues(PublishedValues& values)
{
    ParamSysLocker locker;
    QList<ListParam*> pools;
    for (const QPointer<Param>& value : values) {
        auto* pool = value ? dynamic_cast<ListParam*>(value->parentParam()) : nullptr;
        if (!pool)
            continue;
        // Each pool is opened once, at its first value: three values in one pool make one
        // snapshot, three removals and one commit.
        if (!pools.contains(pool)) {
            pools.append(pool);
            pool->snapshotElements();
        }
        pool->removeElement(value);
    }
    for (ListParam* pool : pools)
        pool->commitElements();
    values.clear();
}

} // namespace hmi::model
