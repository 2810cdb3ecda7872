#pragma once
// The amplitude curve of one beam derived from its scan's curve family: the member for
// the scan's family parameter (or the blend of its neighbours), shifted by the calibrated
// offsets and by a level term proportional to the distance, turned from levels into
// amplitudes and sampled like every sampled curve. It also answers the two sizing
// questions the cursors ask: which family parameter a measured amplitude stands for, and
// the calibration of the settings' offset at a cursor.
//
// The curve keeps no copy of the configuration: every query takes a fresh view of the
// family and reads the settings under the tree lock.
//
//     auto curve = node->item(beam).dynamicCast<SizingCurve>();
//     curve->refreshFromFamily();
//     double parameter = curve->equivalentParameter(abscissa, amplitude);

#include "model/curves/curvefamilyview.h"
#include "model/curves/itemmap.h"
#include "model/curves/sampledcurve.h"

#include <QCoreApplication> // Q_DECLARE_TR_FUNCTIONS

#include <memory>

namespace hmi::model {

// amplitude = fullAmplitude · dbBase^(−level / dbFactor), and back.
double levelToAmplitude(double level);
double amplitudeRatioToLevel(double ratio);

class SizingCurve : public SampledCurve
{
    Q_DECLARE_TR_FUNCTIONS(hmi::model::SizingCurve)
public:
    SizingCurve(int id, QSharedPointer<SizingContext> context, ItemOwner* listener,
                QSharedPointer<SizingContextHolder> holder);
    ~SizingCurve() override;

    using OwnedItemList::insertPoint;
    // Sorted insertion; the samples appear with the fourth point (fewer are no curve),
    // then the further curves and the listener. Answers the last point's position.
    int insertPoint(double position, int index, double amplitude) override;
    // The points again from the family: the number of points afterwards; 0, with one
    // warning in the log, when the family gives fewer than three.
    int refreshFromFamily();
    // With the scaled-curve mode 2 the further curve is the family's member for the
    // curve's factor, at the stored level; otherwise the scaled main curve.
    void rebuildFurtherCurve(quint8 curve) override;
    // The first point, where the family's member starts, stays where the family puts it.
    bool acceptsPointMove(int position, int count) const override { return 0 < position && position < count; }

    // The level of the family at parameter and abscissa; 0 when it cannot be evaluated
    // (a critical box tells why when showErrors is set).
    double levelAt(double abscissa, double parameter, bool showErrors) const;
    // The level of member k at abscissa; 0, with a warning in the log, when it cannot be
    // evaluated.
    double curveLevel(double abscissa, int member) const;

    // The family parameter whose level at abscissa differs from the current parameter's
    // by the level of amplitude; 0 (none) with one warning when no two members bracket it.
    double equivalentParameter(double abscissa, double amplitude) const;
    // Calibrates the settings' offset on a cursor at sample index with amplitude: 1 done,
    // 0 not attempted (amplitude off screen), −1 refused with a box shown.
    int calibrateReference(int index, double amplitude);

    double referenceDistance() const;
    const QSharedPointer<SizingContext>& context() const;

    static QString noReferenceText();
    static QString outOfRangeText();
    static QString calibratedText();

private:
    QSharedPointer<CurveFamilyView> view() const;

    struct Private;
    std::unique_ptr<Private> d;
};

// Makes the sizing curves of a node over its sizing context.
class SizingCurveFactory : public ItemFactory
{
public:
    QSharedPointer<OwnedItemList> create(int id, const QSharedPointer<AxisMapping>& axis,
                                         ItemOwner* owner) const override;
};

} // namespace hmi::model
