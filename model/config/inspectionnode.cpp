/*
 * Builds the inspection branch of a configuration and keeps its derived values current. The node's
 * constructor walks a placement table, makes a child for each entry and wires it to what it
 * follows; values from the device definition come in over paths bound on the definition
 * references. Derived leaves form a chain in which recompute() reads the sources and hands the
 * result to store(): listed value and scan span feed the combined span, and that feeds the span
 * value and the encoder span. Children fetch earlier siblings through the node, so creation order
 * matters, and destruction runs backwards because bound leaves unbind through their parent.
 */
#include "model/config/inspectionnode.h"

#include "base/basicvalues.h"
#include "base/logger.h"
#include "base/numeric.h"
#include "model/config/devicedefinitions.h"
#include "model/config/encodersetupnode.h"
#include "model/config/inspectionscanvalues.h"
#include "model/config/linkedvalueleaves.h"
#include "model/config/scanentry.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "param/devsection.h"
#include "param/displayunits.h"
#include "param/paramsys.h"
#include "param/xmlcontext.h"

#include <QPointer>

#include <cmath>
#include <limits>

namespace hmi::model {

using namespace hmi::param;
using I = InspectionDefinitions;

namespace {

// Passed to fuzzyEqual wherever a computed double is compared: the scale against 1, a scan span
// against 0, listed and stepped values against the current one.
constexpr double tolerance = 1e-9;

// The paths below the device definition that children follow.
const QStringList primaryStepPaths = {QStringLiteral("primary/step"), QStringLiteral("primary/default"),
                                      QStringLiteral("tables/first")};
const QStringList secondaryStepPaths = {QStringLiteral("secondary/step"), QStringLiteral("secondary/default"),
                                        QStringLiteral("tables/second")};
constexpr char scalePath[] = "scale";
constexpr char lockedPath[] = "locked";
// The product settings of the listed value's choices: a prefix (the first for product
// code 2) inserted into three key formats; and their fallbacks.
constexpr char listedPrefixes[2][16] = {"paired", "listed"};
// Small, medium, large: listedFallbacks and the labels in values() share this index order. For
// product code 2 the first key becomes "pairedSmall", for another code "listedSmall".
constexpr char listedKeyFormats[3][16] = {"%1Small", "%1Medium", "%1Large"};
constexpr int listedPrefixCode = 2;
constexpr int listedFallbacks[3] = {10, 15, 25};
// The identifier texts a product may list.
constexpr char identifierKey[] = "deviceIds";

// Gives null when the owner is a node of another type. A leaf without an owner makes the search
// throw NoOwnerNodeException, which callers that can do without a configuration catch.
ConfigNode* configOf(const Param* node)
{
    return dynamic_cast<ConfigNode*>(findOwnerNode(node));
}

// The callers here use the result without a check, so this is meant for leaves that sit directly
// below an inspection node.
const InspectionNode* inspectionOf(const Param* leaf)
{
    return leaf->parentAs<InspectionNode>();
}

EncoderSetupNode* encoderOf(const Param* leaf)
{
    ConfigNode* config = configOf(leaf);
    return config ? config->encoderSetup() : nullptr;
}

// Modes 1 and 2 count as encoded. A configuration without an encoder counts as not encoded, so
// callers need no null test of their own.
bool isEncoded(const Param* leaf)
{
    const EncoderSetupNode* encoder = encoderOf(leaf);
    return encoder && encoder->mode()->isValue1or2();
}

// Throws instead of returning null, so a caller either catches ParamNotFoundException and takes a
// fallback or lets its own computation fail. The returned pointer can be used unchecked.
DeviceDefinition* definitionOf(const ParamRef* reference)
{
    auto* definition = dynamic_cast<DeviceDefinition*>(reference->target());
    if (!definition)
        throw ParamNotFoundException(reference, reference->value());
    return definition;
}

// A leaf bound through one of the node's references unbinds itself when it goes; one
// that has lost its parent cannot reach the reference and only says so.
void unbindThroughParent(Param* leaf, int place) noexcept
{
    // The callers are destructors and the function is noexcept: an exception that left it would
    // end the program, so whatever goes wrong ends in the log.
    try {
        ParamSysLocker locker;
        Param* parent = leaf->parentParam();
        if (!parent) {
            logWarning(QStringLiteral("%1 has no parent: its binding is left as it is").arg(leaf->objectName()));
            return;
        }
        // Both lookups may give null, for a parent of another type or for an emptied place. There
        // is nothing to unbind from then, and the leaf goes quietly.
        auto* inspection = dynamic_cast<InspectionNode*>(parent);
        auto* reference = inspection ? dynamic_cast<ParamRef*>(inspection->childAtPlace(place)) : nullptr;
        if (reference)
            reference->unbind(leaf);
    } catch (...) {
        logError(QStringLiteral("%1 could not unbind itself").arg(leaf->objectName()));
    }
}

// Base for leaves that were bound with bindPaths() on the reference at Place. The unbinding is
// done in this destructor because the Param part with its parent link still exists here. Place has
// to be that of the reference the leaf was bound through; with another one the binding would stay
// behind on the real reference.
template <typename Base, int Place>
class BoundLeaf : public Base
{
public:
    using Base::Base;
    ~BoundLeaf() override { unbindThroughParent(this, Place); }
};

// --- the option flag -----------------------------------------------------------------------

class OptionActiveLeaf : public BoundLeaf<inspection::OptionActive, I::OptionDefinitionPlace>
{
public:
    using BoundLeaf::BoundLeaf;

    // A transaction that makes the configuration's device one that needs the option is
    // refused while the option is not active.
    int checkRange(QString& message) const override
    {
        ParamSysLocker locker;
        const ConfigNode* config = nullptr;
        try {
            config = configOf(this);
        } catch (const NoOwnerNodeException&) {
        }
        // The refusal needs a change within the transaction: if the snapshot already held
        // optionDeviceCode, the values are equal, this test passes and the base check decides
        // alone. Without a configuration it is skipped too.
        const DeviceCodeLeaf* code = config ? config->deviceCode() : nullptr;
        if (code && code->value() != code->snapshotValue() && code->value() == DeviceCodeLeaf::optionDeviceCode
            && !value()) {
            // A null string gets no text, an empty but non-null one does. The text is appended, so
            // what earlier checks wrote stays.
            if (!message.isNull())
                message += QCoreApplication::translate("InspectionNode::OptionActive",
                                                       "The chosen device needs an option that is not active.");
            return 0;
        }
        return BoundLeaf::checkRange(message);
    }

protected:
    bool recompute() const override
    {
        // Starts as locked, so a reference without a definition stores false: the option counts as
        // inactive until a definition says otherwise.
        bool locked = true;
        try {
            locked = definitionOf(inspectionOf(this)->optionDefinition())->locked.value();
        } catch (const ParamNotFoundException&) {
        }
        store(!locked);
        return true;
    }
};

// --- stored texts ----------------------------------------------------------------------------

// An empty stored text reads as the class default.
template <typename Definition>
class StoredTextLeaf : public Definition
{
public:
    using Definition::Definition;
    void fromXml(const QDomElement& element) override
    {
        Definition::fromXml(element);
        if (this->value().isEmpty())
            this->setValue(this->defaultValue());
    }
};

// Elements below version 2 may hold legacyModeText as the mode. That text is exchanged for the one
// of enumerator 0 before the base class reads the element; other texts, and elements from version
// 2 on, reach the base unchanged.
class InspectionModeLeaf : public inspection::InspectionMode
{
public:
    using Defined::Defined;
    void fromXml(const QDomElement& element) override
    {
        const QLatin1String attribute(xml::valueAttribute);
        if (readXmlVersion(element) >= 2 || element.attribute(attribute) != QLatin1String(InspectionNode::legacyModeText)) {
            Defined::fromXml(element);
            return;
        }
        // QDom handles share their data, so setting the attribute on the element itself would
        // alter the caller's document. The deep clone keeps the change local.
        QDomElement copy = element.cloneNode(true).toElement();
        copy.setAttribute(attribute, ValueTraits<InspectionFirstEnum>::toText(InspectionFirstEnum(0)));
        Defined::fromXml(copy);
    }
};

// --- probe range -------------------------------------------------------------------------------

// The extent of the probes' apertures on one side of the configuration: the smallest
// element count of the probes that do not count on the second side, the largest of
// those that do; 0 without such probes.
class ProbeRangeLeaf : public ProbeDerivedLeaf<inspection::ProbeRange, &ProbeNode::elementCountTotal>
{
public:
    ProbeRangeLeaf(Param* parent, const QString& name, bool isLower, Param* probes)
        : ProbeDerivedLeaf(parent, name, isLower, probes, LengthHolder)
    {
    }

protected:
    bool recompute() const override
    {
        double result = 0.0;
        bool found = false;
        for (ProbeNode* probe : followedProbes()) {
            const double count = double(probe->elementCountTotal()->value());
            // The first probe sets the result whatever its count, so the initial 0 does not take
            // part in the minimum. Counts of 64 and 32 give 32 with probeSelector set and 64
            // without it.
            result = found ? (probeSelector ? std::min(result, count) : std::max(result, count)) : count;
            found = true;
        }
        store(result);
        return true;
    }
};

// --- bound pairs -----------------------------------------------------------------------------

// The words a bound's texts insert: the same in its caption and title, others in its
// description.
struct BoundWords
{
    const char* context;
    const char* upper;
    const char* lower;
    const char* upperInText;
    const char* lowerInText;
};
// QT_TRANSLATE_NOOP only marks the words for extraction; withWord() translates them at run time.
// The context doubles as the search key, so it has to equal the className in the row of the
// definition it serves.
constexpr BoundWords boundWords[] = {
    {"InspectionNode::DepthBound", QT_TRANSLATE_NOOP("InspectionNode::DepthBound", "Maximum"),
     QT_TRANSLATE_NOOP("InspectionNode::DepthBound", "Minimum"), QT_TRANSLATE_NOOP("InspectionNode::DepthBound", "greatest"),
     QT_TRANSLATE_NOOP("InspectionNode::DepthBound", "smallest")},
    {"InspectionNode::AmplitudeBound", QT_TRANSLATE_NOOP("InspectionNode::AmplitudeBound", "Maximum"),
     QT_TRANSLATE_NOOP("InspectionNode::AmplitudeBound", "Minimum"),
     QT_TRANSLATE_NOOP("InspectionNode::AmplitudeBound", "highest"),
     QT_TRANSLATE_NOOP("InspectionNode::AmplitudeBound", "lowest")},
};

// The search compares the text, not the pointer. An unknown context gets the first entry, the
// depth words, so the returned reference is valid in either case.
const BoundWords& boundWordsOf(const char* context)
{
    for (const BoundWords& words : boundWords)
        if (qstrcmp(words.context, context) == 0)
            return words;
    return boundWords[0];
}

// A lower or upper bound whose limits are its partner's value.
template <typename Definition, int LowerPlace, int UpperPlace>
class BoundPairLeaf : public Definition
{
public:
    // The base starts at 0.0 because the virtual defaultValue() depends on members that are not
    // set yet. The node's constructor sets the real default once the leaf is complete. The
    // trailing holder arguments go to the definition as they are.
    template <typename... Holder>
    BoundPairLeaf(Param* parent, const QString& name, bool isLower, double upperLimit, Holder... holder)
        : Definition(parent, name, 0.0, holder...)
        , m_isLower(isLower)
        , m_upperLimit(upperLimit)
    {
    }
    bool isLower() const { return m_isLower; }
    // One class for both bounds: its texts name which bound they are.
    QString label() const override { return withWord(Definition::label(), false); }
    QString longLabel() const override { return withWord(Definition::longLabel(), false); }
    QString shortLabel() const override { return withWord(Definition::shortLabel(), false); }
    QString infoText() const override { return withWord(Definition::infoText(), true); }
    double defaultValue() const override { return m_isLower ? 0.0 : m_upperLimit; }
    // The upper bound may not go below the current lower one, and maximum() mirrors this for the
    // lower bound, so the pair cannot cross: with a lower depth of 5 the upper depth ranges from 5
    // to 1000. While the partner has not been created yet, the fixed limits 0 and m_upperLimit
    // stand in.
    double minimum() const override
    {
        if (m_isLower)
            return 0.0;
        const Param* partner = inspectionOf(this)->childAtPlace(LowerPlace);
        // The cast is not checked. LowerPlace and UpperPlace must therefore name leaves over
        // double, or the read is undefined.
        return partner ? static_cast<const ValueLeaf<double>*>(partner)->value() : 0.0;
    }
    double maximum() const override
    {
        if (!m_isLower)
            return m_upperLimit;
        const Param* partner = inspectionOf(this)->childAtPlace(UpperPlace);
        return partner ? static_cast<const ValueLeaf<double>*>(partner)->value() : m_upperLimit;
    }

private:
    // The definition's text carries a marker that arg() fills with the translated word. The upper
    // depth bound gets "Maximum" in its label and "greatest" in its description, the lower one
    // "Minimum" and "smallest".
    QString withWord(const QString& text, bool description) const
    {
        const char* context = Definition::row().className;
        const BoundWords& words = boundWordsOf(context);
        const char* word = description ? (m_isLower ? words.lowerInText : words.upperInText)
                                        : (m_isLower ? words.lower : words.upper);
        return text.arg(QCoreApplication::translate(context, word), 0, QLatin1Char(' '));
    }

    bool m_isLower;
    double m_upperLimit;
};
using DepthBoundLeaf = BoundPairLeaf<inspection::DepthBound, I::AnnotationMinDepthPlace, I::AnnotationMaxDepthPlace>;
// Earlier builds of the program stored the amplitude bounds in percent. A share is at most
// 1, so a stored value above it can only be such a percentage (at most 1 % of one of
// those files reads as a share, the price of keeping the stored form the shares alone).
// Amplitudes are shares of full screen height (1 is all of it); the holder shows percent.
constexpr double amplitudeUpperLimit = 1.0;
class AmplitudeBoundLeaf
    : public BoundPairLeaf<inspection::AmplitudeBound, I::AnnotationMinAmplPlace, I::AnnotationMaxAmplPlace>
{
public:
    using BoundPairLeaf::BoundPairLeaf;
    // Outside the scale a share means nothing, and stored above 1 it would read back as an
    // earlier file's percent: refused even while the configuration does not validate.
    bool setValue(const double& value) override
    {
        // Written as a negated conjunction so that NaN is refused as well: its comparisons are
        // false, which makes the negation true. The tests value < 0 and value > 1 would both let
        // it pass.
        if (!(value >= 0.0 && value <= amplitudeUpperLimit))
            return false;
        return BoundPairLeaf::setValue(value);
    }
    void fromXml(const QDomElement& element) override
    {
        const QLatin1String attribute(xml::valueAttribute);
        double stored = 0.0;
        // The base reads the element unchanged when the attribute is missing, does not parse, or
        // is a share up to 1, infinite or NaN; the form !(stored > 1.0) catches NaN. A stored 1
        // thus reads as full height and not as one percent.
        if (!element.hasAttribute(attribute) || !ValueTraits<double>::parse(element.attribute(attribute), stored)
            || !(stored > 1.0) || !std::isfinite(stored)) {
            BoundPairLeaf::fromXml(element);
            return;
        }
        QDomElement copy = element.cloneNode(true).toElement();
        // The percentage is rewritten as a share in a clone, so the base class reads one form of
        // value and the caller's document keeps the text it had.
        copy.setAttribute(attribute, ValueTraits<double>::toText(stored / hmi::param::units::L4));
        BoundPairLeaf::fromXml(copy);
    }
};
// Also the default of the upper depth bound, so a fresh pair is wide open from 0 to 1000.
constexpr double depthUpperLimit = 1000.0;

// --- listed value ------------------------------------------------------------------------------

// The attenuation threshold counts only while zones are detected by it (detection mode
// 0); otherwise its range is not asked for.
class AttenuationThresholdLeaf : public inspection::AnnotationDbAtt
{
public:
    using Defined::Defined;
    int checkRange(QString& message) const override
    {
        ParamSysLocker locker;
        const auto* mode = inspectionOf(this)->annotationDetectionMode();
        return int(mode->value()) == 0 ? Defined::checkRange(message) : 2;
    }
};

// Holds None, kept as NaN, or one of three numbers that depend on the product. values() builds the
// list from the product settings at each call, and both the rounding and the initial value search
// that list, so its order and contents decide what the leaf can take.
class ListedValueLeaf : public EncoderBoundLeaf<inspection::ListedValue>
{
public:
    using EncoderBoundLeaf::EncoderBoundLeaf;

    // Counts only for an acquisition that is not encoded.
    int checkRange(QString& message) const override
    {
        return isEncoded(this) ? 2 : Defined::checkRange(message);
    }

    // Invalid first, then the large, medium and small values of the product.
    NamedValueList values(bool /*onlyAccepted*/) const override
    {
        const QVector<double> numbers = listedNumbers();
        NamedValueList list;
        list << NamedValue(QCoreApplication::translate("InspectionNode::ListedValue", "None"),
                           std::numeric_limits<double>::quiet_NaN());
        // The index matches that of listedNumbers(), so label and number of an entry belong
        // together. A change to the order here needs the same change in listedKeyFormats and
        // listedFallbacks.
        const char* labels[3] = {QT_TRANSLATE_NOOP("InspectionNode::ListedValue", "Small"),
                                 QT_TRANSLATE_NOOP("InspectionNode::ListedValue", "Medium"),
                                 QT_TRANSLATE_NOOP("InspectionNode::ListedValue", "Large")};
        // Counts down so that the large value precedes the medium and small ones.
        // firstListedNotBelow() takes the first hit in this order, so turning the loop round would
        // change the results of rounding.
        for (int i = 2; i >= 0; --i)
            list << NamedValue(QCoreApplication::translate("InspectionNode::ListedValue", labels[i]), numbers[i]);
        return list;
    }
    // Index 1 is the medium value: 15 unless the product settings name another number.
    double defaultValue() const override { return listedNumbers()[1]; }
    // "None" is held as NaN, the only value of the leaf that is no number; the file
    // names it in a word of its own, and reads back the NaN of older files as None too.
    bool mayHoldNonFinite(const double& value) const override { return std::isnan(value); }
    QString toString() const override
    {
        ParamSysLocker locker(true);
        return std::isnan(value()) ? QLatin1String(noneText) : EncoderBoundLeaf::toString();
    }
    // As toString() gives it: None is a word, not the number's text.
    void setValueAttribute(hmi::param::XmlAttributes& attributes, QLatin1String name) const override
    {
        hmi::param::Leaf::setValueAttribute(attributes, name);
    }
    // Blanks around the word and its case do not matter, so " None " is read as NaN. Other text is
    // parsed by the base class.
    bool setFromString(const QString& text) override
    {
        if (text.trimmed().compare(QLatin1String(noneText), Qt::CaseInsensitive) == 0)
            return setValue(std::numeric_limits<double>::quiet_NaN());
        return EncoderBoundLeaf::setFromString(text);
    }
    // A listed value (None included) is its own rounding; any other goes to the first
    // listed value not below it. The setter rounds every value it is given.
    double rounded(const double& value) const override
    {
        // Nothing to round an infinite value to: it stays, and the range check refuses it.
        if (std::isinf(value))
            return value;
        // NaN compares equal to nothing, itself included, so the None entry is matched with isnan
        // on both sides. With fuzzyEqual alone a value of None would not be found in its own list.
        for (const NamedValue& entry : values(false)) {
            const double listed = entry.second.toDouble();
            if (std::isnan(listed) ? std::isnan(value) : fuzzyEqual(listed, value, tolerance))
                return listed;
        }
        return firstListedNotBelow(value);
    }
    // A null child asks about the leaf itself, which is inactive while the acquisition is encoded.
    // This goes with checkRange(), which does not apply the range in that case.
    bool isChildActive(const Param* child) const override
    {
        if (child)
            return Defined::isChildActive(child);
        return !isEncoded(this) && Defined::isChildActive(nullptr);
    }
    // The first listed value not below the default, else 0.
    void setInitialValue()
    {
        // The search follows list order. With the fallbacks the default is 15 and the first number
        // in the list is 25, which is already not below it, so the initial value is 25.
        const double initial = firstListedNotBelow(defaultValue());
        // Nothing is written when the leaf already holds the value, so the owning file is not
        // touched without a change.
        if (!isWriteProtected() && !fuzzyEqual(initial, value(), tolerance)) {
            touchOwningFile(this);
            setValue(initial);
        }
    }

private:
    static constexpr char noneText[] = "none";

    double firstListedNotBelow(double value) const
    {
        for (const NamedValue& entry : values(false)) {
            const double listed = entry.second.toDouble();
            // The comparison with NaN is false, so the leading None entry is passed over and the
            // search goes on with the numbers.
            if (listed > value || fuzzyEqual(listed, value, tolerance))
                return listed;
        }
        // Reached when the value lies above the whole list: 30 against 10, 15 and 25 gives 0.
        return 0.0;
    }

    QVector<double> listedNumbers() const
    {
        QHash<QString, QVariant> properties;
        int code = 0;
        // Without an owner the properties stay empty and the code stays 0, so the keys take the
        // "listed" prefix, none of them is found and the three fallbacks are returned.
        try {
            if (ConfigNode* config = configOf(this)) {
                properties = config->productProperties()->refreshedProperties();
                if (config->deviceCode())
                    code = config->deviceCode()->value();
            }
        } catch (const NoOwnerNodeException&) {
        }
        const QLatin1String prefix(listedPrefixes[code == listedPrefixCode ? 0 : 1]);
        QVector<double> numbers;
        for (int i = 0; i < 3; ++i) {
            bool ok = false;
            // A missing key yields an invalid variant, for which toInt() reports failure just as
            // for text that is no number. The fallback is taken per entry: a product that names
            // only a medium value of 12 gives 10, 12 and 25.
            const int number = properties.value(QString::fromLatin1(listedKeyFormats[i]).arg(prefix)).toInt(&ok);
            numbers << double(ok ? number : listedFallbacks[i]);
        }
        return numbers;
    }
};

// --- derived values -------------------------------------------------------------------------

class DefinitionCodeLeaf : public BoundLeaf<inspection::DefinitionCode, I::DeviceDefinitionPlace>
{
public:
    using BoundLeaf::BoundLeaf;

protected:
    bool recompute() const override
    {
        // There is no fallback here: without a definition the exception of definitionOf() leaves
        // recompute() and nothing is stored.
        const double scale = definitionOf(inspectionOf(this)->deviceDefinition())->scale.value();
        // 0 stands for a scale of 1 within the tolerance, 1 for a different scale.
        store(fuzzyEqual(scale, 1.0, tolerance) ? 0 : 1);
        return true;
    }
};

} // namespace

// The smaller of two spans decides: spanUnit / listedValue and the scan span. The result is
// spanNumerator divided by that span in units of spanUnit, so a smaller span gives a larger
// result. An encoded acquisition sets the first span to 0, the division then gives no finite
// number, and the function returns 0.
double combinedSpanOf(double listedValue, bool encoded, double scanSpan)
{
    // No scans add up to a span of 0, which would end as a divisor below. The early return keeps
    // that case apart from the arithmetic.
    if (fuzzyEqual(scanSpan, 0.0, tolerance))
        return 0.0;
    const double first = encoded ? 0.0 : InspectionNode::spanUnit / listedValue;
    // The comparison is written so that NaN loses. With None as the listed value, first is NaN,
    // the test is false and the scan span counts alone. std::min(first, scanSpan) would hand the
    // NaN on.
    const double smaller = first <= scanSpan ? first : scanSpan;
    const double combined = InspectionNode::spanNumerator / (smaller / InspectionNode::spanUnit);
    // No span to combine (an encoded acquisition has no first term): as for no scans.
    return std::isfinite(combined) ? combined : 0.0;
}

// The count weighted by the ratio of the factors: a count of 4 with factors 2 and 3 gives 4 * (3 /
// 2) = 6. A first factor of 0 or one that is not finite makes the scan contribute nothing, so one
// incomplete scan does not spoil the sum.
double spanShareOf(qint32 count, double firstFactor, double secondFactor)
{
    if (firstFactor == 0.0 || !std::isfinite(firstFactor))
        return 0.0;
    return double(count) * (secondFactor / firstFactor);
}

namespace {

// Gives an empty list without a configuration or its scan list, so the loops in the leaves below
// simply add nothing and their sums stay 0.
QList<Param*> scanElements(const Param* leaf)
{
    const ConfigNode* config = configOf(leaf);
    return config && config->scans() ? config->scans()->children() : QList<Param*>();
}

// Sums the first totals of the scans and follows them from within recompute(). The scan list is a
// source of the leaf, set by the node's constructor, so a new scan triggers a computation, and
// that computation starts to follow the new scan's total.
class ScanValueLeaf : public BoundLeaf<inspection::ScanValue, I::DeviceDefinitionPlace>
{
public:
    using BoundLeaf::BoundLeaf;

protected:
    bool recompute() const override
    {
        double sum = 0.0;
        for (const Param* element : scanElements(this)) {
            const InspectionScanValues values = InspectionScanValues::of(element);
            // recompute() is const, hence the cast. It runs again after each change, so the
            // dependency is added through the call that takes it once instead of piling up.
            if (values.firstTotal)
                const_cast<ScanValueLeaf*>(this)->stamp().addDependencyOnce(values.firstTotal);
            sum += InspectionScanValues::read(values.firstTotal);
        }
        store(sum);
        return true;
    }
};

// Sums the second totals of the scans. Unlike the scan value, it takes up its dependencies outside
// recompute(): in the constructor and again when the scan list reports a change.
class ScanSpanLeaf : public inspection::ScanSpan
{
public:
    ScanSpanLeaf(Param* parent, const QString& name, Param* scanList)
        : Defined(parent, name, LengthHolder)
        , m_scanList(scanList)
    {
        ParamSysLocker locker;
        if (scanList)
            addDependency(scanList);
        followScans();
    }
    void dependencyChanged(Param* source) override
    {
        // The second operand keeps a null source from matching a null list. New totals are
        // followed before the base class handles the change, so they are already watched when it
        // passes the news on.
        if (source == m_scanList && m_scanList)
            followScans();
        Defined::dependencyChanged(source);
    }

protected:
    bool recompute() const override
    {
        double sum = 0.0;
        for (const Param* element : scanElements(this))
            sum += InspectionScanValues::read(InspectionScanValues::of(element).secondTotal);
        store(sum);
        return true;
    }

private:
    void followScans()
    {
        if (!m_scanList)
            return;
        for (const Param* element : m_scanList->children()) {
            // The whole list is walked again after a change. Totals that are already followed are
            // not added twice, so no record of the known scans is needed.
            if (auto* total = InspectionScanValues::of(element).secondTotal)
                addDependencyOnce(total);
        }
    }

    // Not owned: the list belongs to the configuration, and it is null when the node was built
    // without one.
    Param* m_scanList;
};

// recompute() reads the listed value, the scan span and the encoder mode. The node's constructor
// adds these three as sources; a further input read here has to be added there as well, or the
// stored result would go stale when it changes.
class CombinedSpanLeaf : public inspection::CombinedSpan
{
public:
    using Defined::Defined;

protected:
    bool recompute() const override
    {
        const InspectionNode* node = inspectionOf(this);
        store(combinedSpanOf(node->listedValue()->value(), isEncoded(this), node->scanSpan()->value()));
        return true;
    }
};

class SpanValueLeaf : public inspection::SpanValue
{
public:
    using Defined::Defined;

protected:
    // Adds up spanShareOf() over the scans and scales the sum with the combined span. The three
    // leaves read from each scan are followed as they are met, since the scans can change while
    // this leaf lives.
    bool recompute() const override
    {
        auto* self = const_cast<SpanValueLeaf*>(this);
        double sum = 0.0;
        for (const Param* element : scanElements(this)) {
            const InspectionScanValues values = InspectionScanValues::of(element);
            // The casts give the three leaves one common type, which the braced list needs. A scan
            // may lack some of them, so null entries are skipped.
            for (Param* source : {static_cast<Param*>(values.firstFactor), static_cast<Param*>(values.secondFactor),
                                  static_cast<Param*>(values.count)})
                if (source)
                    self->stamp().addDependencyOnce(source);
            sum += spanShareOf(InspectionScanValues::read(values.count), InspectionScanValues::read(values.firstFactor),
                               InspectionScanValues::read(values.secondFactor));
        }
        const double combined = inspectionOf(this)->combinedSpan()->value();
        // Equal to spanScale * sum * combined / spanUnit. A combined span of 0 makes the inner
        // quotient infinite and the result 0, so an encoded acquisition ends at 0 without a branch
        // of its own.
        const double result = InspectionNode::spanScale * sum / (InspectionNode::spanUnit / combined);
        // Catches what the parts let through: spanShareOf() tests the first factor but not the
        // second, so a sum that is not finite is turned into 0 here.
        store(std::isfinite(result) ? result : 0.0);
        return true;
    }
};

class EncoderSpanLeaf : public inspection::EncoderSpan
{
public:
    using Defined::Defined;

protected:
    bool recompute() const override
    {
        const EncoderSetupNode* encoder = encoderOf(this);
        // Without an encoder the factor is 0 and so is the product. The same holds while the
        // acquisition is encoded, because the combined span is 0 then.
        const double third = encoder ? encoder->unencodedValue()->value() : 0.0;
        store(inspectionOf(this)->combinedSpan()->value() * third / InspectionNode::encoderSpanDivisor);
        return true;
    }
};

class IndexSpanLeaf : public inspection::IndexSpan
{
public:
    using Defined::Defined;

protected:
    bool recompute() const override
    {
        const EncoderSetupNode* encoder = encoderOf(this);
        const quint32 frames = encoder ? quint32(encoder->frameCount()->value()) : 0u;
        // The frame count times the scan value: 100 frames at a scan value of 0.5 give 50. Without
        // an encoder the frame count is 0.
        store(double(frames) * inspectionOf(this)->scanValue()->value());
        return true;
    }
};

// Follows the encoder: the frame count while encoded, 0 for a file without data.
class EncoderCodeLeaf : public inspection::EncoderCode
{
public:
    using Defined::Defined;
    void dependencyChanged(Param* source) override
    {
        // While notifications are blocked the value stays as it is, but the base class still hears
        // of the change.
        if (!notificationsBlocked())
            update();
        Defined::dependencyChanged(source);
    }
    // Also called at the end of the node's constructor: the dependencies report later changes and
    // not the state they were in when added, so the first value has to be fetched. Without an
    // encoder the value is left alone.
    void update()
    {
        ParamSysLocker locker;
        const ConfigNode* config = configOf(this);
        const EncoderSetupNode* encoder = config ? config->encoderSetup() : nullptr;
        if (!encoder)
            return;
        // A negative frame count is raised to 0 first, as the conversion to unsigned would turn it
        // into a huge number. When the acquisition is not encoded but the file has data, neither
        // branch applies and the value stays. The configuration is not null here, since the
        // encoder was reached through it.
        if (encoder->mode()->isValue1or2())
            setValue(quint32(std::max(0, encoder->frameCount()->value())));
        else if (!config->hasData()->value())
            setValue(0u);
    }
};

// The scan children the grid check reads: the elements used of the first probe and the
// selector.
constexpr int gridElementCountChild = 56;
// Both numbers are passed to ScanNode::child(), and hasSingleGridScan() casts what it gets. If the
// children of a scan are renumbered, these must follow, or the check reads another leaf or refuses
// the grid.
constexpr int gridSelectorChild = 26;

// 1 while the scan axis places its positions in cells; writing it sets that grid.
class AcquisitionCodeLeaf : public inspection::AcquisitionCode
{
public:
    AcquisitionCodeLeaf(Param* parent, const QString& name, Param* scanList, EncoderSetupNode* encoder)
        : Defined(parent, name)
        , m_scanList(scanList)
        , m_encoder(encoder)
    {
        ParamSysLocker locker;
        if (scanList)
            addDependency(scanList);
        if (encoder) {
            // The dependency goes onto the stamp directly, so invalidate() is called by hand after
            // it: a value computed before the addition must not be taken for current.
            stamp().addDependency(encoder->mode());
            invalidate();
            stamp().addDependency(encoder->scanAxis()->gridMode());
            invalidate();
        }
        followFirstScan();
    }
    // Lets go of the two scan leaves while the stamp and the observed pointers still exist.
    ~AcquisitionCodeLeaf() override
    {
        ParamSysLocker locker;
        forgetScan();
    }

    // Stores nothing itself: a code other than 0 switches the grid on, 0 switches it off. The leaf
    // follows that switch, so its own value is derived from it again by recompute(). Without an
    // encoder the call is refused.
    bool setValue(const qint32& value) override
    {
        ParamSysLocker locker;
        return m_encoder && m_encoder->scanAxis()->gridMode()->setValue(EncoderFlagEnum(value != 0 ? 1 : 0));
    }

    // Editable while the grid switch is, for itself, and not write-protected.
    bool isEditable() const override
    {
        ParamSysLocker locker;
        return m_encoder && m_encoder->scanAxis()->gridMode()->isEditable() && isChildActive(nullptr)
               && !isWriteProtected();
    }
    // Asked about itself with a null child, the leaf is active only with an encoder whose grid
    // switch is active too. isEditable() relies on this answer.
    bool isChildActive(const Param* child) const override
    {
        if (child)
            return Defined::isChildActive(child);
        ParamSysLocker locker;
        return m_encoder && m_encoder->scanAxis()->gridMode()->isActive() && Defined::isChildActive(nullptr);
    }
    // A grid in an encoded acquisition takes one scan of kind 2 or 3 with fewer than two
    // elements and selector 1; a grid on the second encoded mode none at all.
    int checkRange(QString& message) const override
    {
        ParamSysLocker locker;
        const qint32 code = value();
        const int mode = m_encoder ? int(m_encoder->mode()->value()) : 0;
        // The scans are tested before the mode. In mode 2 a grid is refused either way, but with
        // unsuitable scans the user reads about the scans, and with one suitable scan about the
        // mode. Without an encoder the mode counts as 0 and neither refusal applies.
        if (code == 1 && (mode == 1 || mode == 2) && !hasSingleGridScan()) {
            if (!message.isNull())
                message += QCoreApplication::translate("InspectionNode::AcquisitionCode",
                                                       "A grid acquisition needs a single scan of one element.");
            return 0;
        }
        if (code == 1 && mode == 2) {
            if (!message.isNull())
                message += QCoreApplication::translate("InspectionNode::AcquisitionCode",
                                                       "A grid acquisition is not available in this encoder mode.");
            return 0;
        }
        return Defined::checkRange(message);
    }

    // The first scan may change whenever the list does: its members are followed anew.
    void dependencyChanged(Param* source) override
    {
        if (source == m_scanList && m_scanList && !notificationsBlocked())
            followFirstScan();
        Defined::dependencyChanged(source);
    }

protected:
    bool recompute() const override
    {
        // The conditional takes the whole conjunction as its test, so a leaf without an encoder
        // stores 0.
        store(m_encoder && int(m_encoder->scanAxis()->gridMode()->value()) != 0 ? 1 : 0);
        return true;
    }

private:
    // The scans the grid counts: exactly one, of kind 2 or 3, using fewer than two
    // elements, with selector 1.
    bool hasSingleGridScan() const
    {
        // The count is tested before the first child is fetched, because childAt(0) throws on an
        // empty list.
        if (!m_scanList || m_scanList->childCount() != 1)
            return false;
        const ScanNode* scan = scanOf(m_scanList->childAt(0));
        if (!scan)
            return false;
        // A child of an unexpected type casts to null and fails the test below, so the grid is
        // refused and not granted on a guess.
        const auto* elements = dynamic_cast<const ValueLeaf<qint32>*>(scan->child(gridElementCountChild));
        const auto* selector = dynamic_cast<const ValueLeaf<qint32>*>(scan->child(gridSelectorChild));
        return elements && elements->value() < 2 && selector && selector->value() == 1 && scan->isKind2or3();
    }

    void forgetScan()
    {
        for (QPointer<Param>& member : m_observed) {
            // A leaf that was deleted meanwhile has already set its QPointer to null and needs no
            // removal. One that still lives must be taken off the stamp, or its changes would go
            // on reaching this leaf.
            if (member)
                stamp().removeDependency(member);
            member = nullptr;
        }
    }

    void followFirstScan()
    {
        Param* first = nullptr;
        try {
            if (m_scanList)
                first = m_scanList->childAt(0);
        } catch (const ParamNotFoundException&) {
            // No scan yet: only the list and the encoder are followed.
        }
        const InspectionScanValues values = InspectionScanValues::of(first);
        // A list change that leaves the first scan in place, such as a second scan added behind
        // it, ends here and does not invalidate the value.
        if (m_observed[0] == values.integerLeaf && m_observed[1] == values.optionLeaf)
            return;
        // Must come before the pointers are overwritten: forgetScan() finds the old leaves through
        // them and could not release them afterwards.
        forgetScan();
        m_observed[0] = values.integerLeaf;
        m_observed[1] = values.optionLeaf;
        for (const QPointer<Param>& member : m_observed) {
            if (member) {
                stamp().addDependency(member);
                invalidate();
            }
        }
    }

    Param* m_scanList;
    EncoderSetupNode* m_encoder;
    // The observed leaves belong to a scan and can be deleted while this leaf lives. QPointer
    // turns null then, where a plain pointer would dangle.
    QPointer<Param> m_observed[2];
};

// --- definition-bound references and values -----------------------------------------------------

} // namespace

// --- device definition reference ---------------------------------------------------------------

DeviceDefinitionRef::DeviceDefinitionRef(Param* parent, const QString& name, Param* identity)
    : inspection::DeviceDefinition(parent, name, deviceDefinitionContainer(), true, true)
    , m_identity(identity)
{
    ParamSysLocker locker;
    if (identity)
        addDependency(identity);
    // Chooses an entry at once so the reference does not start unset where a default exists. The
    // name is empty without an identity or without definitions; a later change of the identity
    // makes dependencyChanged() choose again.
    setChildName(defaultEntryName());
}

// Tries three choices in turn: the first entry if its definitionCount is 1, then the first
// identifier text that some entry carries, then the first entry of the container. The result is an
// empty name when there is no identity, when its notifications are blocked or when the container
// is empty.
QString DeviceDefinitionRef::defaultEntryName() const
{
    ParamSysLocker locker;
    Param* definitions = container();
    if (!m_identity || m_identity->notificationsBlocked() || !definitions || definitions->childCount() == 0)
        return QString();
    auto* current = dynamic_cast<model::DeviceDefinition*>(definitions->children().first());
    if (current && current->definitionCount.value() == 1)
        return current->objectName();
    // The texts form the outer loop, so the product's order outranks that of the container. With
    // the texts B, A and the entries A, B the entry B is chosen.
    for (const QString& text : identifierTexts()) {
        for (Param* child : definitions->children()) {
            auto* entry = dynamic_cast<model::DeviceDefinition*>(child);
            if (entry && entry->identifier.value() == text)
                return entry->objectName();
        }
    }
    return definitions->children().first()->objectName();
}

QStringList DeviceDefinitionRef::identifierTexts() const
{
    ParamSysLocker locker;
    const ConfigNode* config = nullptr;
    try {
        config = configOf(this);
    } catch (const NoOwnerNodeException&) {
    }
    if (!config)
        return {};
    ProductProperties* table = config->productProperties();
    // Fetched before the serial is taken, so that the serial also covers what the fetch may have
    // renewed.
    const QVariantHash properties = table->refreshedProperties();
    // The product id stands in for a missing entry, so its changes count too.
    const quint64 serial = qMax(table->latestSerial(false, false), config->productId()->latestSerial(false, false));
    // A stored serial of 0 means that nothing is cached yet. Otherwise the cached texts hold as
    // long as neither the properties nor the product id has a newer serial.
    if (m_identifierSerial != 0 && serial <= m_identifierSerial)
        return m_identifierTexts;
    const QVariant listed = properties.value(QLatin1String(identifierKey));
    // The product id replaces a missing entry, not an empty one: a product that lists no texts
    // keeps an empty list, and then no identifier matches.
    m_identifierTexts = listed.isValid() ? listed.toStringList() : QStringList{config->productId()->value()};
    // Raised to at least 1, because a serial of 0 would read as an empty cache and the texts would
    // be built anew at each call.
    m_identifierSerial = qMax<quint64>(serial, 1);
    return m_identifierTexts;
}

bool DeviceDefinitionRef::acceptsTarget(Param* child) const
{
    auto* entry = dynamic_cast<model::DeviceDefinition*>(child);
    if (!entry)
        return false;
    // A definitionCount of 2 stands in for a matching identifier. Whichever way an entry gets in,
    // it must also suit the product, have a name of valid length and be available.
    const bool accepted = entry->definitionCount.value() == 2 || identifierTexts().contains(entry->identifier.value());
    return accepted && suitsProduct(entry) && isNameLengthValid(this, entry) && entry->isAvailable();
}

bool DeviceDefinitionRef::suitsProduct(const model::DeviceDefinition* entry) const
{
    ParamSysLocker locker;
    const QStringList texts = entry->productTexts.value();
    // An entry without product texts fits whatever the product is. One with texts needs a product
    // to compare with, so it is refused when no configuration is found.
    if (texts.isEmpty())
        return true;
    const ConfigNode* config = nullptr;
    try {
        config = configOf(this);
    } catch (const NoOwnerNodeException&) {
    }
    return config && texts.contains(config->productId()->value());
}

void DeviceDefinitionRef::dependencyChanged(Param* source)
{
    // A change of identity can lead to another default entry. If the name was switched, the call
    // ends here; with an unchanged name, a file with data or another source the change goes on to
    // the base class.
    if (source == m_identity && !notificationsBlocked()) {
        ParamSysLocker locker;
        const ConfigNode* config = nullptr;
        try {
            config = configOf(this);
        } catch (const NoOwnerNodeException&) {
        }
        // A file with data keeps the definition it was recorded with.
        if (config && !config->hasData()->value() && setChildName(defaultEntryName()))
            return;
    }
    Defined::dependencyChanged(source);
}

// Finds the definition from a node anywhere below a configuration. Callers must expect
// ParamNotFoundException for a missing configuration, inspection or definition, and
// NoOwnerNodeException for a node without an owner.
DeviceDefinition* deviceDefinitionOf(const Param* node)
{
    ParamSysLocker locker;
    ConfigNode* config = configOf(node);
    if (!config || !config->inspection())
        throw ParamNotFoundException(node, QStringLiteral("inspection"));
    return definitionOf(config->inspection()->deviceDefinition());
}

// --- values the scans read from the definition --------------------------------------------------

template <typename Definition, typename T>
DefinitionValueLeaf<Definition, T>::DefinitionValueLeaf(Param* parent, const QString& name, ParamRef* reference,
                                                        const QString& path, Reader read, T fallback)
    : Definition(parent, name)
    , m_reference(reference)
    , m_read(read)
    , m_fallback(fallback)
{
    ParamSysLocker locker;
    if (reference)
        reference->bindPaths(this, {path});
}

// Keeps the pointer to its reference and does not search through the parent, because such a leaf
// may sit deeper than directly below the inspection node: the limit of a ScanSettingsBlock has the
// block as its parent. The reference has to outlive the leaf for this.
template <typename Definition, typename T>
DefinitionValueLeaf<Definition, T>::~DefinitionValueLeaf()
{
    try {
        ParamSysLocker locker;
        if (m_reference)
            m_reference->unbind(this);
    } catch (...) {
        logError(QStringLiteral("%1 could not unbind itself").arg(this->objectName()));
    }
}

template <typename Definition, typename T>
bool DefinitionValueLeaf<Definition, T>::recompute() const
{
    T value = m_fallback;
    try {
        // The definition is looked up anew at each computation and not kept, so the leaf follows
        // the reference when it points to another entry. Without a reference or a definition the
        // fallback is stored.
        if (m_reference)
            value = m_read(*definitionOf(m_reference));
    } catch (const ParamNotFoundException&) {
    }
    this->store(value);
    return true;
}

// The member bodies are in this source file, so other sources can link only against the
// combinations instantiated here. A new pairing of definition and type needs its own line.
template class DefinitionValueLeaf<inspection::ScanLimit, qint32>;
template class DefinitionValueLeaf<inspection::SampleMode, qint32>;
template class DefinitionValueLeaf<inspection::SettingLimit, double>;

ScanSettingsBlock::ScanSettingsBlock(Param* parent, const QString& name, ParamRef* reference, bool bound)
    : inspection::ScanSettingsBlock(parent, name)
{
    ParamSysLocker locker;
    // The path decides which changes are reported, the reader which value is read. Both have to
    // point to the same member, or a change would go unnoticed.
    const QString path = QStringLiteral("scanSettings/%1/settingLimit").arg(bound ? QStringLiteral("boundScans")
                                                                               : QStringLiteral("otherScans"));
    // The unary plus turns each lambda into a plain function pointer. Two lambdas have different
    // types, and the conditional operator needs a common one.
    const SettingLimitLeaf::Reader read = bound ? +[](const model::DeviceDefinition& d) { return d.boundScans.settingLimit.value(); }
                                             : +[](const model::DeviceDefinition& d) { return d.otherScans.settingLimit.value(); };
    m_settingLimit = new SettingLimitLeaf(this, QStringLiteral("settingLimit"), reference, path, read,
                                    InspectionNode::fallbackSettingLimit);
    // Whoever follows the block hears of a change of its values.
    addDependency(m_settingLimit);
}

void ScanSettingsBlock::dependencyChanged(Param* /*source*/)
{
    // The block has no value to compute, so a changed limit is passed on as a new serial. The
    // serial is set before the observers are told, so that one which compares serials finds the
    // new one.
    setSerial(nextSerial());
    notifyObservers();
}

ScanSettingsNode::ScanSettingsNode(Param* parent, const QString& name, ParamRef* reference)
    : inspection::ScanSettings(parent, name)
{
    ParamSysLocker locker;
    m_bound = new ScanSettingsBlock(this, QStringLiteral("boundScans"), reference, true);
    m_other = new ScanSettingsBlock(this, QStringLiteral("otherScans"), reference, false);
}

// --- stepped values ------------------------------------------------------------------------------

template <typename Definition>
SteppedLeaf<Definition>::SteppedLeaf(Param* parent, const QString& name, bool primary)
    : Definition(parent, name)
    , m_primary(primary)
{
    ParamSysLocker locker;
    // The reference is fetched through the node, so it has to be in its place before a stepped
    // leaf is made. The binding covers the step, the default and the table of the chosen side.
    inspectionOf(this)->deviceDefinition()->bindPaths(this, primary ? primaryStepPaths : secondaryStepPaths);
}

template <typename Definition>
SteppedLeaf<Definition>::~SteppedLeaf()
{
    unbindThroughParent(this, I::DeviceDefinitionPlace);
}

// Reads the definition at each call, so step and default follow a change of the entry at once.
// Without a definition the step is 1 and the default is fallbackDefault.
template <typename Definition>
double SteppedLeaf<Definition>::definitionValue(bool step) const
{
    ParamSysLocker locker(true);
    try {
        const model::DeviceDefinition* definition = definitionOf(inspectionOf(this)->deviceDefinition());
        const SteppedDefinition& values = m_primary ? definition->primary : definition->secondary;
        return step ? values.step.value() : values.initial.value();
    } catch (const ParamNotFoundException&) {
        return step ? 1.0 : fallbackDefault;
    }
}

template <typename Definition>
double SteppedLeaf<Definition>::step() const
{
    return definitionValue(true);
}

template <typename Definition>
double SteppedLeaf<Definition>::defaultValue() const
{
    return definitionValue(false);
}

// Brings the value to a whole number of steps and writes it if that differs from the current one.
// The magnitude is rounded and the sign put back, so 1.5 and -1.5 land equally far from 0. False
// means that nothing was written, be it for a refused value, write protection or no change.
template <typename Definition>
bool SteppedLeaf<Definition>::setValue(const double& value)
{
    // Infinity and NaN have no number of steps, and converting such a quotient to an integer would
    // be undefined.
    if (!std::isfinite(value))
        return false;
    const double step = this->step();
    double stepped = zeroStepValue;
    // A step of 0 allows no division. The leaf then takes zeroStepValue whatever number was passed
    // in.
    if (step != 0.0) {
        const double sign = value < 0.0 ? -1.0 : 1.0;
        // Amounts to |value| / step + roundingFraction, which the integer conversion below cuts
        // off. A value of -1.5 with a step of 0.5 gives 3 plus the fraction; with a fraction below
        // 1 this is cut to 3 and becomes -1.5 again.
        const double steps = (std::fabs(value) + step * roundingFraction) / step;
        // Beyond 2^63 steps (or without a number of steps) no whole count exists.
        if (!(steps >= 0.0) || steps >= 9223372036854775808.0)
            return false;
        // The conversion is defined because the test above has bounded the count.
        stepped = sign * step * double(quint64(steps));
    }
    {
        ParamSysLocker locker;
        // An exact match returns before the owning file is touched, so setting the same value
        // again does not mark the file. The lock is confined to this block and is released before
        // the touch.
        if (stepped == this->value())
            return false;
    }
    touchOwningFile(this);
    ParamSysLocker locker;
    // Compared again under the second lock, since the value may have changed in between. This
    // comparison uses the tolerance, so a difference from rounding alone is not written.
    if (this->isWriteProtected() || fuzzyEqual(this->value(), stepped, tolerance))
        return false;
    return Definition::setValue(stepped);
}

// As with the definition values above, the bodies are compiled only here, so a further stepped
// definition needs its own line.
template class SteppedLeaf<inspection::PrimaryStep>;
template class SteppedLeaf<inspection::SecondaryStep>;

// --- the inspection's name ---------------------------------------------------------------------

namespace {
// The names are marked for extraction under the context that valueText() passes to translate(). A
// name left without the mark would be shown untranslated.
constexpr const char* offeredNames[] = {
    QT_TRANSLATE_NOOP("InspectionNode::InspectionName", "Weld"),
    QT_TRANSLATE_NOOP("InspectionNode::InspectionName", "Corrosion"),
    QT_TRANSLATE_NOOP("InspectionNode::InspectionName", "Composite"),
    QT_TRANSLATE_NOOP("InspectionNode::InspectionName", "Forging"),
    QT_TRANSLATE_NOOP("InspectionNode::InspectionName", "Casting"),
    QT_TRANSLATE_NOOP("InspectionNode::InspectionName", "Bar"),
};
constexpr char defaultNameLabel[] = QT_TRANSLATE_NOOP("InspectionNode::InspectionName", "General");
constexpr char nameContext[] = "InspectionNode::InspectionName";
} // namespace

NamedValueList InspectionNameLeaf::values(bool /*onlyAccepted*/) const
{
    // Labels stay untranslated here; valueText translates the one shown.
    static const NamedValueList list = [] {
        NamedValueList entries;
        for (const char* name : offeredNames)
            entries << NamedValue(QString::fromLatin1(name), QString::fromLatin1(name));
        // Must stay the last entry, because defaultValue() takes the last one. Here the label
        // differs in source from the stored text, which comes from the definition's row.
        entries << NamedValue(QString::fromLatin1(defaultNameLabel), QString::fromUtf8(row().defaultString));
        return entries;
    }();
    return list;
}

QString InspectionNameLeaf::defaultValue() const
{
    return values(true).last().second.toString();
}

QString InspectionNameLeaf::infoText() const
{
    QString text = QCoreApplication::translate(nameContext, "The name of the inspection in ");
    try {
        ParamSysLocker locker;
        text += findOwningFile(this)->value().fileName();
    } catch (const Exception&) {
        // Outside a file the text names none.
    }
    return text;
}

QString InspectionNameLeaf::valueText() const
{
    const QString current = value();
    // The match is made on the stored text and the label is what gets translated. A name that is
    // not in the list is shown as it was entered.
    for (const NamedValue& entry : values(true))
        if (entry.second.toString() == current)
            return QCoreApplication::translate(nameContext, entry.first.toLatin1().constData());
    return current;
}

void InspectionNameLeaf::fromXml(const QDomElement& element)
{
    Defined::fromXml(element);
    if (value().isEmpty())
        setValue(defaultValue());
}

// --- the node ----------------------------------------------------------------------------------

InspectionNode::InspectionNode(Param* parent, const QString& name)
    : ModelNode(parent, name)
{
    ParamSysLocker locker;
    ConfigNode* config = nullptr;
    // A node can be built outside a configuration. The pointers below stay null then, and the
    // switch tests them before it adds a dependency, so the leaves exist but follow less.
    try {
        config = dynamic_cast<ConfigNode*>(findOwnerNode(parent));
    } catch (const NoOwnerNodeException&) {
    }
    Param* identity = config ? config->productProperties() : nullptr;
    Param* hasData = config ? config->hasData() : nullptr;
    Param* kind = config ? config->configurationKind() : nullptr;
    EncoderSetupNode* encoder = config ? config->encoderSetup() : nullptr;

    const DefinitionTable& table = I::table;
    try {
        for (int i = 0; i < table.placementCount; ++i) {
            // Entries are made in table order, and several cases fetch earlier children through
            // the node, such as deviceDefinition(), zoneTableList() or combinedSpan(). When the
            // table is reordered, a child has to stay behind those it reads here.
            const DefinitionPlacement& placement = table.placements[i];
            const QString key = QString::fromLatin1(placement.nodeName);
            Param* node = nullptr;
            switch (placement.place) {
            case I::DeviceDefinitionPlace: node = new DeviceDefinitionRef(this, key, identity); break;
            case I::OptionDefinitionPlace: {
                auto* reference = new inspection::OptionDefinition(this, key, optionDefinitionContainer(), true, true);
                reference->setChildName(QLatin1String(DeviceDefinitionNames::builtInOption));
                if (hasData)
                    reference->addDependency(hasData);
                node = reference;
                break;
            }
            case I::OptionActivePlace: {
                auto* leaf = new OptionActiveLeaf(this, key);
                optionDefinition()->bindPaths(leaf, {QLatin1String(lockedPath)});
                if (config && config->deviceCode())
                    leaf->addSource(config->deviceCode());
                node = leaf;
                break;
            }
            case I::InspectionNamePlace:
                node = createDefinition<InspectionNameLeaf>(this, key);
                break;
            case I::InfoText1Place: node = createDefinition<StoredTextLeaf<inspection::InfoText1>>(this, key); break;
            // Texts 2 to 5 are addressed as offsets from the first, so their places must remain
            // consecutive. The sixth has a place constant of its own.
            case I::InfoText1Place + 1: node = createDefinition<StoredTextLeaf<inspection::InfoText2>>(this, key); break;
            case I::InfoText1Place + 2: node = createDefinition<StoredTextLeaf<inspection::InfoText3>>(this, key); break;
            case I::InfoText1Place + 3: node = createDefinition<StoredTextLeaf<inspection::InfoText4>>(this, key); break;
            case I::InfoText1Place + 4: node = createDefinition<StoredTextLeaf<inspection::InfoText5>>(this, key); break;
            case I::InfoText6Place: node = createDefinition<StoredTextLeaf<inspection::InfoText6>>(this, key); break;
            case I::ProbeListPlace:
                node = new inspection::ProbeList(this, key, config ? config->probes() : nullptr);
                break;
            case I::ScanListPlace: node = new inspection::ScanList(this, key, config ? config->scans() : nullptr); break;
            case I::ProbeRangeLowPlace:
            case I::ProbeRangeHighPlace: {
                node = new ProbeRangeLeaf(this, key, placement.place == I::ProbeRangeLowPlace,
                                          config ? config->probes() : nullptr);
                break;
            }
            case I::ZoneTableListPlace: {
                auto* list = new ZoneTableList(this, key);
                if (kind)
                    list->bindingStamp().addDependency(kind);
                deviceDefinition()->bindPaths(&list->bindingStamp(), {QLatin1String(ZoneTableList::boundPath)});
                // The list is bound to the kind and the definition before its first rebuild, so a
                // change after that rebuild is already reported.
                list->rebuild();
                node = list;
                break;
            }
            case I::PrimaryStepPlace: {
                auto* leaf = new PrimaryStepLeaf(this, key, true);
                // Placed before its value is set, so that a lookup through the node finds the leaf
                // meanwhile. The handler at the end also deletes only what is in m_children: a
                // leaf whose setValue() threw would otherwise leak.
                m_children[placement.place] = leaf;
                if (kind)
                    leaf->addDependency(kind);
                leaf->addDependency(probeRangeLow());
                leaf->addDependency(zoneTableList());
                // Goes through the rounding setter, so the start value is 1 brought to the
                // definition's step and not necessarily 1 itself.
                leaf->setValue(1.0);
                node = leaf;
                break;
            }
            case I::SecondaryStepPlace: {
                auto* leaf = new SecondaryStepLeaf(this, key, false);
                m_children[placement.place] = leaf;
                leaf->setValue(leaf->defaultValue());
                node = leaf;
                break;
            }
            case I::InspectionModePlace: node = createDefinition<InspectionModeLeaf>(this, key); break;
            case I::AnnotationMinDepthPlace:
            case I::AnnotationMaxDepthPlace: {
                const bool lower = placement.place == I::AnnotationMinDepthPlace;
                auto* leaf = new DepthBoundLeaf(this, key, lower, depthUpperLimit, true);
                m_children[placement.place] = leaf;
                leaf->setValue(leaf->defaultValue());
                // The lower bound is created first and is available here, while the upper one does
                // not exist yet when the lower is made. The upper bound follows its partner
                // because its minimum is the partner's value.
                if (!lower)
                    leaf->addDependency(annotationMinDepth());
                node = leaf;
                break;
            }
            case I::AnnotationMinAmplPlace:
            case I::AnnotationMaxAmplPlace: {
                const bool lower = placement.place == I::AnnotationMinAmplPlace;
                auto* leaf = new AmplitudeBoundLeaf(this, key, lower, amplitudeUpperLimit, hmi::param::FractionHolder);
                m_children[placement.place] = leaf;
                leaf->setValue(leaf->defaultValue());
                if (!lower)
                    leaf->addDependency(annotationMinAmpl());
                node = leaf;
                break;
            }
            case I::AnnotationDbAttPlace: {
                auto* leaf = static_cast<AttenuationThresholdLeaf*>(
                    createDefinition<AttenuationThresholdLeaf, true>(this, key));
                leaf->setHolderUnit(LogRatio);
                node = leaf;
                break;
            }
            case I::ListedValuePlace: {
                auto* leaf = new ListedValueLeaf(this, key);
                m_children[placement.place] = leaf;
                if (encoder)
                    leaf->addDependency(encoder->mode());
                if (kind)
                    leaf->addDependency(kind);
                if (config)
                    leaf->addDependency(config->productId());
                // Called after the leaf has been placed and its dependencies added. The value
                // depends on the product, whose settings listedNumbers() reads through the
                // configuration.
                leaf->setInitialValue();
                node = leaf;
                break;
            }
            case I::DefinitionCodePlace: {
                auto* leaf = new DefinitionCodeLeaf(this, key);
                leaf->addSource(deviceDefinition());
                deviceDefinition()->bindPaths(leaf, {QLatin1String(scalePath)});
                node = leaf;
                break;
            }
            case I::ScanValuePlace: {
                auto* leaf = new ScanValueLeaf(this, key, LengthHolder);
                if (config && config->scans())
                    leaf->addSource(config->scans());
                deviceDefinition()->bindPaths(leaf, {QLatin1String(scalePath)});
                node = leaf;
                break;
            }
            case I::EncoderCodePlace: {
                auto* leaf = new EncoderCodeLeaf(this, key);
                if (encoder) {
                    leaf->addDependency(encoder->mode());
                    leaf->addDependency(encoder->frameCount());
                }
                if (hasData)
                    leaf->addDependency(hasData);
                node = leaf;
                break;
            }
            case I::ScanSpanPlace: {
                node = new ScanSpanLeaf(this, key, config ? config->scans() : nullptr);
                break;
            }
            case I::CombinedSpanPlace: {
                auto* leaf = new CombinedSpanLeaf(this, key, LengthHolder);
                leaf->addSource(listedValue());
                leaf->addSource(scanSpan());
                if (encoder)
                    leaf->addSource(encoder->mode());
                node = leaf;
                break;
            }
            case I::SpanValuePlace: {
                auto* leaf = new SpanValueLeaf(this, key);
                if (config && config->scans())
                    leaf->addSource(config->scans());
                leaf->addSource(combinedSpan());
                node = leaf;
                break;
            }
            case I::SourceListPlace: node = new SourceList(this, key, identity); break;
            case I::EncoderSpanPlace: {
                auto* leaf = new EncoderSpanLeaf(this, key, TimeHolder);
                leaf->setHolderUnit(TimeS);
                if (encoder) {
                    leaf->addSource(encoder->mode());
                    leaf->addSource(encoder->unencodedValue());
                }
                leaf->addSource(combinedSpan());
                node = leaf;
                break;
            }
            case I::IndexSpanPlace: {
                auto* leaf = new IndexSpanLeaf(this, key, LengthHolder);
                if (encoder) {
                    leaf->addSource(encoder->mode());
                    leaf->addSource(encoder->frameCount());
                }
                leaf->addSource(scanValue());
                node = leaf;
                break;
            }
            case I::AcquisitionCodePlace:
                node = new AcquisitionCodeLeaf(this, key, config ? config->scans() : nullptr, encoder);
                break;
            case I::ChannelListPlace: {
                m_children[placement.place] = node = new ChannelList(this, key);
                break;
            }
            case I::ZoneTableSelectionPlace: node = new ZoneTableSelection(this, key, zoneTableList()); break;
            case I::FirstScanLimitPlace:
            case I::SecondScanLimitPlace: {
                const bool first = placement.place == I::FirstScanLimitPlace;
                node = new ScanLimitLeaf(
                    this, key, deviceDefinition(), first ? QStringLiteral("scanLimits/first") : QStringLiteral("scanLimits/second"),
                    first ? +[](const model::DeviceDefinition& d) { return d.firstScanLimit.value(); }
                          : +[](const model::DeviceDefinition& d) { return d.secondScanLimit.value(); },
                    fallbackScanLimit);
                break;
            }
            case I::SampleModePlace:
                node = new SampleModeLeaf(this, key, deviceDefinition(), QStringLiteral("sampleMode"),
                                          [](const model::DeviceDefinition& d) { return d.sampleMode.value(); },
                                          fallbackSampleMode);
                break;
            case I::ScanSettingsPlace: node = new ScanSettingsNode(this, key, deviceDefinition()); break;
            case I::DevReferencePlace:
                node = new inspection::DevReference(this, key, devSection(), false, false);
                break;
            case I::StorageReferencePlace:
                node = new inspection::StorageReference(this, key, devSection(), false, false);
                break;
            // The remaining places need no wiring, so the table's own factory creates them.
            default: node = placement.create(this, key); break;
            }
            // For the leaves that were placed early this writes the same pointer again.
            m_children[placement.place] = node;
        }
        // Done after the loop, when both children exist whatever their order in the table.
        childAtPlace(I::SelectionDetailPlace)->addDependency(childAtPlace(I::SelectionCodePlace));
        if (identity)
            sourceList()->addDependency(identity);
        sourceList()->synchronise();
        channelList()->synchronise();
        // Sets the first value of the encoder code, which changes only through update() and has
        // heard of nothing so far. The cast holds because the switch above creates this type at
        // that place.
        static_cast<EncoderCodeLeaf*>(encoderCode())->update();
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the children made
        // so far are released here, in the same backward order. Places not reached yet hold null,
        // which delete accepts.
        for (int place = I::PlaceCount; place >= 1; --place) {
            delete m_children[place];
            m_children[place] = nullptr;
        }
        throw;
    }
}

InspectionNode::~InspectionNode()
{
    ParamSysLocker locker;
    // Last to first while the node is whole: the bound children reach their references
    // through it.
    for (int place = I::PlaceCount; place >= 1; --place) {
        delete m_children[place];
        // Emptied at once, because the leaves that go next still look up places through
        // childAtPlace() and would otherwise meet a deleted child.
        m_children[place] = nullptr;
    }
}

QString InspectionNode::defaultEntryName()
{
    return QString::fromLatin1(DevEntry::startupEntryName);
}

void InspectionNode::fromXml(const QDomElement& element)
{
    const int stored = readXmlVersion(element);
    if (stored == storedVersion) {
        ModelNode::fromXml(element);
        return;
    }
    // Elements of another version are read from a deep clone, so what is added for the base class
    // does not show up in the caller's document. From version 2 on the clone is passed on
    // unchanged.
    QDomElement copy = element.cloneNode(true).toElement();
    if (stored < 2) {
        // Version 1 had no zone tables.
        QDomElement zones = element.ownerDocument().createElement(zoneTableList()->objectName());
        // The added element has no entries but carries a version, so the base class finds a zone
        // table child as it would in a newer file.
        setXmlVersionAttribute(zones, 1);
        copy.appendChild(zones);
    }
    ModelNode::fromXml(copy);
}

bool InspectionNode::isChildAvailable(const Param* child) const
{
    ParamSysLocker locker;
    if (!child || !child->isActive())
        return false;
    const ConfigNode* config = nullptr;
    try {
        config = configOf(this);
    } catch (const NoOwnerNodeException&) {
    }
    // Kind 1 hides the secondary step and kind 2 the primary one. Without a configuration the kind
    // counts as 0, and both stay available.
    const int kind = config ? int(config->configurationKind()->value()) : 0;
    if (child == primaryStep())
        return kind != 2;
    if (child == secondaryStep())
        return kind != 1;
    return true;
}

bool InspectionNode::chooseAnnotationDetectionMode(int index)
{
    ParamSysLocker locker;
    auto* leaf = annotationDetectionMode();
    if (leaf->isWriteProtected())
        return false;
    // An index other than 0 selects mode 1. Mode 0 is the one in which the attenuation threshold
    // has its range checked.
    return leaf->setValue(AmplitudeDetectionModeEnum(index != 0 ? 1 : 0));
}

// Looks up the first table at the lower end of the probe range, while secondTableValue() uses the
// second table and the upper end. A missing definition or a failing lookup gives tableFallback, so
// callers need not handle exceptions.
double InspectionNode::firstTableValue() const
{
    try {
        return definitionOf(deviceDefinition())->firstTable.valueAt(probeRangeLow()->value());
    } catch (...) {
        return tableFallback;
    }
}

double InspectionNode::secondTableValue() const
{
    try {
        return definitionOf(deviceDefinition())->secondTable.valueAt(probeRangeHigh()->value());
    } catch (...) {
        return tableFallback;
    }
}

QStringList InspectionNode::identifierTexts() const
{
    return deviceDefinition()->identifierTexts();
}

} // namespace hmi::model
