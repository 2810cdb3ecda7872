/*
 * Builds the encoder setup's parameter tree and answers the questions that depend on several of
 * its leaves at once. The constructor creates the leaves in the order of the definition table,
 * adds the two axes, then wires who recomputes from whom and who is told of a mode change. The
 * mode decides which children are active, while the axis counts feed the frame count and the
 * offsets and rotation feed the placement matrix. Position queries go through the axes, which turn
 * positions into step indices that are combined here into one frame key.
 */
#include "model/config/encodersetupnode.h"

#include "base/basicvalues.h"
#include "base/numeric.h"
#include "model/document/confignode.h"
#include "param/paramsys.h"
#include "param/xmlcontext.h"

#include <QCoreApplication>
#include <QTimer>

#include <cmath>
#include <limits>

namespace hmi::model {

using namespace hmi::param;
using SetupRows = EncoderSetupDefinitions;

namespace {

const EncoderSetupNode* setupOf(const Param* leaf)
{
    return leaf->parentAs<EncoderSetupNode>();
}

class AuxiliaryFlagLeaf : public encoder::AuxiliaryFlag
{
public:
    using Defined::Defined;

    // Without encoding, or with an index axis without an input of its own, it is off.
    void dependencyChanged(Param* source) override
    {
        // Acts only on a notification from the leaf that changed: the index axis' source turning
        // 2, or the mode turning 0. A notification from another source leaves the flag as it is,
        // and nothing switches it back on when the condition ends.
        if (!notificationsBlocked()) {
            ParamSysLocker locker;
            const EncoderSetupNode* setup = setupOf(this);
            const bool indexWithoutInput =
                source == setup->indexAxis()->source() && int(setup->indexAxis()->source()->value()) == 2;
            const bool notEncoded = source == setup->mode() && int(setup->mode()->value()) == 0;
            if (indexWithoutInput || notEncoded)
                setValue(false);
        }
        // Runs after the locked block has closed, so the base class handles the notification with
        // the flag already cleared.
        Defined::dependencyChanged(source);
    }
};

// The rotation of the encoder frame on the part: quarter turns only on a curved part.
class RotationLeaf : public encoder::Rotation
{
public:
    RotationLeaf(Param* parent, const QString& name, const Param* shape)
        : Defined(parent, name, 0.0, true)
        , m_shape(static_cast<const PartEnumLeaf*>(shape))
    {
        ParamSysLocker locker;
        // The limits, the step and the accepted values below depend on the shape, so the leaf has
        // to be told when it changes. The shape is kept as a plain pointer and must outlive this
        // leaf.
        addDependency(const_cast<Param*>(shape));
    }

    double step() const override { return restricted() ? EncoderSetupNode::rotationStep : 1.0; }
    double maximum() const override
    {
        return restricted() ? EncoderSetupNode::rotationLast : EncoderSetupNode::rotationHighest;
    }
    double minimum() const override { return restricted() ? 0.0 : EncoderSetupNode::rotationLowest; }

    bool accepts(const double& value) const override
    {
        // On a curved part the range alone is not enough: 45 lies between 0 and 270 but is
        // refused, while 180 passes. The comparisons are tolerant so that a value slightly off
        // through rounding still counts as a quarter turn.
        if (restricted()) {
            return fuzzyEqual(value, 0.0, EncoderSetupNode::tolerance)
                || fuzzyEqual(value, EncoderSetupNode::rotationStep, EncoderSetupNode::tolerance)
                || fuzzyEqual(value, EncoderSetupNode::rotationMiddle, EncoderSetupNode::tolerance)
                || fuzzyEqualDefault(value, EncoderSetupNode::rotationLast);
        }
        const double low = minimum();
        const double high = maximum();
        return (low <= value && value <= high) || fuzzyEqual(value, low, EncoderSetupNode::tolerance)
            || fuzzyEqual(value, high, EncoderSetupNode::tolerance);
    }

private:
    bool restricted() const { return m_shape->isValue1or2(); }

    const PartEnumLeaf* m_shape;
};

class PlacementNode : public encoder::Placement
{
public:
    using Defined::Defined;

protected:
    bool recompute() override
    {
        ParamSysLocker locker(true);
        const EncoderSetupNode* setup = setupOf(this);
        QMatrix4x4& matrix = frameMatrixRef();
        // translate() and rotate() multiply onto the matrix already there, so without this reset
        // each recomputation would add to the previous placement. A point is rotated first and
        // shifted second: with offsets X 10 and Y 5 and a rotation of 90, the point (1, 0) turns
        // to (0, -1) and lands on (10, 4).
        matrix.setToIdentity();
        matrix.translate(float(setup->offsetX()->value()), float(setup->offsetY()->value()), 0.0f);
        matrix.rotate(float(setup->rotation()->value()), 0.0f, 0.0f, -1.0f);
        return true;
    }
};

// The part whose shape restricts the rotation; a setup needs its configuration.
const Param* partShapeOf(Param* parent)
{
    // Throws instead of returning null, because the rotation leaf dereferences the shape whenever
    // its limits are asked.
    auto* config = dynamic_cast<ConfigNode*>(findOwnerNode(parent));
    if (!config || !config->part())
        throw NoOwnerNodeException(parent->path());
    return config->part()->shape();
}

} // namespace

// --- mode ------------------------------------------------------------------------------------

int EncoderSetupNode::keyedValue(int key) const
{
    ParamSysLocker locker(true);
    switch (key) {
    case EncoderSetupDefinitions::Mode:
        return int(mode()->value());
    case EncoderSetupDefinitions::FrameCount:
        return frameCount()->value();
    case EncoderSetupDefinitions::AuxiliaryFlag:
        return auxiliaryFlag()->value() ? 1 : 0;
    case EncoderSetupDefinitions::UnencodedOption:
        return unencodedOption()->value() ? 1 : 0;
    default:
        return -1;
    }
}

bool EncoderEnumLeaf::isValue1or2() const
{
    ParamSysLocker locker(true);
    const int mode = int(value());
    return mode == 1 || mode == 2;
}

void EncoderEnumLeaf::fromXml(const QDomElement& element)
{
    const int stored = readXmlVersion(element);
    if (stored == Defined::version()) {
        Defined::fromXml(element);
        return;
    }
    // A QDomElement shares its node with the document, so the text is replaced in a deep copy and
    // the caller's document stays unchanged. Only versions up to 1 with the legacy text are
    // rewritten to the text of mode 0; other stored versions that differ from the current one pass
    // through as they are.
    QDomElement copy = element.cloneNode(true).toElement();
    const QLatin1String attribute(xml::valueAttribute);
    if (stored <= 1 && copy.attribute(attribute) == QLatin1String(legacyModeText))
        copy.setAttribute(attribute, ValueTraits<EncoderModeEnum>::toText(EncoderModeEnum(0)));
    Defined::fromXml(copy);
}

// --- frame count -------------------------------------------------------------------------------

qint64 FrameCountLeaf::total() const
{
    ParamSysLocker locker(true);
    const EncoderSetupNode* setup = setupOf(this);
    // Both counts are widened before the multiplication. Two counts of 70000 give 4900000000,
    // which a 32-bit product could not hold.
    const qint64 scan = setup->scanAxis()->count()->value();
    const qint64 index = setup->indexAxis()->count()->value();
    return scan * index;
}

bool FrameCountLeaf::recompute() const
{
    const qint64 frames = total();
    // The stored value is capped at 2147483647, so it no longer shows that the product was too
    // large.
    store(frames > std::numeric_limits<qint32>::max() ? std::numeric_limits<qint32>::max() : qint32(frames));
    return true;
}

int FrameCountLeaf::checkRange(QString& message) const
{
    // Asks total() and not the stored value, which is capped and would pass as in range. A null
    // message means that the caller wants only the result; the text is then left out.
    if (total() > std::numeric_limits<qint32>::max()) {
        if (!message.isNull())
            message += QCoreApplication::translate("EncoderSetupNode::FrameCount",
                                                   "The encoded area holds too many frames.");
        return 0;
    }
    return Defined::checkRange(message);
}

// --- setup -------------------------------------------------------------------------------------

EncoderSetupNode::EncoderSetupNode(Param* parent, const QString& name)
    : ModelNode(parent, name)
    , m_timer(std::make_unique<QTimer>())
{
    ParamSysLocker locker;
    // Fetched before any child is created, so a setup without a configuration or part fails here.
    const Param* shape = partShapeOf(this);
    const DefinitionTable& table = SetupRows::table;
    for (int i = 0; i < table.placementCount; ++i) {
        const DefinitionPlacement& placement = table.placements[i];
        const QString key = QString::fromLatin1(placement.nodeName);
        Param* node = nullptr;
        switch (placement.row) {
        case SetupRows::Mode: node = createDefinition<EncoderEnumLeaf>(this, key); break;
        case SetupRows::FrameCount: node = new FrameCountLeaf(this, key); break;
        case SetupRows::AuxiliaryFlag: node = createDefinition<AuxiliaryFlagLeaf>(this, key); break;
        case SetupRows::Rotation: node = new RotationLeaf(this, key, shape); break;
        case SetupRows::UnencodedValue: {
            auto* leaf = static_cast<encoder::UnencodedValue*>(createDefinition<encoder::UnencodedValue, true>(this, key));
            leaf->setHolderUnit(TimeS);
            node = leaf;
            break;
        }
        case SetupRows::BaseTransform: node = new encoder::BaseTransform(this, key); break;
        case SetupRows::Placement: node = new PlacementNode(this, key); break;
        default: node = placement.create(this, key); break;
        }
        // Rows not reached yet are still null at this point, which is why isChildActive() checks
        // the mode and the unencoded option before using them.
        m_children[placement.row] = node;
        if (placement.row == SetupRows::Mode) {
            m_scanAxis = new EncoderAxisNode(this, QStringLiteral("scanAxis"), 0);
            m_indexAxis = new EncoderAxisNode(this, QStringLiteral("indexAxis"), 1);
        }
    }
    // The wiring waits until the loop is done because it dereferences leaves from many rows and
    // both axes. A source feeds a recomputation, whereas a dependency only passes on the news of a
    // change.
    frameCount()->addSource(m_scanAxis->count());
    frameCount()->addSource(m_indexAxis->count());
    auxiliaryFlag()->addDependency(mode());
    auxiliaryFlag()->addDependency(m_indexAxis->source());
    unencodedOption()->addDependency(mode());
    placement()->addSource(offsetY());
    placement()->addSource(offsetX());
    placement()->addSource(rotation());
    for (Param* node : {static_cast<Param*>(labelLeaf()), static_cast<Param*>(frameCount()),
                        static_cast<Param*>(auxiliaryFlag()), static_cast<Param*>(offsetY()),
                        static_cast<Param*>(offsetX()), static_cast<Param*>(rotation())})
        node->addDependency(mode());
}

// Defined here, where QTimer is a complete type; the header only declares it, and the unique_ptr
// needs the full type to delete it.
EncoderSetupNode::~EncoderSetupNode() = default;

EncoderAxisNode* EncoderSetupNode::axis(int i)
{
    return i == 0 ? m_scanAxis : m_indexAxis;
}

const EncoderAxisNode* EncoderSetupNode::axis(int i) const
{
    return i == 0 ? m_scanAxis : m_indexAxis;
}

void EncoderSetupNode::followConfigurationKind(Param* kind)
{
    ParamSysLocker locker;
    m_scanAxis->refreshFlag()->addDependency(kind);
    m_indexAxis->refreshFlag()->addDependency(kind);
}

// Both axes are asked even when one is inactive, unlike in frameIndexAt(), which skips an inactive
// axis.
bool EncoderSetupNode::contains(double scanPosition, double indexPosition) const
{
    return m_scanAxis->contains(scanPosition) && m_indexAxis->contains(indexPosition);
}

qint64 EncoderSetupNode::frameIndexAt(double scanPosition, double indexPosition) const
{
    ParamSysLocker locker(true);
    const qint64 scanCount = m_scanAxis->count()->value();
    qint64 steps[2] = {0, 0};
    const double positions[2] = {scanPosition, indexPosition};
    for (int i = 0; i < 2; ++i) {
        const EncoderAxisNode* axis = this->axis(i);
        if (!axis->isActive())
            continue;
        // Must come before indexOf(), which turns NaN into step 0 and would file the position
        // under a real frame.
        if (!std::isfinite(positions[i]))
            return -1;
        const qint64 step = axis->indexOf(positions[i]);
        // A position far outside saturates to an end of the int range, and both ends fail this
        // check, since a count is at most the largest int.
        if (step < 0 || step >= qint64(axis->count()->value()))
            return -1;
        steps[i] = step;
    }
    // With a scan count of 100, scan step 7 and index step 3 give key 307. Keys stay distinct
    // because the scan step is below the scan count.
    return steps[1] * scanCount + steps[0];
}

double EncoderSetupNode::wrapScanPosition(double position) const
{
    ParamSysLocker locker(true);
    if (!wrapFlag()->value())
        return position;
    const double period = wrapPeriod()->value();
    if (!std::isfinite(period) || !(period > 0.0) || !std::isfinite(position))
        return position;
    // With a period of 360, position 370 gives 10, and -10 leaves a remainder of -10 that is
    // shifted to 350. A position of -1e-20 would round to 360 after the shift and gives 0 instead.
    const double wrapped = std::fmod(position, period);
    if (wrapped >= 0.0)
        return wrapped;
    // fmod keeps the sign of the position; a tiny negative remainder would come back as
    // the period itself, which lies outside the range.
    const double shifted = wrapped + period;
    return shifted < period ? shifted : 0.0;
}

bool EncoderSetupNode::isChildActive(const Param* child) const
{
    ParamSysLocker locker;
    const bool own = ModelNode::isChildActive(child);
    if (!child || !mode() || child == mode())
        return own;
    const bool encoded = mode()->isValue1or2();
    if (child == unencodedOption())
        return !encoded && own;
    // The value needs the option to be set as well as an unencoded mode, so it goes inactive as
    // soon as the option is cleared.
    if (child == unencodedValue())
        return !encoded && unencodedOption() && unencodedOption()->value() && own;
    return encoded && own;
}

void EncoderSetupNode::fromXml(const QDomElement& element)
{
    ParamSysLocker locker;
    // If the element holds no mode, the current mode stays in force and decides which children are
    // active during the read.
    const QDomElement stored = element.firstChildElement(mode()->objectName());
    if (!stored.isNull())
        mode()->fromXml(stored);
    ModelNode::fromXml(element);
}

bool EncoderSetupNode::isAuxiliaryFlagAvailable() const
{
    ParamSysLocker locker;
    if (!auxiliaryFlag()->isActive() || int(mode()->value()) == 0)
        return false;
    return int(m_indexAxis->source()->value()) != 2;
}

bool EncoderSetupNode::isUnencodedValueAvailable() const
{
    // Looks at the mode alone, so the value can be offered while the unencoded option is off and
    // isChildActive() reports it inactive.
    return !mode()->isValue1or2();
}

} // namespace hmi::model
