/*
 * Computes a fixed family of falling curves at compile time and serves it scaled by two factors.
 * curves() keeps the last family built together with its scales and answers from it until a scale
 * moves beyond the tolerance. The same file defines how a data-bound leaf reads its stored value,
 * which depends on the file that owns it.
 */
#include "model/config/curvefamilycache.h"

#include "base/numeric.h"
#include "model/document/filenode.h"
#include "param/paramsys.h"

#include <array>

namespace hmi::model {

using namespace hmi::param;

namespace {

using AbscissaTable = std::array<double, CurveFamilyCache::pointCount>;
using OrdinateTable = std::array<AbscissaTable, CurveFamilyCache::curveCount>;

// Abscissae from 0 to 4 in equal steps.
constexpr AbscissaTable makeAbscissae()
{
    AbscissaTable table{};
    // Dividing by pointCount - 1 puts the last of the 44 points exactly on 4; the step is 4 / 43,
    // about 0.093.
    for (int j = 0; j < CurveFamilyCache::pointCount; ++j)
        table[j] = 4.0 * j / (CurveFamilyCache::pointCount - 1);
    return table;
}

// Each curve falls from its own height like 1 / (1 + x²): row i starts at (i + 1) / 39.
constexpr OrdinateTable makeOrdinates(const AbscissaTable& abscissae)
{
    OrdinateTable table{};
    for (int i = 0; i < CurveFamilyCache::curveCount; ++i) {
        for (int j = 0; j < CurveFamilyCache::pointCount; ++j) {
            const double x = abscissae[j];
            // The last row starts at 39 / 39 = 1 and ends, at x = 4, at 1 / 17, about 0.059. The i
            // + 1.0 also keeps the division from being done in integers.
            table[i][j] = (i + 1.0) / CurveFamilyCache::curveCount / (1.0 + x * x);
        }
    }
    return table;
}

constexpr AbscissaTable abscissae = makeAbscissae();
constexpr OrdinateTable ordinates = makeOrdinates(abscissae);

} // namespace

struct CurveFamilyCache::Private
{
    EigenPointListMap family;
    double labelScale = 0.0;
    double abscissaScale = 0.0;
    // Scales of 0 equal the initial ones: the first read must still build.
    bool built = false;
};

CurveFamilyCache::CurveFamilyCache()
    : d(std::make_unique<Private>())
{
}

CurveFamilyCache::~CurveFamilyCache() = default;

double CurveFamilyCache::abscissa(int point)
{
    // at() throws std::out_of_range beyond the table; a negative index becomes a huge size_t and
    // is refused the same way.
    return abscissae.at(size_t(point));
}

double CurveFamilyCache::ordinate(int curve, int point)
{
    return ordinates.at(size_t(curve)).at(size_t(point));
}

EigenPointListMap CurveFamilyCache::curves(double labelScale, double abscissaScale)
{
    // The comparison is with the scales of the last build, not of the last call, so many tiny
    // changes cannot add up unnoticed.
    if (d->built && fuzzyEqual(labelScale, d->labelScale, scaleTolerance)
        && fuzzyEqual(abscissaScale, d->abscissaScale, scaleTolerance))
        return d->family;
    d->family.clear();
    d->labelScale = labelScale;
    d->abscissaScale = abscissaScale;
    EigenPointListMap family;
    for (int i = 0; i < curveCount; ++i) {
        // With a label scale of 2, row 3 gets the label 3 × 0.5 × 2 = 3. A label scale of 0 gives
        // every row the label 0, which leaves one curve in the map.
        const double label = i * labelStep * labelScale;
        EigenPointList curve(label);
        for (int j = 0; j < pointCount; ++j)
            curve.appendPoint(Vector2(abscissaScale * abscissae[size_t(j)], ordinates[size_t(i)][size_t(j)]));
        family.insert(label, curve);
    }
    d->family = family;
    d->built = true;
    return d->family;
}

template <typename Base>
void DataBoundValueParam<Base>::fromXml(const QDomElement& element)
{
    ParamSysLocker locker;
    bool withData = false;
    try {
        withData = findOwningFile(this)->hasData();
    } catch (const Exception&) {
        // Outside a file there is no data to bind the value to.
    }
    // Called outside the try block, so an error in reading the value itself still reaches the
    // caller.
    if (withData)
        Base::fromXml(element);
}

// Pairs with the extern template in the header. The member is defined here, so another Base needs
// its own instantiation line.
template class DataBoundValueParam<DoubleLeaf>;

} // namespace hmi::model
