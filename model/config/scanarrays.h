#pragma once
// Data a scan computes rather than stores: the law table (one record per beam), the
// beam outline records, and the derived node that holds a pair of such arrays. The
// arrays are implicitly shared, so a reader's copy stays valid while the node
// recomputes or goes away.

#include "param/derivednodes.h"

#include <QVector>

namespace hmi::model {

// One beam of the law table: what the scan's rules, its type checks and its beam
// tables read.
struct LawRecord
{
    double exitPoint[3] = {0, 0, 0};
    double secondPoint[3] = {0, 0, 0};
    double endPoint[3] = {0, 0, 0};
    double alternativeEndPoint[3] = {0, 0, 0};
    double beamAngle = 0;
    int mode = 0;
    // The two position columns that the record searches look in.
    double position[2] = {0, 0};
    // Per element of the first and of the second probe: non-zero when the element fires.
    QVector<double> firstElements;
    QVector<double> secondElements;
};

// One beam's outline: two boundary points with their angles (and cosine, sine), the
// near and far points, the beam angle with its cosine and sine.
struct BeamOutlineRecord
{
    enum Field {
        Boundary1X = 0,
        Boundary2X = 6,
        NearZ = 14,
        FarZ = 17,
        FieldCount = 21
    };
    // The near and far points start as "missing".
    BeamOutlineRecord();
    static constexpr double missingPoint = -1.0e30;
    double values[FieldCount];
};

// A derived node holding two arrays that its recompute fills. A rollback only marks it
// for recomputation; the arrays are never restored.
template <typename Element>
class DerivedArrayParam : public hmi::param::DerivedParam
{
public:
    using DerivedParam::DerivedParam;

    QVector<Element> first() const
    {
        hmi::param::ParamSysLocker locker;
        return m_first;
    }
    QVector<Element> second() const
    {
        hmi::param::ParamSysLocker locker;
        return m_second;
    }

protected:
    QVector<Element> m_first;
    QVector<Element> m_second;
};

// The smallest and the largest of the first and seventh values of a table's first and
// last records; 0 for an empty table. The caller holds the tree lock.
double vectorExtentMin(const QVector<BeamOutlineRecord>& table);
double vectorExtentMax(const QVector<BeamOutlineRecord>& table);

} // namespace hmi::model
