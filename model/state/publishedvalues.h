#pragma once
// The values a cursor publishes in its file's measurement pool (FileNode::measurementPool),
// one group at a time, each value named by the cursor's display name, the group's marker
// and its row's suffix. Layouts keep those names, so the suffixes are literals:
//
//     PublishedValues values;                                   // the cursor keeps it
//     publishValues(values, *cursor, PublishedGroup::Cartesian, QStringLiteral("Cartesian1"));
//     auto* first = dynamic_cast<CursorValueDefinition*>(values.first().data());
//     ...
//     withdrawValues(values);                                   // before the cursor's node goes

#include "model/config/scancomputeddefinitions.h"
#include "param/derivedleaf.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

namespace hmi::param {
class ListParam;
} // namespace hmi::param

namespace hmi::model {

class CursorNode;

// Where a value comes from: written by the cursor's own code, or copied from a leaf of the
// cursor's first point or of one of its two measurement records (ExtendedCursorNode).
enum class PublishedSource { Cursor, FirstPoint, FirstRecord, SecondRecord };

// The node class a value is made of.
enum class PublishedClass {
    Copy,        // PublishedCopyLeaf: follows its source leaf
    CursorValue, // CursorValueDefinition: a coordinate the cursor writes, with its invalid flag
    Ratio,       // PublishedRatioLeaf: a plain double the cursor writes, with its unavailable flag
};

struct PublishedValueRow
{
    // The end of the value's name; stored by layouts.
    const char* suffix;
    // The end of its description, after the display name (shown, translated).
    const char* text;
    // The source leaf below the source node, one child name a piece; empty for the values
    // the cursor writes.
    const char* pathPieces[2];
    PublishedClass nodeClass;
    PublishedSource source;
    // How the value is shown: its unit's label-table code and its decimals.
    int unit;
    int decimals;
};

// The groups of values: every cursor's position values (a one-point cursor's first point),
// and the five values a cartesian cursor adds on the views of the sample records.
enum class PublishedGroup { Position, Cartesian };

struct PublishedRows
{
    const PublishedValueRow* rows;
    int count;
};
PublishedRows publishedValueRows(PublishedGroup group);

// The marker between the display name and the suffixes of the position values: set for a
// one-point cursor of kinds 1, 9 and 11, empty otherwise.
inline constexpr char onePointMarker[] = "_P";
QString publishedMarker(int kind, int pointCount);

// A published value shown with the unit and decimals of its row (setDisplay); before
// that as its class shows it.
template <typename Base>
class PublishedDisplay : public Base
{
public:
    using Base::Base;
    void setDisplay(int unitCode, int decimalPlaces)
    {
        m_unit = unitCode;
        m_decimals = decimalPlaces;
    }
    int unit() const override { return m_unit < 0 ? Base::unit() : m_unit; }
    int decimals() const override { return m_decimals < 0 ? Base::decimals() : m_decimals; }

private:
    int m_unit = -1;
    int m_decimals = -1;
};

// A copy of a leaf of a cursor, recomputed when the leaf changes; 0 while it has none.
class PublishedCopyLeaf : public PublishedDisplay<hmi::param::DerivedLeaf<double>>
{
public:
    PublishedCopyLeaf(hmi::param::Param* parent, const QString& name, hmi::param::Param* source);

protected:
    bool recompute() const override;

private:
    QPointer<hmi::param::Param> m_source;
};

// A double the cursor writes, and whether it is available. The flag is set without a
// serial or a notification: readers see it with the value's next change.
class PublishedRatioLeaf : public PublishedDisplay<hmi::param::DoubleLeaf>
{
public:
    using PublishedDisplay::PublishedDisplay;
    void setUnavailable(bool unavailable) { m_unavailable = unavailable; }
    bool isUnavailable() const { return m_unavailable; }

private:
    bool m_unavailable = false;
};

// A coordinate the cursor writes (CursorValueDefinition), shown as its row says.
using PublishedCursorValue = PublishedDisplay<CursorValueDefinition>;

using PublishedValues = QList<QPointer<hmi::param::Param>>;

// Withdraws what values holds, then makes the group's values in the pool of the cursor's
// file, named prefix + suffix and described as prefix + text, and appends them to values
// in row order: one change of the pool. A source the cursor lacks leaves its copy at 0.
// Exception when the cursor lies in no file.
void publishValues(PublishedValues& values, CursorNode& cursor, PublishedGroup group, const QString& prefix);
// A read-only reference (NodeRef) to a value leaf of T's values, made in the pool under name
// and described by path; it leaves the pool when its source goes. Exception (WrongTypeError)
// for a source that holds no T. Made for T = double, qint32 and QString.
template <typename T>
hmi::param::Param* makeValueReference(hmi::param::ListParam* pool, const QString& name, hmi::param::Param* source,
                                      const QString& path);
// Runs make, which makes values in the pool, as one change of the pool; then the pool's
// elements are sorted by name. An exception of make commits what was made so far, unsorted,
// and passes on.
void makeInOneChange(hmi::param::ListParam* pool, const std::function<void()>& make);

// Removes from their pool every value of values that still exists (one change of each
// pool) and empties values.
void withdrawValues(PublishedValues& values);

} // namespace hmi::model
