#pragma once
// The values an annotation node holds beside its corner points: the box's extent along
// each data axis and its area in the view's plane (computed from the corners when read
// after a change), and the values the box cursor stores when it evaluates the data in
// the box (the amplitudes, the evaluated point, the box's leading value and its bounds).
// A stored value is unset until it is given one, and again after each invalidation; the
// annotation's texts show the not-applicable text for it meanwhile:
//
//     node->boundStart0.setValue(12.5);     // true, and no longer unset
//     node->invalidateEvaluation();          // every stored value unset again
//
// The classes are rows of AnnotationValueDefinitions over three bases.

#include "model/definitions/defined.h"
#include "model/state/annotationmeasurements.h"
#include "param/derivedleaf.h"
#include "param/valueleaf.h"

namespace hmi::model {

class AnnotationCursorNode;
class CursorNode;

// The flag of a value that has had none since it was last invalidated. Read and set
// under the tree lock; setting or clearing it tells nobody (the value's own change does).
class AnnotationUnsetFlag
{
public:
    // The attribute a stored value writes while it is unset ("1").
    static constexpr char xmlAttribute[] = "unset";

    virtual ~AnnotationUnsetFlag() = default;
    virtual bool isUnset() const { return m_unset; }
    virtual void markUnset() { m_unset = true; }

protected:
    void clearUnset() { m_unset = false; }

private:
    bool m_unset = false;
};

// A stored double of the evaluation. Its setter clears the unset flag whatever it then
// stores; it stores nothing while the leaf is write-protected or when the value equals the
// stored one within the model's tolerance (defaultTolerance). The flag is stored with the
// value, so that a saved annotation reads back as it was shown.
class AnnotationValueLeaf : public hmi::param::DoubleLeaf, public AnnotationUnsetFlag
{
public:
    AnnotationValueLeaf(hmi::param::Param* parent, const QString& name);

    bool setValue(const double& value) override;
    void addXmlAttributes(hmi::param::XmlAttributes& attributes, const hmi::param::XmlContext& context) const override;
    void fromXml(const QDomElement& element) override;
};

// The coordinate of a data axis (0 to 2) of a cursor's corner point (its scan point);
// null when the cursor has no such point.
hmi::param::ValueLeaf<double>* annotationCornerLeaf(const CursorNode& cursor, int corner, int axis);

// The distance along one data axis between corners 0 and 3; 0 unless the cursor has
// exactly four points. Follows the point count, and the two corners while there are four.
class AnnotationExtentLeaf : public hmi::param::DerivedLeaf<double>, public AnnotationUnsetFlag
{
public:
    AnnotationExtentLeaf(CursorNode* cursor, const QString& name, int axis);
    void dependencyChanged(hmi::param::Param* source) override;
    int axis() const { return m_axis; }

protected:
    bool recompute() const override;

private:
    void attachCorners();

    CursorNode* m_cursor;
    int m_axis;
};

// The box's area in the plane of the view's two axes, from the extents; 0 unless the
// cursor has exactly four points.
class AnnotationAreaLeaf : public hmi::param::DerivedLeaf<double>
{
public:
    AnnotationAreaLeaf(AnnotationCursorNode* node, const QString& name);
    void dependencyChanged(hmi::param::Param* source) override;

protected:
    bool recompute() const override;

private:
    void attachExtents();

    AnnotationCursorNode* m_node;
};

// The data axis (0 to 2) a view shows horizontally or vertically.
using AnnotationAxisLeaf = hmi::param::IntLeaf;

// The box's measurement record: its buffer is kept at the transaction's commit and put
// back when the transaction is rolled back.
class AnnotationBoxMeasurements : public AnnotationMeasurements
{
public:
    static constexpr char storedClassName[] = "model::AnnotationBoxMeasurements";

    using AnnotationMeasurements::AnnotationMeasurements;

    QString typeTag() const override { return staticClassName(); }
    QString className() const override { return staticClassName(); }
    QString typeName() const override { return staticTypeName(); }
    static const QString& staticClassName();
    static const QString& staticTypeName();
};

// X(Name, Base), in the order of the table's rows: the three extents, the area, the seven
// stored values of the evaluation, the bounds (one class per axis for the start and the
// end), the two view axes, and the box's further statistics (minimum, standard deviation,
// bonding ratio; added with the node's second version).
#define VORLAN_ANNOTATION_VALUE_DEFINITIONS(X)                                                                         \
    X(ExtentAxis0, AnnotationExtentLeaf)                                                                               \
    X(ExtentAxis1, AnnotationExtentLeaf)                                                                               \
    X(ExtentAxis2, AnnotationExtentLeaf)                                                                               \
    X(PlaneArea, AnnotationAreaLeaf)                                                                                   \
    X(EvalAmplitude1, AnnotationValueLeaf)                                                                             \
    X(EvalAmplitudeDb, AnnotationValueLeaf)                                                                            \
    X(EvalAmplitude2, AnnotationValueLeaf)                                                                             \
    X(EvalPosition0, AnnotationValueLeaf)                                                                              \
    X(EvalPosition1, AnnotationValueLeaf)                                                                              \
    X(EvalPosition2, AnnotationValueLeaf)                                                                              \
    X(EvalBoxValue, AnnotationValueLeaf)                                                                               \
    X(Bounds0, AnnotationValueLeaf)                                                                                    \
    X(Bounds1, AnnotationValueLeaf)                                                                                    \
    X(Bounds2, AnnotationValueLeaf)                                                                                    \
    X(HorizontalAxis, AnnotationAxisLeaf)                                                                              \
    X(VerticalAxis, AnnotationAxisLeaf)                                                                                \
    X(MinimumAmplitude, AnnotationValueLeaf)                                                                           \
    X(StandardDeviation, AnnotationValueLeaf)                                                                          \
    X(BondingRatio, AnnotationValueLeaf)

struct AnnotationValueDefinitions
{
    enum Row {
#define VORLAN_DEFINITION_ROW(Name, Base) Name,
        VORLAN_ANNOTATION_VALUE_DEFINITIONS(VORLAN_DEFINITION_ROW)
#undef VORLAN_DEFINITION_ROW
        RowCount
    };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;
};

namespace annotationvalue {
#define VORLAN_DEFINITION_CLASS(Name, Base)                                                                            \
    using Name = Defined<Base, AnnotationValueDefinitions, AnnotationValueDefinitions::Name>;
VORLAN_ANNOTATION_VALUE_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS
} // namespace annotationvalue

#define VORLAN_DEFINITION_EXTERN(Name, Base)                                                                           \
    VORLAN_DEFINED_EXTERN(Base, AnnotationValueDefinitions, AnnotationValueDefinitions::Name)
VORLAN_ANNOTATION_VALUE_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN

} // namespace hmi::model
