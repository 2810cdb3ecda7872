/*
 * Writes measured values as 3D text beside dimension lines and keeps the two together when they
 * are placed. Setting an entry updates its text, moves its hidden anchor sphere to where the label
 * belongs and, if the entry is visible, fires UserEvent on the anchor; the callback hooked up in
 * the constructor then puts the label at the transformed anchor point. Text is set before the
 * label's size is measured, since several placements depend on that size. DimensionedSceneObject
 * owns such a set and passes its own placement and reset on to it.
 */
#include "view3d/dimensionset.h"

#include "view3d/dimensionanchorcallback_p.h"
#include "view3d/dimensionlineobject.h"
#include "view3d/look.h"
#include "view3d/scenemarkers.h"

#include "param/displayunits.h"
#include "param/param.h"
#include "param/paramsys.h"

#include <vtkFollower.h>
#include <vtkPolyDataMapper.h>
#include <vtkTransformPolyDataFilter.h>
#include <vtkVectorText.h>

#include <QVector>

#include <algorithm>
#include <cmath>

namespace hmi::view3d {

namespace {

constexpr double dimensionSetLabelScale = 3.0;
constexpr double dimensionSetLabelAmbient = 1.0;
constexpr double dimensionSetAnchorRadius = 0.5;
constexpr double dimensionSetAnchorGrey = 0.6;
constexpr double dimensionSetMarginSide = 1.0;
constexpr double dimensionSetMarginBelow = 1.0;
constexpr double dimensionSetFraction = 0.5;

bool dimensionSetFinite(const Vector3f& v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

} // namespace

struct DimensionSetPrivate
{
    QVector<vtkSmartPointer<vtkVectorText>> labelSources;
    // Plain pointers owned by the set and deleted in its destructor; all three lists share the
    // entry index.
    QVector<DimensionLineObject*> lineObjects;
    QVector<vtkSmartPointer<vtkSphereSource>> anchorSources;
};

DimensionSet::DimensionSet(const int& entryCount)
    : d(std::make_unique<DimensionSetPrivate>())
{
    const int n = std::max(entryCount, 0);
    d->labelSources.resize(n);
    d->lineObjects.resize(n);
    d->anchorSources.resize(n);
    for (int i = 0; i < n; ++i) {
        d->labelSources[i] = vtkSmartPointer<vtkVectorText>::New();
        d->labelSources[i]->SetText("");
        auto callback = vtkSmartPointer<DimensionAnchorCallback>::New();

        // Label first, anchor second: this order gives entry i the parts 2i and 2i+1 that the
        // accessors compute.
        vtkActor* label = addFollowerPart();
        currentMapper()->SetInputConnection(d->labelSources[i]->GetOutputPort(0));
        Look labelLook;
        labelLook.ambient = dimensionSetLabelAmbient;
        labelLook.specularPower = labelMarker;
        applyLook(label, labelLook);
        label->SetVisibility(0);
        label->SetScale(dimensionSetLabelScale, dimensionSetLabelScale, dimensionSetLabelScale);
        label->UseBoundsOff();
        callback->labelActor = label;

        d->lineObjects[i] = new DimensionLineObject;
        d->lineObjects[i]->setVisible(false);

        d->anchorSources[i] = vtkSmartPointer<vtkSphereSource>::New();
        d->anchorSources[i]->SetCenter(0.0, 0.0, 0.0);
        d->anchorSources[i]->SetRadius(dimensionSetAnchorRadius);
        callback->anchorSource = d->anchorSources[i];

        vtkActor* anchor = addTransformedFollowerPart();
        currentTransformFilter()->SetInputConnection(d->anchorSources[i]->GetOutputPort(0));
        currentTransformFilter()->Update();
        // The sphere is there to carry the entry's point and transform, not to be seen.
        anchor->SetVisibility(0);
        anchor->UseBoundsOff();
        Look anchorLook;
        anchorLook.colour = {dimensionSetAnchorGrey, dimensionSetAnchorGrey, dimensionSetAnchorGrey};
        anchorLook.specularPower = axesMarker;
        applyLook(anchor, anchorLook);
        // Must be read while the anchor is still the latest part, so that the callback follows the
        // anchor's transform.
        callback->transform = currentTransform();
        // The observer list holds a reference to the callback, which therefore outlives the local
        // smart pointer.
        anchor->AddObserver(vtkCommand::UserEvent, callback, 0.0f);
    }
}

DimensionSet::~DimensionSet()
{
    qDeleteAll(d->lineObjects);
    d->lineObjects.clear();
}

int DimensionSet::entryCount() const
{
    return d->labelSources.size();
}

vtkActor* DimensionSet::labelActor(int i) const
{
    return vtkObjectAt(2 * i);
}

vtkActor* DimensionSet::anchorActor(int i) const
{
    return vtkObjectAt(2 * i + 1);
}

DimensionLineObject* DimensionSet::lineObject(int i) const
{
    return d->lineObjects.at(i);
}

QString DimensionSet::entryText(int i) const
{
    const char* text = d->labelSources.at(i)->GetText();
    return text ? QString::fromLatin1(text) : QString();
}

Vector3f DimensionSet::anchorPoint(int i) const
{
    const double* c = d->anchorSources.at(i)->GetCenter();
    return Vector3f(float(c[0]), float(c[1]), float(c[2]));
}

// The label's part stands for the whole entry. An override of this method also steers which
// entries are placed and reset.
bool DimensionSet::isEntryVisible(int i) const
{
    return isPartVisible(2 * i);
}

void DimensionSet::setEntryShown(int i, bool shown)
{
    setPartVisible(2 * i, shown);
}

void DimensionSet::setEntryVisible(int i, const bool& visible)
{
    if (DimensionLineObject* line = d->lineObjects.at(i))
        line->setVisible(visible);
    vtkActor* label = labelActor(i);
    label->SetVisibility(visible ? 1 : 0);
    // A hidden label must not widen the scene bounds, so its share in them follows its visibility.
    label->SetUseBounds(visible);
}

void DimensionSet::hideEntry(int i)
{
    setEntryVisible(i, false);
}

// Also shows the label, so callers set the text before they move the label to the anchor.
// Characters outside Latin-1 do not survive the conversion.
void DimensionSet::setEntryText(int i, const QString& text)
{
    vtkVectorText* source = d->labelSources.at(i);
    source->SetText(text.toLatin1().constData());
    source->Update();
    vtkActor* label = labelActor(i);
    label->SetVisibility(1);
    label->UseBoundsOn();
}

void DimensionSet::moveLabelToAnchor(int i)
{
    if (isEntryVisible(i))
        anchorActor(i)->InvokeEvent(vtkCommand::UserEvent, nullptr);
}

void DimensionSet::setEntry(int i, const Vector3f& position, const QString& text, const Vector3f& offset)
{
    if (!dimensionSetFinite(position) || !dimensionSetFinite(offset)) {
        hideEntry(i);
        return;
    }
    setEntryText(i, text);
    const Vector3f anchor = position + offset;
    d->anchorSources.at(i)->SetCenter(double(anchor.x()), double(anchor.y()), double(anchor.z()));
    d->lineObjects.at(i)->showLine(position, anchor);
    // The label moves by way of the anchor, so a placement already held in the anchor's transform
    // applies to the new point too.
    moveLabelToAnchor(i);
}

void DimensionSet::setEntryLeftOfLabel(int i, const Vector3f& position, const QString& text, const Vector3f& offset)
{
    if (!dimensionSetFinite(position) || !dimensionSetFinite(offset)) {
        hideEntry(i);
        return;
    }
    setEntryText(i, text);
    // Read after the text is set, because the box has to measure the new glyphs; it includes the
    // label's scale.
    const double* bounds = labelActor(i)->GetBounds();
    const double width = bounds[1] - bounds[0];
    const Vector3f end = position + offset;
    // Shifting by the width makes the text end where the line ends: position x 10, offset x -4 and
    // width 6 end the line at x = 6 and put the anchor at x = 0.
    d->anchorSources.at(i)->SetCenter(double(end.x()) - width, double(end.y()), double(end.z()));
    d->lineObjects.at(i)->showLine(position, end);
    moveLabelToAnchor(i);
}

// Updates the text and the label only; a line that belongs to the value is drawn by the caller
// beforehand. Input that is not finite hides both label and line.
void DimensionSet::setEntryValue(int i, const double& value, const Vector3f& position, int placement)
{
    if (!std::isfinite(value) || !dimensionSetFinite(position)) {
        hideEntry(i);
        return;
    }
    const QString text = useAlternateUnits() ? QString::number(value * param::units::B, 'f', 3)
                                             : QString::number(value, 'f', 2);
    setEntryText(i, text);
    const double* bounds = labelActor(i)->GetBounds();
    const double w = bounds[1] - bounds[0];
    const double h = bounds[3] - bounds[2];
    const double f = dimensionSetFraction;
    double offset[3] = {0.0, 0.0, 0.0};
    const auto set = [&offset](double x, double y, double z) {
        offset[0] = x;
        offset[1] = y;
        offset[2] = z;
    };
    // With w = 6, h = 3 and position (10,0,20), Below gives the offset (-3,0,-4) and so the point
    // (7,0,16); LeftOf gives (-7,-1.5,0) and so (3,-1.5,20). h is the box's y extent, also where
    // it feeds a shift along z.
    switch (placement) {
    case LeftOf: set(-w - dimensionSetMarginSide, -h * f, 0.0); break;
    case Below: set(-w * f, 0.0, -h - dimensionSetMarginBelow); break;
    case LeftOfCentre: set(-w * f - dimensionSetMarginBelow, 0.0, 0.0); break;
    case BelowLeft: set(-w * f - 1.0, -h - 1.0, 0.0); break;
    case RightOf: set(1.0, 0.0, 0.0); break;
    case Above: set(-w * f, 0.0, h + dimensionSetLabelScale); break;
    default: break;
    }
    const double centre[3] = {double(position.x()) + offset[0], double(position.y()) + offset[1],
                              double(position.z()) + offset[2]};
    d->anchorSources.at(i)->SetCenter(centre[0], centre[1], centre[2]);
    // For a visible entry the callback applies the anchor's transform; otherwise the label gets
    // the bare point.
    if (isEntryVisible(i))
        anchorActor(i)->InvokeEvent(vtkCommand::UserEvent, nullptr);
    else
        labelActor(i)->SetPosition(centre[0], centre[1], centre[2]);
}

void DimensionSet::setLinearEntry(int i, const Vector3f& p1, const Vector3f& p2, const Vector3f& extra, int placement)
{
    if (!dimensionSetFinite(p1) || !dimensionSetFinite(p2) || !dimensionSetFinite(extra)) {
        hideEntry(i);
        return;
    }
    // The line comes first because it yields the label position. The value is the distance from p1
    // to p2 and ignores extra: (0,0,0) and (3,4,0) give 5.
    const Vector3f label = d->lineObjects.at(i)->showLinear(p1, p2, extra);
    const double value = (p2 - p1).norm();
    setEntryValue(i, value, label, placement);
}

void DimensionSet::setArcEntry(int i, const Vector3f& p1, const Vector3f& p2, const Vector3f& extra,
                               const ArcDimension& arc, int placement)
{
    Vector3f label;
    // showArc also checks that the input is finite, and it sets label only when it succeeds, so
    // label must not be read after a failure.
    if (!d->lineObjects.at(i)->showArc(label, p1, p2, extra, arc.radius, arc.side, arc.normal)) {
        hideEntry(i);
        return;
    }
    // showArc has made sure the chord fits the diameter; the clamp only absorbs rounding.
    const double chord = std::min((p2.cast<double>() - p1.cast<double>()).norm(), 2 * arc.radius);
    // Measured with the radius of the circle through p1 and p2, not that of the drawn arc, which
    // extra may widen.
    const double value = arcLengthOfChord(arc.radius, chord);
    setEntryValue(i, value, label, placement);
}

void DimensionSet::resetEntries()
{
    for (int i = 0; i < entryCount(); ++i) {
        if (!isEntryVisible(i))
            continue;
        d->lineObjects.at(i)->resetAllParts();
        resetPartTransform(2 * i + 1);
        vtkActor* anchor = anchorActor(i);
        anchor->Modified();
        // Modified raises only ModifiedEvent, which the callback does not observe, so without this
        // call the label would stay at its old place.
        anchor->InvokeEvent(vtkCommand::UserEvent, nullptr);
    }
}

// The line object and the anchor take the same arguments so that they move as one. The label's own
// part is not placed, since it follows the anchor; placing it as well would move it twice.
void DimensionSet::placeEntry(int i, const Vector3f& offset, const Vector3f& angles, const Vector3f& centre)
{
    if (!isEntryVisible(i))
        return;
    d->lineObjects.at(i)->placeAllParts(offset, angles, centre);
    SceneObject::placePart(2 * i + 1, offset, angles, centre);
    vtkActor* anchor = anchorActor(i);
    anchor->Modified();
    anchor->InvokeEvent(vtkCommand::UserEvent, nullptr);
}

bool DimensionSet::useAlternateUnits()
{
    // The locker lives until the function returns, so the lookups below run while it is held.
    param::ParamSysLocker locker(false);
    // Without preferences (no tree yet, or one without the setting) values show in the base units.
    param::Param* root = locker.root();
    param::Param* prefs = root ? root->tryChild(QLatin1String(param::prefsSectionName)) : nullptr;
    if (!prefs || !prefs->tryChild(QLatin1String(param::unitSystemName)))
        return false;
    return param::unitSystemOf(root) == 1;
}

QList<vtkActor*> DimensionSet::actors() const
{
    QList<vtkActor*> list = SceneObject::actors();
    for (DimensionLineObject* line : d->lineObjects) {
        if (line)
            list.append(line->actors());
    }
    return list;
}

// Goes by entry instead of by part, so entries that are not visible keep their placement.
void DimensionSet::resetAllParts()
{
    resetEntries();
}

void DimensionSet::placeAllParts(const Vector3f& offset, const Vector3f& angles, const Vector3f& centre)
{
    for (int i = 0; i < entryCount(); ++i)
        placeEntry(i, offset, angles, centre);
}

DimensionedSceneObject::DimensionedSceneObject()
    : m_dimensionSet(new DimensionSet(0))
{
}

DimensionedSceneObject::DimensionedSceneObject(const int& entryCount)
    : m_dimensionSet(new DimensionSet(entryCount))
{
    m_relay = connect(m_dimensionSet, &SceneItem::changed, this, &SceneItem::changed);
}

DimensionedSceneObject::~DimensionedSceneObject()
{
    // This cuts the connections to this object's own signals. The relay starts at the set, so it
    // is cut separately, before the set is deleted, and nothing the set emits while it goes is
    // passed on.
    disconnect(this, nullptr, nullptr, nullptr);
    disconnect(m_relay);
    delete m_dimensionSet;
}

QList<vtkActor*> DimensionedSceneObject::actors() const
{
    QList<vtkActor*> list = SceneObject::actors();
    list.append(m_dimensionSet->actors());
    return list;
}

void DimensionedSceneObject::resetAllParts()
{
    if (m_dimensionsEnabled)
        m_dimensionSet->resetEntries();
    SceneObject::resetAllParts();
}

void DimensionedSceneObject::placeAllParts(const Vector3f& offset, const Vector3f& angles, const Vector3f& centre)
{
    // While dimensions are disabled the set is passed over, and enabling them later does not make
    // up for the placements it missed.
    if (m_dimensionsEnabled) {
        for (int i = 0; i < m_dimensionSet->entryCount(); ++i)
            m_dimensionSet->placeEntry(i, offset, angles, centre);
    }
    SceneObject::placeAllParts(offset, angles, centre);
}

} // namespace hmi::view3d
