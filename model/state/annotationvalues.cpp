/*
 * Defines the table of texts, units and limits behind the annotation values, and the leaves that
 * hold or compute them. Stored leaves keep a double together with an unset flag, and carry both
 * through XML. Computed leaves form a chain: corner coordinates feed the extents, and the extents
 * feed the area. The computed leaves attach their sources as the points arrive, since a box counts
 * as complete only with exactly four points, and until then they store 0. Which coordinate an
 * extent reads depends on the axes and styles of the box's view, so the corner lookups are made
 * afresh at each use.
 */
#include "model/state/annotationvalues.h"

#include "model/state/annotationcursornode.h"
#include "model/state/cursornode.h"
#include "param/paramsys.h"
#include "param/xmlcontext.h"

#include "base/basicvalues.h"
#include "base/unitlabels.h"

#include <QCoreApplication>
#include <QDomElement>

#include <cmath>
#include <iterator>

namespace hmi::model {

using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

using Row = DefinitionRow;

// Lengths in millimetres with two decimals, amplitudes in percent and decibels with one.
constexpr Row annotationLengthRow(const char* className) { return Row(className).unit(LengthMm).decimals(2); }
// Returns a row that the table below can extend further, so unit and decimals are settled once for
// a whole group of values.
constexpr Row annotationAmplitudeRow(const char* className) { return Row(className).unit(Ratio).decimals(1); }

// The enum made from VORLAN_ANNOTATION_VALUE_DEFINITIONS gives each class its row number, so the
// rows must stand in the same order as that list. QT_TRANSLATE_NOOP only marks a text for
// extraction and leaves the source string in the table; its context repeats the row's class name.
constexpr Row annotationValueRows[] = {
    annotationLengthRow("AnnotationCursorNode::ExtentAxis0")
        .label(QT_TRANSLATE_NOOP("AnnotationCursorNode::ExtentAxis0", "Extent along axis 1"))
        .infoText(QT_TRANSLATE_NOOP("AnnotationCursorNode::ExtentAxis0",
                                    "The distance between the box's opposite corners along the first data axis.")),
    annotationLengthRow("AnnotationCursorNode::ExtentAxis1")
        .label(QT_TRANSLATE_NOOP("AnnotationCursorNode::ExtentAxis1", "Extent along axis 2"))
        .infoText(QT_TRANSLATE_NOOP("AnnotationCursorNode::ExtentAxis1",
                                    "The distance between the box's opposite corners along the second data axis.")),
    annotationLengthRow("AnnotationCursorNode::ExtentAxis2")
        .label(QT_TRANSLATE_NOOP("AnnotationCursorNode::ExtentAxis2", "Extent along axis 3"))
        .infoText(QT_TRANSLATE_NOOP("AnnotationCursorNode::ExtentAxis2",
                                    "The distance between the box's opposite corners along the third data axis.")),
    Row("AnnotationCursorNode::PlaneArea")
        .unit(12)
        .decimals(2)
        .label(QT_TRANSLATE_NOOP("AnnotationCursorNode::PlaneArea", "Area"))
        .infoText(QT_TRANSLATE_NOOP("AnnotationCursorNode::PlaneArea",
                                    "The box's area in the plane of the two axes its view shows.")),
    annotationAmplitudeRow("AnnotationCursorNode::EvalAmplitude1")
        .label(QT_TRANSLATE_NOOP("AnnotationCursorNode::EvalAmplitude1", "Amplitude"))
        .infoText(QT_TRANSLATE_NOOP("AnnotationCursorNode::EvalAmplitude1",
                                    "The first amplitude found when the box was last evaluated.")),
    Row("AnnotationCursorNode::EvalAmplitudeDb")
        .unit(LogRatio)
        .decimals(1)
        .label(QT_TRANSLATE_NOOP("AnnotationCursorNode::EvalAmplitudeDb", "Amplitude (dB)"))
        .infoText(QT_TRANSLATE_NOOP("AnnotationCursorNode::EvalAmplitudeDb",
                                    "The evaluated amplitude in decibels of the view's reference.")),
    annotationAmplitudeRow("AnnotationCursorNode::EvalAmplitude2")
        .label(QT_TRANSLATE_NOOP("AnnotationCursorNode::EvalAmplitude2", "Second amplitude"))
        .infoText(QT_TRANSLATE_NOOP("AnnotationCursorNode::EvalAmplitude2",
                                    "The second amplitude found when the box was last evaluated.")),
    annotationLengthRow("AnnotationCursorNode::EvalPosition0")
        .label(QT_TRANSLATE_NOOP("AnnotationCursorNode::EvalPosition0", "Maximum on axis 1"))
        .infoText(QT_TRANSLATE_NOOP("AnnotationCursorNode::EvalPosition0",
                                    "The first coordinate of the evaluated point.")),
    annotationLengthRow("AnnotationCursorNode::EvalPosition1")
        .label(QT_TRANSLATE_NOOP("AnnotationCursorNode::EvalPosition1", "Maximum on axis 2"))
        .infoText(QT_TRANSLATE_NOOP("AnnotationCursorNode::EvalPosition1",
                                    "The second coordinate of the evaluated point.")),
    annotationLengthRow("AnnotationCursorNode::EvalPosition2")
        .label(QT_TRANSLATE_NOOP("AnnotationCursorNode::EvalPosition2", "Maximum on axis 3"))
        .infoText(QT_TRANSLATE_NOOP("AnnotationCursorNode::EvalPosition2",
                                    "The third coordinate of the evaluated point.")),
    Row("AnnotationCursorNode::EvalBoxValue")
        .unit(12)
        .decimals(2)
        .label(QT_TRANSLATE_NOOP("AnnotationCursorNode::EvalBoxValue", "Zone area"))
        .infoText(QT_TRANSLATE_NOOP("AnnotationCursorNode::EvalBoxValue",
                                    "The area of the defect zone the box found at its last evaluation.")),
    annotationLengthRow("AnnotationCursorNode::Bounds0")
        .label(QT_TRANSLATE_NOOP("AnnotationCursorNode::Bounds0", "Bound on axis 1"))
        .infoText(QT_TRANSLATE_NOOP("AnnotationCursorNode::Bounds0",
                                    "Where the box starts or ends along the first data axis.")),
    annotationLengthRow("AnnotationCursorNode::Bounds1")
        .label(QT_TRANSLATE_NOOP("AnnotationCursorNode::Bounds1", "Bound on axis 2"))
        .infoText(QT_TRANSLATE_NOOP("AnnotationCursorNode::Bounds1",
                                    "Where the box starts or ends along the second data axis.")),
    annotationLengthRow("AnnotationCursorNode::Bounds2")
        .label(QT_TRANSLATE_NOOP("AnnotationCursorNode::Bounds2", "Bound on axis 3"))
        .infoText(QT_TRANSLATE_NOOP("AnnotationCursorNode::Bounds2",
                                    "Where the box starts or ends along the third data axis.")),
    Row("AnnotationCursorNode::HorizontalAxis")
        .limits(0, 2)
        .label(QT_TRANSLATE_NOOP("AnnotationCursorNode::HorizontalAxis", "Horizontal axis"))
        .infoText(QT_TRANSLATE_NOOP("AnnotationCursorNode::HorizontalAxis",
                                    "The data axis the box's view shows horizontally.")),
    Row("AnnotationCursorNode::VerticalAxis")
        .limits(0, 2)
        .defaultValue(1)
        .label(QT_TRANSLATE_NOOP("AnnotationCursorNode::VerticalAxis", "Vertical axis"))
        .infoText(QT_TRANSLATE_NOOP("AnnotationCursorNode::VerticalAxis",
                                    "The data axis the box's view shows vertically.")),
    annotationAmplitudeRow("AnnotationCursorNode::MinimumAmplitude")
        .label(QT_TRANSLATE_NOOP("AnnotationCursorNode::MinimumAmplitude", "Minimum amplitude"))
        .infoText(QT_TRANSLATE_NOOP("AnnotationCursorNode::MinimumAmplitude",
                                    "The smallest amplitude inside the box at its last evaluation.")),
    annotationAmplitudeRow("AnnotationCursorNode::StandardDeviation")
        .label(QT_TRANSLATE_NOOP("AnnotationCursorNode::StandardDeviation", "Standard deviation"))
        .infoText(QT_TRANSLATE_NOOP("AnnotationCursorNode::StandardDeviation",
                                    "The standard deviation of the amplitudes inside the box.")),
    annotationAmplitudeRow("AnnotationCursorNode::BondingRatio")
        .label(QT_TRANSLATE_NOOP("AnnotationCursorNode::BondingRatio", "Bonding ratio"))
        .infoText(QT_TRANSLATE_NOOP("AnnotationCursorNode::BondingRatio",
                                    "The share of the samples inside the box at or below the bonding reference.")),
};
// Compares the counts only: a missing row stops the build, but two swapped rows would still
// compile and exchange their texts and units.
static_assert(std::size(annotationValueRows) == AnnotationValueDefinitions::RowCount);

} // namespace

const DefinitionRow* const AnnotationValueDefinitions::rows = annotationValueRows;
// The annotation node builds them itself: the extents take their axis, the area its node.
const DefinitionTable AnnotationValueDefinitions::table = {"AnnotationCursorNode", annotationValueRows,
                                                           int(std::size(annotationValueRows)), nullptr, 0};

// Goes with the VORLAN_DEFINED_EXTERN lines the header makes from the same list, so an entry added
// there gets its declaration and its instance together.
#define VORLAN_DEFINITION_INSTANCE(Name, Base)                                                                         \
    VORLAN_DEFINED_INSTANCE(Base, AnnotationValueDefinitions, AnnotationValueDefinitions::Name)
VORLAN_ANNOTATION_VALUE_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

// --- the stored values ---------------------------------------------------------------------------

AnnotationValueLeaf::AnnotationValueLeaf(Param* parent, const QString& name)
    : hmi::param::DoubleLeaf(parent, name, 0.0)
{
}

// The result says whether a value was handed on to the base setter and accepted there, not whether
// the flag changed. A leaf that is unset and holds 0.0 returns false for setValue(0.0), yet
// isUnset() is false afterwards.
bool AnnotationValueLeaf::setValue(const double& value)
{
    // Held over the flag, the comparison and the store, so that others who take the lock see flag
    // and value change together.
    ParamSysLocker locker;
    clearUnset();
    // The flag is cleared before this test on purpose: an evaluation that finds the same number
    // again must still count as a result.
    if (isWriteProtected() || fuzzyEqualDefault(value, storedValue()))
        return false;
    // The class is named because an unqualified call would come back to this override without end.
    return hmi::param::DoubleLeaf::setValue(value);
}

// Writes the attribute only while the value is unset, after the base class's own attributes. A
// value that was set leaves no trace of the flag, which fromXml reads as set.
void AnnotationValueLeaf::addXmlAttributes(hmi::param::XmlAttributes& attributes,
                                           const hmi::param::XmlContext& context) const
{
    ParamSysLocker locker;
    hmi::param::DoubleLeaf::addXmlAttributes(attributes, context);
    if (isUnset())
        attributes.set(QLatin1String(xmlAttribute), QStringLiteral("1"));
}

void AnnotationValueLeaf::fromXml(const QDomElement& element)
{
    ParamSysLocker locker;
    // Reading the value clears the flag; the element says whether it was set.
    hmi::param::DoubleLeaf::fromXml(element);
    // A missing attribute reads as an empty string and so means set, as does anything other than
    // "1". Both branches write the flag, so its state before reading has no influence on the
    // result.
    if (element.attribute(QLatin1String(xmlAttribute)) == QLatin1String("1"))
        markUnset();
    else
        clearUnset();
}

// --- the extents and the area --------------------------------------------------------------------

namespace {

// Whether the box is drawn along the scan axis (a y-axis style, the plan views').
bool drawnAlongScan(const CursorNode& cursor)
{
    // One matching style is enough, whether it is the view's first or second.
    const auto alongScan = [](const StyleHandle& style) { return style.kind() == int(StyleKind::YAxis); };
    return alongScan(cursor.styles.first) || alongScan(cursor.styles.second);
}

} // namespace

// Callers must expect null: for a corner the cursor does not have, for an axis outside 0 to 2, and
// for a source that is no double leaf.
hmi::param::ValueLeaf<double>* annotationCornerLeaf(const CursorNode& cursor, int corner, int axis)
{
    // The index is checked against the element count before point() is asked for it. With four
    // points, corners 0 to 3 pass and 4 gives null.
    if (corner < 0 || corner >= cursor.points->elementCount() || axis < 0 || axis > 2)
        return nullptr;
    CursorMeasurements* point = cursor.point(corner);
    if (!point)
        return nullptr;
    // A box drawn along the scan axis (a y-axis style, the plan views') keeps its corners'
    // scan positions in their view y: a point placed on such a view leaves its scan
    // point's y at 0, which would give the box no length along the scan.
    if (axis == 1 && drawnAlongScan(cursor))
        return point->pointY;
    // The source comes back as a more general type, and the cast yields null if it is not a leaf
    // of doubles.
    return dynamic_cast<hmi::param::ValueLeaf<double>*>(point->scanPoint->source(axis));
}

namespace {

// A corner's coordinate along a data axis as the box's extent measures it: along the axes
// its view shows, where the view's axes put it (the coordinate each axis style binds: a
// sector view's lateral position in the scan point's x), whatever the data axis's number;
// along the third axis its place.
hmi::param::ValueLeaf<double>* extentCornerLeaf(const CursorNode& cursor, int corner, int axis)
{
    // A plan view's box keeps its scan positions in the view y, which the corners' own
    // lookup already reads.
    if (const auto* box = dynamic_cast<const AnnotationCursorNode*>(&cursor);
        box && corner >= 0 && corner < cursor.points->elementCount() && !drawnAlongScan(cursor)) {
        // With horizontal axis 0 and vertical axis 2, axis 0 takes the first style, axis 2 the
        // second, and axis 1 none, so it goes on to the corner's own lookup. If both view axes
        // have the same number, the first style wins.
        const StyleHandle* style = axis == box->horizontalAxis.value() ? &cursor.styles.first
                                   : axis == box->verticalAxis.value() ? &cursor.styles.second
                                                                        : nullptr;
        // A missing style, a missing point or a coordinate that is no double leaf does not end the
        // search; each falls through to the lookup below.
        if (CursorMeasurements* point = style ? cursor.point(corner) : nullptr)
            if (auto* shown = dynamic_cast<hmi::param::ValueLeaf<double>*>(style->coordinateLeafOf(point)))
                return shown;
    }
    // Also the path for cursors that are not annotation nodes, and it repeats the range checks, so
    // an invalid corner ends as null here.
    return annotationCornerLeaf(cursor, corner, axis);
}

} // namespace

AnnotationExtentLeaf::AnnotationExtentLeaf(CursorNode* cursor, const QString& name, int axis)
    : hmi::param::DerivedLeaf<double>(cursor, name)
    , m_cursor(cursor)
    , m_axis(axis)
{
    // The point count is a source from the start, because the corners may not exist yet; its
    // change is what lets the leaf find them later.
    addSource(&cursor->pointCount);
    attachCorners();
}

void AnnotationExtentLeaf::attachCorners()
{
    // Other counts attach nothing, so a box still being built up does not tie the extent to points
    // that are not yet its corners.
    if (m_cursor->points->elementCount() != 4)
        return;
    // Corners 0 and 3 are the opposite ones, so these two are enough for the extent along each
    // axis. This runs again at every change and relies on addSource ignoring a source it already
    // has.
    for (int corner : {0, 3}) {
        if (auto* leaf = extentCornerLeaf(*m_cursor, corner, m_axis))
            addSource(leaf);
    }
}

void AnnotationExtentLeaf::dependencyChanged(Param* source)
{
    // Attaching comes before the base class handles the change, so the corners are already sources
    // when the fourth point is reported.
    attachCorners();
    hmi::param::DerivedLeaf<double>::dependencyChanged(source);
}

bool AnnotationExtentLeaf::recompute() const
{
    // The leaves are looked up again instead of being remembered, so the value follows the view's
    // present axes and styles. Looking up before the count is tested works because the lookup
    // answers null for a corner that is not there.
    auto* first = extentCornerLeaf(*m_cursor, 0, m_axis);
    auto* last = extentCornerLeaf(*m_cursor, 3, m_axis);
    if (m_cursor->points->elementCount() != 4 || !first || !last) {
        store(0.0);
        return true;
    }
    // The absolute difference makes the corners' order irrelevant: 12.5 and 4.0 give 8.5 either
    // way round.
    store(std::abs(last->value() - first->value()));
    return true;
}

AnnotationAreaLeaf::AnnotationAreaLeaf(AnnotationCursorNode* node, const QString& name)
    : hmi::param::DerivedLeaf<double>(node, name)
    , m_node(node)
{
    // Converts the addresses of the node's extents to their base class, so the node must construct
    // its three extents before its area.
    attachExtents();
}

// All three extents become sources, although the area multiplies only two, because the pair is
// chosen only when the area is computed.
void AnnotationAreaLeaf::attachExtents()
{
    // Adding a source it has already changes nothing.
    for (Param* extent : {static_cast<Param*>(&m_node->extentAxis0), static_cast<Param*>(&m_node->extentAxis1),
                          static_cast<Param*>(&m_node->extentAxis2)}) {
        if (!stamp().dependencies().contains(extent))
            addSource(extent);
    }
}

void AnnotationAreaLeaf::dependencyChanged(Param* source)
{
    // Below or above four points the area is 0 whatever the extents are, so there is nothing to
    // attach.
    if (m_node->points->elementCount() == 4)
        attachExtents();
    hmi::param::DerivedLeaf<double>::dependencyChanged(source);
}

bool AnnotationAreaLeaf::recompute() const
{
    if (m_node->points->elementCount() != 4) {
        store(0.0);
        return true;
    }
    // Reading an extent brings it up to date with its corners first, so the area needs no corner
    // lookups of its own.
    const double e0 = m_node->extentAxis0.value();
    const double e1 = m_node->extentAxis1.value();
    const double e2 = m_node->extentAxis2.value();
    // The pairs are tried in turn. With extents 40, 25 and 8 and a view covering axes 0 and 2, the
    // first test fails and the second stores 320. The last branch takes whatever remains, without
    // testing axes 1 and 2.
    if (m_node->coversAxis(0) && m_node->coversAxis(1))
        store(e0 * e1);
    else if (m_node->coversAxis(0) && m_node->coversAxis(2))
        store(e0 * e2);
    else
        store(e1 * e2);
    return true;
}

// --- the box's measurement record ----------------------------------------------------------------

const QString& AnnotationBoxMeasurements::staticClassName()
{
    // Built once, at the first call; the static keeps the returned reference valid for later
    // callers.
    static const QString name = QString::fromLatin1(storedClassName);
    return name;
}

const QString& AnnotationBoxMeasurements::staticTypeName()
{
    // Puts this class's name together with the base's type name, so a change to the base's name
    // carries over here.
    static const QString name =
        hmi::param::composeTypeName(AnnotationMeasurements::staticTypeName(), staticClassName());
    return name;
}

} // namespace hmi::model
