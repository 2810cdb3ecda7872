#pragma once
// A derived double of a scan that follows the scan's first probe, the scan's rate base
// (child 79) and the inspection settings block the scan is bound to. Its value is a
// scan class's answer for its child number.

#include "param/derivedleaf.h"

#include <QPointer>
#include <QStringList>
#include <QVector>

namespace hmi::model {

class ScanNode;

// The nodes found below a base node at '/'-separated paths, observed by one node until
// released (or until either goes). Paths that lead nowhere are skipped.
class PathObservation
{
public:
    PathObservation() = default;
    PathObservation(const PathObservation&) = delete;
    PathObservation& operator=(const PathObservation&) = delete;
    ~PathObservation() { release(); }

    void observe(hmi::param::Param* observer, hmi::param::Param* base, const QStringList& paths);
    void release();
    int count() const { return m_sources.size(); }

private:
    QPointer<hmi::param::Param> m_observer;
    QVector<QPointer<hmi::param::Param>> m_sources;
};

// A derived double whose value a scan class answers for the child's number.
class ScanClassValueLeaf : public hmi::param::DerivedLeaf<double>
{
public:
    ScanClassValueLeaf(hmi::param::Param* parent, const QString& name, ScanNode* scan, int number);

    ScanNode* scan() const { return m_scan; }
    int number() const { return m_number; }

protected:
    bool recompute() const override;

private:
    ScanNode* m_scan;
    int m_number;
};

class ProbeBoundLeafBase : public ScanClassValueLeaf
{
public:
    // The probe path every probe-bound leaf follows.
    static const QStringList& probePaths();

    ProbeBoundLeafBase(hmi::param::Param* parent, const QString& name, ScanNode* scan, int number);
    ~ProbeBoundLeafBase() override;
};

} // namespace hmi::model
