/*
 * Keeps a configuration's scan list within the limits of the product settings. The settings table
 * is found through the list's owner; its total limit becomes the maximum count, and
 * dependencyChanged reads it again when the table changes. checkCount takes the settings afresh,
 * counts the scans by family, and tests limits, mixing and shared probes before the base class's
 * check. The list value is a separate integer with its own committed copy.
 */
#include "model/config/scanlistnode.h"

#include "model/document/confignode.h"
#include "model/document/productlimits.h"

#include <QCoreApplication>

namespace hmi::model {

using namespace hmi::param;

namespace {

constexpr int defaultTotalLimit = 4;
constexpr int defaultMultiBeamLimit = 4;
constexpr int defaultSingleBeamLimit = 2;

// Null when the owner is not a ConfigNode or the lookup throws; settingsOf then gives an empty
// hash, and the defaults of 4, 4 and 2, without mixing, apply.
ProductProperties* settingsTable(const Param* list)
{
    try {
        if (auto* config = dynamic_cast<ConfigNode*>(findOwnerNode(list)))
            return config->productProperties();
    } catch (const Exception&) {
    }
    return nullptr;
}

QHash<QString, QVariant> settingsOf(const Param* list)
{
    ProductProperties* table = settingsTable(list);
    if (!table)
        return {};
    return table->refreshedProperties();
}

QString scanListText(const char* text)
{
    return QCoreApplication::translate("hmi::model::ScanListNode", text);
}

} // namespace

ScanListNode::ScanListNode(Param* parent, const QString& name)
    : NamedList(parent, name)
    , m_constructedLimit(int(maximumCount()))
{
    ParamSysLocker locker;
    readLimit();
    if (ProductProperties* table = settingsTable(this))
        addDependency(table);
}

void ScanListNode::readLimit()
{
    setMaximumCount(uint(scanLimitOf(settingsOf(this))));
}

void ScanListNode::dependencyChanged(Param* source)
{
    if (source == settingsTable(this))
        readLimit();
    NamedList::dependencyChanged(source);
}

int ScanListNode::listValue() const
{
    ParamSysLocker locker;
    return m_listValue;
}

bool ScanListNode::setListValue(int value)
{
    ParamSysLocker locker(false);
    // An unchanged value returns early, so it causes no new serial and no notification.
    if (value == m_listValue)
        return false;
    m_listValue = value;
    setSerial(nextSerial());
    notifyObservers();
    return true;
}

void ScanListNode::commit()
{
    m_committedListValue = m_listValue;
    NamedList::commit();
}

void ScanListNode::revert()
{
    // Goes back to the value of the last commit, dropping what setListValue stored since.
    m_listValue = m_committedListValue;
    NamedList::revert();
}

bool ScanListNode::checkCount(bool checkAccess, QString* message) const
{
    QString none;
    QString& errorText = message ? *message : none;
    ParamSysLocker locker;
    int multiBeam = 0;
    int singleBeam = 0;
    for (Param* element : children()) {
        // An element without a scan counts as single-beam, so it uses up that limit and can
        // trigger the mixing refusal.
        ScanNode* scan = scanOf(element);
        (scan && scan->isKind0or1() ? multiBeam : singleBeam) += 1;
    }
    if (!checkScanCounts(settingsOf(this), multiBeam, singleBeam, errorText))
        return false;
    if (!checkProbeDuplicates(errorText))
        return false;
    return NamedList::checkCount(checkAccess, message);
}

int scanLimitOf(const QHash<QString, QVariant>& settings)
{
    // The default covers a missing key only; a stored value that does not convert to a number
    // reads as 0.
    return settings.value(QLatin1String(ScanListNode::totalLimitKey), defaultTotalLimit).toInt();
}

bool checkScanCounts(const QHash<QString, QVariant>& settings, int multiBeam, int singleBeam, QString& errorText)
{
    const bool mixing = settings.value(QLatin1String(ScanListNode::mixingKey), false).toBool();
    const int total = scanLimitOf(settings);
    const int multiBeamLimit = settings.value(QLatin1String(ScanListNode::multiBeamLimitKey), defaultMultiBeamLimit).toInt();
    const int singleBeamLimit =
        settings.value(QLatin1String(ScanListNode::singleBeamLimitKey), defaultSingleBeamLimit).toInt();
    const auto refuse = [&errorText](const QString& text) {
        if (!errorText.isNull())
            errorText = text;
        return false;
    };
    if (multiBeam > multiBeamLimit)
        return refuse(scanListText("No more than %1 phased-array or conventional scans are allowed.").arg(multiBeamLimit, 0, 10));
    if (singleBeam > singleBeamLimit)
        return refuse(scanListText("No more than %1 TOFD or pitch-catch scans are allowed.").arg(singleBeamLimit, 0, 10));
    // Each family can be within its limit and the sum still too large: with the default limits and
    // mixing allowed, 3 and 2 pass the tests above, but 5 exceeds 4.
    if (multiBeam + singleBeam > total)
        return refuse(scanListText("No more than %1 scans are allowed.").arg(total, 0, 10));
    // Mixing is false unless the settings say otherwise, so by default even one scan of each
    // family is refused.
    if (multiBeam > 0 && singleBeam > 0 && !mixing)
        return refuse(QCoreApplication::translate("hmi::model::ScanKinds",
                                                  "Phased-array and TOFD scans cannot be mixed on this instrument."));
    return true;
}

bool ScanListNode::checkProbeDuplicates(QString& errorText) const
{
    ParamSysLocker locker;
    const QList<Param*> elements = children();
    for (Param* a : elements) {
        ScanNode* first = scanOf(a);
        // Only a scan of kind 2 or 3 claims its probe for itself; scans of kind 0 or 1 may share
        // one. The inner loop runs over the whole list, so a clash is found whichever of the two
        // comes first.
        if (!first || !first->isKind2or3())
            continue;
        for (Param* b : elements) {
            ScanNode* second = scanOf(b);
            if (b == a || !second)
                continue;
            if (second->probeRef().value() == first->probeRef().value()) {
                if (!errorText.isNull())
                    errorText = scanListText("A TOFD or pitch-catch scan cannot share its probe with another scan.");
                return false;
            }
        }
    }
    return true;
}

} // namespace hmi::model
