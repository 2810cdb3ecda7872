/*
 * Holds a scan's law records and derives per-law corrections from them. Edits run under
 * ParamSysLocker, alter m_current and then call changed(), which stamps a new serial and tells the
 * observers; commit and revert copy between m_current and m_committed. Both an XML read and the
 * capture-state leaf going to 0 pass through clear(). CorrectionList computes on demand instead:
 * corrections() checks the sources first, then refreshes the value through recompute() and the
 * rule.
 */
#include "model/config/lawrecordlist.h"

#include "param/paramsys.h"
#include "param/xmlcontext.h"

#include <QCoreApplication>

namespace hmi::model {

using hmi::param::ParamSysLocker;

LawRecordList::LawRecordList(hmi::param::Param* parent, const QString& name, CaptureState captureState,
                             ScanFacts scan)
    : ModelNode(parent, name)
    , m_captureState(std::move(captureState))
    , m_scan(std::move(scan))
{
    if (m_captureState.node)
        addDependency(m_captureState.node);
}

LawRecordVector LawRecordList::records() const
{
    ParamSysLocker locker;
    return m_current;
}

// Called with the lock held and m_current already altered, so an observer that asks for records()
// during the notification gets the new list.
void LawRecordList::changed()
{
    setSerial(hmi::param::nextSerial());
    notifyObservers();
}

void LawRecordList::clear()
{
    ParamSysLocker locker;
    m_current.clear();
    changed();
}

void LawRecordList::replaceRecords(const LawRecordVector& records,
                                   const std::function<LawRecordVector(const LawRecordVector&)>& merge)
{
    ParamSysLocker locker;
    // Two empty lists are the one case without a new serial or notification. With stored records,
    // merge runs even if the new list is empty.
    if (m_current.isEmpty() && records.isEmpty())
        return;
    m_current = m_current.isEmpty() ? records : merge(m_current);
    changed();
}

void LawRecordList::update(const std::function<void(LawRecordVector&)>& change)
{
    ParamSysLocker locker;
    change(m_current);
    changed();
}

bool LawRecordList::validate(QString& message) const
{
    {
        ParamSysLocker locker;
        // An empty list passes whatever the law count is. The lock ends with this block, before
        // the base class makes its own checks.
        if (!m_current.isEmpty() && m_scan.lawCount && m_current.size() != m_scan.lawCount()) {
            message = QCoreApplication::translate("LawRecords", "%1 holds %2 records for %3 laws.")
                          .arg(objectName())
                          .arg(m_current.size())
                          .arg(m_scan.lawCount());
            return false;
        }
    }
    return ModelNode::validate(message);
}

QDomElement LawRecordList::toXml(hmi::param::XmlContext& context) const
{
    ParamSysLocker locker;
    QDomElement element = ModelNode::toXml(context);
    QDomDocument document = context.document();
    writeLawRecords(document, element, m_scan.kindText ? m_scan.kindText() : QString(), m_current);
    return element;
}

void LawRecordList::fromXml(const QDomElement& element)
{
    if (hmi::param::XmlContext::levelOf(element) >= hmi::param::XmlContext::StateCopy)
        readRecords(element);
    else
        read(element);
}

void LawRecordList::readRecords(const QDomElement& element)
{
    ParamSysLocker locker;
    // Clearing first means that a failed read, or records stored under another kind, leave the
    // list empty instead of keeping the old records.
    clear();
    LawRecordVector read;
    readLawRecords(element, m_scan.kindText ? m_scan.kindText() : QString(), read);
    if (read.isEmpty())
        return;
    m_current = read;
    changed();
}

void LawRecordList::read(const QDomElement& element)
{
    ParamSysLocker locker;
    readRecords(element);
    if (!m_captureState.node)
        return;
    // Ending the read is not a capture ending: the records just read stay.
    m_ending = true;
    struct Reset
    {
        // The destructor runs on an exception too. A flag left true would stop later capture ends
        // from clearing the records.
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_ending};
    // Sets the leaf to 0, which can lead back into dependencyChanged() while m_ending is still
    // true.
    m_captureState.end();
}

void LawRecordList::dependencyChanged(hmi::param::Param* source)
{
    // clear() notifies by itself, so the end of a capture is not passed on to the base class.
    if (source == m_captureState.node && m_captureState.ended() && !m_ending) {
        clear();
        return;
    }
    ModelNode::dependencyChanged(source);
}

void LawRecordList::commit()
{
    m_committed = m_current;
    ModelNode::commit();
}

void LawRecordList::revert()
{
    m_current = m_committed;
    ModelNode::revert();
}

CorrectionList::CorrectionList(hmi::param::Param* parent, const QString& name,
                               const QVector<hmi::param::Param*>& sources, Rule rule)
    : CorrectionValues(parent, name)
    , m_rule(std::move(rule))
{
    ParamSysLocker locker;
    for (hmi::param::Param* source : sources)
        addSource(source);
}

QVector<double> CorrectionList::corrections()
{
    ParamSysLocker locker;
    // An invalid source (records that do not fit the scan's laws) is never computed
    // from, and what was computed before belongs to other records: nothing to correct by.
    if (!sourcesValid()) {
        // Done once for each invalid spell. The flag is set before the notification, so an
        // observer that asks again meanwhile just gets an empty list.
        if (!m_emptied) {
            m_emptied = true;
            valueRef().clear();
            m_error.clear();
            setInvalidText(QString());
            // Computed again once the sources are valid, whatever changed them.
            stamp().markStale();
            DerivedParam::dependencyChanged(this);
        }
        return {};
    }
    m_emptied = false;
    refresh();
    return value();
}

QString CorrectionList::errorText() const
{
    ParamSysLocker locker;
    return m_error;
}

bool CorrectionList::recompute()
{
    QVector<double> corrections;
    QString error;
    const bool computed = m_rule(corrections, error);
    // Whatever a failed rule has already put in the list is dropped, and its message serves both
    // errorText() and the invalid text.
    valueRef() = computed ? corrections : QVector<double>();
    m_error = computed ? QString() : error;
    setInvalidText(m_error.isEmpty() ? QString() : m_error);
    return computed;
}

} // namespace hmi::model
