#pragma once
// The state of one cursor: its kind and id, its points, lock, colour and flags, the view
// it belongs to and what it reads of the scan that view shows. Cursors, views and
// annotations each make one in a list of their file's worker, whose view list the
// cursor's view reference searches:
//
//     auto* cursor = new CursorNode(worker->itemsA, QStringLiteral("c1"), -1, 5, styles, "view1");
//     cursor->pointCount->setValue(2);
//     {
//         CursorUpdateScope scope(*cursor, 0);   // group moves and ordering at the end
//         cursor->point(0)->setPosition(x, y, z);
//     }

#include "model/config/modelnode.h"
#include "model/state/annotationmeasurements.h"
#include "model/state/cursorkinds.h"
#include "model/state/cursornodedefinitions.h"
#include "model/state/stateparameters.h"
#include "model/state/style.h"
#include "param/derivedleaf.h"

#include <QPointer>

#include <atomic>

namespace hmi::model {

class CursorNode;
class ScanNode;
class ScanValuesRecord;
class ViewNode;

// The process-wide counter of object ids, shared with the layout code: whoever makes an
// object with id -1 increments it and takes the new value.
std::atomic<int>& nextObjectId();

// The cursor's flags are of two families (statedef::CursorFlagARow and CursorFlagBRow);
// every child has a class of its own, a row of StateDefinitions, or, for its id and its
// two texts, of CursorNodeDefinitions.

// The repositioning switch: a change puts every point where it may be.
class RepositionFlagLeaf : public statedef::CursorFlagBRow
{
public:
    RepositionFlagLeaf(CursorNode* cursor, const QString& name);
    bool setValue(const bool& value) override;

private:
    CursorNode* m_cursor;
};

// Whether the cursor's points follow the view.
class FollowsViewLeaf : public statedef::CursorFlagBRow
{
public:
    using statedef::CursorFlagBRow::CursorFlagBRow;
    bool setValue(const bool& value) override { return statedef::CursorFlagBRow::setValue(value); }
};

// Whether a view follows this cursor (a view's followed or secondary cursor names it).
class ViewLinkStateLeaf : public hmi::param::DerivedLeaf<bool>
{
public:
    ViewLinkStateLeaf(CursorNode* cursor, const QString& name);
    void dependencyChanged(hmi::param::Param* source) override;

protected:
    bool recompute() const override;

private:
    void attachViews();

    CursorNode* m_cursor;
    bool m_ownChange = false;
};

// A copy of a member of the scan's values record.
class ScanValueCopyLeaf : public hmi::param::DerivedLeaf<double>
{
public:
    ScanValueCopyLeaf(CursorNode* cursor, const QString& name);

protected:
    bool recompute() const override;

private:
    CursorNode* m_cursor;
};

// 2 for an annotation cursor, else a member of the scan's values record.
class ScanIntValueLeaf : public hmi::param::DerivedLeaf<qint32>
{
public:
    ScanIntValueLeaf(CursorNode* cursor, const QString& name);

protected:
    bool recompute() const override;

private:
    CursorNode* m_cursor;
};

// A gate's width (the distance of its two points), or the length of a freehand cursor.
class WidthLeaf : public hmi::param::DoubleLeaf
{
public:
    static constexpr double fixedMaximum = 1.0e6;

    WidthLeaf(CursorNode* cursor, const QString& name);
    QString label() const override;
    QString infoText() const override;
    // Active for gates and annotations, else as the cursor says.
    bool isChildActive(const hmi::param::Param* child) const override;
    double maximum() const override;
    bool setValue(const double& value) override;
    void dependencyChanged(hmi::param::Param* source) override;

private:
    CursorNode* m_cursor;
};

// The length of a freehand cursor: the distance of its two points.
class LengthLeaf : public hmi::param::DerivedLeaf<double>
{
public:
    LengthLeaf(CursorNode* cursor, const QString& name);
    void dependencyChanged(hmi::param::Param* source) override;

protected:
    bool recompute() const override;

private:
    CursorNode* m_cursor;
};

// A value the report reads of the cursor, computed from some of the cursor's children
// (its sources) and never stored. Row is the definition of the child, compute reads the
// cursor and sources names the children it reads.
template <typename Row, typename Row::ValueType (*compute)(const CursorNode&),
          hmi::param::Param* (*const* sources)(CursorNode&), int sourceCount>
class CursorReadingLeaf : public Row
{
public:
    CursorReadingLeaf(CursorNode* cursor, const QString& name);

protected:
    bool recompute() const override;

private:
    CursorNode* m_cursor;
};

namespace cursorreadings {
using Source = hmi::param::Param* (*)(CursorNode&);
// "P1" to "Pn" for the points of a placed cursor, then "M" while it measures and its last
// measurement found a sample; empty for a cursor without readings.
QString record(const CursorNode& cursor);
extern const Source recordSources[4];
// A locked cursor is the fixed reference others are measured from: never the first of a
// difference.
bool pairing(const CursorNode& cursor);
extern const Source pairingSources[1];
// The points the report lists: those of a placed cursor, none before.
qint32 reported(const CursorNode& cursor);
extern const Source reportedSources[2];
} // namespace cursorreadings

using MeasurementRecordLeaf
    = CursorReadingLeaf<cursornodedef::MeasurementRecord, &cursorreadings::record, cursorreadings::recordSources, 4>;
using PairingFlagLeaf
    = CursorReadingLeaf<cursornodedef::PairingFlag, &cursorreadings::pairing, cursorreadings::pairingSources, 1>;
using ReportFlagLeaf
    = CursorReadingLeaf<cursornodedef::ReportFlag, &cursorreadings::reported, cursorreadings::reportedSources, 2>;

// Whether the scan's flag applies: not accessible while the scan's unit bound is set.
class ScanFlagStateLeaf : public statedef::CursorFlagARow
{
public:
    ScanFlagStateLeaf(CursorNode* cursor, const QString& name);
    bool isAccessibleForScan() const;
    // The leaf's accessibility (and so its validity) is isAccessibleForScan(); a refusal
    // is said in a non-null message.
    int validityMode(QString& message) const override;

private:
    CursorNode* m_cursor;
};

// A text that reads two older stored texts (legacyTexts) as its default.
template <typename Base>
class LegacyTextLeaf : public Base
{
public:
    static constexpr const char* legacyTexts[2] = {"Measurement", "Measures"};

    using Base::Base;
    void fromXml(const QDomElement& element) override;
};

using CursorPointList = ElementTypeCheck<CursorMeasurements>;

// The cursor children whose texts come from cursorTexts.
using CursorKindText = TextedLeaf<hmi::param::IntLeaf, cursorTexts::kindLabel, cursorTexts::kindInfo>;
using LockedText = TextedLeaf<statedef::CursorFlagARow, cursorTexts::lockLabel, cursorTexts::lockInfo>;
using CursorColorText = TextedLeaf<hmi::param::IntLeaf, cursorTexts::colorLabel, cursorTexts::colorInfo>;

// The classes of the cursor's children that complete a class with behaviour.
namespace cursordef {
#define VORLAN_DEFINITION_CLASS(Name, Base) using Name##Row = Defined<Base, StateDefinitions, StateDefinitions::Name>;
VORLAN_CURSOR_STATE_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS
} // namespace cursordef

#define VORLAN_DEFINITION_EXTERN(Name, Base)                                                                           \
    VORLAN_DEFINED_EXTERN(Base, StateDefinitions, StateDefinitions::Name)
VORLAN_CURSOR_STATE_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN

// The level every cursor node stands on: one step of its type path, nothing else.
class CursorNodeBase : public ModelNode<CursorNodeBase>
{
public:
    static constexpr char storedClassName[] = "model::CursorNodeBase";
    static constexpr int storedVersion = 1;
    using ModelNode<CursorNodeBase>::ModelNode;
};

class CursorNode : public ModelNode<CursorNode, CursorNodeBase>
{
    // The node viewRef named when view() last asked, and that node as a view (null when
    // it is none); guarded, so that a node made where a gone one was is tested anew.
    // Declared before the children: they ask for the view while they are built.
    mutable QPointer<hmi::param::Param> m_viewTarget;
    mutable ViewNode* m_view = nullptr;
    // The values record of the scan valuesRecordOrNull() last found one for: guarded, as
    // the record goes with its scan's entry.
    mutable const ScanNode* m_valuesScan = nullptr;
    mutable QPointer<ScanValuesRecord> m_values;

public:
    static constexpr char storedClassName[] = "model::CursorNode";
    static constexpr int storedVersion = 1;
    // The kinds with rules of their own.
    enum Kind {
        AngularKind = 3,
        FreehandKind = 4,
        GateKind = 5,
        RectBoxKind = 6,
        AngularBoxKind = 7,
        ScanGateKind = 15,
        // The kind of an annotation's box.
        BoxKind = RectBoxKind
    };

    // id -1 takes the next object id; viewId names the view in the file's view list.
    CursorNode(hmi::param::Param* parent, const QString& name, int id, int kind, const StylePair& styles,
               const QString& viewId);
    ~CursorNode() override;

    // The scan the cursor's view shows; Exception code 1 without a view or scan.
    ScanNode* scan() const;
    // The values record of that scan; null without a view, scan or record. Every point
    // asks on every move: a record found is kept while the view shows its scan.
    ScanValuesRecord* valuesRecordOrNull() const;
    // The view node the cursor belongs to; null when there is none.
    ViewNode* view() const;
    virtual QString primaryText() const;
    virtual QString secondaryText() const;
    bool allowsRepositioning() const;
    CursorMeasurements* point(int index) const { return points->element(index); }
    int kindValue() const { return kind.value(); }
    bool isGateLike() const;
    bool pointsShareOwner() const;

    // The frames of the cursor's scan; each logs what goes wrong (no view, no scan, no
    // probe or wedge) and answers the global frame instead. The frame the scan's
    // positions are given in (the points below ask it through their parent):
    hmi::param::ParamHandle transformRef(int which) const override;
    // Reads the points all before they are held in order against each other: one read
    // alone would be held against corners still where the new cursor first put them.
    void fromXml(const QDomElement& element) override;
    // The frame of the node the scan's values record refers to (the scan's probe: its
    // wedge's reference frame), asked with the selector which; and the same frame
    // named by a record index.
    hmi::param::ParamHandle frameHandle(int which) const;
    hmi::param::ParamHandle scanRecordHandle(int index) const;
    // The node of that frame and the reference that chooses it (the scan's probe
    // reference), for the leaves that follow them; null, and nothing logged, while the
    // cursor has no scan or the scan no probe.
    hmi::param::TransformSet* scanRecordFrameOrNull() const;
    hmi::param::Param* scanProbeReferenceOrNull() const;

    cursordef::KindLeafRow kind;
    cursornodedef::CursorParam09 cursorId;
    statedef::PlacedFlagRow placed;
    cursornodedef::CursorParam10 primaryTextLeaf;
    LegacyTextLeaf<cursornodedef::CursorParam17> secondaryTextLeaf;
    statedef::ExtraFlag1Row extraFlag1;
    statedef::ExtraFlag2Row extraFlag2;
    cursordef::LockedRow locked;
    cursordef::RepositionFlagRow repositionFlag;
    ViewRefChild viewRef;
    cursordef::ViewLinkStateRow viewLinkState;
    cursordef::ScanValueCopyRow scanValueCopy;
    cursordef::ScanIntValueRow scanIntValue;
    cursordef::CursorColorRow color;
    statedef::ExtraFlag3Row extraFlag3;
    CursorPointList* const points;
    hmi::param::ForwardingParam pointCount;
    cursordef::FollowsViewRow followsView;
    statedef::AuxiliaryPointFlagRow auxiliaryPointAFlag;
    AnnotationMeasurements auxiliaryPointA;
    statedef::AuxiliaryPointFlagRow auxiliaryPointBFlag;
    AnnotationMeasurements auxiliaryPointB;
    statedef::ExtraFlag4Row extraFlag4;
    cursordef::WidthRow width;
    cursordef::LengthRow length;
    cursordef::ScanFlagRow scanFlag;
    // What a one-point cursor measured last (measureAt writes them): whether it measures,
    // whether the sample was valid, its further value and the record of its position and
    // amplitude.
    cursornodedef::MeasurementEnabled measurementEnabled;
    cursornodedef::MeasurementValid measurementValid;
    cursornodedef::MeasurementExtra extraValue;
    // Set for a cursor made in its file's annotation list.
    cursornodedef::AnnotationType annotationType;
    CursorMeasurements firstMeasurement;
    // What the report reads (cursorreadings; computed, never stored).
    MeasurementRecordLeaf measurementRecord;
    PairingFlagLeaf pairingFlag;
    ReportFlagLeaf reportFlag;

    // The box views' extraction switch, handed to their decoders with the box's level:
    // the child extraFlag3 (stored under that tag, off for a new cursor).
    statedef::ExtraFlag3Row& extractionSwitch() { return extraFlag3; }
    const statedef::ExtraFlag3Row& extractionSwitch() const { return extraFlag3; }

    // The record the first measurement slot writes: the node's own, or a measuring node's
    // gate record.
    virtual CursorMeasurements* firstMeasurementNode() { return &firstMeasurement; }
    // The node whose amplitude a cursor shows as its third coordinate: the measured one.
    CursorMeasurements* thirdAxisNode() { return firstMeasurementNode(); }

    StylePair styles;
    double groupOffsetA = 0.0;
    double groupOffsetB = 0.0;
    int updateDepth = 0;
    int updateFirstIndex = 0;

private:
    friend class CursorUpdateScope;
    void beginGroupMove();
    void endGroupMove();
    void enforcePointOrder(CursorMeasurements* point);
    double axisValue(CursorMeasurements* point, bool shared) const;
    void setAxisValue(CursorMeasurements* point, bool shared, double value);
};

extern template class CursorReadingLeaf<cursornodedef::MeasurementRecord, &cursorreadings::record,
                                       cursorreadings::recordSources, 4>;
extern template class CursorReadingLeaf<cursornodedef::PairingFlag, &cursorreadings::pairing,
                                       cursorreadings::pairingSources, 1>;
extern template class CursorReadingLeaf<cursornodedef::ReportFlag, &cursorreadings::reported,
                                       cursorreadings::reportedSources, 2>;

// Point updates run inside one: the outermost scope applies the group moves and the
// point ordering of the cursor's kind and marks the cursor placed, unless it is told to
// leave the flag as it is (a point that follows its view does not place its cursor). The
// scope closes however the update ends.
class CursorUpdateScope
{
public:
    CursorUpdateScope(CursorNode& cursor, int pointIndex, bool marksPlaced = true);
    ~CursorUpdateScope();
    CursorUpdateScope(const CursorUpdateScope&) = delete;
    CursorUpdateScope& operator=(const CursorUpdateScope&) = delete;

private:
    CursorNode& m_cursor;
    const bool m_marksPlaced;
};

} // namespace hmi::model
