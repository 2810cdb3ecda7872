#include "model/state/stylecoordinates.h"

#include "model/config/scannode.h"
#include "model/state/cursorlookup.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/displaypreferences.h"
#include "model/state/linkableleaf.h"
#include "model/state/pointleaves.h"
#include "model/state/scanvaluesrecord.h"
#include "model/state/viewnode.h"
#include "model/state/viewoffsetsource.h"
#include "param/paramsys.h"

#include "base/exception.h"
#include "base/logger.h"
#include "base/numeric.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>
#include <optional>

namespace hmi::model {

using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

using StyledChild = PointChildOf;

struct CoordinateSetRow
{
    StyledChild coordinate;
    // Null: the path index when the scan's values record has its optional member, else
    // the scan-mode value.
    StyledChild second;
    CoordinateShift shift;
    bool integer;
};

const CoordinateSetRow coordinateSetRows[] = {
    {[](CursorMeasurements* p) -> Param* { return p->scanPoint->source(0); },
     [](CursorMeasurements* p) -> Param* { return p->referencePoint->source(0); }, CoordinateShift::Plain, false},
    {[](CursorMeasurements* p) -> Param* { return p->scanPoint->source(2); },
     [](CursorMeasurements* p) -> Param* { return p->referencePoint->source(2); }, CoordinateShift::Plain, false},
    {[](CursorMeasurements* p) -> Param* { return p->pathIndex; }, nullptr, CoordinateShift::Nearest, true},
    {[](CursorMeasurements* p) -> Param* { return p->pathDistance; },
     [](CursorMeasurements* p) -> Param* { return p->pathDistance; }, CoordinateShift::ToStep, false},
    {[](CursorMeasurements* p) -> Param* { return p->unitScaledValue; },
     [](CursorMeasurements* p) -> Param* { return p->unitScaledValue; }, CoordinateShift::ToStep, false},
    {[](CursorMeasurements* p) -> Param* { return p->pointY; },
     [](CursorMeasurements* p) -> Param* { return p->frameY; }, CoordinateShift::Plain, false},
    {[](CursorMeasurements* p) -> Param* { return p->pointX; },
     [](CursorMeasurements* p) -> Param* { return p->frameX; }, CoordinateShift::Plain, false},
    {[](CursorMeasurements* p) -> Param* { return p->yIndex; },
     [](CursorMeasurements* p) -> Param* { return p->yIndex; }, CoordinateShift::Nearest, true},
    // While the scan is not encoded the view's y is the frame, 0 to the frame count - 1.
    {[](CursorMeasurements* p) -> Param* { return p->pointY; },
     [](CursorMeasurements* p) -> Param* { return p->pointY; }, CoordinateShift::ToStep, false},
};

const CoordinateSetRow& setRowOf(CoordinateSet set)
{
    return coordinateSetRows[int(set)];
}

// One row per axis kind: the point's value it binds, the value its links join and how its
// moves round (the focal-law axis to its step, the integer kinds to the nearest integer).
struct StyleKindRow
{
    int kind;
    // The display preference that colours the axis; null: black.
    int DisplayPreferences::*colour;
    int unit;
    double step;
    CoordinateSet bound;
    // The value a link joins when it is not the bound coordinate.
    StyledChild linked;
    CoordinateShift shift;
};

const StyleKindRow styleKindRows[] = {
    {int(StyleKind::XAxis), &DisplayPreferences::xAxisBackgroundColor, 2, 0.0, CoordinateSet::A, nullptr,
     CoordinateShift::Plain},
    {int(StyleKind::ZAxis), &DisplayPreferences::zAxisBackgroundColor, 2, 0.0, CoordinateSet::B, nullptr,
     CoordinateShift::Plain},
    // Linked as the z axis is: through the z of the point.
    {int(StyleKind::FocalLawAxis), &DisplayPreferences::focalLawAxisBackgroundColor, 46, 1.0, CoordinateSet::C,
     [](CursorMeasurements* p) -> Param* { return p->scanPoint->source(2); }, CoordinateShift::ToStep},
    {int(StyleKind::MetalPathAxis), &DisplayPreferences::metalPathAxisBackgroundColor, 21, 0.0, CoordinateSet::D,
     nullptr, CoordinateShift::Plain},
    {int(StyleKind::AmplitudeAxis), &DisplayPreferences::amplitudeAxisBackgroundColor, 26, 1.0, CoordinateSet::E,
     nullptr, CoordinateShift::Nearest},
    // The point's index coordinate.
    {int(StyleKind::YAxis), &DisplayPreferences::yAxisBackgroundColor, 2, 0.0, CoordinateSet::F,
     [](CursorMeasurements* p) -> Param* { return p->xIndex; }, CoordinateShift::Plain},
    // The point's scan coordinate: the y index, the coordinate the depth write asks the view at.
    {int(StyleKind::SecondXAxis), &DisplayPreferences::xAxisBackgroundColor, 2, 0.0, CoordinateSet::H, nullptr,
     CoordinateShift::Nearest},
    // The first encoder axis of a scan that is not encoded: the point's y, in frames.
    {int(StyleKind::PlainAxis), nullptr, 44, 1.0, CoordinateSet::I, nullptr, CoordinateShift::ToStep},
};

const StyleKindRow* kindRowOf(int kind)
{
    for (const StyleKindRow& row : styleKindRows) {
        if (row.kind == kind)
            return &row;
    }
    return nullptr;
}

template <typename T>
bool linkLeaves(Param* self, Param* partner)
{
    auto* s = dynamic_cast<LinkableLeaf<T>*>(self);
    auto* p = dynamic_cast<LinkableLeaf<T>*>(partner);
    if (!s || !p)
        return false;
    linkValueTo(s, p);
    return true;
}

CursorMeasurements* styledPointOf(Param* node)
{
    auto* point = dynamic_cast<CursorMeasurements*>(node);
    if (!point)
        throw Exception(QStringLiteral("%1 is no cursor point").arg(node ? node->path() : QString()), WrongTypeError);
    return point;
}

// Writes a coordinate child: doubles as they are, ints rounded to the nearest (halves away
// from zero; refused beyond the int range); a value that is no finite number leaves the
// point as it is.
void writeCoordinate(Param* child, bool integer, double value)
{
    if (!std::isfinite(value))
        return;
    if (!integer) {
        static_cast<hmi::param::ValueLeaf<double>*>(child)->setValue(value);
        return;
    }
    if (const std::optional<qint32> v = truncatedInt32(std::round(value)))
        static_cast<hmi::param::ValueLeaf<qint32>*>(child)->setValue(*v);
}

// The coordinates whose refused writes are logged: the path index, the unit-scaled value,
// the y index and the y in frames (the focal-law, amplitude, scan-coordinate and plain
// axes bind them).
bool logsRefusedWrites(CoordinateSet set)
{
    return set == CoordinateSet::C || set == CoordinateSet::E || set == CoordinateSet::H || set == CoordinateSet::I;
}

// Whether a coordinate child takes no writes now: write-protected, or its point does not
// move (a point of a locked cursor).
bool refusesWrites(Param* child, CursorMeasurements* point)
{
    return child->isWriteProtected() || !point->isMovable();
}

// The offset the point's view gives its y index; code 2 when the point's cursor has no view.
double pointViewOffset(CursorMeasurements* point)
{
    CursorNode* cursor = findAncestorOfType(point);
    ViewNode* view = cursor->view();
    if (!view)
        throw Exception(QStringLiteral("the cursor has no view"), NotFoundError);
    return viewOffsetOf(view, point->yIndex->value());
}

} // namespace

CoordinateStyle::CoordinateStyle(CoordinateSet set, int styleKind, quint32 color, int penWidth, double stepSize,
                                 std::optional<CoordinateShift> shift, PointChildOf linked)
    : Style(styleKind, color, penWidth, stepSize)
    , m_set(set)
    , m_shift(shift)
    , m_linked(linked)
{
}

CoordinateShift CoordinateStyle::shiftRule() const
{
    return m_shift.value_or(setRowOf(m_set).shift);
}

std::unique_ptr<Style> CoordinateStyle::clone() const
{
    return std::make_unique<CoordinateStyle>(*this);
}

Param* CoordinateStyle::linkedValueOf(Param* node) const
{
    CursorMeasurements* point = styledPointOf(node);
    if (m_linked)
        return m_linked(point);
    return setRowOf(m_set).coordinate(point);
}

void CoordinateStyle::linkCursors(Param* a, Param* b) const
{
    ParamSysLocker locker;
    Param* partner = linkedValueOf(a);
    Param* self = linkedValueOf(b);
    if (linkLeaves<double>(self, partner) || linkLeaves<qint32>(self, partner))
        return;
    logError(QCoreApplication::translate("hmi::model::Style", "%1 and %2 cannot be linked")
                 .arg(partner->path(), self->path()));
}

double CoordinateStyle::coordinateOf(Param* node) const
{
    ParamSysLocker locker;
    const CoordinateSetRow& row = setRowOf(m_set);
    Param* child = row.coordinate(styledPointOf(node));
    if (row.integer)
        return static_cast<hmi::param::ValueLeaf<qint32>*>(child)->value();
    return static_cast<hmi::param::ValueLeaf<double>*>(child)->value();
}

void CoordinateStyle::setCoordinate(Param* node, double value) const
{
    ParamSysLocker locker;
    CursorMeasurements* point = styledPointOf(node);
    const CoordinateSetRow& row = setRowOf(m_set);
    Param* child = row.coordinate(point);
    if (m_set == CoordinateSet::B && viewOffsetFlag) {
        try {
            const double offset = pointViewOffset(point);
            ScanValuesRecord* values = ScanValuesRecord::of(cursorScanOf(point));
            const double start = values->doubleMember(ScanValuesRecord::PathOrigin).value();
            const double step = values->doubleMember(ScanValuesRecord::SampleStep).value();
            const double shifted = value + step * (start / step + offset);
            // A sample axis without a step gives no offset to add.
            if (std::isfinite(shifted))
                value = shifted;
        } catch (const Exception&) {
            // No cursor, view or scan: the value is written as it is.
        }
    }
    // The integer kinds write whole values, the amplitude axis among them although the
    // value it binds keeps decimals.
    if (shiftRule() == CoordinateShift::Nearest)
        value = std::round(value);
    if (logsRefusedWrites(m_set) && std::isfinite(value) && refusesWrites(child, point)
        && coordinateOf(node) != value) {
        logError(QCoreApplication::translate("hmi::model::Style", "%1 %2 takes no writes: %3 is not written")
                     .arg(child->className(), child->path())
                     .arg(value));
        return;
    }
    writeCoordinate(child, row.integer, value);
}

Param* CoordinateStyle::sourceNodeOf(Param* node) const
{
    return setRowOf(m_set).coordinate(styledPointOf(node));
}

Param* CoordinateStyle::coordinateLeafOf(Param* node) const
{
    CursorMeasurements* point = styledPointOf(node);
    const CoordinateSetRow& row = setRowOf(m_set);
    if (row.second)
        return row.second(point);
    ParamSysLocker locker;
    try {
        ScanValuesRecord* values = ScanValuesRecord::of(cursorScanOf(point));
        return values->optionalMember() ? static_cast<Param*>(point->pathIndex) : point->scanModeValue;
    } catch (const Exception&) {
        return point->pathIndex;
    }
}

double CoordinateStyle::step(Param* node) const
{
    if (m_set != CoordinateSet::D)
        return Style::step(node);
    ParamSysLocker locker;
    ScanValuesRecord* values = ScanValuesRecord::of(cursorScanOf(styledPointOf(node)));
    const qint64 count = quint32(values->intMember(ScanValuesRecord::StepCount).value());
    // A scan without samples steps as the style does.
    if (count == 0)
        return Style::step(node);
    return (values->sampleEnd() - values->doubleMember(ScanValuesRecord::PathOrigin).value()) / double(count);
}

double CoordinateStyle::wholeCell(Param* node) const
{
    switch (shiftRule()) {
    case CoordinateShift::Nearest: return 1.0;
    case CoordinateShift::ToStep: return stepSize > 0.0 ? stepSize : 0.0;
    case CoordinateShift::Plain: break;
    }
    const CoordinateSetRow& row = setRowOf(m_set);
    if (row.integer)
        return 1.0;
    // A coordinate along an encoder axis moves by the axis' step, the one its leaf keeps;
    // the part's coordinates move by any amount.
    if (m_set != CoordinateSet::F && m_set != CoordinateSet::G)
        return 0.0;
    ParamSysLocker locker;
    const auto* leaf = dynamic_cast<const hmi::param::ValueLeaf<double>*>(row.coordinate(styledPointOf(node)));
    const double step = leaf ? leaf->step() : 0.0;
    return std::isfinite(step) && step > 0.0 ? step : 0.0;
}

void CoordinateStyle::shiftCoordinate(Param* node, double delta) const
{
    ParamSysLocker locker;
    const CoordinateSetRow& row = setRowOf(m_set);
    Param* child = row.coordinate(styledPointOf(node));
    const double moved = coordinateOf(node) + delta;
    switch (shiftRule()) {
    case CoordinateShift::Plain: writeCoordinate(child, row.integer, moved); break;
    case CoordinateShift::ToStep: writeCoordinate(child, row.integer, roundToMultiple(moved, stepSize)); break;
    case CoordinateShift::Nearest: writeCoordinate(child, row.integer, std::round(moved)); break;
    }
}

std::unique_ptr<Style> createCoordinateStyle(int styleKind, quint32 color, int penWidth, double stepSize)
{
    if (styleKind < 0 || styleKind >= coordinateSetCount)
        return std::make_unique<Style>(styleKind, color, penWidth, stepSize);
    return std::make_unique<CoordinateStyle>(CoordinateSet(styleKind), styleKind, color, penWidth, stepSize);
}

std::unique_ptr<Style> createCoordinateStyle(int styleKind, int penWidth, double stepSize)
{
    return createCoordinateStyle(styleKind, axisBackgroundColor(styleKind), penWidth, stepSize);
}

std::unique_ptr<Style> createStyle(int kind)
{
    const StyleKindRow* row = kindRowOf(kind);
    if (!row)
        return nullptr;
    const quint32 colour = axisBackgroundColor(kind);
    return std::make_unique<CoordinateStyle>(row->bound, kind, colour, row->unit, row->step, row->shift, row->linked);
}

quint32 axisBackgroundColor(int styleKind)
{
    const StyleKindRow* row = kindRowOf(styleKind);
    const int rgb = row && row->colour ? DisplayPreferences::instance().*(row->colour) : 0;
    return 0xff000000u | (quint32(rgb) & 0x00ffffffu);
}

} // namespace hmi::model
