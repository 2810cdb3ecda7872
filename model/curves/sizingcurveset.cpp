/*
 * Keeps the sizing curves of one scan in step with that scan's sizing settings. The constructor
 * hands one shared context to the base, subscribes to five settings and caches the family
 * parameter. A change of the first offset recomputes the curves at once, while the family
 * parameter is compared with the cached value in refreshItems and recomputes them only when it
 * differs. The settings are looked up through the parent on each use and not held, so a node whose
 * scan has lost them throws instead of using a stale reference.
 */
#include "model/curves/sizingcurveset.h"

#include "base/exception.h"
#include "base/numeric.h"
#include "model/config/scanentry.h"
#include "model/curves/curvesettingsaxis.h"
#include "model/curves/sizingconstants.h"
#include "model/curves/sizingcontext.h"
#include "model/curves/sizingcurve.h"
#include "model/curves/sizingsettings.h"
#include "param/paramsys.h"

#include <QCoreApplication>

namespace hmi::model {

using namespace hmi::param;

namespace {

Exception sizingCurveSetOrphan(const Param* node)
{
    return Exception(QCoreApplication::translate("hmi::model::SizingCurveSetNode",
                                                 "%1: the sizing curves %2 belong to no scan with sizing settings")
                         .arg(node->path(), node->objectName()),
                     ValueError);
}

SizingSettingsNode& sizingCurveSetSettings(ScanEntry* entry)
{
    SizingSettingsNode* settings = sizingSettingsOf(entry);
    if (!settings)
        throw Exception(QStringLiteral("%1 has no sizing settings").arg(entry ? entry->path() : QString()), ValueError);
    return *settings;
}

} // namespace

// The settings are looked up while the base's arguments are built, so an entry without them throws
// before the base is constructed.
SizingCurveSetNode::SizingCurveSetNode(ScanEntry* entry, const QString& name)
    : ScanItemMapBase(entry, name, &sizingCurveSetSettings(entry).settingsKind,
                      QSharedPointer<SizingContext>::create(entry), QSharedPointer<SizingCurveFactory>::create())
{
    // The axis is the context handed to the base above, which is what makes the unchecked cast
    // valid.
    m_context = axis().staticCast<SizingContext>();
    ParamSysLocker locker;
    SizingSettingsNode& node = requiredSettings();
    addDependency(&node.furtherCurveCount);
    addDependency(&node.familyParameter);
    addDependency(&node.curveSettingB);
    addDependency(&node.curveSettingA);
    addDependency(&node.firstOffset);
    m_familyParameter = node.familyParameter.value();
}

SizingCurveSetNode::~SizingCurveSetNode() = default;

SizingSettingsNode& SizingCurveSetNode::requiredSettings() const
{
    SizingSettingsNode* node = parent() ? sizingSettingsOf(parent()) : nullptr;
    if (!node)
        throw sizingCurveSetOrphan(this);
    return *node;
}

SizingContext& SizingCurveSetNode::context() const
{
    return *m_context;
}

SizingSettingsNode& SizingCurveSetNode::settings() const
{
    return requiredSettings();
}

void SizingCurveSetNode::refreshAll()
{
    // Items of another type fail the cast and are skipped.
    for (int id : map().ids()) {
        QSharedPointer<SizingCurve> curve = map().item(id).dynamicCast<SizingCurve>();
        if (curve)
            curve->refreshFromFamily();
    }
}

void SizingCurveSetNode::setFamilyParameter(double value)
{
    if (fuzzyEqual(value, m_familyParameter, sizing::setTolerance))
        return;
    m_familyParameter = value;
    refreshAll();
}

void SizingCurveSetNode::dependencyChanged(Param* source)
{
    ParamSysLocker locker;
    SizingSettingsNode& node = requiredSettings();
    // The first offset has no cached copy to compare with, so each notification from it recomputes
    // the curves; the base still gets every source afterwards.
    if (source == &node.firstOffset)
        refreshAll();
    ScanItemMapBase::dependencyChanged(source);
}

void SizingCurveSetNode::refreshItems()
{
    ScanItemMapBase::refreshItems();
    ParamSysLocker locker;
    setFamilyParameter(requiredSettings().familyParameter.value());
}

bool SizingCurveSetNode::isApplicable() const
{
    ParamSysLocker locker;
    return requiredSettings().settingsKind.value() == sizing::applicableSettingsKind;
}

int SizingCurveSetNode::curveLimit() const
{
    ParamSysLocker locker;
    return requiredSettings().furtherCurveCount.maximum();
}

bool SizingCurveSetNode::childRecord(int id, WorkBufferRecord& record) const
{
    ParamSysLocker locker;
    // Called only for its exception: an orphaned node must throw here, before the scan of its
    // parent is dereferenced.
    requiredSettings();
    record = furtherCurveRecord(*scanOf(parent()), id);
    return true;
}

SizingCurveSetNode* sizingCurvesOf(Param* entry)
{
    return entry ? dynamic_cast<SizingCurveSetNode*>(entry->child(QLatin1String(SizingCurveSetNode::nodeName)))
                 : nullptr;
}

} // namespace hmi::model
