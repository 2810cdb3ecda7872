/*
 * Turns the two range ends stored in a view's settings into bounds of the shown scan or of the
 * view's axis, and a range input into a position index. The leaves find their siblings by name
 * through the common parent, register dependencies while they are constructed and compute from the
 * siblings' values. The bounds also depend on nodes outside the settings, which the view's scan
 * name, type and cursors select; a changed reference queues a rebind that swaps those
 * dependencies. Lookups that fail throw Exception, which the recompute methods log. Locking
 * methods call other locking methods, so the tree lock is taken nested.
 */
#include "model/state/viewrange.h"

#include "model/config/encodersetupnode.h"
#include "model/config/inspectionnode.h"
#include "model/config/partnode.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/scanvaluesrecord.h"
#include "model/state/viewnode.h"
#include "param/enumnames.h"
#include "param/noderef.h"
#include "param/paramsys.h"
#include "param/prefsleaves.h"

#include "base/logger.h"
#include "base/numeric.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace hmi::model {

using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

// QCoreApplication::translate finds a text by this context together with the source text, so
// changing either one loses the translations made for it.
const char* const rangeContext = "hmi::model::ViewRange";

// A sibling of the settings child node by name, as the class T; null when there is none.
template <typename T>
T* rangeSibling(const Param* node, const char* name)
{
    const Param* settings = node->parentParam();
    // A child of the right name but another class fails the cast and counts as missing, as does
    // any sibling of a node without a parent.
    return settings ? dynamic_cast<T*>(settings->tryChild(QLatin1String(name))) : nullptr;
}

// A sibling the node cannot work without; code 1 when it is missing.
template <typename T>
T& requiredSibling(const Param* node, const char* name)
{
    if (T* found = rangeSibling<T>(node, name))
        return *found;
    throw Exception(QCoreApplication::translate(rangeContext, "%1 has no sibling %2").arg(node->path(), QLatin1String(name)),
                    NotFoundError);
}

// The value of an int or enumerated leaf as a number; 0 for any other node.
int intValueOf(const Param* node)
{
    if (!node)
        return 0;
    const QVariant value = node->toVariant();
    // An enumerated leaf's variant carries an enum value; its index is the number that
    // axisUnitFactor compares with 1.
    if (hmi::param::isRegisteredEnumVariant(value))
        return hmi::param::enumValueOf(value).index;
    return value.toInt();
}

// The scan's children that give a view axis its ends: its range (start and end) and its
// extent (near and far).
constexpr int scanRangeChildren[2][2] = {{33, 35}, {93, 94}};

bool containsType(const int* first, const int* last, int type)
{
    return std::find(first, last, type) != last;
}

} // namespace

// --- free functions ------------------------------------------------------------------------------

namespace viewrange {

// A setup whose mode is not accepted does not end the search: the inspection's entry count is used
// then, and without an inspection the count is 0. The constructor of RangeInputIndexLeaf depends
// on the leaves read here, so a further source of the count has to be added there too.
int positionCount(const Param* node)
{
    ParamSysLocker locker;
    ConfigNode* config = findOwningFile(node)->config();
    if (!config)
        return 0;
    EncoderSetupNode* setup = config->encoderSetup();
    if (setup && setup->mode()->isValue1or2())
        return setup->frameCount()->value();
    InspectionNode* inspection = config->inspection();
    return inspection ? inspection->entryCount()->value() : 0;
}

// Walks from the root over prefs to unitScale and falls back to 1.0 when a step is missing or the
// leaf has another class. It needs no owning file, unlike positionCount.
double unitFactor(const Param* node)
{
    ParamSysLocker locker;
    Param* root = node->root();
    Param* prefs = root ? root->tryChild(QStringLiteral("prefs")) : nullptr;
    Param* scale = prefs ? prefs->tryChild(QStringLiteral("unitScale")) : nullptr;
    auto* factor = dynamic_cast<hmi::param::UnitFactorLeaf*>(scale);
    // Preferences without the unit scale use the plain unit.
    return factor ? factor->unitFactor() : 1.0;
}

double axisUnitFactor(const Param* scaleGroup)
{
    ParamSysLocker locker;
    // A missing scaleMode reads as 0 and so takes the unit factor of the preferences.
    if (intValueOf(rangeSibling<Param>(scaleGroup, scaleModeName)) == 1)
        return axisFullScale;
    return unitFactor(scaleGroup);
}

hmi::param::DoubleLeaf* partRangeLeaf(const Param* node)
{
    ParamSysLocker locker;
    ConfigNode* config = findOwningFile(node)->config();
    // A file without a configuration and one without a part end in the same exception.
    PartNode* part = config ? config->part() : nullptr;
    if (!part)
        throw Exception(QCoreApplication::translate(rangeContext, "The file of %1 has no part").arg(node->path()),
                        NotFoundError);
    return part->thickness();
}

ViewNode* viewOfSettingsChild(const Param* node)
{
    ParamSysLocker locker;
    const Param* settings = node->parentParam();
    // Two steps up: the child's parent is the settings node, whose parent must be the view. Any
    // other class there gives null.
    return settings ? dynamic_cast<ViewNode*>(settings->parentParam()) : nullptr;
}

ScanNode* namedScanOf(const ViewNode* view)
{
    ParamSysLocker locker;
    ConfigNode* config = findOwningFile(view)->config();
    Param* scans = config ? config->scans() : nullptr;
    // The entry is looked up by the current scan name on each call, so callers that keep a result
    // have to look it up again after the name changes.
    auto* entry = scans ? dynamic_cast<ScanEntry*>(scans->tryChild(view->scanName.value())) : nullptr;
    return entry ? entry->scanObject() : nullptr;
}

double doubleValueOf(const Param* node, bool throughHolder)
{
    ParamSysLocker locker;
    // The cast turns both a null node and a node of another class into the 0.0 below, so callers
    // cannot tell these from a stored zero.
    const auto* leaf = dynamic_cast<const hmi::param::DoubleLeaf*>(node);
    if (!leaf)
        return 0.0;
    if (!throughHolder)
        return leaf->value();
    return leaf->holder()->toVariant().toDouble();
}

} // namespace viewrange

// --- range ends -----------------------------------------------------------------------------------

RangeEndLeaf::RangeEndLeaf(Param* parent, const QString& name, bool isLowEnd)
    : hmi::param::DoubleLeaf(parent, name, 0.0)
    , m_isLowEnd(isLowEnd)
{
    ParamSysLocker locker;
    // Only the high end depends on the low one, which therefore has to be built first; a
    // dependency in both directions would form a cycle.
    if (!isLowEnd)
        if (Param* low = rangeSibling<RangeEndLeaf>(this, viewrange::rangeLowName))
            addDependency(low);
    // The base starts at 0.0, so the default is written here. defaultValue reads m_isLowEnd, which
    // the initialiser list has already set. A write-protected leaf keeps the value it has.
    if (!isWriteProtected() && !fuzzyEqual(value(), defaultValue(), viewrange::tolerance))
        setValue(defaultValue());
}

const RangeEndLeaf* RangeEndLeaf::otherEnd() const
{
    // Looked up on each call and not kept, because the low end is constructed before the high end
    // exists.
    return rangeSibling<RangeEndLeaf>(this, m_isLowEnd ? viewrange::rangeHighName : viewrange::rangeLowName);
}

double RangeEndLeaf::minimum() const
{
    if (m_isLowEnd)
        return viewrange::rangeEndLowest;
    ParamSysLocker locker;
    const RangeEndLeaf* low = otherEnd();
    // With the low end at 200 the high end may not go below 201. Without a low end the limit is
    // that of the whole scale.
    return low ? low->value() + viewrange::rangeEndGap : viewrange::rangeEndLowest;
}

// Mirrors minimum: with the high end at 500 the low end may reach 499. To move a window from
// 200..500 to 600..900 within these limits, the high end has to be written first.
double RangeEndLeaf::maximum() const
{
    if (!m_isLowEnd)
        return viewrange::rangeEndHighest;
    ParamSysLocker locker;
    const RangeEndLeaf* high = otherEnd();
    return high ? high->value() - viewrange::rangeEndGap : viewrange::rangeEndHighest;
}

// --- the range input ------------------------------------------------------------------------------

RangeInputLeaf::RangeInputLeaf(Param* parent, const QString& name)
    : hmi::param::DoubleLeaf(parent, name, 0.0)
{
    // Replaces the base's initial 0.0 by the lowest input that minimum allows.
    setValue(rangeUnitMinimum);
}

double RangeInputLeaf::rangeValueLimit() const
{
    const double count = viewrange::positionCount(this);
    // For 250 positions the limit is 25 times rangeUnitMinimum; for 5 positions it would be half
    // of it and is raised to rangeUnitMinimum below, so the maximum does not fall under the
    // minimum.
    const double limit = count / viewrange::rangeInputDivisor * rangeUnitMinimum;
    if (!(limit >= rangeUnitMinimum))
        return rangeUnitMinimum;
    return std::min(limit, viewrange::rangeInputCeiling);
}

double RangeInputLeaf::maximum() const
{
    try {
        // Throws while the leaf lies in no file; the base class's limit applies then.
        return rangeValueLimit();
    } catch (const Exception&) {
        return hmi::param::DoubleLeaf::maximum();
    }
}

RangeInputIndexLeaf::RangeInputIndexLeaf(Param* parent, const QString& name)
    : hmi::param::DerivedLeaf<qint32>(parent, name)
{
    ParamSysLocker locker;
    if (Param* input = rangeSibling<RangeInputLeaf>(this, viewrange::rangeInputName))
        addDependency(input);
    // The position count changes with the file's acquisition: an index computed from an
    // older count would stay wrong.
    try {
        if (ConfigNode* config = findOwningFile(this)->config()) {
            if (EncoderSetupNode* setup = config->encoderSetup()) {
                // Both leaves matter: the mode decides whether the frame count is the position
                // count at all.
                addDependency(setup->mode());
                addDependency(setup->frameCount());
            }
            // Followed even beside an encoder setup, because a change of its mode can make the
            // entry count the valid one.
            if (InspectionNode* inspection = config->inspection())
                addDependency(inspection->entryCount());
        }
    } catch (const Exception& e) {
        // The leaf is still built; it then follows the range input alone.
        logError(QStringLiteral("%1: the index does not follow the position count: %2").arg(path(), e.message()));
    }
}

// The index falls as the input grows: with 200 positions, an input of four times rangeUnitMinimum
// gives 200 * 0.25 = 50, and an input at the lower limit gives all 200.
int RangeInputIndexLeaf::indexFor(double input, int count)
{
    // A stored input below the lower limit, or one that is no number, would divide by
    // zero or give an index that is no number: it counts as the lower limit.
    if (!(input >= rangeUnitMinimum))
        input = rangeUnitMinimum;
    const double scaled = double(count) * (rangeUnitMinimum / input);
    // Halves round towards positive infinity.
    const double rounded = std::floor(scaled + 0.5);
    return int(std::min(double(count), rounded));
}

// Stores a new index and returns true, or logs and returns false without storing when the input is
// missing or the leaf lies in no file.
bool RangeInputIndexLeaf::recompute() const
{
    ParamSysLocker locker;
    try {
        const double input = requiredSibling<RangeInputLeaf>(this, viewrange::rangeInputName).value();
        store(indexFor(input, viewrange::positionCount(this)));
        return true;
    } catch (const Exception& e) {
        logError(QStringLiteral("%1: %2").arg(path(), e.message()));
        return false;
    }
}

// With 200 positions and a stored position of 50 the result is 150. The difference is not clamped,
// and a missing sibling or file throws to the caller.
int RangeInputIndexLeaf::remainingRefCount() const
{
    ParamSysLocker locker;
    return viewrange::positionCount(this) - requiredSibling<RangeInputRefLeaf>(this, viewrange::rangeInputRefName).value();
}

RangeInputRefLeaf::RangeInputRefLeaf(Param* parent, const QString& name)
    : hmi::param::IntLeaf(parent, name, 0)
{
    ParamSysLocker locker;
    // The reference needs its target, so the index leaf has to be built earlier. Without it this
    // leaf gets neither the dependency nor the holder.
    if (Param* index = rangeSibling<RangeInputIndexLeaf>(this, viewrange::rangeInputIndexName)) {
        addDependency(index);
        adoptHolder(new hmi::param::NodeRef<qint32>(this, name + QLatin1String(hmi::param::holderSuffix), index,
                                                    QString(), true));
    }
}

int RangeInputRefLeaf::remainingCount() const
{
    ParamSysLocker locker;
    return viewrange::positionCount(this)
           - requiredSibling<RangeInputIndexLeaf>(this, viewrange::rangeInputIndexName).value();
}

// --- the bound leaves -----------------------------------------------------------------------------

ViewBoundBase::ViewBoundBase(Param* parent, const QString& name, bool isLowEnd)
    : hmi::param::DerivedLeaf<double>(parent, name)
    , m_owner(parent)
    , m_isLowEnd(isLowEnd)
{
    ParamSysLocker locker;
    // Each bound listens to its own range end only. A sibling that is not built yet is skipped
    // without a message, so the settings node has to create the range ends before the bounds.
    if (Param* end = rangeSibling<RangeEndLeaf>(this, isLowEnd ? viewrange::rangeLowName : viewrange::rangeHighName))
        addDependency(end);
    if (Param* scaleMode = rangeSibling<Param>(this, viewrange::scaleModeName))
        addDependency(scaleMode);
}

RangeEndLeaf* ViewBoundBase::rangeEnd() const
{
    ParamSysLocker locker;
    return &requiredSibling<RangeEndLeaf>(this, m_isLowEnd ? viewrange::rangeLowName : viewrange::rangeHighName);
}

// The subclass supplies the mapping through convert. When it throws, for instance because the file
// has no part, nothing is stored.
bool ViewBoundBase::recompute() const
{
    ParamSysLocker locker;
    try {
        store(convert(rangeEnd()->value()));
        return true;
    } catch (const Exception& e) {
        logError(QStringLiteral("%1: %2").arg(path(), e.message()));
        return false;
    }
}

double ViewBoundBase::minimum() const
{
    try {
        // The limits pass through the same conversion as the value, so both are in the same unit.
        // If the high end is at 500, the low bound's maximum is convert(499).
        return convert(rangeEnd()->minimum());
    } catch (const Exception&) {
        return hmi::param::DerivedLeaf<double>::minimum();
    }
}

double ViewBoundBase::maximum() const
{
    try {
        return convert(rangeEnd()->maximum());
    } catch (const Exception&) {
        return hmi::param::DerivedLeaf<double>::maximum();
    }
}

int ViewBoundBase::validityMode(QString& message) const
{
    ParamSysLocker locker;
    // The result 2 stands for valid and 0 for invalid; an inactive bound is not checked against
    // its limits.
    if (!isActive())
        return 2;
    QString noMessage;
    if (checkRange(noMessage) == 2)
        return 2;
    // A null string, as opposed to an empty one, tells that the caller wants no text, and the
    // message is not built.
    if (!message.isNull())
        message = QCoreApplication::translate(rangeContext, "%1 must lie between %2 and %3")
                      .arg(displayName(), QString::number(minimum(), 'g'), QString::number(maximum(), 'g'));
    return 0;
}

QString ViewBoundBase::displayName() const
{
    ParamSysLocker locker;
    ViewNode* owningView = view();
    QString title;
    if (owningView && owningView->viewType.value() != 1)
        title = owningView->itemTitle.value();
    const QString end = m_isLowEnd ? QCoreApplication::translate(rangeContext, "low end")
                                   : QCoreApplication::translate(rangeContext, "high end");
    // For view type 1, or without a view, the title is empty; simplified() then closes the double
    // space it leaves.
    return QCoreApplication::translate(rangeContext, "Range %1 %2").arg(title, end).simplified();
}

void ViewBoundBase::rebindOnChange(Param* node)
{
    // The change signal comes at the end of a transaction, on whichever thread ended it;
    // the flag lets a burst of changes rebind once, on the leaf's own thread.
    QObject::connect(node, &Param::signalChanged, this, [this] { requestRebind(); }, Qt::DirectConnection);
}

void ViewBoundBase::requestRebind()
{
    // The first request sets the flag and queues the call; later ones return here until that call
    // has started.
    if (m_rebindPending.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the rebind, so that a change arriving during it queues another one
            // and is not lost.
            m_rebindPending = false;
            rebind();
        },
        Qt::QueuedConnection);
}

void ViewBoundBase::dependOn(QPointer<Param>& previous, Param* source)
{
    // An unchanged source keeps its dependency and the computed value.
    if (previous == source)
        return;
    // The QPointer is null once the old source has been destroyed, so no dependency is removed
    // through a dangling pointer.
    if (previous)
        removeDependency(previous);
    previous = source;
    if (source)
        addDependencyOnce(source);
    // The value came from the previous source.
    if (!isDirty())
        invalidate();
}

// --- bounds of the scan's range ---------------------------------------------------------------------

ViewRangeBoundLeaf::ViewRangeBoundLeaf(Param* parent, const QString& name, bool isLowEnd)
    : ViewBoundBase(parent, name, isLowEnd)
{
    ParamSysLocker locker;
    if (ViewNode* owningView = view())
        rebindOnChange(&owningView->scanName);
    // The signal only reports later changes, so the first binding is made here directly.
    rebindToScan();
}

ViewRangeBoundLeaf::RangeFrame ViewRangeBoundLeaf::rangeFrame() const
{
    ParamSysLocker locker;
    const double factor = viewrange::unitFactor(this);
    ViewNode* owningView = view();
    ScanValuesRecord* values = ScanValuesRecord::ofOrNull(owningView ? owningView->scan() : nullptr);
    // Sign mode 0: a range symmetric about zero.
    const bool symmetric = values && values->intMember(ScanValuesRecord::UnitBound).value() == 0;
    // With a factor of 100 the frame runs from -100 to 100 for a symmetric scan, else from 0 to
    // 100. A view without a values record gets the second form.
    return RangeFrame{factor, symmetric ? -factor : 0.0};
}

double ViewRangeBoundLeaf::fromRangeFraction(double x) const
{
    const RangeFrame frame = rangeFrame();
    // In a symmetric frame of factor 100, an x of 50 gives -100 + 0.5 * 200 = 0; with a low end of
    // 0 the result equals x.
    return frame.low + (x / frame.factor) * (frame.factor - frame.low);
}

double ViewRangeBoundLeaf::toRangeFraction(double x) const
{
    const RangeFrame frame = rangeFrame();
    // Undoes fromRangeFraction: in the same symmetric frame, 0 gives (0 + 100) / 200 * 100 = 50.
    return (x - frame.low) / (frame.factor - frame.low) * frame.factor;
}

void ViewRangeBoundLeaf::rebindToScan()
{
    ParamSysLocker locker;
    ViewNode* owningView = view();
    if (!owningView)
        return;
    try {
        ScanValuesRecord* values = ScanValuesRecord::ofOrNull(viewrange::namedScanOf(owningView));
        // The sign mode decides the conversion.
        dependOn(m_scanSource, values ? &values->intMember(ScanValuesRecord::UnitBound) : nullptr);
    } catch (const Exception& e) {
        logError(QStringLiteral("%1: not bound to a scan: %2").arg(path(), e.message()));
    }
}

// --- bounds of the view's axis ----------------------------------------------------------------------

ViewRangeLimitLeaf::ViewRangeLimitLeaf(Param* parent, const QString& name, bool isLowEnd)
    : ViewBoundBase(parent, name, isLowEnd)
{
    ParamSysLocker locker;
    if (ViewNode* owningView = view()) {
        // The secondary cursor switches axisSource between range and extent, so its change has to
        // make the value be computed again; axisLow and axisHigh look up their sources at that
        // time.
        addDependency(&owningView->secondaryCursor);
        rebindOnChange(&owningView->followedCursor);
    }
    rebindToAxisSources();
}

Param* ViewRangeLimitLeaf::axisSource(bool high) const
{
    ParamSysLocker locker;
    ViewNode* owningView = view();
    if (!owningView)
        return nullptr;
    // The view type selects one of three ways: a cursor point along axis 2, the same along axis 0,
    // or the scan's leaves. Other types have no source, and the axis then runs from 0 to the
    // part's thickness.
    const int type = owningView->viewType.value();
    const bool depth = containsType(std::begin(viewrange::cursorDepthViewTypes),
                                    std::end(viewrange::cursorDepthViewTypes), type);
    if (depth
        || containsType(std::begin(viewrange::cursorWidthViewTypes), std::end(viewrange::cursorWidthViewTypes), type)) {
        // An unset reference looks nothing up.
        auto* cursor = dynamic_cast<CursorNode*>(owningView->followedCursor.targetIfSet());
        if (!cursor)
            return nullptr;
        // Child 0 of the cursor's points gives the low end and child 3 the high end.
        auto* point = dynamic_cast<CursorMeasurements*>(cursor->points->childAt(high ? 3u : 0u));
        if (!point || !point->referencePoint)
            return nullptr;
        return point->referencePoint->source(depth ? 2 : 0);
    }
    if (containsType(std::begin(viewrange::scanRangeViewTypes), std::end(viewrange::scanRangeViewTypes), type)) {
        ScanNode* scan = viewrange::namedScanOf(owningView);
        if (!scan)
            return nullptr;
        // The scan's range, or its extent while a secondary cursor is set.
        const bool second = !owningView->secondaryCursor.isUnset();
        // View type 7 takes children 33 and 35 as its ends, or 93 and 94 while a secondary cursor
        // is set.
        return scan->child(scanRangeChildren[second ? 1 : 0][high ? 1 : 0]);
    }
    return nullptr;
}

Param* ViewRangeLimitLeaf::axisLowSource() const
{
    return axisSource(false);
}

Param* ViewRangeLimitLeaf::axisHighSource() const
{
    return axisSource(true);
}

double ViewRangeLimitLeaf::axisLow() const
{
    ParamSysLocker locker;
    // The flag is tested before the lookup, so a set flag also avoids the exceptions that finding
    // a source can raise.
    if (scanFlag())
        return 0.0;
    Param* source = axisLowSource();
    return source ? viewrange::doubleValueOf(source) : 0.0;
}

double ViewRangeLimitLeaf::axisLowStored() const
{
    ParamSysLocker locker;
    if (scanFlag())
        return 0.0;
    Param* source = axisLowSource();
    return source ? viewrange::doubleValueOf(source, true) : 0.0;
}

double ViewRangeLimitLeaf::axisHigh() const
{
    ParamSysLocker locker;
    Param* source = scanFlag() ? nullptr : axisHighSource();
    // The thickness replaces a missing source only; a source that is no double leaf reads as 0.
    // Without a source, a file that has no part makes this throw.
    return source ? viewrange::doubleValueOf(source) : viewrange::partRangeLeaf(this)->value();
}

double ViewRangeLimitLeaf::axisHighStored() const
{
    ParamSysLocker locker;
    Param* source = scanFlag() ? nullptr : axisHighSource();
    return viewrange::doubleValueOf(source ? source : viewrange::partRangeLeaf(this), true);
}

// On an axis from 10 to 30, an x of 15 gives 5 / 20 * 100 = 25, and fromAxisFraction(25) returns
// 15.
double ViewRangeLimitLeaf::toAxisFraction(double x) const
{
    ParamSysLocker locker;
    const double low = axisLow();
    const double span = axisHigh() - low;
    // An axis without length has no place for a value: every value is at its start.
    if (fuzzyEqual(span, 0.0, viewrange::tolerance))
        return 0.0;
    const double fraction = (x - low) / span * viewrange::axisFullScale;
    return std::isfinite(fraction) ? fraction : 0.0;
}

double ViewRangeLimitLeaf::fromAxisFraction(double x) const
{
    ParamSysLocker locker;
    const double low = axisLow();
    // An axis without length needs no special case here: the span is 0 and each finite x gives the
    // low end.
    return low + (x / viewrange::axisFullScale) * (axisHigh() - low);
}

bool ViewRangeLimitLeaf::scanFlag() const
{
    ParamSysLocker locker;
    ViewNode* owningView = view();
    ScanValuesRecord* values = ScanValuesRecord::ofOrNull(owningView ? viewrange::namedScanOf(owningView) : nullptr);
    return values && values->intMember(ScanValuesRecord::ScanFlag).value() != 0;
}

void ViewRangeLimitLeaf::rebindToAxisSources()
{
    ParamSysLocker locker;
    try {
        Param* low = axisLowSource();
        Param* high = axisHighSource();
        // Both ends are swapped together. If one is missing, the earlier dependencies stay as they
        // are.
        if (low && high) {
            dependOn(m_lowSource, low);
            dependOn(m_highSource, high);
        }
    } catch (const Exception& e) {
        logError(QStringLiteral("%1: not bound to the axis sources: %2").arg(path(), e.message()));
    }
}

} // namespace hmi::model
