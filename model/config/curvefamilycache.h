#pragma once
// The family of reference curves the sound-path geometry draws on: 39 curves of 44
// points, made from two fixed tables and scaled by two values of the configuration (a
// label scale and an abscissa scale). The family is built again only when a scale moves
// by more than 1e-9; callers get an implicitly shared copy, so repeated reads copy no
// curve. One owner reads it at a time.
//
// DataBoundValueParam is a value leaf whose stored value is taken from XML only in a
// file that holds acquisition data; elsewhere the stored value is ignored.

#include "base/eigenpointlist.h"
#include "param/valueleaf.h"

#include <memory>

namespace hmi::model {

class CurveFamilyCache
{
public:
    static constexpr int curveCount = 39;
    static constexpr int pointCount = 44;
    static constexpr double labelStep = 0.5;
    static constexpr double scaleTolerance = 1e-9;

    CurveFamilyCache();
    virtual ~CurveFamilyCache();
    CurveFamilyCache(const CurveFamilyCache&) = delete;
    CurveFamilyCache& operator=(const CurveFamilyCache&) = delete;

    // The family for the two scales, keyed by label (row × labelStep × labelScale); rows
    // that share a label keep the last one.
    EigenPointListMap curves(double labelScale, double abscissaScale);

    static double abscissa(int point);
    static double ordinate(int curve, int point);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

template <typename Base>
class DataBoundValueParam : public Base
{
public:
    using Base::Base;

    void fromXml(const QDomElement& element) override;
};

extern template class DataBoundValueParam<hmi::param::DoubleLeaf>;

} // namespace hmi::model
