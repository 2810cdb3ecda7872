#pragma once
// An open file whose part carries a chosen feature, for the profile, skip layer and
// part object tests.

#include "model/config/partnode.h"
#include "model/config/quadfeatures.h"
#include "model/document/confignode.h"
#include "model/document/tests/documentfixture.h"

namespace profiletest {

using namespace hmi;
using namespace hmi::model;
using namespace hmi::param;

struct ArcFlankValues
{
    double extent, inset, shift, offset;
};

// A new open file with a wall of thickness t and a feature of the kind; its file id.
inline QString openFile(double t, int kind)
{
    FileNode* file = documenttest::addFile();
    ParamSysLocker locker;
    PartNode* part = file->config()->part();
    part->thickness()->setValue(t);
    if (kind != 0)
        part->currentItem()->kind.setValue(PartFeatureKind(kind));
    return file->objectName();
}

inline PartNode* partOf(const QString& fileId)
{
    ParamSysLocker locker;
    return static_cast<FileNode*>(FilesSection::instance()->child(fileId))->config()->part();
}

inline QuadFeatureBase* featureOf(const QString& fileId)
{
    ParamSysLocker locker;
    return static_cast<QuadFeatureBase*>(partOf(fileId)->currentItem());
}

// Family B values of one quadrant, set in an order their bounds allow.
inline void setArcFlank(const QString& fileId, int quadrant, const ArcFlankValues& v)
{
    ParamSysLocker locker;
    auto* q = static_cast<QuadSegmentB*>(featureOf(fileId)->quadrants[quadrant]);
    // A setter answers false for the value it already holds: the values read back tell.
    q->extent->setValue(v.extent);
    q->inset->setValue(v.inset);
    q->shift->setValue(v.shift);
    q->offset->setValue(v.offset);
    QCOMPARE(q->extent->value(), v.extent);
    QCOMPARE(q->inset->value(), v.inset);
    QCOMPARE(q->shift->value(), v.shift);
    QCOMPARE(q->offset->value(), v.offset);
}

// Family A values of one quadrant.
inline void setStraightFlank(const QString& fileId, int quadrant, double offset, double angle)
{
    ParamSysLocker locker;
    auto* q = static_cast<QuadSegmentA*>(featureOf(fileId)->quadrants[quadrant]);
    q->offset->setValue(offset);
    q->angle->setValue(angle);
    QCOMPARE(q->offset->value(), offset);
    QCOMPARE(q->angle->value(), angle);
}

} // namespace profiletest
