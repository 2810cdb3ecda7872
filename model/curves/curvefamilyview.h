#pragma once
// A consistent copy of a sizing context's curve family for the length of one query, and
// the lookups over it: a parameter among the keys, an abscissa among a member's points,
// levels and abscissas at fractional positions, all linear in index space (member index
// u lies between members floor(u) and floor(u) + 1). Member 0 is treated apart: the
// searches start at 1 and a (fuzzy) zero parameter maps to it. Every index is checked:
// a member past the end is the empty record, a point of an empty member the origin.
//
// The sizing rules over the view (the curve's points, the near field, the reference
// parameter) read the context; the view never writes the family.
//
//     auto view = CurveFamilyView::make(holder);
//     double level = view->levelAt(parameter, abscissa);

#include "model/curves/curvepointlist.h"
#include "model/curves/sizingcontext.h"

#include <QSharedPointer>

namespace hmi::model {

// The context a sizing curve queries, shared with the curve's record.
struct SizingContextHolder
{
    QSharedPointer<SizingContext> context;
};

// y on the line through (x1, y1) and (x2, y2) at x; y1, with one error in the log, when
// x1 and x2 are (fuzzy) one.
double interpolateLinear(double x1, double x2, double y1, double y2, double x);
// The fractional index of x in the ascending list from start on (see the source); def
// when x lies above every element from start on.
double fractionalIndexOf(const QList<double>& list, int start, double x, double def);
// a with b's abscissas inside a's range interpolated in, clipped to b's range.
QList<Vector2> alignPointLists(const QList<Vector2>& a, const QList<Vector2>& b);
// a and b aligned on each other and blended at w (0 gives a, 1 gives b).
QList<Vector2> blendPointLists(const QList<Vector2>& a, const QList<Vector2>& b, double w);
// The first point and every point at least spacing beyond the last one kept.
AxisPointList thinPoints(const AxisPointList& points, double spacing);

class CurveFamilyView
{
public:
    // The family copied under the tree lock; a gone context gives an empty family.
    static QSharedPointer<CurveFamilyView> make(const SizingContextHolder& holder);
    CurveFamilyView(QSharedPointer<SizingContext> context, CurveFamily family);

    const CurveFamily& family() const { return m_family; }
    int size() const { return m_keys.size(); }
    double lastIndex() const { return double(size() - 1); }
    bool isAtOrPastLast(double x) const;
    // Key i; 0 past the ends.
    double parameterAt(int i) const;
    int countUpTo(double x) const;
    int indexBelow(double x) const;
    CurveRecord curveAt(int i) const;
    double lastPointIndex(int i) const;
    Vector2 pointAt(int i, int j) const;
    double firstMinimumLevel(int i) const;
    double firstMinimumLevelAt(double u) const;
    double levelAtPointIndex(int i, double t) const;
    double abscissaAt(double u, double t) const;
    double pointIndexOf(int i, double x) const;
    double parameterIndexOf(double p) const;
    // Both throw CurveError when the family has no member to evaluate.
    double curveLevelAt(int k, double x) const;
    double levelAt(double p, double x) const;
    double levelAtIndex(double u, double x) const;
    double minAbscissa(double p) const;
    double maxAbscissa(double p) const;
    AxisPointList shiftedPoints(double u, double dy, double k) const;

    // The sizing rules (they read the context; computePoints also stores the reference
    // level). Both throw CurveError for fewer than three points.
    AxisPointList computePoints() const;
    AxisPointList storedPoints(double parameter) const;
    // D²·f / (4·c); −1 when it cannot be given (no frequency, no positive velocity, a
    // result that is negative or no number).
    double nearFieldLength() const;
    // The family parameter of the calibration reference for the settings' mode; −1 when
    // not available.
    double referenceParameter() const;
    double computedReferenceParameter(double lambda, double position) const;

    const QSharedPointer<SizingContext>& context() const { return m_context; }

private:
    SizingContext& requiredContext() const;
    void requireMembers() const;
    double memberLevel(int i, double x) const;

    QSharedPointer<SizingContext> m_context;
    CurveFamily m_family;
    QList<double> m_keys;
    QList<CurveRecord> m_members;
};

// abscissa of the record's points at fractional point index t; 0 for an empty record.
double abscissaAtPointIndex(const CurveRecord& record, double t);

} // namespace hmi::model
