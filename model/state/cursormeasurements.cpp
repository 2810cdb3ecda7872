#include "model/state/cursormeasurements.h"

#include "model/config/scannode.h"
#include "model/config/scanentry.h"
#include "model/config/scanvariantb.h"
#include "model/curves/sizingconstants.h"
#include "model/curves/sizingcurve.h"
#include "model/curves/sizingcurveset.h"
#include "model/document/filenode.h"
#include "model/document/valuerecord.h"
#include "model/state/cursorlookup.h"
#include "model/state/cursormeasurementdefinitions.h"
#include "model/state/cursornode.h"
#include "model/state/indexgeometry.h"
#include "model/state/pointleaves.h"
#include "model/state/scanvaluesrecord.h"
#include "model/state/viewenums.h"
#include "model/state/viewnode.h"
#include "param/enumnames.h"
#include "param/noderef.h"
#include "param/paramsys.h"
#include "param/xmlcontext.h"

#include "base/exception.h"
#include "base/logger.h"
#include "base/numeric.h"
#include "base/planegeometry.h"

#include <QCoreApplication>
#include <QDomElement>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace hmi::model {

using hmi::param::DerivedLeaf;
using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

const char* const measurementsContext = "hmi::model::CursorMeasurements";

// The children of a point, in construction order.
constexpr const char* pointChildNames[] = {
    "pathIndex",  "stepIndex", "unitScaledValue", "pointX",     "pointY",    "xIndex",   "yIndex",
    "scanPoint",  "pathDistance", "scanModeValue", "hasData",   "pointFrame", "framePoint", "chainPoint",
    "frameX",     "frameY",    "partDepth",       "legText",    "linearIndex", "referencePoint"};
enum PointChild {
    PathIndexChild, StepIndexChild, UnitScaledChild, PointXChild, PointYChild, XIndexChild, YIndexChild,
    ScanPointChild, PathDistanceChild, ScanModeChild, HasDataChild, PointFrameChild, FramePointChild,
    ChainPointChild, FrameXChild, FrameYChild, PartDepthChild, LegTextChild, LinearIndexChild, ReferencePointChild
};
static_assert(std::size(pointChildNames) == ReferencePointChild + 1);

QString pointChildName(PointChild child)
{
    return QLatin1String(pointChildNames[child]);
}

// The coordinate sets (kinds 0, 1, 2) and their leaves, one name per kind and axis; the
// tenth name is the fallback leaf of any other kind or axis.
constexpr const char* coordinateSetNames[] = {"scanPoint", "framePoint", "chainPoint"};
constexpr const char* coordinateLeafNames[3][3] = {
    {"scanX", "scanY", "scanZ"}, {"frameCoordX", "frameCoordY", "frameCoordZ"}, {"chainX", "chainY", "chainZ"}};
constexpr char fallbackLeafName[] = "coordinate";
constexpr const char* referenceLeafNames[] = {"referenceX", "referenceY", "referenceZ"};

std::atomic<int> liveStrategies{0};

// The scan of a node's cursor and its values record; null when there is none yet.
ScanNode* pointScanOrNull(Param* node)
{
    try {
        return cursorScanOf(node);
    } catch (const Exception&) {
        return nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
}

ScanValuesRecord* pointValuesOrNull(Param* node)
{
    return ScanValuesRecord::ofOrNull(pointScanOrNull(node));
}

// A source that may be missing: registered on the leaf's stamp when present.
template <typename Leaf>
void addSourceIfAny(Leaf* leaf, Param* source)
{
    if (source)
        leaf->addSource(source);
}

// Registered on the node itself.
void addDependencyIfAny(Param* node, Param* source)
{
    if (source)
        node->addDependency(source);
}

// The frame of the node the scan's record refers to (the scan's probe); null while the
// point has no cursor, the cursor no scan or the scan no probe.
Param* pointRecordFrameOrNull(Param* node)
{
    try {
        CursorNode* cursor = findAncestorOfType(node);
        return cursor->scanRecordFrameOrNull();
    } catch (const std::exception&) {
        return nullptr;
    }
}

Param* scanFlagLeafOf(Param* node)
{
    if (ScanValuesRecord* values = pointValuesOrNull(node))
        return &values->intMember(ScanValuesRecord::ScanFlag);
    ScanNode* scan = pointScanOrNull(node);
    return scan ? &scan->flagLeaf() : nullptr;
}

template <typename Leaf>
Param* makeScanCoordinate(Param* parent, const QString& name, int /*kind*/, int /*axis*/)
{
    return new Leaf(parent, name, true);
}

template <typename Leaf>
Param* makeFrameCoordinate(Param* parent, const QString& name, int kind, int axis)
{
    return new Leaf(static_cast<CursorMeasurements*>(parent), name, kind, axis);
}

// The class of each coordinate leaf of the general strategy, by kind and axis.
using CoordinateMaker = Param* (*)(Param* parent, const QString& name, int kind, int axis);
constexpr CoordinateMaker coordinateMakers[3][3] = {
    {&makeScanCoordinate<pointdef::ScanXRow>, &makeScanCoordinate<pointdef::ScanYRow>,
     &makeScanCoordinate<pointdef::ScanZRow>},
    {&makeFrameCoordinate<pointdef::FrameCoordXRow>, &makeFrameCoordinate<pointdef::FrameCoordYRow>,
     &makeFrameCoordinate<pointdef::FrameCoordZRow>},
    {&makeFrameCoordinate<pointdef::ChainXRow>, &makeFrameCoordinate<pointdef::ChainYRow>,
     &makeFrameCoordinate<pointdef::ChainZRow>}};

// The frame-x leaf's sources, shared by the chain-x leaf.
void addFrameXSources(DerivedLeaf<double>* leaf, CursorMeasurements* point)
{
    leaf->addSource(point->scanPoint->source(0));
    leaf->addSource(point->pointFrame);
    leaf->addSource(point->pathDistance);
    leaf->addSource(point->pathIndex);
    addDependencyIfAny(leaf, scanFlagLeafOf(point));
    if (ScanValuesRecord* values = pointValuesOrNull(point))
        leaf->addSource(&values->pathList());
}

} // namespace

// --- validation -------------------------------------------------------------------------

bool pointOwnerGate(const Param* leaf, QString& message)
{
    const auto* point = dynamic_cast<const CursorMeasurements*>(leaf->parentParam());
    return !point || point->validate(message);
}

bool pointSourceCheck(const Param* source, QString& message)
{
    return !source || source->validate(message);
}

// --- record-field leaves ----------------------------------------------------------------

template <typename Base, auto Field>
bool RecordFieldLeaf<Base, Field>::recompute() const
{
    const auto* point = this->template parentAs<CursorMeasurements>();
    this->store(point->position().*Field);
    return false;
}

template class RecordFieldLeaf<LinkableIntLeaf, &PointPosition::index0>;
template class RecordFieldLeaf<LinkableIntLeaf, &PointPosition::index1>;
template class RecordFieldLeaf<LinkableDoubleLeaf, &PointPosition::value0>;
template class RecordFieldLeaf<DerivedLeaf<double>, &PointPosition::value1>;
template class RecordFieldLeaf<LinkableDoubleLeaf, &PointPosition::value2>;
template class RecordFieldLeaf<LinkableDoubleLeaf, &PointPosition::value3>;
template class RecordFieldLeaf<LinkableDoubleLeaf, &PointPosition::value4>;
template class RecordFieldLeaf<LinkableDoubleLeaf, &PointPosition::value5>;
template class RecordFieldLeaf<LinkableDoubleLeaf, &PointPosition::value6>;
template class RecordFieldLeaf<DerivedLeaf<double>, &PointPosition::value7>;

bool UnitScaledLeaf::recompute() const
{
    const double field = parentAs<CursorMeasurements>()->position().value0;
    store(m_lowerBound > field ? m_lowerBound : field);
    return false;
}

// --- coordinate sets --------------------------------------------------------------------

PointCoordinateStrategy::PointCoordinateStrategy(int kind)
    : kind(kind)
{
    ++liveStrategies;
}

PointCoordinateStrategy::~PointCoordinateStrategy()
{
    --liveStrategies;
}

int PointCoordinateStrategy::liveCount()
{
    return liveStrategies.load();
}

Param* PointCoordinateStrategy::sourceFor(Param* parent, int axis) const
{
    auto* point = static_cast<CursorMeasurements*>(parent);
    const bool known = kind >= 0 && kind <= 2 && axis >= 0 && axis <= 2;
    if (!known) {
        auto* leaf = new pointdef::FrameCoordXRow(point, QLatin1String(fallbackLeafName), 1, 0);
        addFrameXSources(leaf, point);
        return leaf;
    }
    const QString name = QLatin1String(coordinateLeafNames[kind][axis]);
    Param* made = coordinateMakers[kind][axis](parent, name, kind, axis);
    if (kind == 0)
        return made;
    auto* leaf = static_cast<FrameCoordinateLeaf*>(made);
    if (axis == 0) {
        addFrameXSources(leaf, point);
        // The chain runs through the frame the scan's record refers to.
        if (kind == 2)
            addSourceIfAny(leaf, pointRecordFrameOrNull(point));
        return leaf;
    }
    leaf->addSource(point->scanPoint->source(axis));
    if (kind == 1)
        leaf->addSource(point->pointFrame);
    return leaf;
}

Param* ReferenceCoordinateStrategy::sourceFor(Param* parent, int axis) const
{
    if (kind == 3 && axis >= 0 && axis <= 2) {
        auto* point = static_cast<CursorMeasurements*>(parent);
        const QString name = QLatin1String(referenceLeafNames[axis]);
        switch (axis) {
        case 0: return new pointdef::ReferenceXRow(point, name, axis);
        case 1: return new pointdef::ReferenceYRow(point, name, axis);
        default: return new pointdef::ReferenceZRow(point, name, axis);
        }
    }
    return new hmi::param::NodeRef<double>(parent, QLatin1String(fallbackLeafName), extra);
}

MeasurementPoint::MeasurementPoint(Param* parent, const QString& name,
                                   const std::shared_ptr<PointCoordinateStrategy>& strategy, bool linkable)
    : Param(parent, name)
    , m_linkable(linkable)
{
    setPlainCommit();
    for (int axis = 0; axis < 3; ++axis)
        m_sources[size_t(axis)] = strategy->sourceFor(parent, axis);
    for (const QPointer<Param>& source : m_sources)
        addDependency(source.data());
}

MeasurementPoint::~MeasurementPoint()
{
    ParamSysLocker locker;
    for (int axis = 2; axis >= 0; --axis)
        delete m_sources[size_t(axis)].data();
}

LinkableDoubleLeaf& MeasurementPoint::linkableValueOf(int axis) const
{
    return dynamic_cast<LinkableDoubleLeaf&>(*m_sources.at(size_t(axis)).data());
}

void MeasurementPoint::unlinkCoordinate(int axis)
{
    if (!m_linkable)
        return;
    if (auto* leaf = dynamic_cast<LinkableDoubleLeaf*>(m_sources.at(size_t(axis)).data()))
        leaf->unlink();
}

void MeasurementPoint::unlinkCoordinates()
{
    for (int axis = 0; axis < 3; ++axis)
        unlinkCoordinate(axis);
}

void MeasurementPoint::invalidateCoordinate(int axis)
{
    Param* source = m_sources.at(size_t(axis)).data();
    if (auto* linked = dynamic_cast<LinkableDoubleLeaf*>(source))
        linked->dependencyChanged(this);
    else if (auto* leaf = dynamic_cast<DerivedLeaf<double>*>(source))
        leaf->invalidate();
    setSerial(hmi::param::nextSerial());
    notifyObservers(false);
}

MeasurementPoint* createCoordinateSet(CursorMeasurements* point, int kind)
{
    const QString name = kind >= 0 && kind <= 2 ? QLatin1String(coordinateSetNames[kind]) : QString();
    auto strategy = std::make_shared<PointCoordinateStrategy>(kind);
    switch (kind) {
    case 0: return new pointdef::ScanPointRow(point, name, strategy, true);
    case 1: return new pointdef::FramePointRow(point, name, strategy, false);
    case 2: return new pointdef::ChainPointRow(point, name, strategy, false);
    default: return new MeasurementPoint(point, name, strategy, false);
    }
}

MeasurementPoint* createCoordinateSet(CursorMeasurements* point, int kind, Param* extra)
{
    auto strategy = std::make_shared<ReferenceCoordinateStrategy>(kind, extra);
    return new pointdef::ReferencePointRow(point, pointChildName(ReferencePointChild), strategy, false);
}

// --- the point --------------------------------------------------------------------------

CursorMeasurements::CursorMeasurements(Param* parent, const QString& name)
    : ModelNode<CursorMeasurements>(parent, name)
{
    ParamSysLocker locker;
    // A move of the view moves thousands of points that nobody hears: their commit is
    // the marking of their ancestors (a subclass that keeps more withdraws this).
    setPlainCommit();
    m_children.begin();
    m_position = std::make_unique<PointPosition>();
    m_rollback = std::make_unique<PointPosition>();
    // The children read the record as they are built.
    pathIndex = new pointdef::PathIndexRow(this, pointChildName(PathIndexChild), true);
    stepIndex = new pointdef::StepIndexRow(this, pointChildName(StepIndexChild), true);
    unitScaledValue = new pointdef::UnitScaledValueRow(this, pointChildName(UnitScaledChild), true);
    if (Param* rootNode = root(); rootNode && rootNode->hasChild(QStringLiteral("prefs"))) {
        Param* prefs = rootNode->child(QStringLiteral("prefs"));
        if (prefs->hasChild(QStringLiteral("unitSystem")))
            unitScaledValue->addSource(prefs->child(QStringLiteral("unitSystem")));
    }
    ScanValuesRecord* values = pointValuesOrNull(this);
    if (values)
        unitScaledValue->addSource(&values->intMember(ScanValuesRecord::UnitBound));
    pointX = new pointdef::PointXRow(this, pointChildName(PointXChild), true);
    pointY = new pointdef::PointYRow(this, pointChildName(PointYChild), true);
    xIndex = new pointdef::XIndexRow(this, pointChildName(XIndexChild), EncoderIndexLeaf::XIndex);
    yIndex = new pointdef::YIndexRow(this, pointChildName(YIndexChild), EncoderIndexLeaf::YIndex);
    scanPoint = createCoordinateSet(this, 0);
    pathDistance = new pointdef::PathDistanceRow(this, pointChildName(PathDistanceChild), true);
    // Each linkable value names its kind in the link records and in a refused link.
    pathIndex->setLinkedValueKind(0);
    stepIndex->setLinkedValueKind(1);
    unitScaledValue->setLinkedValueKind(2);
    pointY->setLinkedValueKind(3);
    xIndex->setLinkedValueKind(4);
    yIndex->setLinkedValueKind(5);
    for (int axis = 0; axis < 3; ++axis) {
        if (auto* leaf = dynamic_cast<LinkableDoubleLeaf*>(scanPoint->source(axis)))
            leaf->setLinkedValueKind(6 + axis);
    }
    pathDistance->setLinkedValueKind(9);
    CursorNode* cursor = ownerOrNull();
    if (cursor)
        pathDistance->addSource(&cursor->extraFlag1);
    scanModeValue = new pointdef::ScanModeValueRow(this, pointChildName(ScanModeChild), true);
    addSourceIfAny(scanModeValue, scanFlagLeafOf(this));
    hasData = new pointdef::HasDataRow(this, pointChildName(HasDataChild), false);
    pointFrame = new pointdef::PointFrameNodeRow(this, pointChildName(PointFrameChild));
    pointFrame->addSource(pointY);
    pointFrame->addSource(pointX);
    framePoint = createCoordinateSet(this, 1);
    chainPoint = createCoordinateSet(this, 2);
    frameX = new measurementdef::CursorMeasurementParam05(this, pointChildName(FrameXChild), 0);
    frameY = new measurementdef::CursorMeasurementParam02(this, pointChildName(FrameYChild), 1);
    partDepth = new pointdef::PartDepthRow(this, pointChildName(PartDepthChild));
    legText = new measurementdef::CursorMeasurementParam04(this, pointChildName(LegTextChild));
    linearIndex = new measurementdef::CursorMeasurementParam03(this, pointChildName(LinearIndexChild));
    referencePoint = createCoordinateSet(this, 3, framePoint);
    m_children.end();
    m_reachedCoordinates = {framePoint->source(0), framePoint->source(1), framePoint->source(2),
                            chainPoint->source(0), referencePoint->source(0)};
    sizingCurveId = new pointdef::SizingCurveIdRow(this, QStringLiteral("sizingCurveId"), 0);
    sizingAbscissa = new pointdef::SizingAbscissaRow(this, QStringLiteral("sizingAbscissa"));
    sizingAmplitude = new pointdef::SizingAmplitudeRow(this, QStringLiteral("sizingAmplitude"), 0.0);
    extractionLevel = new pointdef::ExtractionLevelRow(this, QStringLiteral("extractionLevel"), 0.0);
    beamAngle = new pointdef::BeamAngleRow(this, QStringLiteral("beamAngle"), 0.0);
    gateEnabled = new pointdef::GateEnabledRow(this, QStringLiteral("gateEnabled"), false);

    m_ownerBuffer = std::make_unique<CursorMeasurements*>(this);
    m_validFlag = true;

    try {
        if (!cursor)
            findAncestorOfType(this);
        addDependency(&cursor->viewRef);
        addDependency(unitScaledValue);
        cursorScanOf(this);
        addDependency(scanFlagLeafOf(this));
        if (!cursor->viewRef.value().isEmpty())
            attachToScanAndView();
        if (cursor->followsView.value()) {
            if (ViewNode* view = viewOrNull()) {
                m_position->value2 = view->position.axis0SnappedPosition->value();
                m_position->value1 = view->position.axis1SnappedPosition->value();
            }
        }
    } catch (const std::exception& e) {
        const QString text = dynamic_cast<const Exception*>(&e) ? static_cast<const Exception&>(e).message()
                                                                : QString::fromLocal8Bit(e.what());
        logError(QStringLiteral("%1: the point is built without its scan or view: %2").arg(path(), text));
    }
    if (ownerRepositionFlag()) {
        const bool placedBefore = ownerFlag();
        setPositionFromView(0, 0);
        setOwnerFlag(placedBefore);
    }
}

CursorMeasurements::~CursorMeasurements()
{
    ParamSysLocker locker;
    Param* children[] = {referencePoint, linearIndex, legText,    partDepth,     frameY,    frameX,     chainPoint,
                         framePoint,     pointFrame,  hasData,    scanModeValue, pathDistance, scanPoint, yIndex,
                         xIndex,         pointY,      pointX,     unitScaledValue, stepIndex, pathIndex};
    for (Param* child : children)
        delete child;
    m_position.reset();
    m_ownerBuffer.reset();
}

CursorNode* CursorMeasurements::ownerOrNull() const
{
    ParamSysLocker locker;
    // The cursor found before still is the nearest one while the point hangs below the same
    // parent and that parent is the cursor or lies right below it (a point is a member of
    // its cursor or an element of the cursor's point list, never a cursor itself).
    const Param* parent = parentParam();
    if (CursorNode* owner = m_owner.data()) {
        if (parent && parent == m_ownerParent && (owner == parent || owner == parent->parentParam()))
            return owner;
    }
    CursorNode* found = nullptr;
    try {
        found = findAncestorOfType(static_cast<Param*>(const_cast<CursorMeasurements*>(this)));
    } catch (const Exception&) {
        found = nullptr;
    }
    const bool near = found && parent && (static_cast<const Param*>(found) == parent || found == parent->parentParam());
    m_owner = near ? found : nullptr;
    m_ownerParent = near ? parent : nullptr;
    return found;
}

ViewNode* CursorMeasurements::viewOrNull() const
{
    CursorNode* cursor = ownerOrNull();
    return cursor ? cursor->view() : nullptr;
}

hmi::param::Param* CursorMeasurements::analysisLeaf(int kind) const
{
    switch (kind) {
    case 3: return pathIndex;
    case 5: return stepIndex;
    case 7: return xIndex;
    case 6:
    case 8: return yIndex;
    default: return nullptr;
    }
}

int CursorMeasurements::indexInCursor() const
{
    try {
        ParamSysLocker locker;
        return indexIn(*findAncestorOfType(const_cast<CursorMeasurements*>(this)));
    } catch (const std::exception&) {
        return -1;
    }
}

int CursorMeasurements::indexIn(const CursorNode& cursor) const
{
    // Only a child of the list is listed: the cursor's own points (its auxiliary ones)
    // are not searched for.
    if (parentParam() != cursor.points)
        return -1;
    return cursor.points->children().indexOf(const_cast<CursorMeasurements*>(this));
}

int CursorMeasurements::ownerIntValue() const
{
    ParamSysLocker locker;
    return findAncestorOfType(const_cast<CursorMeasurements*>(this))->cursorId.value();
}

int CursorMeasurements::ownerKind() const
{
    ParamSysLocker locker;
    return findAncestorOfType(const_cast<CursorMeasurements*>(this))->kindValue();
}

bool CursorMeasurements::ownerFlag() const
{
    try {
        ParamSysLocker locker;
        return findAncestorOfType(const_cast<CursorMeasurements*>(this))->placed.value();
    } catch (const std::exception&) {
        return true;
    }
}

void CursorMeasurements::setOwnerFlag(bool flag)
{
    ParamSysLocker locker;
    findAncestorOfType(this)->placed.setValue(flag);
}

bool CursorMeasurements::ownerRepositionFlag() const
{
    try {
        ParamSysLocker locker;
        if (indexInCursor() == -1)
            return false;
        return findAncestorOfType(const_cast<CursorMeasurements*>(this))->repositionFlag.value();
    } catch (const std::exception&) {
        return false;
    }
}

bool CursorMeasurements::isMovable() const
{
    ParamSysLocker locker;
    CursorNode* cursor = ownerOrNull();
    if (!cursor || !cursor->locked.value())
        return true;
    return indexInCursor() == -1;
}

bool CursorMeasurements::scanFlag() const
{
    ParamSysLocker locker;
    ScanNode* scan = cursorScanOf(const_cast<CursorMeasurements*>(this));
    if (ScanValuesRecord* values = pointValuesOrNull(const_cast<CursorMeasurements*>(this)))
        return values->intMember(ScanValuesRecord::ScanFlag).value() != 0;
    return scan->flagLeaf().value();
}

void CursorMeasurements::addScanFlagDependency(Param* node) const
{
    ParamSysLocker locker;
    cursorScanOf(const_cast<CursorMeasurements*>(this));
    node->addDependency(scanFlagLeafOf(const_cast<CursorMeasurements*>(this)));
}

bool CursorMeasurements::requiresKind6() const
{
    return scanFlag() ? ownerKind() == 6 : true;
}

QString CursorMeasurements::pointLabel(const QString& text) const
{
    const int kind = ownerKind();
    return QCoreApplication::translate(measurementsContext, "%1 of the %2 cursor")
        .arg(text, QCoreApplication::translate("hmi::model::CursorKind",
                                               qPrintable(hmi::param::enumToString(CursorKind(kind)))));
}

bool CursorMeasurements::validate(QString& message) const
{
    if (m_validFlag)
        return true;
    if (message.isNull())
        return false;
    try {
        const CursorNode* cursor = findAncestorOfType(const_cast<CursorMeasurements*>(this));
        message = QCoreApplication::translate(measurementsContext, "The point %1 of %2 has no valid position")
                      .arg(objectName(), cursor->label());
    } catch (const Exception&) {
        message = QCoreApplication::translate(measurementsContext, "The point %1 has no valid position and no cursor")
                      .arg(objectName());
    }
    return false;
}

QDomElement CursorMeasurements::toXml(hmi::param::XmlContext& context) const
{
    ParamSysLocker locker;
    if (context.level() > hmi::param::XmlContext::Persistent)
        return ModelNode<CursorMeasurements>::toXml(context);
    if (indexInCursor() == -1)
        return QDomElement();
    QDomElement element = context.document().createElement(objectName());
    auto number = [](double value) { return QString::number(value, 'g', 6); };
    const PointPosition& record = *m_position;
    element.setAttribute(QLatin1String(coordinateAttributes[0]), number(record.value3));
    element.setAttribute(QLatin1String(coordinateAttributes[1]), number(record.value4));
    element.setAttribute(QLatin1String(coordinateAttributes[2]), number(record.value5));
    element.setAttribute(unitScaledValue->objectName(), number(record.value0));
    if (!findAncestorOfType(const_cast<CursorMeasurements*>(this))->followsView.value()) {
        element.setAttribute(pointY->objectName(), number(record.value2));
        element.setAttribute(pointX->objectName(), number(record.value1));
    }
    // Written only when set, so that a point that does not measure at its gate is stored
    // as it always was.
    if (gateEnabled->value())
        element.setAttribute(gateEnabled->objectName(), QStringLiteral("1"));
    return element;
}

namespace {

// Unlocks a cursor while a point is read and locks it again however the reading ends.
class TemporaryUnlock
{
public:
    explicit TemporaryUnlock(CursorNode* cursor)
        : m_cursor(cursor && cursor->locked.value() ? cursor : nullptr)
    {
        if (m_cursor)
            m_cursor->locked.setValue(false);
    }
    ~TemporaryUnlock()
    {
        if (m_cursor)
            m_cursor->locked.setValue(true);
    }
    TemporaryUnlock(const TemporaryUnlock&) = delete;
    TemporaryUnlock& operator=(const TemporaryUnlock&) = delete;

private:
    CursorNode* m_cursor;
};

// Whether the attribute holds a finite number, then stored at value. One that is not
// there and one that holds no such number are alike: the point keeps what it has.
bool attributeNumber(const QDomElement& element, const QString& name, double* value)
{
    if (!element.hasAttribute(name))
        return false;
    bool ok = false;
    // QString::toDouble reads the C locale's form whatever the process's locale is.
    const double number = element.attribute(name).toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return false;
    *value = number;
    return true;
}

bool sameCoordinate(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

void CursorMeasurements::fromXml(const QDomElement& element)
{
    ParamSysLocker locker;
    keepForRollback();
    ModelNode<CursorMeasurements>::fromXml(element);
    TemporaryUnlock unlock(ownerOrNull());
    const QString x = QLatin1String(coordinateAttributes[0]);
    const QString y = QLatin1String(coordinateAttributes[1]);
    const QString z = QLatin1String(coordinateAttributes[2]);
    double coordinates[3] = {};
    if (attributeNumber(element, x, &coordinates[0]) && attributeNumber(element, y, &coordinates[1])
        && attributeNumber(element, z, &coordinates[2]))
        setPosition(coordinates[0], coordinates[1], coordinates[2]);
    double scaled = 0.0;
    if (attributeNumber(element, unitScaledValue->objectName(), &scaled))
        unitScaledValue->setValue(scaled);
    double u = m_position->value1;
    double v = m_position->value2;
    const bool hasU = attributeNumber(element, pointX->objectName(), &u);
    const bool hasV = attributeNumber(element, pointY->objectName(), &v);
    if (hasU || hasV)
        setClampedPosition(u, v);
    gateEnabled->setValue(element.attribute(gateEnabled->objectName()) == QLatin1String("1"));
}

void CursorMeasurements::attachToScanAndView()
{
    ParamSysLocker locker;
    ScanNode* scan = cursorScanOf(this);
    ScanValuesRecord* values = ScanValuesRecord::of(scan);
    addDependencyOnce(&values->intMember(ScanValuesRecord::StepCount));
    addDependencyOnce(&values->indexGeometry());
    if (values->intMember(ScanValuesRecord::Kind).value() == 3) {
        addDependencyOnce(&values->doubleMember(ScanValuesRecord::LineStart));
        addDependencyOnce(&values->doubleMember(ScanValuesRecord::LineEnd));
    }
    if (ViewNode* view = viewOrNull()) {
        addDependencyOnce(view->position.axis0SnappedPosition);
        addDependencyOnce(view->position.axis1SnappedPosition);
    }
}

void CursorMeasurements::prefetchWorkingSet() const
{
    // The point's own object, then only the children a move of the view reaches (its y,
    // index, frame with the coordinate sets on it, frame readings and reference point):
    // the other two thirds of the children stay out of the cache.
    hmi::param::prefetchRange(this, reinterpret_cast<const char*>(this) + sizeof(*this));
    __builtin_prefetch(m_position.get());
    // A move keeps the record for a rollback first.
    __builtin_prefetch(m_rollback.get(), 1);
    if (m_children.covers(pointY) && m_children.covers(referencePoint)) {
        m_children.prefetch(pointY, xIndex);
        m_children.prefetch(yIndex, scanPoint);
        m_children.prefetch(pointFrame, partDepth);
        m_children.prefetch(referencePoint, sizingCurveId);
        return;
    }
    // Children made in blocks that other nodes left lie apart from each other: each one
    // the point names is asked for on its own.
    const auto ask = [](const auto* node) {
        if (node)
            hmi::param::prefetchRange(node, reinterpret_cast<const char*>(node) + sizeof(*node));
    };
    ask(pointY);
    ask(yIndex);
    ask(pointFrame);
    ask(framePoint);
    ask(chainPoint);
    ask(frameX);
    ask(frameY);
    ask(referencePoint);
    // Each is a computed double (a reference coordinate stands for one).
    for (const hmi::param::Param* coordinate : m_reachedCoordinates)
        if (coordinate)
            hmi::param::prefetchRange(coordinate, reinterpret_cast<const char*>(coordinate)
                                                      + sizeof(hmi::param::DerivedLeaf<double>));
}

void CursorMeasurements::dependencyChanged(Param* source)
{
    CursorNode* cursor = ownerOrNull();
    if (cursor && source == &cursor->viewRef)
        return;
    // Heard before any move the change brings.
    keepForRollback();
    {
        ParamSysLocker locker;
        ViewNode* view = cursor ? cursor->view() : nullptr;
        if (source == unitScaledValue) {
            if (source->latestSerial(false, false) > serial()) {
                setSerial(hmi::param::nextSerial());
                notifyObservers(false);
            }
        } else if (view
                   && (source == view->position.axis0SnappedPosition || source == view->position.axis1SnappedPosition)) {
            // A point that moved has told its observers of the move: they hear it once.
            if (followView(*cursor, *view))
                return;
        } else if (cursor) {
            try {
                ScanValuesRecord* values = ScanValuesRecord::of(cursor->scan());
                const int kind = values->intMember(ScanValuesRecord::Kind).value();
                const PointPosition& record = *m_position;
                if (ownerRepositionFlag() || cursor->allowsRepositioning()) {
                    auto* ranged = kind == 0 ? dynamic_cast<ScanNodeVariantB*>(cursor->scan()) : nullptr;
                    if (ranged) {
                        // A beam range: the point keeps its angle, brought into the range,
                        // and takes the record the scan maps that angle to.
                        const double first = ranged->effectiveFirst.value();
                        const double last = ranged->effectiveLast.value();
                        const double angle =
                            std::max(std::min(record.value7, std::max(first, last)), std::min(first, last));
                        const int index = ranged->entry()->forwardScanValue(angle, 1);
                        setPositionFromView(record.index1, index);
                    } else if (kind == 0 || kind == 1)
                        setPositionFromView(record.index1, record.index0);
                    else
                        setPosition(record.value3, record.value4, record.value5);
                } else {
                    setPosition(record.value3, record.value4, record.value5);
                }
            } catch (const Exception& e) {
                logError(QStringLiteral("%1: the point cannot follow its scan: %2").arg(path(), e.message()));
            }
        }
    }
    ModelNode<CursorMeasurements>::dependencyChanged(source);
}

// --- positioning ------------------------------------------------------------------------

namespace {

// The constants of the record's angle value: degrees of the record's radians, and of
// the line scan's angle g(z / (divisor · k3)) = atan(z / divisor).
constexpr double angleK1 = 180.0;
constexpr double angleK2 = M_PI;
constexpr double angleK3 = 1.0;

Vector2 unitDirection(const Vector2& direction)
{
    const double length = direction.norm();
    return length > 0.0 && std::isfinite(length) ? Vector2(direction / length) : direction;
}

Vector2 projectOnto(const Vector2& p, const GeometryLine& line)
{
    return project(p, line.anchor, unitDirection(line.direction));
}

bool onLeftOf(const Vector2& p, const GeometryLine& line)
{
    return lineSide(p, line.anchor, line.direction);
}

// The name of the open file a scan belongs to.
QString owningFileName(ScanNode* scan)
{
    FileNode* file = findOwningFile(scan->entry());
    if (!file)
        throw Exception(QCoreApplication::translate(measurementsContext, "The scan belongs to no open file"),
                        WrongTypeError);
    return file->objectName();
}

} // namespace

void CursorMeasurements::keepForRollback()
{
    if (!isChanged())
        *m_rollback = *m_position;
}

void CursorMeasurements::revert()
{
    if (isChanged())
        *m_position = *m_rollback;
    ModelNode<CursorMeasurements>::revert();
}

void CursorMeasurements::announceChanges(const PointPosition& before)
{
    const PointPosition& record = *m_position;
    if (record == before)
        return;
    setSerial(hmi::param::nextSerial());
    notifyObservers(false);
    const double was[3] = {before.value3, before.value4, before.value5};
    const double now[3] = {record.value3, record.value4, record.value5};
    for (int axis = 0; axis < 3; ++axis) {
        if (!(was[axis] == now[axis]))
            scanPoint->invalidateCoordinate(axis);
    }
    if (record.index0 != before.index0)
        pathIndex->dependencyChanged(this);
    if (record.index1 != before.index1)
        stepIndex->dependencyChanged(this);
}

void CursorMeasurements::setPosition(double x, double y, double z)
{
    ParamSysLocker locker;
    if (!isMovable())
        return;
    CursorNode* cursor = findAncestorOfType(this);
    CursorUpdateScope scope(*cursor, indexInCursor());
    keepForRollback();
    const PointPosition before = *m_position;
    ScanNode* scan = cursor->scan();
    ScanValuesRecord* values = ScanValuesRecord::of(scan);
    values->indexGeometry().refresh();
    PointPosition& record = *m_position;
    record.value3 = x;
    record.value4 = y;
    record.value5 = z;
    if (values->intMember(ScanValuesRecord::Kind).value() == 3) {
        placeOnLineScan(scan, values);
    } else if (values->indexGeometry().count() == 0) {
        // A scan whose laws outline no beam maps no point of its plane to a record or a
        // step: the point keeps the ones it stands on (a saved cursor read back, a
        // measurement taken on such a scan), rather than failing whoever places it.
    } else {
        const QVector<IndexGeometryRecord>& records = values->indexGeometry().records();
        const int n = records.size();
        const bool ascending = records[n - 1].v[12] >= records[0].v[12];
        const GeometryLine lineA = ascending ? firstEdgeLine(records[0]) : secondEdgeLine(records[n - 1]);
        const GeometryLine lineB = ascending ? secondEdgeLine(records[n - 1]) : firstEdgeLine(records[0]);
        const bool allowed = ownerRepositionFlag() || cursor->allowsRepositioning();
        Vector2 p(x, z);
        bool inside = true;
        bool placed = true;
        if (onLeftOf(p, lineA)) {
            if (allowed)
                p = projectOnto(p, lineA);
            else
                inside = false;
        }
        if (!onLeftOf(p, lineB)) {
            if (allowed)
                p = projectOnto(p, lineB);
            else
                placed = false;
        }
        if (!placed || !inside) {
            record.index0 = -1;
            record.index1 = -1;
        } else {
            const double at[2] = {p.x(), p.y()};
            record.index0 = recordIndexAtPoint(at, *values);
            // The step is checked against the lines of the record the point lies in.
            const bool moveBack = ownerRepositionFlag();
            bool ok = record.index0 >= 0;
            bool stepped = ok;
            if (ok) {
                const GeometryLine start = startLine(records[record.index0]);
                const GeometryLine end = endLine(records[record.index0]);
                Vector2 q = p;
                if (onLeftOf(q, start)) {
                    ok = false;
                    if (moveBack) {
                        q = projectOnto(q, start);
                        ok = true;
                    }
                }
                if (!onLeftOf(q, end)) {
                    if (moveBack)
                        q = projectOnto(q, end);
                    else
                        stepped = false;
                }
            }
            if (!ok || !stepped) {
                record.index1 = -1;
            } else {
                record.value3 = p.x();
                record.value5 = p.y();
                record.index1 = stepIndexAtPoint(at, record.index0, *values);
                // The table's 39th double, when it has one.
                const QVector<double>& table = values->secondTable().records();
                if (table.size() > 38)
                    record.value4 = table.at(38);
            }
        }
    }
    m_validFlag = true;
    updateRecordValues();
    announceChanges(before);
}

void CursorMeasurements::setClampedPosition(double u, double v)
{
    ParamSysLocker locker;
    CursorNode* cursor = ownerOrNull();
    std::optional<CursorUpdateScope> scope;
    if (cursor)
        scope.emplace(*cursor, indexInCursor());
    if (clampTarget(u, v))
        moveInView(u, v);
}

bool CursorMeasurements::clampTarget(double& u, double& v, ScanNode* scan) const
{
    // The limits of both axes, read together: every point that follows its view comes
    // here on each move of the view, and each read looks up the configuration.
    const ViewAxisBounds bounds = pointViewBounds(this, scan);
    const CoordinateBounds& xBounds = bounds.x;
    const CoordinateBounds& yBounds = bounds.y;
    if (u < xBounds.lower)
        u = xBounds.lower;
    if (u > xBounds.upper)
        u = xBounds.upper;
    if (v < yBounds.lower)
        v = yBounds.lower;
    if (v > yBounds.upper)
        v = yBounds.upper;
    const PointPosition& record = *m_position;
    // No number leaves that axis where it is.
    if (std::isnan(u))
        u = record.value1;
    if (std::isnan(v))
        v = record.value2;
    return !(sameCoordinate(record.value1, u) && sameCoordinate(record.value2, v));
}

void CursorMeasurements::moveInView(double u, double v)
{
    keepForRollback();
    const PointPosition before = *m_position;
    m_position->value1 = u;
    m_position->value2 = v;
    setSerial(hmi::param::nextSerial());
    notifyObservers(false);
    if (!sameCoordinate(before.value1, u))
        pointX->invalidate();
    if (!sameCoordinate(before.value2, v))
        pointY->dependencyChanged(this);
}

void CursorMeasurements::followView()
{
    ParamSysLocker locker;
    CursorNode* cursor = ownerOrNull();
    if (!cursor)
        return;
    if (ViewNode* view = cursor->view())
        followView(*cursor, *view);
}

bool CursorMeasurements::followView(CursorNode& cursor, ViewNode& view)
{
    if (!cursor.followsView.value())
        return false;
    double u = view.position.axis1SnappedPosition->value();
    double v = view.position.axis0SnappedPosition->value();
    // A point hears of a move of its view once per snapped axis: the second notice finds
    // it there already. A point that does not move has nothing to keep in order and is
    // not newly placed.
    if (!clampTarget(u, v, view.scan()))
        return false;
    // Nor does a moving one place its cursor: the flag is left alone rather than set and
    // cleared again, which would have the cursor's readings computed and the flag
    // delivered for a change that is none, a flag of every cursor on every move.
    const bool placedBefore = cursor.placed.value();
    {
        CursorUpdateScope scope(cursor, indexIn(cursor), placedBefore);
        moveInView(u, v);
    }
    // Should a reader of the move have placed the cursor on its way, it stays unplaced.
    if (!placedBefore && cursor.placed.value())
        cursor.placed.setValue(false);
    return true;
}

void CursorMeasurements::setPositionFromView(int step, int recordIndex)
{
    if (step == -1 || recordIndex == -1)
        return;
    ParamSysLocker locker;
    if (!isMovable())
        return;
    keepForRollback();
    const PointPosition before = *m_position;
    PointPosition& record = *m_position;
    try {
        CursorNode* cursor = findAncestorOfType(this);
        ScanNode* scan = cursor->scan();
        ScanValuesRecord* values = ScanValuesRecord::of(scan);
        values->indexGeometry().refresh();
        const int stepCount = values->intMember(ScanValuesRecord::StepCount).value();
        // Without steps there is nothing to map to.
        if (stepCount <= 0)
            return;
        const bool repositioning = ownerRepositionFlag() || cursor->allowsRepositioning();
        // A record index below the records names no record, like -1, unless the point
        // may be moved back onto the first.
        if (recordIndex < 0 && !repositioning)
            return;
        record.index0 = recordIndex < 0 ? 0 : recordIndex;
        // A scan whose laws outline no beam (a pitch-catch pair has no law records) still
        // records one beam a frame: the point stands on it, as the views that follow the
        // point show it, though no coordinates in the scan's plane can be given to it.
        if (values->indexGeometry().count() == 0)
            record.index0 = std::min(record.index0, std::max(0, values->intMember(ScanValuesRecord::RecordCount).value() - 1));
        record.index1 = qBound(0, step, stepCount);
        const double fraction = double(record.index1) / stepCount;
        if (values->intMember(ScanValuesRecord::Kind).value() == 3) {
            ValueRecordPtr source = makeValueRecord();
            makeFileValueSource2(source, owningFileName(scan), scan->entry()->objectName(), false);
            record.value3 = values->doubleMember(ScanValuesRecord::OriginX).value();
            record.value4 = values->doubleMember(ScanValuesRecord::OriginY).value();
            record.value5 = source->valueAt(fraction);
        } else if (record.value6 != -1.0 && record.index0 != -1 && values->indexGeometry().count() > 0) {
            const QVector<IndexGeometryRecord>& records = values->indexGeometry().records();
            if (record.index0 >= records.size())
                record.index0 = records.size() - 1;
            if (record.index0 >= 0) {
                const GeometryLine start = startLine(records[record.index0]);
                const GeometryLine end = endLine(records[record.index0]);
                record.value3 = start.anchor.x() + (end.anchor.x() - start.anchor.x()) * fraction;
                record.value5 = start.anchor.y() + (end.anchor.y() - start.anchor.y()) * fraction;
            }
        }
    } catch (const Exception& e) {
        const QString text = e.code() == NotFoundError ? QStringLiteral("the scan has no index geometry")
                                                       : QStringLiteral("the point cannot be placed");
        logError(QStringLiteral("%1: %2: %3").arg(path(), text, e.message()));
    }
    m_validFlag = true;
    try {
        updateRecordValues();
    } catch (const Exception& e) {
        logError(QStringLiteral("%1: the point's values are not updated: %2").arg(path(), e.message()));
    }
    announceChanges(before);
}

void CursorMeasurements::setPathDistance(double distance)
{
    ParamSysLocker locker;
    const int recordIndex = m_position->index0;
    if (recordIndex == -1)
        return;
    ScanValuesRecord* values = ScanValuesRecord::of(cursorScanOf(this));
    const int stepCount = values->intMember(ScanValuesRecord::StepCount).value();
    const double origin = values->doubleMember(ScanValuesRecord::PathOrigin).value();
    const double step = values->doubleMember(ScanValuesRecord::PathStep).value();
    const double steps = std::round((distance - origin) * stepCount / step);
    if (stepCount <= 0 || !std::isfinite(steps))
        return;
    setPositionFromView(int(qBound(0.0, steps, double(stepCount))), recordIndex);
}

void CursorMeasurements::updateRecordValues()
{
    const PointPosition before = *m_position;
    PointPosition& record = *m_position;
    m_validFlag = true;
    record.value6 = 0.0;
    record.value7 = 0.0;
    record.flag = record.index0 != -1 && record.index1 != -1;
    if (record.flag) {
        ScanValuesRecord* values = ScanValuesRecord::of(cursorScanOf(this));
        const int stepCount = values->intMember(ScanValuesRecord::StepCount).value();
        if (values->intMember(ScanValuesRecord::Kind).value() == 3) {
            const double divisor = values->doubleMember(ScanValuesRecord::Divisor).value();
            record.value7 = angleK1 * std::atan(record.value5 / (divisor * angleK3)) / angleK2;
        } else {
            // Without a geometry the record has no angle: the point keeps its record and
            // its path along the beam all the same.
            const QVector<IndexGeometryRecord>& records = values->indexGeometry().records();
            if (record.index0 >= 0 && record.index0 < records.size())
                record.value7 = angleK1 * records[record.index0].v[18] / angleK2;
        }
        const double origin = values->doubleMember(ScanValuesRecord::PathOrigin).value();
        const double step = values->doubleMember(ScanValuesRecord::PathStep).value();
        record.value6 = stepCount > 0 ? origin + record.index1 * step / stepCount : origin;
    }
    if (record == before)
        return;
    setSerial(hmi::param::nextSerial());
    notifyObservers(false);
    if (!(record.value6 == before.value6))
        pathDistance->dependencyChanged(this);
    if (record.flag != before.flag)
        hasData->invalidate();
    if (!(record.value7 == before.value7))
        scanModeValue->invalidate();
}

void CursorMeasurements::placeOnLineScan(ScanNode* scan, ScanValuesRecord* values)
{
    PointPosition& record = *m_position;
    // Not above 0, or no number at all: the line's start.
    if (!(record.value5 > 0.0))
        record.value5 = 0.0;
    ValueRecordPtr source = makeValueRecord();
    makeFileValueSource2(source, owningFileName(scan), scan->entry()->objectName(), false);
    double t = 0.0;
    try {
        t = source->valueAt2(record.value5);
    } catch (const std::logic_error& e) {
        // A line whose end is its start has no depth to step along: the point lies on no
        // record and no step, and every caller (a setter, a change of the scan, closing
        // the file) goes on.
        logWarning(QStringLiteral("%1: the point lies on no step of the line scan: %2")
                       .arg(path(), QString::fromLocal8Bit(e.what())));
        record.index0 = -1;
        record.index1 = -1;
        return;
    }
    if (ownerRepositionFlag())
        t = qBound(0.0, t, 1.0);
    record.value3 = values->doubleMember(ScanValuesRecord::OriginX).value();
    record.value4 = values->doubleMember(ScanValuesRecord::OriginY).value();
    record.index0 = 0;
    const int stepCount = values->intMember(ScanValuesRecord::StepCount).value();
    const double steps = stepCount * t;
    // A step before the line counts as beyond it (the steps compare as unsigned numbers);
    // no number gives no step.
    if (std::isnan(steps))
        record.index1 = -1;
    else if (steps < 0.0 || steps >= stepCount)
        record.index1 = stepCount;
    else
        record.index1 = int(steps);
    const double start = values->doubleMember(ScanValuesRecord::LineStart).value();
    const double end = values->doubleMember(ScanValuesRecord::LineEnd).value();
    record.value6 = (start + (end - start) * t) * findAncestorOfType(this)->scanValueCopy.value();
}

#define VORLAN_DEFINITION_INSTANCE(Name, Base) VORLAN_DEFINED_INSTANCE(Base, StateDefinitions, StateDefinitions::Name)
VORLAN_POINT_STATE_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

std::optional<double> CursorMeasurements::updateSizingParameter()
{
    ParamSysLocker locker;
    m_sizingParameter.reset();
    ScanNode* scan = pointScanOrNull(this);
    SizingCurveSetNode* curves = scan ? sizingCurvesOf(scan->entry()) : nullptr;
    if (!curves || curves->hasNoPoints() || !curves->contains(sizingCurveId->value()))
        return m_sizingParameter;
    auto curve = curves->item(sizingCurveId->value()).dynamicCast<SizingCurve>();
    if (!curve)
        return m_sizingParameter;
    const double parameter = curve->equivalentParameter(sizingAbscissa->value(), sizingAmplitude->value());
    if (!fuzzyIsZero(parameter, sizing::familyTolerance))
        m_sizingParameter = parameter;
    return m_sizingParameter;
}

} // namespace hmi::model
