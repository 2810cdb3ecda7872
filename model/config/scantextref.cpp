/*
 * Gives a reference a text: the name of the band in which the value of the scan's probe lies. A
 * change of that value, of the reference or of the configuration's first child reaches the text
 * leaf, whose recompute() asks the owner for the band name again. The reference in turn depends on
 * its text, and a flag cuts the loop this makes. When written to XML, the band is added if the
 * stored request asks for it.
 */
#include "model/config/scantextref.h"

#include "base/exception.h"
#include "model/config/scanentry.h"
#include "model/config/scannode.h"
#include "model/document/ownerlookup.h"
#include "param/paramsys.h"
#include "param/xmlcontext.h"

#include <QDomElement>
#include <QScopedValueRollback>

namespace hmi::model {

using namespace hmi::param;

const QMap<QString, QPair<double, double>>& probeBandMap()
{
    // Built once, at the first call. The map orders the bands by name, and a repeated name would
    // keep its last limits.
    static const QMap<QString, QPair<double, double>> bands = [] {
        QMap<QString, QPair<double, double>> map;
        for (const ProbeBand& band : probeBands)
            map.insert(QLatin1String(band.name), qMakePair(band.lower, band.upper));
        return map;
    }();
    return bands;
}

QString probeBandName(double value)
{
    const auto& bands = probeBandMap();
    for (auto it = bands.constBegin(); it != bands.constEnd(); ++it) {
        // Both ends belong to the band. Where bands meet, the first in name order wins: with B
        // from 1 to 2 and A from 2 to 3, the value 2 gives A. Outside all bands the result is a
        // null string.
        if (it.value().first <= value && value <= it.value().second)
            return it.key();
    }
    return QString();
}

ScanTextLeaf::ScanTextLeaf(ScanTextRef* owner, const QString& name)
    : DerivedLeaf<QString>(owner, name)
    , m_owner(owner)
{
}

bool ScanTextLeaf::recompute() const
{
    // An empty name is stored as well, so a lost probe clears the text instead of leaving the old
    // one.
    store(m_owner->bandName());
    return true;
}

ScanTextRef::ScanTextRef(Param* parent, const QString& name)
    : ParamRef(parent, name)
    , m_text(this, QLatin1String(textLeafName))
{
    ParamSysLocker locker;
    m_text.stamp().markStale();
    ScanNode* scan = scanOf(parent);
    if (scan) {
        m_probeRef = &scan->probeRef();
        // The binding is made for the leaf's stamp, and the destructor has to unbind that same
        // object.
        m_probeRef->bindPaths(&m_text.stamp(), {QLatin1String(probeValuePath)});
        m_bound = true;
    }
    try {
        Param* config = findOwnerNode(this);
        if (config->childCount() > 0)
            m_text.addDependency(config->childAt(0));
    } catch (const Exception&) {
        // Outside a configuration only the probe's value moves the text.
    }
    // These two lines make the reference and its text depend on each other; dependencyChanged()
    // stops the notice from circling.
    m_text.addDependency(this);
    addDependency(&m_text);
}

ScanTextRef::~ScanTextRef()
{
    // The text leaf is a member and goes right after this body, so its links must be cut first.
    ParamSysLocker locker;
    removeDependency(&m_text);
    if (m_probeRef && !m_probeRef->isDestroying())
        m_probeRef->unbind(&m_text.stamp());
}

QString ScanTextRef::text(Param* node)
{
    auto* reference = dynamic_cast<ScanTextRef*>(node);
    if (!reference)
        throw Exception(QStringLiteral("%1 is no scan text reference").arg(node ? node->path() : QStringLiteral("(none)")),
                        WrongTypeError);
    ParamSysLocker locker;
    return reference->m_text.value();
}

Param* ScanTextRef::probeValue() const
{
    // No reference, no target, no such child and a failed lookup all end as null, which bandName()
    // turns into an empty name.
    if (!m_probeRef)
        return nullptr;
    try {
        Param* probe = m_probeRef->target();
        return probe && probe->hasChild(QLatin1String(probeValuePath)) ? probe->child(QLatin1String(probeValuePath))
                                                                       : nullptr;
    } catch (const Exception&) {
        return nullptr;
    }
}

QString ScanTextRef::bandName() const
{
    ParamSysLocker locker;
    const auto* value = dynamic_cast<const ValueLeaf<double>*>(probeValue());
    return value ? probeBandName(value->value()) : QString();
}

void ScanTextRef::dependencyChanged(Param* source)
{
    // A notice that comes back through the text while one is being passed on is dropped. The
    // rollback clears the flag even if the base throws.
    if (m_passingOn)
        return;
    const QScopedValueRollback<bool> passing(m_passingOn, true);
    ParamRef::dependencyChanged(source);
}

QDomElement ScanTextRef::toXml(XmlContext& context) const
{
    QDomElement element = ParamRef::toXml(context);
    if (m_bandRequest.isEmpty())
        return element;
    element.setAttribute(QLatin1String(bandRequestAttribute), m_bandRequest);
    if (m_bandRequest == QLatin1String(bandMarker)) {
        const QString band = bandName();
        if (!band.isEmpty())
            element.setAttribute(QLatin1String(bandAttribute), band);
    }
    return element;
}

void ScanTextRef::fromXml(const QDomElement& element)
{
    // A missing attribute reads as empty, which toXml() takes as no request. A saved band is not
    // read back, since it is worked out anew from the probe.
    m_bandRequest = element.attribute(QLatin1String(bandRequestAttribute));
    ParamRef::fromXml(element);
}

QString ScanTextRef::typeTag() const
{
    return QLatin1String(storedClassName);
}

QString ScanTextRef::className() const
{
    return QLatin1String(storedClassName);
}

const ModelTypeRow& scanTextRefRegistration()
{
    // The search runs once. If it throws, the static stays unset and the next call searches again.
    static const ModelTypeRow* const registration = [] {
        int count = 0;
        const ModelTypeRow* rows = modelTypeRows(&count);
        for (int i = 0; i < count; ++i) {
            if (qstrcmp(rows[i].key, ScanTextRef::storedClassName) == 0)
                return &rows[i];
        }
        throw Exception(QStringLiteral("The model's types do not register the scan text reference"), InternalError);
    }();
    return *registration;
}

} // namespace hmi::model
