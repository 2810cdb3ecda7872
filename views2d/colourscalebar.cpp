/*
 * Paints a palette's gradient and turns drags, double clicks and menu choices into new pixel
 * positions for the two ends of one range. A range change writes the marker record held by the
 * base class, requests a repaint and emits rangeChanged. A press stores the part that was hit and
 * the pointer's position, moves add the travel since the stored position, and the release ends the
 * drag. On a vertical bar pixels count downwards while values grow upwards, so the low end has the
 * larger pixel number.
 */
#include "views2d/colourscalebar.h"

#include "base/unitlabels.h"
#include "ui/actionregistry.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>
#include <exception>

namespace hmi::views2d {

namespace {

// Shown after the low value of a horizontal amplitude bar, and after the other values.
const char lowHorizontalAmplitudeUnit[] = "%";
const char amplitudeUnit[] = " %";

} // namespace

ColourScaleBar::ColourScaleBar(QWidget* parent)
    : ScaleBar(parent)
{
    setTickColour(QColor(170, 170, 170));
    // The handles stay visible over every colour of the gradient.
    setPaintMode(QPainter::CompositionMode_Difference);
}

ColourScaleBar::~ColourScaleBar() = default;

int ColourScaleBar::extentAlongFor(const QSize& size) const
{
    if (side() == 0 || side() == 1)
        return size.width();
    if (side() == 2 || side() == 3)
        return size.height();
    return 0;
}

bool ColourScaleBar::reversedForSide(int side, bool /*current*/) const
{
    // The side alone decides, so a direction left from an earlier side does not carry over.
    return side == 2 || side == 3;
}

void ColourScaleBar::setGradient(const QGradientStops& stops, bool unsignedValues, double fullScale)
{
    m_stops = stops;
    m_unsigned = unsignedValues;
    m_fullScale = fullScale;
    // The handles keep their pixels, so no range change is emitted; only the colours and the
    // amplitudes they stand for differ.
    update();
}

void ColourScaleBar::paintBackground(QPainter* painter)
{
    const int w = width();
    const int h = height();
    QLinearGradient gradient;
    if (side() == 0 || side() == 1) {
        // Starting one width to the left puts the visible part in the upper half of the gradient:
        // at width 200, pixel 0 falls at (0 + 200) / 400 = 0.5 and pixel 200 at 1.
        gradient.setStart(m_unsigned ? -w : 0, 0);
        gradient.setFinalStop(w, 0);
    } else {
        // The first stop at the bottom, the last at the top.
        gradient.setStart(0, m_unsigned ? 2 * h : h);
        gradient.setFinalStop(0, 0);
    }
    gradient.setStops(m_stops);
    painter->fillRect(QRect(0, 0, w, h), QBrush(gradient));
}

// --- range slots --------------------------------------------------------------------

void ColourScaleBar::resetRange()
{
    const int extent = widgetExtentAlongAxis();
    RulerMarker& axis = markerRecord(colourAxis);
    // The low end of a reversed bar is at the bottom, which is its largest pixel.
    axis.startPixel = reversed() ? extent : 0;
    axis.endPixel = reversed() ? 0 : extent;
    emit rangeChanged(colourAxis);
    update();
}

void ColourScaleBar::widenRange()
{
    // Rounding up gives at least one pixel on a bar of any positive extent: 200 pixels give a step
    // of 10, 210 give 11, and 5 give 1.
    zoomRange(int(std::trunc(std::ceil(double(widgetExtentAlongAxis()) / zoomDivisor))));
}

void ColourScaleBar::narrowRange()
{
    zoomRange(-int(std::trunc(std::ceil(double(widgetExtentAlongAxis()) / zoomDivisor))));
}

void ColourScaleBar::zoomRange(int n)
{
    RulerMarker& axis = markerRecord(colourAxis);
    const double low = std::trunc(axis.startPixel);
    const double high = std::trunc(axis.endPixel);
    // Outwards means a larger pixel for the low end of a reversed bar and a smaller one otherwise.
    // Widening is not held to the bar: with n = 10, ends at 0 and 200 go to -10 and 210.
    axis.startPixel = reversed() ? low + n : low - n;
    axis.endPixel = reversed() ? high - n : high + n;
    emit rangeChanged(colourAxis);
    update();
}

// --- texts --------------------------------------------------------------------------

QString ColourScaleBar::handleText(double pixel, bool low) const
{
    const double extent = widgetExtentAlongAxis();
    // A bar without extent has no values to show, and the divisions below need a positive one.
    if (extent <= 0)
        return QString();
    const bool vertical = isVertical();
    if (unit() == amplitudeKind) {
        const double lowest = m_unsigned ? 0.0 : -m_fullScale;
        const double span = m_unsigned ? m_fullScale : 2.0 * m_fullScale;
        // With a signed full scale of 100 and an extent of 200, pixel 50 is 50 / 200 * 200 - 100 =
        // -50 on a horizontal bar and 150 / 200 * 200 - 100 = 50 on a vertical one.
        const double value = (vertical ? extent - pixel : pixel) / extent * span + lowest;
        return QString::number(value, 'f', 0)
            + QLatin1String(low && !vertical ? lowHorizontalAmplitudeUnit : amplitudeUnit);
    }
    double top = 0.0;
    try {
        top = valueRecord() ? valueRecord()->valueAt(1.0) : 0.0;
    } catch (const std::exception&) {
        // A source with no value there: the texts read 0.
    }
    // The scale runs linearly from 0 to top: with top 40 and extent 200, pixel 50 reads 10.0 on a
    // horizontal bar and 30.0 on a vertical one.
    const double value = vertical ? top - pixel / extent * top : pixel / extent * top;
    return QString::number(value, 'f', 1) + labelTableText(unit(), false);
}

// --- input --------------------------------------------------------------------------

void ColourScaleBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const MarkerHit hit = markerHandleAt(event->pos());
    setDragState(hit.marker, hit.part);
    if (!hit.isNone()) {
        // The first move measures its travel from here.
        setDragPosition(event->pos());
        setCursorForHit(hit);
    }
    event->accept();
}

void ColourScaleBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setDragState(noMarker, NoPart);
    unsetCursor();
}

void ColourScaleBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    const MarkerHit hit = markerHandleAt(event->pos());
    setDragState(hit.marker, hit.part);
    if (!hit.isNone() && hit.part == WholeMarker)
        resetRange();
    // Cleared while the button may still be down, so that moves before the second release do not
    // drag the range just reset.
    setDragState(noMarker, NoPart);
}

void ColourScaleBar::mouseMoveEvent(QMouseEvent* event)
{
    if (dragMarker() == noMarker) {
        setCursorForHit(markerHandleAt(event->pos()));
        return;
    }
    const bool vertical = isVertical();
    const double delta = alongOf(event->pos()) - alongOf(dragPosition());
    RulerMarker& axis = markerRecord(dragMarker());
    const int part = dragPart();
    // A handle never reaches the other one; the whole range moves without limit.
    if (part == StartHandle) {
        const double low = axis.startPixel + delta;
        // A refused move returns before the drag position is stored, so the handle waits for the
        // pointer. With the ends at 50 and 60, a drag from 50 to 65 changes nothing, and coming
        // back to 55 gives a travel of 5 and puts the low end at 55.
        if (vertical ? low <= axis.endPixel : low >= axis.endPixel)
            return;
    } else if (part == EndHandle) {
        const double high = axis.endPixel + delta;
        if (vertical ? high >= axis.startPixel : high <= axis.startPixel)
            return;
    }
    if (part == StartHandle || part == WholeMarker)
        axis.startPixel = std::trunc(axis.startPixel + delta);
    if (part == EndHandle || part == WholeMarker)
        axis.endPixel = std::trunc(axis.endPixel + delta);
    // The next move must add only its own travel; measured from the press, earlier travel would be
    // added again.
    setDragPosition(event->pos());

    const QString lowText = handleText(axis.startPixel, true);
    const QString highText = handleText(axis.endPixel, false);
    QString tip = part == StartHandle ? lowText : highText;
    if (part == WholeMarker)
        tip = lowText + tr(" to ") + highText;
    QToolTip::showText(event->globalPos(), tip, this);

    update();
    // The record already holds the new ends, so a directly connected slot reads the range as
    // dragged.
    emit rangeChanged(dragMarker());
}

void ColourScaleBar::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(tr("Reset Range"), this, &ColourScaleBar::resetRange);
    menu.addAction(tr("Widen Range"), this, &ColourScaleBar::widenRange);
    menu.addAction(tr("Narrow Range"), this, &ColourScaleBar::narrowRange);
    const struct
    {
        const char* command;
        QString text;
    } windowEntries[] = {{palettesCommand, tr("Edit Palettes...")}, {propertiesCommand, tr("View Properties...")}};
    for (const auto& entry : windowEntries) {
        // Looked up each time the menu opens, so icon and enabled state are those of the moment.
        // Without the command the entry is still listed, but disabled.
        QAction* command = hmi::ui::actionInWindow(QLatin1String(entry.command), this);
        QAction* item = menu.addAction(command ? command->icon() : QIcon(), entry.text);
        item->setEnabled(command && command->isEnabled());
        if (command)
            connect(item, &QAction::triggered, command, &QAction::trigger);
    }
    // Runs its own event loop until the menu closes; the menu, its items and their connections to
    // the commands then go with this scope.
    menu.exec(event->globalPos());
    event->accept();
}

} // namespace hmi::views2d
