/*
 * Keeps one numeric leaf of the parameter tree, a slider and a spin box in step, and replays the
 * leaf on a timer. A user's change goes from the widget through writeToLeaf to the leaf; the
 * leaf's change notice then runs slotParamSysChanged, which refills both widgets with their
 * signals blocked, so the path ends there. A timer tick only moves the slider, so replay writes
 * the leaf the same way a drag does. No leaf pointer is kept: boundParam looks the leaf up again
 * under the tree lock at each use, and a null result leaves the bar idle.
 */
#include "app/analysisbar.h"

#include "base/exception.h"
#include "base/logger.h"
#include "layout/layouttree.h"
#include "model/state/cursormeasurements.h"
#include "model/document/rootsection.h"
#include "model/state/viewnode.h"
#include "param/leaf.h"
#include "param/param.h"
#include "param/paramsys.h"
#include "param/valueleaf.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTimerEvent>

#include <cmath>
#include <limits>

namespace hmi::app {

using hmi::param::Param;
using hmi::param::ParamSysLocker;
using hmi::param::ValueLeaf;

namespace {

constexpr char playIcon[] = ":/icons/menus/play.png";
constexpr char stopIcon[] = ":/icons/menus/stop.png";
constexpr char frameRateKey[] = "analysisReplayFrameRate";
constexpr char unsupportedText[] = "Unsupported DataType in Analysis Bar";
// Both limits are in milliseconds. The lower one also avoids a Qt timer of interval 0, which fires
// whenever the event loop has nothing else to do.
constexpr int shortestInterval = 1;
constexpr int longestInterval = 60000;

// The slider fields are held to the int range while the spin box fields keep the full value: an
// unsigned maximum of 4294967295 becomes 2147483647 for the slider only.
template <typename T>
AnalysisRange rangeOf(const ValueLeaf<T>& leaf)
{
    const T maximum = leaf.maximum();
    const T minimum = leaf.minimum();
    const T step = leaf.step();
    const T value = leaf.value();
    AnalysisRange range;
    // A span of 1 or less hides the bar: 0 to 1 is hidden, 0 to 2 is shown. Signed limits are
    // subtracted as doubles because the full int span would overflow an int.
    if constexpr (std::is_unsigned_v<T>)
        range.visible = maximum - minimum > 1;
    else
        range.visible = std::abs(double(maximum) - double(minimum)) > 1;
    range.sliderMinimum = clampedToInt(double(minimum));
    range.sliderMaximum = clampedToInt(double(maximum));
    range.sliderStep = clampedToInt(double(step));
    range.sliderValue = clampedToInt(double(value));
    range.spinMinimum = double(minimum);
    range.spinStep = double(step);
    range.spinMaximum = double(maximum);
    range.spinValue = double(value);
    return range;
}

// Returns false and writes nothing when the leaf is not a value leaf of exactly type T.
template <typename T>
bool writeLeaf(Param* leaf, double value)
{
    auto* typed = dynamic_cast<ValueLeaf<T>*>(leaf);
    if (!typed)
        return false;
    if constexpr (std::is_same_v<T, double>) {
        typed->setValue(value);
    } else {
        // The limits are compared as doubles before the cast, since casting a double outside T's
        // range is undefined. For an unsigned leaf 7.9 becomes 7, and -3.7 truncates to -3 and is
        // stored as 0.
        const double low = double(std::numeric_limits<T>::lowest());
        const double high = double(std::numeric_limits<T>::max());
        const double truncated = std::trunc(value);
        typed->setValue(truncated <= low ? std::numeric_limits<T>::lowest()
                        : truncated >= high ? std::numeric_limits<T>::max()
                                            : T(truncated));
    }
    return true;
}

// The view item a leaf belongs to; null for a leaf outside every view's settings.
hmi::model::ViewItemNode* viewItemOf(Param* leaf)
{
    // The walk starts at the leaf itself and stops at the nearest enclosing view item.
    for (Param* node = leaf; node; node = node->parentParam())
        if (auto* item = dynamic_cast<hmi::model::ViewItemNode*>(node))
            return item;
    return nullptr;
}

} // namespace

int clampedToInt(double value)
{
    // NaN has to be caught first: it fails both comparisons below and would reach the int cast,
    // which is undefined for it.
    if (std::isnan(value))
        return 0;
    const double truncated = std::trunc(value);
    if (truncated <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (truncated >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(truncated);
}

std::optional<int> replayInterval(double framesPerSecond)
{
    // Zero is refused before the division; NaN and infinity are refused here too.
    if (!std::isfinite(framesPerSecond) || framesPerSecond <= 0.0)
        return std::nullopt;
    // 30 frames per second give 33.3, so 33 ms; 2000 give 0.5, truncated to 0 and raised to 1;
    // 0.01 gives 100000, cut to 60000. The limits are checked on the double, so a tiny rate never
    // overflows the int cast.
    const double interval = std::trunc(1000.0 / framesPerSecond);
    if (interval < shortestInterval)
        return shortestInterval;
    if (interval > longestInterval)
        return longestInterval;
    return int(interval);
}

std::optional<AnalysisRange> analysisRangeOf(Param* leaf, bool* unsupported)
{
    if (unsupported)
        *unsupported = false;
    // A leaf that reports one of the three types but is not the matching value leaf gives no range
    // and leaves unsupported false; only other types set the flag.
    switch (leaf->dataType()) {
    case QMetaType::Int:
        if (auto* typed = dynamic_cast<ValueLeaf<qint32>*>(leaf))
            return rangeOf(*typed);
        return std::nullopt;
    case QMetaType::UInt:
        if (auto* typed = dynamic_cast<ValueLeaf<quint32>*>(leaf))
            return rangeOf(*typed);
        return std::nullopt;
    case QMetaType::Double:
        if (auto* typed = dynamic_cast<ValueLeaf<double>*>(leaf))
            return rangeOf(*typed);
        return std::nullopt;
    default:
        if (unsupported)
            *unsupported = true;
        return std::nullopt;
    }
}

AnalysisBar::AnalysisBar(QWidget* parent, const QString& name, bool showPlay)
    : QFrame(parent)
{
    setObjectName(name);
    setFixedHeight(barHeight);
    setFocusPolicy(Qt::ClickFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(3);
    layout->setContentsMargins(2, 2, 2, 2);
    m_spinBox = new QDoubleSpinBox(this);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_playButton = new QPushButton(QIcon(QLatin1String(playIcon)), QString(), this);
    // A failure here leaves the frame rate at 0, which replayInterval refuses, so the bar still
    // works but cannot replay.
    try {
        ParamSysLocker locker;
        readFrameRate();
        if (model::RootSection* prefs = locker.root() ? model::rootSectionNode() : nullptr)
            prefs->connectSubtreeChanged(this, SLOT(slotFrameRateParamChanged()));
    } catch (const Exception& e) {
        logError(QStringLiteral("The analysis bar has no frame rate: %1").arg(e.message()));
    }
    layout->addWidget(m_spinBox);
    layout->addWidget(m_slider);
    layout->addWidget(m_playButton);
    if (!showPlay)
        m_playButton->hide();
    QPalette black = palette();
    // The disabled colour group is left out and keeps its own text colours.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
            black.setBrush(group, role, QBrush(Qt::black));
    }
    for (QWidget* widget : std::initializer_list<QWidget*>{this, m_spinBox, m_slider, m_playButton})
        widget->setPalette(black);
    connect(m_slider, &QSlider::valueChanged, this, &AnalysisBar::slotSliderMoved);
    connect(m_spinBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &AnalysisBar::slotSpinBoxChanged);
    connect(m_playButton, &QPushButton::clicked, this, &AnalysisBar::slotStartStopTimer);
}

AnalysisBar::~AnalysisBar()
{
    if (m_timerId != noTimer)
        killTimer(m_timerId);
}

// Has to be called from a subclass constructor, after the members that its boundParam reads are
// set. During the AnalysisBar constructor the virtual call would still reach the base version,
// which returns null.
void AnalysisBar::bindLeaf()
{
    try {
        ParamSysLocker locker;
        if (Param* leaf = boundParam()) {
            // The leaf's label ("Scan position"), not its name in the tree ("yIndex").
            if (dynamic_cast<hmi::param::Leaf*>(leaf))
                m_spinBox->setPrefix(leaf->label() + QStringLiteral(" - "));
            // Connected before the first synchronisation below, so a change made between the two
            // causes another refresh and is not missed.
            leaf->connectChanged(this, SLOT(slotParamSysChanged()));
        }
    } catch (const Exception& e) {
        logError(QStringLiteral("Exception received in AnalysisBar::bindLeaf : %1").arg(e.message()));
    }
    slotParamSysChanged();
}

// The caller holds the tree lock. Without a double leaf under the key, the previous rate stays in
// force.
void AnalysisBar::readFrameRate()
{
    model::RootSection* prefs = model::rootSectionNode();
    auto* rate = prefs ? dynamic_cast<ValueLeaf<double>*>(prefs->childNamed(QLatin1String(frameRateKey))) : nullptr;
    if (rate)
        m_frameRate = rate->value();
}

void AnalysisBar::setActive(bool active)
{
    m_active = active;
    update();
}

void AnalysisBar::showPlayButton(bool show)
{
    m_playButton->setVisible(show);
}

void AnalysisBar::slotParamSysChanged()
{
    // Without the blockers, filling the widgets would emit valueChanged and write their rounded
    // values back: a double leaf at 2.7 reads 2 on the slider and 3 in the spin box with no
    // decimals, and either would replace it.
    const QSignalBlocker sliderBlocker(m_slider);
    const QSignalBlocker spinBlocker(m_spinBox);
    bool visible = true;
    try {
        ParamSysLocker locker;
        if (Param* leaf = boundParam()) {
            bool unsupported = false;
            const std::optional<AnalysisRange> range = analysisRangeOf(leaf, &unsupported);
            if (unsupported)
                logError(QLatin1String(unsupportedText));
            if (range) {
                visible = range->visible;
                // The range goes in before the value, because QSlider clamps a value to its
                // current range: moving from 0..10 to 0..100, a 50 set first would stop at 10.
                m_slider->setRange(range->sliderMinimum, range->sliderMaximum);
                m_slider->setSingleStep(range->sliderStep);
                m_slider->setValue(range->sliderValue);
                // The spin box lays its window out again at each new bound or decimals,
                // even an equal one: on every step of the leaf only the value changes.
                if (m_spinBox->decimals() != 0)
                    m_spinBox->setDecimals(0);
                if (m_spinBox->minimum() != range->spinMinimum)
                    m_spinBox->setMinimum(range->spinMinimum);
                m_spinBox->setSingleStep(range->spinStep);
                if (m_spinBox->maximum() != range->spinMaximum)
                    m_spinBox->setMaximum(range->spinMaximum);
                // Set after decimals and bounds, since the spin box rounds and clamps the value to
                // those in force.
                m_spinBox->setValue(range->spinValue);
            }
        }
    } catch (const Exception& e) {
        logError(QStringLiteral("Exception received in AnalysisBar::slotParamSysChanged : %1").arg(e.message()));
    }
    // With no leaf, no range or an exception the bar is shown with the widgets' last contents;
    // only a range that is too short hides it.
    setVisible(visible);
}

// The sender matters only for the method name in the log; both widgets write the same way.
void AnalysisBar::writeToLeaf(double value, bool fromSlider)
{
    try {
        ParamSysLocker locker;
        Param* leaf = boundParam();
        if (!leaf)
            return;
        // A view's own setting (the 3D scan view's law) is the user's to step: it is
        // written under the view's write lock, without which the view refuses it.
        hmi::model::ViewItemWriteLock write(viewItemOf(leaf));
        bool written = false;
        switch (leaf->dataType()) {
        case QMetaType::Int: written = writeLeaf<qint32>(leaf, value); break;
        case QMetaType::UInt: written = writeLeaf<quint32>(leaf, value); break;
        case QMetaType::Double: written = writeLeaf<double>(leaf, value); break;
        default: break;
        }
        // Covers both a value type outside the switch and a leaf whose class does not match its
        // reported type.
        if (!written)
            logError(QLatin1String(unsupportedText));
    } catch (const Exception& e) {
        logError(QStringLiteral("Exception received in AnalysisBar::%1 : %2")
                     .arg(QLatin1String(fromSlider ? "slotSliderMoved" : "slotSpinBoxChanged"), e.message()));
    }
}

void AnalysisBar::slotSliderMoved()
{
    // The slider holds ints, so values of an unsigned leaf above 2147483647 can be entered only
    // through the spin box.
    writeToLeaf(double(m_slider->value()), true);
}

void AnalysisBar::slotSpinBoxChanged()
{
    writeToLeaf(m_spinBox->value(), false);
}

// Call it only while no timer runs: it overwrites m_timerId, and the old timer could then no
// longer be stopped.
bool AnalysisBar::startTimer()
{
    const std::optional<int> interval = replayInterval(m_frameRate);
    if (!interval) {
        logWarning(QStringLiteral("The replay frame rate %1 gives no replay").arg(m_frameRate));
        return false;
    }
    m_interval = *interval;
    // Qualified because this class's own startTimer hides the QObject one. Qt returns 0 on
    // failure, which is mapped to noTimer.
    const int id = QObject::startTimer(m_interval);
    m_timerId = id == 0 ? noTimer : id;
    return m_timerId != noTimer;
}

void AnalysisBar::stopTimer()
{
    if (m_timerId != noTimer)
        killTimer(m_timerId);
    m_timerId = noTimer;
}

void AnalysisBar::slotStartStopTimer()
{
    // A running replay and a failed start both fall through to the stop branch; with no timer,
    // stopTimer changes nothing and the play icon stays.
    if (m_timerId == noTimer && startTimer()) {
        m_playButton->setIcon(QIcon(QLatin1String(stopIcon)));
        return;
    }
    stopTimer();
    m_playButton->setIcon(QIcon(QLatin1String(playIcon)));
}

void AnalysisBar::slotFrameRateParamChanged()
{
    try {
        ParamSysLocker locker;
        readFrameRate();
    } catch (const Exception& e) {
        logError(QStringLiteral("Exception received in AnalysisBar::slotFrameRateParamChanged : %1").arg(e.message()));
    }
    // The new rate is stored even while stopped, and the next start uses it.
    if (m_timerId == noTimer)
        return;
    // A running timer keeps the interval it was started with, so a new rate needs a new timer. The
    // slider is untouched and replay goes on from its current value; if the new rate is refused,
    // replay ends and the play icon returns.
    stopTimer();
    if (!startTimer()) {
        m_timerId = noTimer;
        m_playButton->setIcon(QIcon(QLatin1String(playIcon)));
    }
}

void AnalysisBar::timerEvent(QTimerEvent* event)
{
    // Timers other than the replay's own are passed on to the base class.
    if (event->timerId() != m_timerId || m_timerId == noTimer) {
        QFrame::timerEvent(event);
        return;
    }
    // Added in 64 bits because the slider may stand at the largest int. With a range of 0 to 10
    // and step 3 the replay runs 0, 3, 6, 9, and then 12 exceeds 10 and wraps to 0.
    const qint64 next = qint64(m_slider->value()) + m_slider->singleStep();
    m_slider->setValue(next > m_slider->maximum() ? m_slider->minimum() : int(next));
    event->accept();
}

void AnalysisBar::paintEvent(QPaintEvent* /*event*/)
{
    QLinearGradient gradient(0, height(), width(), 0);
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, m_active ? Qt::blue : Qt::gray);
    QPainter painter(this);
    painter.setBrush(gradient);
    // One pixel less each way, because the outline is drawn one pixel beyond the given width and
    // height and would be cut off at the right and bottom.
    painter.drawRect(0, 0, width() - 1, height() - 1);
}

void AnalysisBar::focusInEvent(QFocusEvent* event)
{
    emit signalGotFocus();
    QFrame::focusInEvent(event);
}

void AnalysisBar::focusOutEvent(QFocusEvent* event)
{
    emit signalLostFocus();
    QFrame::focusOutEvent(event);
}

void AnalysisBar::mousePressEvent(QMouseEvent* event)
{
    // The base class is not called, as QWidget's default handler ignores the event and so passes
    // it on to the parent.
    event->accept();
}

void AnalysisBar::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

// --- binding strategies ------------------------------------------------------------------

AnalysisBarCursor::AnalysisBarCursor(const hmi::layout::AnalysisDescriptor& descriptor, QWidget* parent,
                                     const QString& name, bool showPlay)
    : AnalysisBar(parent, name, showPlay)
    , m_descriptor(descriptor)
{
    // Only ever turns the button on: for other kinds the showPlay argument decides.
    if (descriptor.kind == replayKind)
        showPlayButton(true);
    bindLeaf();
}

Param* AnalysisBarCursor::boundParam() const
{
    // The cursor id is text; one that is not a whole number binds to nothing.
    bool isNumber = false;
    const int layoutId = m_descriptor.cursorId.toInt(&isNumber);
    if (!isNumber)
        return nullptr;
    try {
        // A file, cursor or point reported as not found becomes null, so a bar whose cursor has
        // gone does nothing instead of logging an error on each use.
        return hmi::layout::findCursorPoint(m_descriptor.fileId, layoutId, m_descriptor.pointIndex)
            ->analysisLeaf(m_descriptor.kind);
    } catch (const hmi::param::ParamNotFoundException&) {
        return nullptr;
    }
}

AnalysisBarParam::AnalysisBarParam(const QString& path, QWidget* parent, const QString& name, bool showPlay)
    : AnalysisBar(parent, name, showPlay)
    , m_path(path)
{
    bindLeaf();
}

Param* AnalysisBarParam::boundParam() const
{
    try {
        // A path that leads to a node other than a leaf also gives null.
        return dynamic_cast<hmi::param::Leaf*>(hmi::param::findParamByPath(m_path));
    } catch (const hmi::param::ParamNotFoundException&) {
        return nullptr;
    }
}

} // namespace hmi::app
