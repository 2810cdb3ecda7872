#include "views2d/cursors/gatelabel.h"

#include "views2d/cursors/cursorbase.h"
#include "views2d/cursors/cursorlist.h"
#include "views2d/viewbase.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/state/cursorvariants.h"
#include "model/state/scanvaluesrecord.h"
#include "model/state/style.h"
#include "param/leaf.h"
#include "param/leafvaluetext.h"
#include "param/paramsys.h"

#include <QFont>
#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace hmi::views2d {

using hmi::model::ExtendedCursorNode;

namespace {

// An amplitude ratio in decibels, and full scale in percent.
constexpr double decibelsOfFullScale = 20.0;
constexpr double fullScalePercent = 100.0;

} // namespace

GateLabel::GateLabel(CursorBase* cursor, const QString& cursorId, hmi::param::Param* record, int placement)
    : PositionLabel(cursor, cursorId, record, placement, 5, true)
{
}

bool GateLabel::compose(QString& text) const
{
    hmi::param::ParamSysLocker locker;
    auto* gate = dynamic_cast<ExtendedCursorNode*>(cursor()->node());
    Q_ASSERT(!cursor()->node() || gate);
    if (!record() || !gate) {
        logError(QStringLiteral("Gate %1: the record of its label is gone").arg(cursorId()));
        return false;
    }
    // What the gate measured, the amplitude of its peak or first crossing, the reading an
    // inspector looks for beside the gate; nothing measured yet reads no value.
    QString reading = gate->measurementValid.value() ? leafText(gate->measurementA.sizingAmplitude) : QString();
    // Beside it the same in decibels of full scale, as sizing reads it; an amplitude of 0
    // has none.
    const double decibels = decibelsOfFullScale * std::log10(std::abs(gate->measurementA.sizingAmplitude->value()) / fullScalePercent);
    if (!reading.isEmpty() && std::isfinite(decibels))
        reading = QString::fromLatin1(decibelFormat).arg(reading, QString::number(decibels, 'f', 1));
    // And when the echo came: the time of flight to the measured path and back, at the
    // scan's velocity, as the instrument's time base counts it from the exit point.
    if (!reading.isEmpty()) {
        try {
            const auto* values = hmi::model::ScanValuesRecord::ofOrNull(gate->scan());
            const double velocity = values ? values->doubleMember(hmi::model::ScanValuesRecord::Velocity).value() : 0.0;
            const double time = velocity > 0.0 ? 2.0 * gate->measurementA.pathDistance->value() / velocity : NAN;
            if (std::isfinite(time))
                reading = QString::fromUtf8(timeFormat).arg(reading, QString::number(time, 'f', 2));
        } catch (const Exception& e) {
            // A view without its scan (a file closing) has no time base: the reading stands alone.
            logDebug(QStringLiteral("Gate %1: no time for its reading: %2").arg(cursorId(), e.message()));
        }
    }
    text = reading;
    if (gate->extraReading.value()) {
        const int mode = gate->gateDisplayMode.value();
        if (mode == ExtendedCursorNode::PeakMode) {
            text = QString::fromLatin1(peakFormat).arg(reading, leafText(&gate->extraValue));
        } else if (mode == ExtendedCursorNode::FirstCrossingMode) {
            const CursorList& list = cursor()->view()->cursors();
            const bool firstIsAmplitude = list.horizontalStyle().kind() == int(hmi::model::StyleKind::AmplitudeAxis);
            const hmi::model::StyleHandle& style = firstIsAmplitude ? list.verticalStyle() : list.horizontalStyle();
            const QString at = leafText(style.coordinateLeafOf(gate->firstMeasurementNode()));
            text = QString::fromLatin1(crossingFormat).arg(reading, at);
        }
    }
    // A gate that measured nothing yet shows its name alone.
    text = text.isEmpty() ? gate->primaryTextLeaf.value() : gate->primaryTextLeaf.value() + QLatin1String(nameSeparator) + text;
    return true;
}

void GateLabel::draw(QPainter* painter)
{
    QString text;
    if (!compose(text))
        return;
    const ViewImage& image = cursor()->view()->image();
    QFont font;
    font.setPointSize(textPointSize);
    const int textWidth = QFontMetrics(font, painter->device()).horizontalAdvance(text);
    const QPoint origin = textOrigin(cursor()->pixel(1), cursor()->pixel(2), image.width, image.height, textWidth);
    drawTextBox(painter, origin.x(), origin.y(), text);
}

QPoint GateLabel::textOrigin(const QPoint& a, const QPoint& b, int width, int height, int textWidth)
{
    // A reading wider than the room the placement keeps is placed by its own width and
    // held inside the view, so that its end is never cut off at the right edge.
    const int reach = std::max(labelWidth, textWidth + 7);
    const auto inside = [&](QPoint origin) {
        if (textWidth > 0 && origin.x() + textWidth + 2 > width)
            origin.setX(std::max(0, width - textWidth - 2));
        return origin;
    };
    if (a.y() == b.y()) {
        const int y = a.y();
        const int right = std::max(a.x(), b.x());
        const int left = std::min(a.x(), b.x());
        if (right + reach < width)
            return inside(QPoint(std::max(right, 0) + 7, 12 + (y - 7 >= 0 ? y - 7 : y + 2)));
        const int x = 7 + std::max(0, width > left + 53 ? left - 72 : width - reach);
        const int above = y - 25 >= 0 ? y - 25 : (y + 11 < 0 ? y + 2 : y + 11);
        return inside(QPoint(x, 12 + above));
    }
    if (a.x() == b.x()) {
        const int x = a.x();
        const int bottom = std::max(a.y(), b.y());
        return inside(QPoint(7 + std::max(0, x + reach < width ? x : width - reach),
                             12 + (bottom + 21 < height ? bottom + 3 : bottom - 20)));
    }
    return QPoint(7, 12);
}

} // namespace hmi::views2d
