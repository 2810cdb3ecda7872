/*
 * Draws a colour ramp and lets the mouse add, drag, remove and edit its stops. Each stop pairs a
 * position, 0 to 1 along the ramp, with a marker widget that holds its colour. Changes only set
 * dirty flags; the next paintEvent rebuilds the gradient or the ticks from the stops and the
 * limits. The mouse handlers report through rampChanged, which also marks the gradient dirty, and
 * share m_dragIndex, the index of the dragged stop or -1.
 */
#include "palettes/palettecolor.h"

#include "palettes/palettecolorslider.h"
#include "ui/filedialogs.h"

#include <QColorDialog>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace hmi::palettes {

namespace {
// The ramp band stands this far inside the contents on the left and right, and this far
// below the top (room for the markers) and above the bottom (room for the ticks).
constexpr int paletteColorSideMargin = 10;
constexpr int paletteColorTopMargin = 35;
constexpr int paletteColorBottomMargin = 35;
constexpr int paletteColorMarkerWidth = 20;
// The top strip where the markers' value labels stand; a double-click there edits the
// position instead of the colour.
constexpr int paletteColorLabelStripBottom = 17;
// Counts the intervals: eleven ticks are drawn, both ends included.
constexpr int paletteColorTickCount = 10;

bool paletteColorOnRamp(double position)
{
    // Open at 0 and closed at 1, so a stop dragged exactly onto the left end already counts as off
    // the ramp.
    return position > 0.0 && position <= 1.0;
}
} // namespace

PaletteColor::PaletteColor(QWidget* parent, double maximum, double minimum)
    : QWidget(parent)
    , m_colorDialog(std::make_unique<QColorDialog>())
    , m_minimum(minimum)
    , m_maximum(maximum)
{
    m_colorDialog->setOption(QColorDialog::DontUseNativeDialog);
    setMinimumSize(600, 110);
    setContentsMargins(0, 0, 0, 0);
    // Every rampChanged marks the gradient dirty through this connection, which is why the mouse
    // handlers only emit.
    connect(this, &PaletteColor::rampChanged, this, &PaletteColor::needtoUpdateRamp);
}

PaletteColor::~PaletteColor()
{
    deleteAllStops();
}

QFont PaletteColor::tickFont()
{
    return QFont(QStringLiteral("Helvetica"), 8, QFont::Bold, false);
}

void PaletteColor::setMinimum(double minimum)
{
    m_minimum = minimum;
    // Only the ticks depend on the limits; the gradient runs on positions and stays valid.
    m_ticksDirty = true;
    update();
}

void PaletteColor::setMaximum(double maximum)
{
    m_maximum = maximum;
    m_ticksDirty = true;
    update();
}

void PaletteColor::setColorDialog(QColorDialog* dialog)
{
    // Takes ownership and deletes the previous dialog. Handing in the current one must do nothing,
    // as reset would delete the very dialog it keeps. Null is allowed: a double-click then asks
    // for no colour.
    if (dialog != m_colorDialog.get())
        m_colorDialog.reset(dialog);
}

QRect PaletteColor::bandRect() const
{
    const QRect contents = contentsRect();
    return QRect(QPoint(contents.left() + paletteColorSideMargin, contents.top() + paletteColorTopMargin),
                 QPoint(contents.right() - paletteColorSideMargin, contents.bottom() - paletteColorBottomMargin));
}

int PaletteColor::span() const
{
    // Equals the band's width, the pixels from position 0 to position 1: contents of 620 pixels
    // give 600.
    return contentsRect().width() - 2 * paletteColorSideMargin;
}

QRect PaletteColor::markerRect(double position) const
{
    const QRect contents = contentsRect();
    // The side margin is left out on purpose: it is half the marker's width, so the marker's
    // middle stands on the position. With 620 pixels, position 0.5 gives a marker from 300 on,
    // centred at 310, where the band shows 0.5.
    const int x = static_cast<int>(contents.left() + position * span());
    return QRect(QPoint(x, contents.top()),
                 QPoint(x + paletteColorMarkerWidth - 1, contents.bottom() - paletteColorBottomMargin));
}

double PaletteColor::positionAtX(int x) const
{
    // Counts from the band's left end, so x = 310 of 620 pixels gives 0.5. Not clamped: results
    // outside 0 to 1 tell the mouse handlers that the pointer left the ramp.
    return double(x - contentsRect().left() - paletteColorSideMargin) / span();
}

double PaletteColor::valueAt(double position) const
{
    return m_minimum + (m_maximum - m_minimum) * position;
}

void PaletteColor::placeMarker(const RampStop& stop) const
{
    stop.marker->setSliderGeometry(markerRect(stop.position));
}

PaletteColorSlider* PaletteColor::addStop(double position, const QColor& color)
{
    // The marker's value comes from the current limits, so set them before adding stops. The stop
    // goes to the end of the list: callers sort, mark the gradient and emit where needed.
    auto* marker = new PaletteColorSlider(this, valueAt(position), color);
    m_stops.append({position, marker});
    placeMarker(m_stops.last());
    marker->show();
    return marker;
}

void PaletteColor::deleteStop(int index)
{
    // Later stops move down by one, so a kept index such as m_dragIndex must be renewed by the
    // caller.
    delete m_stops.at(index).marker;
    m_stops.remove(index);
}

void PaletteColor::deleteAllStops()
{
    for (const RampStop& stop : qAsConst(m_stops))
        delete stop.marker;
    m_stops.clear();
}

void PaletteColor::sortStops()
{
    // Stable, so stops at the same position keep their order.
    std::stable_sort(m_stops.begin(), m_stops.end(),
                     [](const RampStop& left, const RampStop& right) { return left.position < right.position; });
}

void PaletteColor::setStops(QGradientStops& stops, bool symmetric)
{
    if (stops.size() < 2)
        return;
    const auto [lowest, highest] = std::minmax_element(
        stops.cbegin(), stops.cend(), [](const QGradientStop& left, const QGradientStop& right) {
            return left.first < right.first;
        });
    // Copied out before the loop below overwrites the positions that the iterators point to.
    const double minP = lowest->first;
    const double maxP = highest->first;
    // Stops that share one place give no stretch to spread them over the ramp.
    if (!(maxP > minP))
        return;

    deleteAllStops();
    // Set before the stops are added, whose marker values derive from the limits: position 0.25
    // reads -50 on the symmetric scale and 25 on the other.
    m_minimum = symmetric ? -100.0 : 0.0;
    m_maximum = 100.0;
    m_ticksDirty = true;
    for (QGradientStop& stop : stops) {
        // Spreads the stops over the whole ramp and writes the result into the caller's list too:
        // 0.2, 0.4 and 0.6 become 0, 0.5 and 1.
        stop.first = (stop.first - minP) / (maxP - minP);
        addStop(stop.first, stop.second);
    }
    sortStops();
    m_gradientDirty = true;
    // A ramp set from outside counts as unmodified, and listeners of the signal already see it so.
    m_modified = false;
    emit rampChanged();
    update();
}

QGradientStops PaletteColor::stops()
{
    // Sorts the member list itself, so an index taken before this call may name another stop
    // afterwards.
    sortStops();
    QGradientStops result;
    result.reserve(m_stops.size());
    for (const RampStop& stop : qAsConst(m_stops))
        result.append({stop.position, stop.marker->color()});
    return result;
}

void PaletteColor::setScaleMode(int mode)
{
    if (mode == 0) {
        // The minimum tells the present mode; without this test a repeated call would cut and
        // stretch the ramp again.
        if (m_minimum == 0.0)
            return;
        // Runs backwards, so that a removal does not shift stops not yet visited.
        for (int index = m_stops.size() - 1; index >= 0; --index) {
            if (m_stops.at(index).position < 0.5)
                deleteStop(index);
        }
        for (RampStop& stop : m_stops) {
            // Stretches the upper half over the whole ramp: 0.5 becomes 0, 0.75 becomes 0.5 and 1
            // stays. With a maximum of 100 the marker values still hold: 50 was at 0.75 of -100 to
            // 100 and is at 0.5 of 0 to 100.
            stop.position = 2.0 * (stop.position - 0.5);
            placeMarker(stop);
        }
        m_minimum = 0.0;
    } else {
        if (m_minimum == -100.0)
            return;
        // Set before the mirrored stops are added, so that their markers get values of the new
        // scale.
        m_minimum = -100.0;
        // Fixed before the loop, which appends mirrored stops that must not be mirrored again.
        const int present = m_stops.size();
        for (int index = 0; index < present; ++index) {
            RampStop& stop = m_stops[index];
            stop.position = 0.5 * stop.position + 0.5;
            placeMarker(stop);
            // A stop at the centre is its own mirror and would be doubled. One from 0.5 moves to
            // 0.75 and gets a copy of its colour at 0.25.
            if (stop.position != 0.5) {
                const double mirror = 1.0 - stop.position;
                addStop(mirror, stop.marker->color());
            }
        }
        sortStops();
    }
    // Set directly, since no rampChanged is emitted here.
    m_gradientDirty = true;
    m_ticksDirty = true;
    update();
}

QColor PaletteColor::colorAt(double p) const
{
    // Sampled where the band draws position p, from the same gradient, so a stop added
    // at p takes exactly the colour shown there.
    const int width = contentsRect().width();
    QImage strip(width, 1, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the gradient is blended over them.
    strip.fill(Qt::transparent);
    {
        // The block ends the painter before the strip is read.
        QPainter painter(&strip);
        QLinearGradient gradient(paletteColorSideMargin, 0, width - paletteColorSideMargin, 0);
        for (const RampStop& stop : m_stops)
            gradient.setColorAt(stop.position, stop.marker->color());
        painter.fillRect(strip.rect(), QBrush(gradient));
    }
    // With 620 pixels, p = 0.5 reads column 310. The clamp keeps a p outside the ramp within the
    // image.
    const int column = static_cast<int>(paletteColorSideMargin + p * span());
    return strip.pixelColor(std::clamp(column, 0, width - 1), 0);
}

void PaletteColor::setSliderColor(int index, const QColor& color)
{
    if (index >= 0 && index < m_stops.size())
        m_stops.at(index).marker->setColor(color);
}

void PaletteColor::needtoUpdateRamp()
{
    m_gradientDirty = true;
    update();
}

void PaletteColor::rebuildGradient()
{
    m_gradientDirty = false;
    const QRect contents = contentsRect();
    // right() is left() + width - 1, so the end lies at width - 10, the same as in colorAt. The
    // two must change together, or a new stop would differ from the colour under the pointer.
    m_gradient = QLinearGradient(paletteColorSideMargin, 0, contents.right() - contents.left() - 9, 0);
    for (const RampStop& stop : qAsConst(m_stops))
        m_gradient.setColorAt(stop.position, stop.marker->color());
}

void PaletteColor::rebuildTicks(const QRect& band)
{
    m_ticksDirty = false;
    m_ticks.clear();
    const QFontMetrics metrics(tickFont());
    for (int index = 0; index <= paletteColorTickCount; ++index) {
        const double value = double(index) / paletteColorTickCount * (m_maximum - m_minimum) + m_minimum;
        // The added 1 makes up for right() being the last pixel inside. For a band from 10 to 609
        // and limits -100 and 100, index 5 gives value 0 at x = 310.
        const double x = (value - m_minimum) * (band.right() + 1 - band.left()) / (m_maximum - m_minimum) + band.left();
        RampTick tick;
        tick.label = QString::number(value, 'f', 0);
        const QRect bounds = metrics.boundingRect(tick.label);
        tick.x1 = tick.x2 = static_cast<int>(x);
        tick.y1 = band.bottom() + 2;
        tick.y2 = band.bottom() + 5;
        tick.labelX = static_cast<int>(x - bounds.width() / 2);
        tick.labelY = band.bottom() + 34 - bounds.height();
        m_ticks.append(tick);
    }
}

void PaletteColor::paintEvent(QPaintEvent* event)
{
    {
        // The block destroys the painter before the base class handler runs, as a widget takes one
        // active painter at a time.
        QPainter painter(this);
        painter.setPen(Qt::black);
        if (m_gradientDirty)
            rebuildGradient();
        const QRect band = bandRect();
        painter.fillRect(band, QBrush(m_gradient));
        painter.drawRect(band);
        if (m_ticksDirty)
            rebuildTicks(band);
        painter.setFont(tickFont());
        for (const RampTick& tick : qAsConst(m_ticks)) {
            painter.drawLine(tick.x1, tick.y1, tick.x2, tick.y2);
            painter.drawText(QPoint(tick.labelX, tick.labelY), tick.label);
        }
    }
    QWidget::paintEvent(event);
}

void PaletteColor::resizeEvent(QResizeEvent* event)
{
    // Positions are relative and survive a resize; marker places, gradient and ticks are in pixels
    // and do not.
    for (const RampStop& stop : qAsConst(m_stops))
        placeMarker(stop);
    m_gradientDirty = true;
    m_ticksDirty = true;
    QWidget::resizeEvent(event);
}

int PaletteColor::stopAt(const QPoint& point, int first, int last) const
{
    for (int index = first; index <= last && index < m_stops.size(); ++index) {
        // The true argument leaves out the marker's edge pixels. Where markers overlap, the lowest
        // index wins.
        if (m_stops.at(index).marker->geometry().contains(point, true))
            return index;
    }
    return -1;
}

void PaletteColor::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragIndex = -1;
    // The end stops stay where they are: only their position question moves them.
    if (m_stops.size() > 2) {
        // Leaving out the first and last index protects the ends only while the list is sorted.
        const int index = stopAt(event->pos(), 1, m_stops.size() - 2);
        if (index >= 0) {
            m_dragIndex = index;
            return;
        }
    }
    const QRect contents = contentsRect();
    const QRect pressArea(QPoint(contents.left(), contents.top() + paletteColorTopMargin),
                          QPoint(contents.right(), contents.bottom() - paletteColorBottomMargin));
    // Measured from the band's left end, so that a press in the left margin falls outside the
    // area; the right end is left to the position test below.
    const QPoint shifted(event->pos().x() - contents.left() - paletteColorSideMargin, event->pos().y());
    if (!pressArea.contains(shifted, true))
        return;
    const double position = positionAtX(event->pos().x());
    // Right of the ramp's end there is no colour to take, and a stop there could not be
    // stored in a palette file.
    if (!paletteColorOnRamp(position))
        return;
    // The colour is sampled before the stop joins the list, so adding it does not change the
    // colour at that place.
    addStop(position, colorAt(position));
    sortStops();
    // The press that adds a stop does not pick it up; dragging it takes another press.
    m_dragIndex = -1;
    m_modified = true;
    emit rampChanged();
}

void PaletteColor::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragIndex < 0 || m_dragIndex >= m_stops.size()) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const double position = positionAtX(event->pos().x());
    if (paletteColorOnRamp(position)) {
        RampStop& stop = m_stops[m_dragIndex];
        stop.position = position;
        placeMarker(stop);
        stop.marker->setValue(valueAt(position));
    } else {
        // Leaving the ramp sideways removes the stop at once, and clearing the index makes the
        // remaining moves of this press harmless to its neighbours.
        deleteStop(m_dragIndex);
        m_dragIndex = -1;
    }
    m_modified = true;
    emit rampChanged();
}

void PaletteColor::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Catches a release off the ramp that no move event came before.
    if (m_dragIndex >= 0 && m_dragIndex < m_stops.size() && !paletteColorOnRamp(positionAtX(event->pos().x()))) {
        deleteStop(m_dragIndex);
        m_modified = true;
    }
    m_dragIndex = -1;
    // Emitted after every left release, also when nothing changed.
    emit rampChanged();
}

void PaletteColor::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // Covers the end stops too, which a drag cannot move.
    const int index = stopAt(event->pos(), 0, m_stops.size() - 1);
    if (index < 0)
        return;
    // The question runs an event loop: the stop may go meanwhile.
    const QPointer<PaletteColorSlider> marker = m_stops.at(index).marker;
    const QRect labelStrip(QPoint(0, 0), QPoint(width() - 1, paletteColorLabelStripBottom));
    if (labelStrip.contains(event->pos(), true)) {
        const ui::NumberAnswer answer = ui::askNumber(this, tr("Enter the position"), tr("Position:"),
                                                      valueAt(m_stops.at(index).position), m_minimum, m_maximum, 4);
        if (!answer.accepted || !marker || !std::isfinite(answer.value))
            return;
        // The limits may stand in reverse order, and std::clamp needs the lower one first.
        const double value = std::clamp(answer.value, std::min(m_minimum, m_maximum), std::max(m_minimum, m_maximum));
        // Looks for the marker instead of using the index, which may name another stop after the
        // question's event loop.
        for (RampStop& stop : m_stops) {
            if (stop.marker != marker)
                continue;
            marker->setValue(value);
            // The inverse of valueAt: 50 on a scale from -100 to 100 gives 0.75.
            stop.position = (value - m_minimum) / (m_maximum - m_minimum);
            placeMarker(stop);
        }
        m_modified = true;
        emit rampChanged();
        return;
    }
    // Emitted before the dialog is fetched, so a directly connected slot can still install another
    // one.
    emit updateSliderColorRequest(index);
    const QPointer<QColorDialog> dialog = m_colorDialog.get();
    if (!dialog || !marker)
        return;
    dialog->setCurrentColor(marker->color());
    // Both are tested again, as either may be deleted while the dialog's event loop runs.
    if (dialog->exec() != QDialog::Accepted || !dialog || !marker)
        return;
    marker->setColor(dialog->currentColor());
    m_modified = true;
    emit rampChanged();
}

} // namespace hmi::palettes
