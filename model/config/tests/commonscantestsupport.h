#pragma once
// What the common scan tests share: a common scan whose flag source and beams the test
// chooses, scans added to a file's configuration, the modes a scan offers, and records.

#include "model/config/scankinds.h"
#include "model/config/scanlistnode.h"
#include "model/document/tests/documentfixture.h"

namespace commonscantest {

using namespace hmi::model;
using namespace hmi::param;

// A common scan whose flag source and beams the test chooses.
template <int Kind>
class TestScan : public ScanKindEntry<Kind>
{
public:
    TestScan(Param* parent, const QString& name, int laws = 0, bool flag = false)
        : ScanKindEntry<Kind>(parent, name)
        , m_laws(laws)
        , m_flag(flag)
    {
        this->completeConstruction();
    }
    bool computeLawRecords(QVector<LawRecord>& records) const override
    {
        records.resize(m_laws);
        return true;
    }
    bool flagSource() const override { return m_flag; }
    void setFlag(bool flag)
    {
        ParamSysLocker locker;
        m_flag = flag;
        this->flagLeaf().invalidate();
    }

private:
    int m_laws;
    bool m_flag;
};

inline ScanNodeCommon* addCommonScan(ConfigNode* config, int kind)
{
    ParamSysLocker locker;
    return dynamic_cast<ScanNodeCommon*>(scanOf(config->scans()->appendElement(scanClassNameForKind(ScanKind(kind)))));
}

template <int Kind>
inline TestScan<Kind>* addTestScan(ConfigNode* config, int laws = 0, bool flag = false)
{
    ParamSysLocker locker;
    return new TestScan<Kind>(config->scans(), QStringLiteral("scan%1").arg(config->scans()->childCount()), laws, flag);
}

inline QVector<int> offeredModes(const ScanModeLeaf& leaf)
{
    QVector<int> offered;
    for (int mode = 0; mode <= 5; ++mode)
        if (leaf.accepts(ScanModeLeaf::Mode(mode)))
            offered << mode;
    return offered;
}

inline LawRecordVector records(int count, double start, double end)
{
    LawRecordVector list;
    for (int i = 0; i < count; ++i) {
        StVectorPair record;
        record.shortField = qint16(10 + i);
        record.intField = 3 * i;
        record.first = {double(i), 0, start};
        record.second = {double(i), 0, end};
        list.append(record);
    }
    return list;
}

// The position window mapped over 100 samples with the reference at 5, from three
// captured paths 10 long whose law i was captured capturedAt(i) samples from the start.
template <int Kind, typename CapturedAt>
inline void mapPositions(TestScan<Kind>* scan, CapturedAt capturedAt)
{
    scan->rangeModeB.setValue(ScanCommonEnum(1));
    scan->sampleCount.setValue(100);
    scan->fitScale.setValue(scan->scaleValue().value());
    scan->positionReference.setValue(5.0);
    LawRecordVector list = records(3, 0.0, 10.0);
    for (int i = 0; i < list.size(); ++i)
        list[i].intField = capturedAt(i);
    scan->positionRecords.replaceRecords(list);
}


} // namespace commonscantest
