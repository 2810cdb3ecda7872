#pragma once
// A scan's list of captured per-law records as a node: stored in the configuration XML,
// tied to a capture-state leaf (a capture that ends with the state 0 throws the records
// away) and checked against the scan's law count.

#include "model/config/lawrecords.h"
#include "model/config/modelnode.h"
#include "model/definitions/nodeclasses.h"
#include "param/computedvalue.h"
#include "param/valueleaf.h"

#include <functional>

namespace hmi::param {
template <>
struct StoredValueTypeName<QVector<double>>
{
    static constexpr char text[] = "QVector<double>";
};
} // namespace hmi::param

namespace hmi::model {

class LawRecordList : public ModelNode<LawRecordList, ScanMemberNode>
{
public:
    static constexpr char storedClassName[] = "model::LawRecordList";
    static constexpr int storedVersion = 1;
    // The scan's kind text, under which the records are stored, and its law count.
    struct ScanFacts
    {
        std::function<QString()> kindText;
        std::function<int()> lawCount;
    };

    // The leaf whose value 0 ends a capture: any value leaf of an integer or an
    // enumeration, or none.
    struct CaptureState
    {
        CaptureState() = default;
        CaptureState(std::nullptr_t) {}
        template <typename Leaf>
        CaptureState(Leaf* leaf)
            : node(leaf)
            , ended([leaf] { return int(leaf->value()) == 0; })
            , end([leaf] { leaf->setValue(typename Leaf::ValueType(0)); })
        {
        }
        hmi::param::Param* node = nullptr;
        std::function<bool()> ended;
        std::function<void()> end;
    };

    LawRecordList(hmi::param::Param* parent, const QString& name, CaptureState captureState, ScanFacts scan);

    LawRecordVector records() const;
    void clear();
    // An empty list takes the new records; otherwise they are merged by `merge`.
    void replaceRecords(const LawRecordVector& records,
                        const std::function<LawRecordVector(const LawRecordVector& current)>& merge);
    // Changes the records under the lock, then stamps and notifies once.
    void update(const std::function<void(LawRecordVector& records)>& change);

    bool validate(QString& message) const override;
    QDomElement toXml(hmi::param::XmlContext& context) const override;
    bool hasOwnXml() const override { return true; }
    // A file's list is read as `read` does; a state copy within the process only gives
    // back its records.
    void fromXml(const QDomElement& element) override;
    // Reads the stored records and ends the capture: the state goes to 0, and the
    // records just read stay.
    void read(const QDomElement& element);
    void dependencyChanged(hmi::param::Param* source) override;
    void commit() override;
    void revert() override;

private:
    void changed();
    void readRecords(const QDomElement& element);

    CaptureState m_captureState;
    ScanFacts m_scan;
    LawRecordVector m_current;
    LawRecordVector m_committed;
    bool m_ending = false;
};

// The per-law corrections derived from a record list and the scan values it is read
// with. A rule that cannot give finite corrections leaves the list empty and invalid,
// with the rule's message as the reason; while a source is invalid (a record list that
// does not fit the scan's laws) there are no corrections to apply.
using CorrectionValues = hmi::param::ComputedValue<QVector<double>>;
class CorrectionList : public CorrectionValues
{
public:
    using Rule = std::function<bool(QVector<double>& corrections, QString& error)>;
    CorrectionList(hmi::param::Param* parent, const QString& name, const QVector<hmi::param::Param*>& sources,
                   Rule rule);
    QVector<double> corrections();
    QString errorText() const;

protected:
    bool recompute() override;

private:
    Rule m_rule;
    QString m_error;
    // Emptied for an invalid source since the last computation.
    bool m_emptied = false;
};

} // namespace hmi::model
