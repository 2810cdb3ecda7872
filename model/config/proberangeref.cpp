/*
 * Resolves which range element a scan uses, either named outright or chosen from the value of the
 * scan's probe. The reference stores the chosen name, and its child leaf derives the effective
 * one: a copy of an explicit name, or the best match among the list's elements when the choice is
 * automatic. Changes of the choice or of the probe's value invalidate the derived name, except
 * while the configuration holds data; then the name stays as it is and is also the one taken from
 * a stored element. Elements of older versions are rewritten in place before the base class reads
 * them.
 */
#include "model/config/proberangeref.h"

#include "base/logger.h"
#include "base/numeric.h"
#include "model/config/keyedcurvetable.h"
#include "model/config/scanentry.h"
#include "model/config/scannode.h"
#include "model/config/scantextref.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/ownerlookup.h"
#include "param/paramsys.h"
#include "param/xmlcontext.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>

namespace hmi::model {

using namespace hmi::param;

namespace {

QString rangeText(const char* text)
{
    return QCoreApplication::translate("hmi::model::ProbeRangeRef", text);
}

// A node that must have a parent and has none: the common exception (code 3).
Exception missingParent(const Param* node, const char* what)
{
    // The argument fills the last piece only, so a percent sequence in a path or object name is
    // not taken for a placeholder.
    return Exception(node->path() + rangeText(": the ") + node->objectName() + rangeText(" has no %1").arg(QLatin1String(what)),
                     ValueError);
}

// |trunc(a − b)| on a difference clamped into what a score can hold, so that no double
// beyond the 32-bit range is ever converted; a difference that is not a number cannot score.
qint64 scoreTerm(double a, double value)
{
    const double difference = a - value;
    // A NaN would pass through the clamp unchanged, and converting it to an integer is undefined.
    if (std::isnan(difference))
        return ProbeRangeAutoName::noMatchScore;
    const double limit = ProbeRangeAutoName::noMatchScore;
    // The conversion cuts toward zero before the sign is dropped: 45.0 against 47.9 gives -2.9,
    // then -2, and scores 2.
    return std::abs(qint64(std::clamp(difference, -limit, limit)));
}

} // namespace

// The reserved name that stands for the automatic choice. It is compared with the reference's text
// and with the names of list elements, and it also serves as an attribute name when an older
// element is converted.
const QString& automaticRangeName()
{
    static const QString name = QStringLiteral("automatic");
    return name;
}

// --- range element --------------------------------------------------------------------

RangeElement::RangeElement(Param* parent, const QString& name)
    : ModelNode(parent, name)
    , rangeFlag(this, QStringLiteral("rangeFlag"), false)
    , exclusionFlag(this, QStringLiteral("exclusionFlag"), false)
    , lowValue(this, QStringLiteral("lowValue"), 0.0)
    , centreValue(this, QStringLiteral("centreValue"), 0.0)
    , highValue(this, QStringLiteral("highValue"), 0.0)
{
}

// --- the probe's value ----------------------------------------------------------------

double rangeValueOfScanProbe(const Param* node)
{
    ParamSysLocker locker;
    // The scan is looked up from the node's grandparent, so callers pass the reference itself and
    // not its automatic name leaf, which sits one level deeper.
    Param* holder = node && node->parentParam() ? node->parentParam()->parentParam() : nullptr;
    ScanNode* scan = holder ? scanOf(holder) : nullptr;
    if (!scan)
        throw ParamNotFoundException(rangeText("%1: no scan holds the range reference").arg(node ? node->path() : QString()));
    Param* probe = scan->probeRef().target();
    const auto* value = dynamic_cast<const ValueLeaf<double>*>(probe->child(QLatin1String(ScanTextRef::probeValuePath)));
    if (!value)
        throw Exception(rangeText("%1: the probe has no value to choose a range by").arg(probe->path()), ValueError);
    return value->value();
}

// --- automatic name -------------------------------------------------------------------

ProbeRangeAutoName::ProbeRangeAutoName(ProbeRangeRef* parent, const QString& name)
    : DerivedLeaf<QString>(parent, name)
{
    ParamSysLocker locker;
    // Two things can change the result: the choice held by the parent and the value of the scan's
    // probe. Outside a scan just the first is followed, and an automatic choice then fails in
    // recompute.
    addSource(parent);
    Param* holder = parent->parentParam() ? parent->parentParam()->parentParam() : nullptr;
    if (ScanNode* scan = holder ? scanOf(holder) : nullptr) {
        m_probeRef = &scan->probeRef();
        m_probeRef->bindPaths(&stamp(), {QLatin1String(ScanTextRef::probeValuePath)});
    }
}

ProbeRangeAutoName::~ProbeRangeAutoName()
{
    ParamSysLocker locker;
    // Undoes the constructor's binding, so that the probe reference does not keep the stamp of a
    // destroyed leaf. It is skipped while that reference is itself being destroyed.
    if (m_probeRef && !m_probeRef->isDestroying())
        m_probeRef->unbind(&stamp());
}

const QString& ProbeRangeAutoName::staticClassName()
{
    static const QString name = QLatin1String(storedClassName);
    return name;
}

const QString& ProbeRangeAutoName::staticTypeName()
{
    static const QString name = composeTypeName(DerivedLeaf<QString>::staticTypeName(), staticClassName());
    return name;
}

// Null when the parent is of another type. The callers treat that differently: isChildActive
// throws, toXml logs and still writes the value, fromXml reads nothing.
ProbeRangeRef* ProbeRangeAutoName::owner() const
{
    return dynamic_cast<ProbeRangeRef*>(parentParam());
}

// A missing configuration, a missing flag or a failing lookup counts as no data, so the name goes
// on being derived.
bool ProbeRangeAutoName::configurationHoldsData() const
{
    ParamSysLocker locker;
    try {
        auto* config = dynamic_cast<ConfigNode*>(findOwnerNode(parentParam()));
        return config && config->hasData() && config->hasData()->value();
    } catch (const Exception&) {
        return false;
    }
}

// Lower is better. The distance to the centre counts fully and the distances to both bounds
// together count a third. For bounds 40 and 60, centre 50 and value 47 this is 3 + (7 + 13) / 3 =
// 9 in integer division. Excluded or inactive elements get noMatchScore, and an element open at
// both ends gets the fixed unboundedScore.
qint32 ProbeRangeAutoName::rangeScore(double value, const RangeElement& element)
{
    if (element.exclusionFlag.value() || !element.isActive())
        return noMatchScore;
    const double low = element.lowValue.value();
    const double high = element.highValue.value();
    if (low == unboundedLow && high == double(noMatchScore))
        return unboundedScore;
    const qint64 score = scoreTerm(element.centreValue.value(), value)
                         + (scoreTerm(low, value) + scoreTerm(high, value)) / 3;
    // The sum of three large terms can exceed noMatchScore, so it is capped in 64 bits before it
    // is narrowed.
    return qint32(std::min<qint64>(score, noMatchScore));
}

// An element with rangeFlag set whose bounds enclose the value wins at once, in list order;
// otherwise the lowest score decides. If no element scores below noMatchScore, the first element's
// name is returned, even if that is the automatic entry. An empty list gives an empty name.
QString ProbeRangeAutoName::pickRangeElementName(double value, const QList<RangeElement*>& elements)
{
    if (elements.isEmpty())
        return QString();
    QString result = elements.first()->objectName();
    qint32 best = noMatchScore;
    for (const RangeElement* element : elements) {
        qint32 score = noMatchScore;
        if (element->objectName() != automaticRangeName()) {
            const double low = element->lowValue.value();
            const double high = element->highValue.value();
            // The upper bound has a tolerance and the lower one is exact. Where two flagged ranges
            // meet at a shared bound, the earlier one in the list takes the value.
            if (element->rangeFlag.value() && value >= low
                && (value <= high || fuzzyEqual(value, high, highBoundTolerance)))
                return element->objectName();
            score = rangeScore(value, *element);
        }
        // The strict comparison keeps the earlier element on a tie: scores 12, 9 and 9 choose the
        // second.
        if (best > score) {
            best = score;
            result = element->objectName();
        }
    }
    return result;
}

// An explicit choice is copied without reading the probe, so it works outside a scan too. If the
// probe's value or the list cannot be read, the stored name becomes empty and false reports the
// failure.
bool ProbeRangeAutoName::recompute() const
{
    ProbeRangeRef* reference = parentAs<ProbeRangeRef>();
    const QString chosen = reference->toString();
    if (chosen != automaticRangeName()) {
        store(chosen);
        return true;
    }
    try {
        const double value = rangeValueOfScanProbe(reference);
        auto* list = reference->container();
        if (!list)
            throw ParamNotFoundException(rangeText("%1: the range reference has no list").arg(reference->path()));
        QList<RangeElement*> elements;
        {
            ParamSysLocker locker;
            for (Param* child : list->children())
                if (auto* element = dynamic_cast<RangeElement*>(child))
                    elements.append(element);
        }
        store(pickRangeElementName(value, elements));
        return true;
    } catch (const Exception&) {
        store(QString());
        return false;
    }
}

// Sets the name from outside the derivation and marks it computed, so that the given text stands
// as the result. False means that the name was already the same.
bool ProbeRangeAutoName::assignValue(const QString& text)
{
    ParamSysLocker locker;
    if (value() == text)
        return false;
    store(text);
    markComputed();
    return true;
}

void ProbeRangeAutoName::dependencyChanged(Param* source)
{
    // Drops notifications that come back while followSource is invalidating this leaf, which would
    // otherwise re-enter it.
    if (m_reactionGuard)
        return;
    followSource(source);
}

void ProbeRangeAutoName::followSource(Param* /*source*/)
{
    // Once the configuration holds data, the name must stay the one the data belongs to, even if
    // the probe's value changes.
    if (configurationHoldsData())
        return;
    const QScopedValueRollback<bool> guard(m_reactionGuard, true);
    invalidate();
}

// The argument is ignored: the answer depends on whether the reference is automatic, since an
// explicit choice already shows its own name.
bool ProbeRangeAutoName::isChildActive(const Param* /*child*/) const
{
    ParamSysLocker locker;
    const ProbeRangeRef* reference = owner();
    if (!reference)
        throw missingParent(this, "range reference");
    return reference->isAutomatic() && DerivedLeaf<QString>::isChildActive(nullptr);
}

QDomElement ProbeRangeAutoName::toXml(XmlContext& context) const
{
    ParamSysLocker locker;
    const ProbeRangeRef* reference = owner();
    if (!reference)
        logError(rangeText("%1: the automatic range name has no reference; written with its value").arg(path()));
    // Under an automatic choice the name cannot be told from the reference's own text, so the
    // value is written. For an explicit choice it can be copied again from the reference.
    if (!reference || reference->isAutomatic())
        return valueXml(context);
    return plainXml(context);
}

void ProbeRangeAutoName::fromXml(const QDomElement& element)
{
    ParamSysLocker locker;
    const ProbeRangeRef* reference = owner();
    // The stored name counts only for an automatic choice in a configuration with data; otherwise
    // it is derived anew. Both the reference's text and the data flag must therefore be in place
    // before this element is read.
    if (!reference || !reference->isAutomatic() || !configurationHoldsData())
        return;
    if (element.hasAttribute(QLatin1String(xml::valueAttribute)))
        assignValue(element.attribute(QLatin1String(xml::valueAttribute)));
    Param::fromXml(element);
}

// --- reference ------------------------------------------------------------------------

ProbeRangeRef::ProbeRangeRef(Param* parent, const QString& name, Param* container)
    : TypedRef<RangeElement>(parent, name, container, false, false)
    , m_autoName(this, QLatin1String(autoNameChild))
{
}

ProbeRangeRef::~ProbeRangeRef() = default;

const QString& ProbeRangeRef::staticClassName()
{
    static const QString name = QLatin1String(storedClassName);
    return name;
}

const QString& ProbeRangeRef::staticTypeName()
{
    static const QString name = composeTypeName(TypedRef<RangeElement>::staticTypeName(), staticClassName());
    return name;
}

bool ProbeRangeRef::isAutomatic() const
{
    return toString() == automaticRangeName();
}

// Puts the label of the element picked by the automatic name leaf into the text, so asking for it
// can trigger the derivation. Throws when the reference has no list.
QString ProbeRangeRef::automaticText() const
{
    ParamSysLocker locker;
    const QString chosen = m_autoName.value();
    Param* list = container();
    if (!list)
        throw ParamNotFoundException(rangeText("%1: the range reference has no list").arg(path()));
    Param* element = list->child(chosen);
    return QCoreApplication::translate("hmi::model::ProbeRangeRef", "Automatic (%1)").arg(element->label(), 0, QLatin1Char(' '));
}

bool ProbeRangeRef::setValue(const QString& name)
{
    ParamSysLocker locker(false);
    // An equal name returns before the owning file is touched, so setting the same choice again
    // has no effect on it.
    if (name == toString())
        return false;
    touchOwningFile(this);
    return TypedRef<RangeElement>::setValue(name);
}

NamedValueList ProbeRangeRef::values(bool onlyAccepted) const
{
    ParamSysLocker locker;
    NamedValueList list = TypedRef<RangeElement>::values(onlyAccepted);
    if (isAutomatic() && !list.isEmpty())
        list.first().first = automaticText();
    return list;
}

QString ProbeRangeRef::displayText() const
{
    ParamSysLocker locker;
    if (isAutomatic())
        return automaticText();
    // An explicit name that does not resolve to an element is shown as its stored text instead of
    // failing.
    try {
        return target()->label();
    } catch (const Exception&) {
        return TextLeaf::displayText();
    }
}

bool ProbeRangeRef::acceptsTarget(Param* child) const
{
    if (!child || !child->isActive())
        return false;
    return TypedRef<RangeElement>::acceptsTarget(child);
}

int ProbeRangeRef::checkRange(QString& message) const
{
    ParamSysLocker locker;
    // The default name is answered with 2 before the base class checks the target, and the message
    // is left untouched.
    if (toString() == defaultValue())
        return 2;
    return TypedRef<RangeElement>::checkRange(message);
}

QDomElement ProbeRangeRef::toXml(XmlContext& context) const
{
    ParamSysLocker locker;
    if (Param* list = container()) {
        Param* owner = list->parentParam();
        if (!owner) {
            // This is logged and nothing more; control goes on to the normal writing below.
            logError(rangeText("%1: the list %2 has no owner; the reference is written with its value")
                         .arg(list->path(), list->objectName()));
        } else if (owner->hasChild(QLatin1String(KeyedCurveTable::lockedFlagName))) {
            const auto* flag = dynamic_cast<const BoolValueLeaf*>(owner->child(QLatin1String(KeyedCurveTable::lockedFlagName)));
            // While the list's owner has its locked flag set, a null element is returned in place
            // of the reference's value. An owner without the flag, or with one of another type,
            // leads to normal writing.
            if (flag && flag->value())
                return QDomElement();
        }
    }
    return TypedRef<RangeElement>::toXml(context);
}

bool ProbeRangeRef::convertOlderValue(const QDomElement& element)
{
    const QString attribute = QLatin1String(xml::valueAttribute);
    QString text = element.attribute(attribute);
    if (text.isEmpty())
        return false;
    // A QDomElement copy shares its node with the original, so the attributes set here change the
    // caller's element, which the base class reads next.
    QDomElement writable = element;
    // A name starting with a digit gets digitMarker in front and in place of each digitSeparator.
    if (text.at(0).isDigit()) {
        text.replace(QLatin1String(digitSeparator), QLatin1String(digitMarker));
        writable.setAttribute(attribute, QLatin1String(digitMarker) + text);
        return true;
    }
    if (text != QLatin1String(legacyAutomatic))
        return false;
    try {
        const double value = rangeValueOfScanProbe(this);
        // The band's name goes into a separate attribute, itself called by the automatic name; the
        // value attribute is set after the try, whether or not a band was found.
        writable.setAttribute(automaticRangeName(), probeBandName(value));
    } catch (const Exception&) {
        // Without a probe value no band is named; the choice is still the automatic one.
    }
    writable.setAttribute(attribute, automaticRangeName());
    return true;
}

void ProbeRangeRef::fromXml(const QDomElement& element)
{
    ParamSysLocker locker(false);
    const bool older = readXmlVersion(element) < storedVersion;
    // The conversion must come before the base class reads the element, or the old spelling would
    // be stored as the name.
    if (older)
        convertOlderValue(element);
    TypedRef<RangeElement>::fromXml(element);
    // An older name that still fits no element falls back to the default. A name from a current
    // element is kept even when it is not valid.
    if (older && !isValid())
        setValue(defaultValue());
}

} // namespace hmi::model
