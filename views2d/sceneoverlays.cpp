/*
 * Computes and draws what lies over the beams: an outline item that paints lines and arcs itself,
 * and a label item that only holds child labels. Each item has a private record with the ids it
 * was configured with and a flag tied to the nodes it reads. A change of those nodes runs the
 * record's onConfigurationChanged, which makes the item compute its picture again. That
 * computation resets the flag and reads the nodes under one lock, and its result decides whether
 * the item is visible.
 */
#include "views2d/sceneoverlays.h"
#include "views2d/sceneoverlays_p.h"
#include "views2d/scenelabelitem.h"

#include "base/logger.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/state/truegeometryviewnode.h"
#include "model/state/viewnode.h"
#include "model/document/fileworkernode.h"
#include "param/changeflag.h"
#include "param/paramsys.h"

#include <QPainter>
#include <QtMath>

#include <cmath>

namespace hmi::views2d {

namespace {

// The outline's dashed blue.
constexpr QRgb outlineColour = 0x0080FF;
// An integer, so that step times this is an exact whole angle and the label text needs no
// decimals.
constexpr int labelStepDegrees = 5;

// What the view's node says of the outline: whether it is shown, and how many levels of
// the layered lines (-1 all).
struct OverlayOptions
{
    bool show = true;
    int levelLimit = -1;
};

// A null node or one of another type fails the cast and keeps the defaults: outline shown, all
// levels.
OverlayOptions overlayOptionsOf(const model::ViewNode* node)
{
    OverlayOptions options;
    if (const auto* own = dynamic_cast<const model::TrueGeometryViewNode*>(node)) {
        options.show = own->showOverlay.value();
        options.levelLimit = own->levelLimit.value();
    }
    return options;
}

// A flag outside the tree that collects the overlay's sources; its change reaches the
// private's slot, queued.
hmi::param::BoolLeaf* makeOverlayFlag(const QString& name, QObject* receiver)
{
    hmi::param::ParamSysLocker locker;
    auto* flag = new hmi::param::ChangeFlag(nullptr, name, false);
    // The slot is found by its name at run time, so both private records must keep a slot called
    // exactly this.
    flag->connectChanged(receiver, SLOT(onConfigurationChanged()));
    return flag;
}

// The flag has no parent to delete it, so each private record must do so in its destructor. The
// lock is held because the flag may still be tied to nodes of the tree.
void deleteOverlayFlag(hmi::param::BoolLeaf* flag)
{
    hmi::param::ParamSysLocker locker;
    delete flag;
}

} // namespace

model::ScanNode* overlayScan(const QString& fileId, const QString& scanId, model::FileNode** fileOut)
{
    model::FilesSection* files = model::FilesSection::instance();
    auto* file = files ? dynamic_cast<model::FileNode*>(files->tryChild(fileId)) : nullptr;
    // Written before the scan is looked up, so the caller gets the file even when only the scan is
    // gone.
    if (fileOut)
        *fileOut = file;
    model::ScanListNode* scans = file && file->config() ? file->config()->scans() : nullptr;
    return scans ? model::scanOf(scans->tryChild(scanId)) : nullptr;
}

// Accepts a null file, so the result of overlayScan can be passed on unchecked.
model::ViewNode* overlayViewNode(model::FileNode* file, const QString& viewId)
{
    if (!file || !file->worker() || !file->worker()->itemsC)
        return nullptr;
    return dynamic_cast<model::ViewNode*>(file->worker()->itemsC->tryChild(viewId));
}

// --- the outline ------------------------------------------------------------------------

GeometryOverlayPrivate::GeometryOverlayPrivate(GeometryOverlayItem* owner)
    : owner(owner)
    , pen(QColor(outlineColour), 0, Qt::DashLine)
{
    // Keeps the line width in device pixels at any zoom, although the outline is drawn in scene
    // units.
    pen.setCosmetic(true);
    flag = makeOverlayFlag(QStringLiteral("geometryOverlayChanged"), this);
}

GeometryOverlayPrivate::~GeometryOverlayPrivate()
{
    deleteOverlayFlag(flag);
}

void GeometryOverlayPrivate::registerDependencies()
{
    hmi::param::ParamSysLocker locker;
    model::FileNode* file = nullptr;
    if (model::ScanNode* scan = overlayScan(fileId, scanId, &file))
        model::registerOverlayDependencies(flag, *scan);
    else
        flag->clearDependencies();
    // Added last, because clearing the dependencies above would drop these two as well. They are
    // followed even when the scan is gone but the file is not.
    if (auto* own = dynamic_cast<model::TrueGeometryViewNode*>(overlayViewNode(file, viewId))) {
        flag->addDependency(&own->showOverlay);
        flag->addDependency(&own->levelLimit);
    }
}

void GeometryOverlayPrivate::onConfigurationChanged()
{
    try {
        // Registered again before the refresh, since the nodes the outline draws from may
        // themselves have changed. The catch keeps an Exception from leaving the slot into Qt's
        // event loop.
        registerDependencies();
        owner->refresh();
    } catch (const Exception& e) {
        logError(QStringLiteral("The outline of view %1 could not follow its configuration: %2").arg(viewId, e.message()));
    }
}

GeometryOverlayItem::GeometryOverlayItem(QGraphicsItem* parent)
    : QGraphicsObject(parent)
    , d(new GeometryOverlayPrivate(this))
{
}

GeometryOverlayItem::~GeometryOverlayItem()
{
    delete d;
}

void GeometryOverlayItem::configure(const QString& fileId, const QString& scanId, const QString& viewId)
{
    d->fileId = fileId;
    d->scanId = scanId;
    d->viewId = viewId;
    d->registerDependencies();
    // Queued, so when setArea follows at once, the first refresh already sees both the ids and the
    // area. The call goes by name: refresh must stay a slot or be invokable.
    QMetaObject::invokeMethod(this, "refresh", Qt::QueuedConnection);
}

void GeometryOverlayItem::setArea(const QRectF& content)
{
    // Content at (0, 0) of 100 by 50 gives an area at (-100, -50) of 300 by 150.
    d->outline.area = QRectF(content.x() - content.width(), content.y() - content.height(), 3.0 * content.width(),
                             3.0 * content.height());
    QMetaObject::invokeMethod(this, "refresh", Qt::QueuedConnection);
}

QRectF GeometryOverlayItem::boundingRect() const
{
    return d->outline.area;
}

QVector<QLineF> GeometryOverlayItem::lines() const
{
    return d->outline.lines;
}

int GeometryOverlayItem::arcCount() const
{
    return d->outline.arcs.size();
}

void GeometryOverlayItem::refresh()
{
    prepareGeometryChange();
    bool visible = false;
    try {
        visible = recompute();
    } catch (const Exception& e) {
        // Drops whatever was added before the failure, so lines() and arcCount() never report half
        // an outline; visible is still false, which hides the item.
        d->outline.lines.clear();
        d->outline.arcs.clear();
        logError(QStringLiteral("The outline of view %1 could not be computed: %2").arg(d->viewId, e.message()));
    }
    setVisible(visible);
    update();
}

bool GeometryOverlayItem::recompute()
{
    // The area is left alone: it belongs to setArea and also serves as the bounding rectangle.
    d->outline.lines.clear();
    d->outline.arcs.clear();
    hmi::param::ParamSysLocker locker;
    d->flag->setValue(false);
    model::FileNode* file = nullptr;
    model::ScanNode* scan = overlayScan(d->fileId, d->scanId, &file);
    if (!scan)
        return false;
    const OverlayOptions options = overlayOptionsOf(overlayViewNode(file, d->viewId));
    if (!options.show)
        return false;
    // A part whose walls give no threshold has no layers: its outline stands alone.
    if (model::addLayeredLines(d->outline, *scan, options.levelLimit))
        return true;
    return model::computeOverlayOutline(d->outline, *scan);
}

void GeometryOverlayItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* /*option*/, QWidget* /*widget*/)
{
    painter->setPen(d->pen);
    painter->drawLines(d->outline.lines);
    // drawArc takes sixteenths of a degree, so the arcs must already hold their angles in that
    // unit.
    for (const model::OverlayArc& arc : d->outline.arcs)
        painter->drawArc(arc.rect, arc.startAngle, arc.spanAngle);
}

// --- the labels -------------------------------------------------------------------------

LabelOverlayPrivate::LabelOverlayPrivate(LabelOverlayItem* owner)
    : owner(owner)
{
    flag = makeOverlayFlag(QStringLiteral("labelOverlayChanged"), this);
}

LabelOverlayPrivate::~LabelOverlayPrivate()
{
    deleteOverlayFlag(flag);
}

void LabelOverlayPrivate::onConfigurationChanged()
{
    try {
        owner->rebuild();
    } catch (const Exception& e) {
        logError(QStringLiteral("The labels of view %1 could not be made: %2").arg(viewId, e.message()));
    }
}

bool rebuildSceneLabels(LabelOverlayPrivate& d)
{
    // Comes before every early return, so no old label outlives a failed rebuild. All go together
    // because each may point to the one before it. Any other child given to the overlay would be
    // deleted too.
    qDeleteAll(d.owner->childItems());
    hmi::param::ParamSysLocker locker;
    d.flag->setValue(false);
    if (d.sceneScale == 0.0 || !std::isfinite(d.sceneScale))
        return false;
    model::ScanNode* scan = overlayScan(d.fileId, d.scanId);
    if (!scan || !scan->isKind0())
        return false;
    // Kept in a local for the whole function, because nearest points into it.
    const QVector<model::LawRecord> laws = scan->lawTable().records();
    if (laws.isEmpty())
        return false;
    // The first and last laws are taken as the extremes, so the table must run in angle order; the
    // swap below allows it to run downwards.
    double low = laws.first().beamAngle;
    double high = laws.last().beamAngle;
    // An infinite or undefined angle would break the conversion to long or leave the loop without
    // an end.
    if (!std::isfinite(low) || !std::isfinite(high))
        return false;
    if (low > high)
        std::swap(low, high);
    const double reach = scan->rangeStart().value() + scan->range().value();
    // Turns pixels into scene units: at 0.5 units per pixel the 14 pixels become 7 units.
    const double gap = LabelOverlayItem::labelGapPixels * d.sceneScale;
    SceneLabelItem* previous = nullptr;
    // Refracted angles carry rounding (40.000000000000014 for a law of 40 degrees): a
    // multiple of 5 that close to the first or last angle is labelled.
    constexpr double angleTolerance = 1e-9;
    // From 40.000000000000014 to 70, the quotient is just under 8 and rounds up to 8, so labels
    // run from 40 to 70; without the tolerance the first would be 45. Angles from 42 to 44 give no
    // label.
    for (long step = long(std::ceil((low - angleTolerance) / labelStepDegrees));
         step * labelStepDegrees <= high + angleTolerance; ++step) {
        const int angle = int(step * labelStepDegrees);
        // The comparison is strict, so the earlier law wins a tie: for 45 between laws at 44 and
        // 46, the one listed first is used. The text still says 45.
        const model::LawRecord* nearest = &laws.first();
        for (const model::LawRecord& law : laws)
            if (std::fabs(law.beamAngle - angle) < std::fabs(nearest->beamAngle - angle))
                nearest = &law;
        const double radians = qDegreesToRadians(nearest->beamAngle);
        // Angles are measured from the y axis: 0 degrees gives (0, 1), 30 degrees about (0.5,
        // 0.87).
        const QPointF direction(std::sin(radians), std::cos(radians));
        const QPointF exit(nearest->exitPoint[0], nearest->exitPoint[2]);
        auto* label = new SceneLabelItem(QStringLiteral("%1°").arg(angle), d.owner, previous);
        label->setPen(QPen(QColor(outlineColour)));
        // With the exit at (10, 0), a reach of 50, a gap of 7 and 30 degrees, the label stands at
        // about (38.5, 49.4). A reach that is not finite leaves it just the gap from the exit.
        label->setPos(exit + (std::isfinite(reach) ? reach + gap : gap) * direction);
        previous = label;
    }
    return previous != nullptr;
}

LabelOverlayItem::LabelOverlayItem(QGraphicsItem* parent)
    : QGraphicsObject(parent)
    , d(new LabelOverlayPrivate(this))
{
    setFlag(QGraphicsItem::ItemHasNoContents);
}

LabelOverlayItem::~LabelOverlayItem()
{
    // The labels need no deletion here: they are child items, which the base destructor deletes.
    delete d;
}

void LabelOverlayItem::configure(const QString& fileId, const QString& scanId, const QString& viewId)
{
    d->fileId = fileId;
    d->scanId = scanId;
    d->viewId = viewId;
    {
        hmi::param::ParamSysLocker locker;
        // Without this, configuring for another scan would keep the old scan's dependencies.
        d->flag->clearDependencies();
        model::FileNode* file = nullptr;
        if (model::ScanNode* scan = overlayScan(fileId, scanId, &file)) {
            d->flag->addDependency(&scan->kind());
            d->flag->addDependency(&scan->lawTable());
            d->flag->addDependency(&scan->rangeStart());
            d->flag->addDependency(&scan->range());
        }
        if (model::ViewNode* node = overlayViewNode(file, viewId))
            d->flag->addDependency(&node->viewType);
    }
    // Outside the block, so labelsRebuilt is not emitted under the lock taken there. An Exception
    // thrown here reaches the caller, unlike one in the queued slot.
    rebuild();
}

void LabelOverlayItem::setSceneScale(double ratio)
{
    // The view sets the scale on every refit and refits when the labels change: the same
    // scale again would rebuild the labels without end.
    if (ratio == d->sceneScale)
        return;
    // Stored before the rebuild: a receiver of labelsRebuilt that sets the same scale again then
    // stops at the test above.
    d->sceneScale = ratio;
    rebuild();
}

double LabelOverlayItem::sceneScale() const
{
    return d->sceneScale;
}

void LabelOverlayItem::rebuild()
{
    prepareGeometryChange();
    setVisible(rebuildSceneLabels(*d));
    // Sent even when no label was made, so receivers must expect an empty labelsRect.
    emit labelsRebuilt();
}

QRectF LabelOverlayItem::labelsRect() const
{
    const QList<QGraphicsItem*> children = childItems();
    if (children.isEmpty())
        return QRectF();
    // Starts from a real position, not the origin, which would otherwise stretch the rectangle.
    // Text sizes are not counted, and a single label gives a rectangle of zero size that isNull()
    // also reports as null.
    QPointF low = children.first()->pos();
    QPointF high = low;
    for (const QGraphicsItem* child : children) {
        const QPointF p = child->pos();
        low = QPointF(std::min(low.x(), p.x()), std::min(low.y(), p.y()));
        high = QPointF(std::max(high.x(), p.x()), std::max(high.y(), p.y()));
    }
    return QRectF(low, high);
}

QRectF LabelOverlayItem::boundingRect() const
{
    // Empty because the item paints nothing itself, as ItemHasNoContents declares; the labels have
    // bounds of their own.
    return QRectF();
}

void LabelOverlayItem::paint(QPainter* /*painter*/, const QStyleOptionGraphicsItem* /*option*/, QWidget* /*widget*/)
{
}

} // namespace hmi::views2d
