/*
 * Keeps a scan's reach consistent with its part, its probe's wedge and the unit system. facts()
 * gathers what the rules need, the rule functions turn those facts into defaults, limits and
 * validity, and the leaves store the outcome. Each leaf registers in its constructor for values
 * its rules read, and the mode, the multiples and the bounded values correct themselves in
 * dependencyChanged before passing the change on. The members are built in declaration order, the
 * mode before the multiples and both before the selected extent, because later constructors use
 * the earlier members.
 */
#include "model/config/scanextentnode.h"

#include "model/config/partnode.h"
#include "model/config/scanentry.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "model/document/rootsection.h"
#include "param/displayunits.h"
#include "param/paramsys.h"
#include "param/prefsleaves.h"

#include <QCoreApplication>

namespace hmi::model {

using namespace hmi::param;

// --- the mode ------------------------------------------------------------------------------------

const QList<QStringList>& ExtentModeLeaf::boundPaths()
{
    // The probe's wedges, and the mode a wedge of theirs may carry.
    static const QList<QStringList> paths = {{QStringLiteral("wedges")},
                                             {QStringLiteral("wedges"), QStringLiteral("w0"), QStringLiteral("extentMode")}};
    return paths;
}

ExtentModeLeaf::ExtentModeLeaf(ScanExtentNode* node, const QString& name)
    : IntLeaf(node, name, 0)
    , m_node(node)
{
    ParamSysLocker locker;
    if (ScanNode* scan = m_node->scan()) {
        // Both the wedge list and the mode on a wedge are followed, because the validity of a mode
        // depends on the wedge as well as on the scan.
        scan->probeRef().bind(this, boundPaths());
        // The part's shape and the scan's kind both enter facts(), so a change of either can alter
        // the default or make the current mode invalid.
        if (scan->config())
            addDependency(scan->config()->part()->shape());
        addDependency(&scan->kind());
    }
    // During construction the call reaches this class's defaultValue, even if a derived class
    // overrides it. It reads the scan through the node, which works because the node's scan
    // pointer is set before its members are built.
    setValue(defaultValue());
}

ExtentModeLeaf::~ExtentModeLeaf()
{
    // Takes back the binding made in the constructor, so that the probe reference is not left
    // bound to a destroyed leaf. The node's scan pointer is declared before this leaf and so is
    // still readable here; the scan itself must still exist.
    if (ScanNode* scan = m_node->scan()) {
        ParamSysLocker locker;
        scan->probeRef().unbind(this);
    }
}

qint32 ExtentModeLeaf::defaultValue() const
{
    return extentModeDefault(m_node->facts());
}

bool ExtentModeLeaf::validate(QString& message) const
{
    // The mode the scan falls back to is never refused: otherwise no scan could be added
    // to a flat part with validation on, and the repair could not repair.
    QString refusal;
    const qint32 mode = value();
    // The default is worked out without the wedge, the validity with it. The default is therefore
    // compared first: a wedge that rules it out must not leave the scan without a permitted mode.
    if (mode != defaultValue() && !isExtentModeValid(mode, m_node->facts(true), refusal)) {
        if (!message.isNull())
            message += refusal;
        return false;
    }
    return IntLeaf::validate(message);
}

void ExtentModeLeaf::dependencyChanged(Param* source)
{
    ParamSysLocker locker;
    // The mode is repaired before the base class is told, so that whoever hears of the change
    // through it finds a mode that has already been corrected.
    if (!isValid())
        setValue(defaultValue());
    // The choice is still null while the node's members are being built. A choice of 3 drops to 2
    // on every notification, whether or not the mode itself had to change; other choices stay.
    if (ExtentChoiceLeaf* choice = m_node->extentChoice.get())
        if (choice->value() == ExtentChoiceLeaf::Value(3))
            choice->setValue(ExtentChoiceLeaf::Value(2));
    IntLeaf::dependencyChanged(source);
}

// --- the multiples -------------------------------------------------------------------------------

ExtentMultipleLeaf::ExtentMultipleLeaf(ScanExtentNode* node, const QString& name, qint32 multiplier)
    : DoubleLeaf(node, name, 0.0, LengthHolder)
    , m_node(node)
    , m_multiplier(multiplier)
{
    ParamSysLocker locker;
    if (ScanNode* scan = m_node->scan(); scan && scan->config())
        addDependency(scan->config()->part()->shape());
    // Shape, thickness and mode are inputs of both the default and the maximum. Outside a
    // configuration there is no thickness leaf to follow.
    if (DoubleLeaf* thickness = m_node->thickness())
        addDependency(thickness);
    addDependency(&m_node->extentMode);
    setValue(defaultValue());
}

double ExtentMultipleLeaf::defaultValue() const
{
    ParamSysLocker locker;
    return extentMultipleDefault(m_multiplier, m_node->extentMode.value(), m_node->facts());
}

double ExtentMultipleLeaf::maximum() const
{
    ParamSysLocker locker;
    return extentMultipleMaximum(m_node->extentMode.value(), m_node->facts());
}

void ExtentMultipleLeaf::dependencyChanged(Param* source)
{
    ParamSysLocker locker;
    const double current = value();
    // The rule decides from the old value and the new limits what the multiple becomes. The exact
    // comparison is enough, since it only asks whether the rule returned a different number.
    const double followed = followedMultiple(current, maximum(), defaultValue());
    if (followed != current)
        setValue(followed);
    DoubleLeaf::dependencyChanged(source);
}

// --- the bounded values --------------------------------------------------------------------------

BoundedExtentLeaf::BoundedExtentLeaf(ScanExtentNode* node, const QString& name)
    : DoubleLeaf(node, name, 0.0, LengthHolder)
    , m_node(node)
{
    ParamSysLocker locker;
    // The scan's option is made after the extent node: the scan adds it as a source.
    try {
        addDependency(unitSystemLeaf(node));
    } catch (const Exception&) {
        // Outside a tree with preferences the unit system never changes.
    }
    if (RootSection* prefs = rootSectionNode())
        addDependency(prefs->unitScale());
    setValue(extent::boundedDefault);
}

double BoundedExtentLeaf::maximum() const
{
    // The limit is a fixed count of the current unit, so it moves with the unit scale; a factor of
    // 2 doubles it. This is why the constructor follows the unit scale.
    return extent::boundedMaximum * currentUnitFactor();
}

QString BoundedExtentLeaf::displayText() const
{
    int system = 0;
    try {
        system = unitSystemOf(this);
    } catch (const Exception&) {
        // Without preferences the base system is in use.
    }
    // The display name serves as the lookup key for the translation. The temporary byte array
    // lives until the end of the full expression, so the pointer stays valid during the call.
    return QCoreApplication::translate("hmi::param::Leaf", displayName().toLocal8Bit().constData()) + QLatin1Char(' ')
           + extentUnitLabel(system);
}

double BoundedExtentLeaf::minimum() const
{
    ScanNode* scan = m_node->scan();
    ParamSysLocker locker;
    // Child 25 is tested first because the option does not exist yet while the extent node is
    // being built; until then it counts as 0.
    return boundedExtentMinimum(scan && scan->child(25) ? scan->optionLeaf().value() : 0);
}

void BoundedExtentLeaf::dependencyChanged(Param* source)
{
    ParamSysLocker locker;
    const double current = value();
    const double followed = followedBoundedValue(current, minimum(), maximum(), defaultValue());
    if (followed != current)
        setValue(followed);
    DoubleLeaf::dependencyChanged(source);
}

// --- the selected extent and the choice ----------------------------------------------------------

ExtentSelectedValue::ExtentSelectedValue(ScanExtentNode* node, const QString& name)
    : DerivedLeaf(node, name, LengthHolder)
    , m_node(node)
{
    // These are all the leaves recompute reads. An input added there needs a source here, or the
    // stored extent would not follow it.
    ParamSysLocker locker;
    addSource(&m_node->firstMultiple);
    addSource(&m_node->secondMultiple);
    addSource(&m_node->extentMode);
    if (DoubleLeaf* thickness = m_node->thickness())
        addSource(thickness);
}

bool ExtentSelectedValue::recompute() const
{
    ParamSysLocker locker;
    const DoubleLeaf* thickness = m_node->thickness();
    // The function called is the free rule function, not the node's member of the same name.
    // Without a configuration the wall thickness counts as 0.
    store(selectedExtent(m_node->extentMode.value(), m_node->firstMultiple.value(), m_node->secondMultiple.value(),
                         thickness ? thickness->value() : 0.0));
    return true;
}

ExtentChoiceLeaf::ExtentChoiceLeaf(ScanExtentNode* node, const QString& name)
    : ScanMemberLink(node, name)
    , m_node(node)
{
    ParamSysLocker locker;
    addSource(&m_node->choiceSource);
}

double ExtentChoiceLeaf::chosenValue() const
{
    ParamSysLocker locker;
    return chosenExtent(int(value()), m_node->firstMultiple.value(), m_node->secondMultiple.value());
}

// --- the node ------------------------------------------------------------------------------------

ScanExtentNode::ScanExtentNode(Param* parent, const QString& name, ScanNode* scan)
    : ModelNode(parent, name)
    , m_scan(scan)
{
    ParamSysLocker locker;
    // Made in the constructor's body, after all other members, since it takes choiceSource as its
    // source. Declared last, it is also destroyed before the members it reads.
    extentChoice = std::make_unique<scanextent::LinkedValue>(this, QStringLiteral("extentChoice"));
}

DoubleLeaf* ScanExtentNode::thickness() const
{
    return m_scan && m_scan->config() ? m_scan->config()->part()->thickness() : nullptr;
}

ExtentFacts ScanExtentNode::facts(bool withWedge) const
{
    ExtentFacts facts;
    // Without a scan or a configuration the rules get the facts' initial values, so a node outside
    // a scan still has defaults and limits.
    if (!m_scan || !m_scan->config())
        return facts;
    ParamSysLocker locker;
    ConfigNode* config = m_scan->config();
    PartNode* part = config->part();
    facts.curvedPart = part->shape()->isValue1or2();
    // The kind counts only on a curved part: a scan of kind 1 on a flat part gives false here.
    facts.curvedKind0or1 = facts.curvedPart && m_scan->isKind0or1();
    facts.configurationHasKind0or1 = config->hasScanOfKind0or1();
    facts.thickness = part->thickness()->value();
    // The wedge is reached through the probe reference, so it is left alone unless asked for. The
    // default calculations, which already run in the constructors, do not ask.
    facts.wedgeKindOne = withWedge && m_scan->entry()->wedgeModeIsOne();
    return facts;
}

// --- units ---------------------------------------------------------------------------------------

// The factor of the unit scale's base setting, which holds without preferences.
constexpr double extentBaseUnitFactor = 1.0;

double currentUnitFactor()
{
    ParamSysLocker locker;
    RootSection* prefs = rootSectionNode();
    if (!prefs)
        return extentBaseUnitFactor;
    return prefs->unitScale()->unitFactor();
}

QString extentUnitLabel(int unitSetting)
{
    // The translation context is a plain string without the namespace. It is part of the lookup
    // key, so changing it would lose the existing translations.
    if (unitSetting == 1)
        return QCoreApplication::translate("ScanExtentNode", "[in.]");
    return QCoreApplication::translate("ScanExtentNode", "[mm]");
}

} // namespace hmi::model
