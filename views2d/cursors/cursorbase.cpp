/*
 * Keeps one cursor or annotation of a 2D view in step with its node in the file's parameter tree:
 * it creates and removes the node, converts between pixels and axis values, handles drags and key
 * steps, paints, and records measured samples. The node is looked up by file id and cursor id on
 * each use. Pixel conversions rest on axis spans cached by readAxisSpans, so that runs before
 * pixelOf, a drag or a key step. Samples pass from measureAt through storeSample and keepSample to
 * publishSample and flushSamples. Where view and tree data are both needed, the view is read
 * before the tree lock is taken.
 */
#include "views2d/cursors/cursorbase.h"

#include "views2d/axisranges.h"
#include "views2d/cursors/positionlabel.h"
#include "views2d/viewbase.h"
#include "views2d/viewlocker.h"
#include "views2d/viewwidget.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/config/encodersetupnode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/fileworkernode.h"
#include "model/state/annotationcursornode.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/cursorvariants.h"
#include "model/state/displaypreferences.h"
#include "model/state/publishedvalues.h"
#include "model/state/pointleaves.h"
#include "model/state/viewnode.h"
#include "param/derivednodes.h"
#include "param/listparam.h"
#include "param/paramsys.h"

#include <QMutexLocker>
#include <QPainter>
#include <QPen>
#include <QRegularExpression>

#include <cmath>

namespace hmi::views2d {

using hmi::model::CursorNode;
using hmi::model::FileNode;
using hmi::param::ListParam;
using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

// The words of cursor and annotation ids: view id, word, number.
constexpr char cursorIdWord[] = "cursor";
constexpr char annotationIdWord[] = "annotation";
// The annotations' display name and label, numbered apart from the cursors.
constexpr char annotationNameFormat[] = "Annotation%1";
constexpr char annotationLabelFormat[] = "A%1";
// setDisplayName fills in the kind's short name first and then the number.
constexpr char cursorLabelFormat[] = "%1-%2";

// The 16 colours of a cursor's colour index. The display's background and foreground
// (white and black on the default background) stand at 13 and 14, away from the indices
// the cursors start with (3, gates 4, the scan gate 12).
constexpr QRgb cursorPalette[16] = {0xFF966208, 0xFFFFF000, 0xFF00FF00, 0xFFFF3333, 0xFFFF8400, 0xFF0007D0,
                                    0xFF0080FF, 0xFF723CFF, 0xFF93919A, 0xFFFFFFFF, 0xFFFF28FF, 0xFF00B6DE,
                                    0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFF000000};

// The preference is cut to whole pixels. drawOnePoint reads it again at each paint, so a changed
// setting shows without rebuilding the cursor.
int preferredHandleHalfSize()
{
    return int(hmi::model::DisplayPreferences::instance().targetPixelSize);
}

int preferredLineWidth()
{
    return int(hmi::model::DisplayPreferences::instance().cursorLineWidth);
}

} // namespace

// --- axis spans ---------------------------------------------------------------------------

double AxisSpan::shareOf(double value) const
{
    // With a scale the scale alone decides the share, and low and high play no part.
    if (scale)
        return scale->valueAt2(value);
    const double length = high - low;
    // An axis without length or with an infinite one has no shares; zero keeps the division below
    // from yielding NaN or infinity.
    if (length == 0.0 || !std::isfinite(length))
        return 0.0;
    // Works for reversed axes too: with low 50 and high 10 the value 40 gives -10 / -40 = 0.25.
    // Values outside the range give shares below 0 or above 1, which are not clamped here.
    return (value - low) / length;
}

int AxisSpan::pixelOf(double value) const
{
    // NaN and infinite values land on pixel 0, since they cannot be rounded to an int.
    if (pixels <= 0 || !std::isfinite(value))
        return 0;
    // A share of 0.25 on an axis of 400 pixels gives pixel 100. The scale may still return
    // something not finite, hence the second test.
    const double pixel = shareOf(value) * pixels;
    if (!std::isfinite(pixel))
        return 0;
    // Far outside the view a pixel is only a direction.
    return int(std::lround(std::clamp(pixel, -1.0e6, 1.0e6)));
}

// The inverse of pixelOf, without its rounding: the pixel may be fractional or outside the image,
// and the result is then extrapolated.
double AxisSpan::valueAt(double pixel) const
{
    // Without pixels there is nothing to divide by, so the start of the axis stands in.
    if (pixels <= 0)
        return low;
    if (scale)
        return scale->valueAt(pixel / pixels);
    // Pixel 100 of 400 on an axis from 10 to 50 gives 10 + 40 * 100 / 400 = 20.
    return low + (high - low) * pixel / pixels;
}

// --- construction ---------------------------------------------------------------------------

QRgb CursorBase::paletteColor(int index)
{
    // The index comes from the model and may be out of range; opaque black stands in then.
    return index >= 0 && index < 16 ? cursorPalette[index] : 0xFF000000;
}

// Creates the node and everything that watches it, or throws and leaves no node. The view becomes
// the QObject parent and so owns the cursor. The view's ids are copied here, and every later
// lookup of the node goes through them.
CursorBase::CursorBase(int cursorNumber, ViewBase* view, const hmi::model::StylePair& styles, const int& kind,
                       int pointCount, bool isAnnotation)
    : QObject(view)
    , m_handleHalfSize(preferredHandleHalfSize())
    , m_kind(kind)
    , m_view(view)
    , m_pointCount(pointCount)
    , m_fileId(view->fileId())
    , m_viewId(view->viewId())
    , m_isAnnotation(isAnnotation)
    , m_refreshTimer(this)
    , m_selectable(hmi::model::cursorKindRow(kind).selectable)
{
    // The leaf has no parent in the tree, so this class owns it and removeOwnNode deletes it. It
    // is made before the try block so that the clean-up in the catch finds it set.
    m_watchLeaf = new hmi::param::BoolLeaf(nullptr, QStringLiteral("cursorWatch"), false);
    try {
        ParamSysLocker locker;
        FileNode* file = fileNode();
        // The throw goes through the catch below; without a file removeOwnNode just frees the
        // watch leaf.
        if (!file)
            throw Exception(QStringLiteral("There is no file %1 for a cursor of view %2").arg(m_fileId, m_viewId), 2);
        ListParam* list = targetList(file);
        const QString word = QLatin1String(isAnnotation ? annotationIdWord : cursorIdWord);
        // Takes the first free number in the list, so gaps are filled: with numbers 1 and 3 in use
        // the new id ends in 2. The id must be unique because node() finds the cursor by it.
        for (int k = 1; m_id.isEmpty() || list->tryChild(m_id); ++k)
            m_id = m_viewId + word + QString::number(k);

        m_blinkTimer = new QTimer(this);
        // The insertion is bracketed by snapshotElements and commitElements; keep the node's
        // creation between the two.
        list->snapshotElements();
        CursorNode* node = hmi::model::createCursorNode(hmi::model::cursorNodeClass(kind, isAnnotation), list, m_id,
                                                        cursorNumber, kind, styles, m_viewId);
        list->commitElements();

        // The number 0 asks for the next free display number among the cursors of this kind. The
        // node must already be in the list, as setDisplayName looks it up by id.
        setDisplayName(kind, 0);
        node->annotationType.setValue(isAnnotation);
        // A negative count is raised to 0 before the cast, which would otherwise turn it into a
        // huge unsigned number.
        node->pointCount.setCount(uint(std::max(0, pointCount)));
        node->pointCount.connectChanged(this, SLOT(onModelChanged()));
        // Delivered before observeNode walks the points that the count has just asked for. A
        // failed delivery is logged and the construction goes on.
        if (!hmi::param::ParamSys::deliverNotifications())
            logError(QStringLiteral("Cursor %1: its points could not be set up").arg(m_id));
        observeNode(node);
        m_watchLeaf->connectChanged(this, SLOT(onModelChanged()));
        // setStyles ends in the virtual stylesChanged. While this constructor runs, that call
        // cannot reach an override in a derived class, so derived cursors must not count on it
        // here.
        if (pointCount != 0)
            setStyles(styles);
    } catch (...) {
        // A half-made cursor leaves nothing behind: the node goes with the exception.
        removeOwnNode();
        // C++ runs no destructor for an object whose constructor throws, so the clean-up has to
        // happen here before the exception goes on.
        throw;
    }
    // The timers are connected and started after the node is complete, so no tick meets a
    // half-built cursor.
    connect(m_blinkTimer, &QTimer::timeout, this, &CursorBase::onBlink);
    connect(&m_refreshTimer, &QTimer::timeout, this, &CursorBase::onColorTick);
    m_refreshTimer.setSingleShot(false);
    m_refreshTimer.start(colorIntervalMs);
    // Sets the colour at once instead of leaving the first paint to wait for a tick.
    onColorTick();
}

// Takes things down in the reverse order of dependence: labels, published values, then the node
// itself. Errors are logged, since an exception leaving a destructor ends the program.
CursorBase::~CursorBase()
{
    // The labels were built on the node's first point, so they go before the node does.
    for (auto& label : m_positionLabels)
        label.reset();
    removeDerivedNodes();
    try {
        ParamSysLocker locker;
        removeOwnNode();
        if (!hmi::param::ParamSys::deliverNotifications())
            logError(QStringLiteral("Cursor %1: the removal of its node was not delivered").arg(m_id));
    } catch (const std::exception& e) {
        logError(QStringLiteral("Cursor %1: its node could not be removed: %2").arg(m_id, QString::fromLocal8Bit(e.what())));
    }
}

// Shared by the destructor and the constructor's failure path, so it has to cope with a missing
// file and with an id that was never put in the list. Afterwards m_watchLeaf is null.
void CursorBase::removeOwnNode()
{
    ParamSysLocker locker;
    delete m_watchLeaf;
    m_watchLeaf = nullptr;
    FileNode* file = fileNode();
    if (!file)
        return;
    // Removed in a transaction of its own: a refusal of the caller's pending changes must
    // not bring the node back for layouts to save.
    if (!hmi::model::removeCursorNode(targetList(file), m_id))
        logError(QStringLiteral("Cursor %1: its node is still in the list").arg(m_id));
}

// Resets the two stored flags when the user moves the cursor. Nodes that are not an
// ExtendedCursorNode have no such flags and are left alone.
void CursorBase::clearStoredMeasurements(CursorNode* cursor)
{
    auto* measuring = dynamic_cast<hmi::model::ExtendedCursorNode*>(cursor);
    if (!measuring)
        return;
    measuring->storedA.setValue(false);
    measuring->storedB.setValue(false);
}

// Converts point 0 with the spans of the last readAxisSpans. On false, for a missing node, an
// unplaced cursor or one without points, m_pixel keeps its earlier value.
bool CursorBase::placedPointPixel()
{
    CursorNode* cursor = node();
    if (!cursor || !cursor->placed.value() || cursor->points->elementCount() == 0)
        return false;
    int x = 0;
    int y = 0;
    pixelOf(cursor->point(0), x, y);
    m_pixel[0] = QPoint(x, y);
    return true;
}

// Annotations and cursors live in separate lists, which is why their ids and display numbers are
// counted apart. The file must not be null.
ListParam* CursorBase::targetList(FileNode* file) const
{
    return m_isAnnotation ? file->worker()->itemsB : file->worker()->itemsA;
}

// Looked up by id instead of kept as a pointer, so a file that has gone shows as null. Callers
// test the result.
FileNode* CursorBase::fileNode() const
{
    hmi::model::FilesSection* section = hmi::model::FilesSection::instance();
    return section ? dynamic_cast<FileNode*>(section->tryChild(m_fileId)) : nullptr;
}

// Null when the file or the node has gone. Hold the tree lock for as long as the returned pointer
// is used, since the node may be removed once the lock is free.
CursorNode* CursorBase::node() const
{
    FileNode* file = fileNode();
    return file ? dynamic_cast<CursorNode*>(targetList(file)->tryChild(m_id)) : nullptr;
}

QString CursorBase::displayName() const
{
    ParamSysLocker locker;
    CursorNode* cursor = node();
    return cursor ? cursor->primaryTextLeaf.value() : QString();
}

// Makes the watch leaf depend on the children of each point and on the placed flag, so a change in
// one of them reaches onModelChanged. The old dependencies are cleared first, because the points
// may have been replaced since the last call.
void CursorBase::observeNode(CursorNode* cursor)
{
    m_watchLeaf->clearDependencies();
    for (int i = 0; i < cursor->points->elementCount(); ++i) {
        hmi::model::CursorMeasurements* point = cursor->point(i);
        for (Param* child : point->children())
            m_watchLeaf->addDependency(child);
    }
    m_watchLeaf->addDependency(&cursor->placed);
    pointsObserved();
}

// The order matters: prepareRefresh may still place the points, and the pixels are computed from
// where they then stand.
void CursorBase::refreshAll()
{
    prepareRefresh();
    updatePixelPositions();
    nameChanged();
    stylesChanged();
}

void CursorBase::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    m_view->requestRepaint();
}

// --- slots -------------------------------------------------------------------------------

void CursorBase::onModelChanged()
{
    // Runs when a watched value or the point count changes. The tree lock covers just the first
    // block; modelChanged and the view's refresh follow without it.
    try {
        {
            ParamSysLocker locker;
            // removeOwnNode leaves the leaf null, and the point count has a connection of its own
            // to this slot, so the pointer is tested first.
            if (m_watchLeaf)
                m_watchLeaf->setValue(false);
            // With no points the present dependencies stay as they are.
            if (CursorNode* cursor = node()) {
                // A new point count brings new points to watch.
                if (cursor->points->elementCount() != 0)
                    observeNode(cursor);
            }
        }
        modelChanged();
        // After the tree lock is released: the request may wait for the view. The picture
        // shows the same data; a view whose picture follows the cursor asks for it itself.
        m_view->requestCursorRefresh();
    } catch (const Exception& e) {
        logError(QStringLiteral("Cursor %1: a model change could not be taken: %2").arg(m_id, e.message()));
    }
}

// Flips the phase and nothing else; the colour follows at the next onColorTick.
void CursorBase::onBlink()
{
    m_blinkOn = !m_blinkOn;
}

// Chooses the colour the next paint uses. The lit phase of a blink comes first, then the node's
// highlight flag, then its palette colour.
void CursorBase::onColorTick()
{
    ParamSysLocker locker;
    CursorNode* cursor = node();
    if (!cursor)
        return;
    // Blinking needs both the current cursor and the node's flag, so losing either one stops the
    // timer below.
    const bool blinks = m_current && cursor->extraFlag2.value();
    if (blinks) {
        if (!m_blinkTimer->isActive())
            m_blinkTimer->start(blinkIntervalMs);
    } else {
        if (m_blinkTimer->isActive())
            m_blinkTimer->stop();
        // Without this a cursor that stops blinking in its lit phase would stay highlighted.
        m_blinkOn = false;
    }
    if (m_blinkOn) {
        if (m_view->viewWidget())
            m_color = highlightColor;
        return;
    }
    if (cursor->extraFlag1.value())
        m_color = highlightColor;
    else
        m_color = paletteColor(cursor->color.value());
}

// --- base operations ------------------------------------------------------------------------

void CursorBase::setLastPointActive(bool active)
{
    // With one point the first and the last are the same, so the flag stays false. When set, key
    // steps move the last point instead of the first.
    m_lastPointActive = active && m_pointCount > 1;
}

// Writes the styles into the node under the tree lock, then announces them with the lock released.
// If the write throws, stylesChanged is not called, so dependents do not rebuild on styles that
// were not stored.
void CursorBase::setStyles(const hmi::model::StylePair& styles)
{
    try {
        ParamSysLocker locker;
        if (CursorNode* cursor = node())
            cursor->styles = styles;
    } catch (const std::exception& e) {
        logError(QStringLiteral("Cursor %1: its styles could not be written: %2").arg(m_id, QString::fromLocal8Bit(e.what())));
        return;
    }
    stylesChanged();
}

// An Exception from the measurement stops here and is logged, so it does not travel back into the
// view that sent the samples.
void CursorBase::viewNotification(const QList<SampleBuffer>& buffers, const int& gateMode, const int& dataMode)
{
    try {
        measureAt(buffers, gateMode, dataMode);
    } catch (const Exception& e) {
        logError(QStringLiteral("Cursor %1: its sample could not be measured: %2").arg(m_id, e.message()));
    }
}

// Caches range, size and depth scale of both axes. They are read under one view lock so that they
// belong to the same layout; a range from one layout with the size of another would shift each
// converted pixel.
void CursorBase::readAxisSpans()
{
    float low = 0.0f;
    float high = 0.0f;
    // The worker lays the image out again, its size included, under the view lock.
    ViewLocker locker(m_view);
    m_view->horizontalValueRange(low, high);
    // The points keep depths in millimetres, as the scale gives them for a factor of 1.
    m_spanX = {double(low), double(high), m_view->image().width, m_view->pairDepthScale(false, 1.0)};
    // Reset so that the horizontal range cannot pass for the vertical one if the next call leaves
    // its arguments untouched.
    low = high = 0.0f;
    m_view->verticalValueRange(low, high);
    m_spanY = {double(low), double(high), m_view->image().height, m_view->pairDepthScale(true, 1.0)};
}

void CursorBase::rangeX(float& from, float& to)
{
    m_view->horizontalValueRange(from, to);
}

void CursorBase::rangeY(float& from, float& to)
{
    m_view->verticalValueRange(from, to);
}

// Converts a tree point to image pixels with the cached spans. Mirroring comes last, so the result
// is where the point appears on screen. A missing node or point gives 0, 0 without mirroring.
void CursorBase::pixelOf(Param* point, int& x, int& y)
{
    CursorNode* cursor = node();
    if (!cursor || !point) {
        x = y = 0;
        return;
    }
    // An axis laid out in the laws' bands shows the point at the middle of its law's band,
    // whatever coordinate the style of the axis binds.
    const auto lawPixel = [point](int laws, int pixels) {
        const double law = hmi::model::StyleHandle(hmi::model::StyleKind::FocalLawAxis).coordinateOf(point);
        // The half puts the pixel in the middle of the band: law 10 of 64 on 640 pixels gives 10.5
        // * 640 / 64 = 105, in the band from 100 to 110. A law beyond the last is drawn in the
        // last band.
        return int(std::lround((std::clamp(law, 0.0, double(laws - 1)) + 0.5) * pixels / laws));
    };
    const int lawsX = lawsAlong(true);
    const int lawsY = lawsAlong(false);
    x = lawsX > 0 ? lawPixel(lawsX, m_spanX.pixels) : m_spanX.pixelOf(cursor->styles.first.coordinateOf(point));
    y = lawsY > 0 ? lawPixel(lawsY, m_spanY.pixels) : m_spanY.pixelOf(cursor->styles.second.coordinateOf(point));
    m_view->mirrorPixel(x, y);
}

// The delta is in the unit of the axis' style, not in pixels.
void CursorBase::moveX(CursorNode* cursor, Param* point, double delta)
{
    cursor->styles.first.shiftCoordinate(point, delta);
}

void CursorBase::moveY(CursorNode* cursor, Param* point, double delta)
{
    cursor->styles.second.shiftCoordinate(point, delta);
}

void CursorBase::stepAlongScan(bool forward)
{
    int axis = 2;
    {
        ParamSysLocker locker;
        CursorNode* cursor = node();
        if (!cursor)
            return;
        if (cursor->styles.first.kind() == int(hmi::model::StyleKind::AmplitudeAxis))
            axis = 1;
    }
    // Called after the tree lock is released, because nudge reads the view under the view lock
    // first.
    nudge(forward ? 1 : -1, axis);
}

// Guards the drags and key steps. Besides the missing widget it rules out a width or height of 0,
// by which dragTo divides.
bool CursorBase::hasDrawableView(const char* operation) const
{
    if (m_view->viewWidget() && m_view->image().width > 0 && m_view->image().height > 0)
        return true;
    logInfo(QStringLiteral("Cursor %1: %2 needs a view with a widget and an image")
                .arg(m_id, QLatin1String(operation)));
    return false;
}

void CursorBase::beginDrag(int x, int y, int)
{
    if (!hasDrawableView("a drag"))
        return;
    // Comes before the tree lock, as it takes the view lock inside.
    readAxisSpans();
    ParamSysLocker locker;
    CursorNode* cursor = node();
    if (!cursor || cursor->points->elementCount() == 0)
        return;
    int px = 0;
    int py = 0;
    pixelOf(cursor->point(0), px, py);
    // Remembers how far from the point the press was, so the point does not jump to the mouse.
    // With the point at 100 and a press at 104 the offset is 4, and a drag to 150 puts the point
    // at 146.
    m_grabOffsetX = x - px;
    m_grabOffsetY = y - py;
}

// Moves the cursor to an image pixel. Part 2 moves the whole cursor, 11 sets the single point
// pointIndex, and 3 to 10 move edges and corners; other parts move nothing. The old coordinates
// are read before the first move, and the deltas below are taken against them.
void CursorBase::dragTo(const int& part, int x, int y, int pointIndex)
{
    if (!hasDrawableView("a drag"))
        return;
    readAxisSpans();
    const int lawsX = lawsAlong(true);
    const int lawsY = lawsAlong(false);
    {
        ParamSysLocker locker;
        CursorNode* cursor = node();
        if (!cursor || cursor->points->elementCount() == 0)
            return;
        clearStoredMeasurements(cursor);
        const int width = m_view->image().width;
        const int height = m_view->image().height;
        x = std::clamp(x, 0, width);
        y = std::clamp(y, 0, height);
        const hmi::model::StyleHandle& first = cursor->styles.first;
        const hmi::model::StyleHandle& second = cursor->styles.second;
        Param* firstPoint = cursor->point(0);
        Param* lastPoint = cursor->point(cursor->points->elementCount() - 1);
        const double x0 = first.coordinateOf(firstPoint);
        const double y0 = second.coordinateOf(firstPoint);
        const double xl = first.coordinateOf(lastPoint);
        const double yl = second.coordinateOf(lastPoint);
        // Dragging the whole cursor keeps the grab offset from beginDrag, so beginDrag must have
        // run for this drag. The other parts go straight to the mouse.
        if (part == 2) {
            x = int(std::lround(x - m_grabOffsetX));
            y = int(std::lround(y - m_grabOffsetY));
        }
        if (part < 2 || part > 11)
            return;
        // pixelOf mirrors after its conversion, so the mirroring is undone here before the pixel
        // is turned into a value.
        m_view->mirrorPixel(x, y);
        double valueX = m_spanX.valueAt(x);
        double valueY = m_spanY.valueAt(y);
        // On views with relative coordinates the point keeps its distance from the reference, so
        // the axis value is brought to that form before it is compared with the old coordinates.
        makeRelative(cursor, valueX, valueY);
        const bool severalPoints = cursor->points->elementCount() > 1;
        switch (part) {
        case 2:
            moveX(cursor, firstPoint, valueX - x0);
            moveY(cursor, firstPoint, valueY - y0);
            // The last point gets the same shift as the first, both measured from the first
            // point's old place, so the distance between them is kept.
            if (m_kind == FreehandKind) {
                moveX(cursor, lastPoint, valueX - x0);
                moveY(cursor, lastPoint, valueY - y0);
            }
            break;
        case 11:
            // An index outside the points is ignored.
            if (pointIndex >= 0 && pointIndex < cursor->points->elementCount()) {
                Param* point = cursor->point(pointIndex);
                // On a banded axis the pixel picks the law whose band it lies in: x 105 of 640
                // with 64 laws gives floor(10.5) = 10. The right edge, x 640, gives 64, which
                // setLaw brings back to 63.
                if (lawsX > 0)
                    setLaw(point, lawsX, std::floor(double(x) * lawsX / width));
                else
                    first.setCoordinate(point, valueX);
                if (lawsY > 0)
                    setLaw(point, lawsY, std::floor(double(y) * lawsY / height));
                else
                    second.setCoordinate(point, valueY);
            }
            break;
        // Parts 3 to 6 move one end along one axis, and 7 to 10 are corners that move two. Part 10
        // moves the last point along both axes and part 8 the first; part 7 takes the first x with
        // the last y, part 9 the last x with the first y.
        default: {
            // Edges and corners: which of the four ends each part moves.
            const bool lastY = part == 3 || part == 7 || part == 10;
            const bool lastX = part == 6 || part == 9 || part == 10;
            const bool firstY = part == 5 || part == 8 || part == 9;
            const bool firstX = part == 4 || part == 7 || part == 8;
            if (lastY)
                moveY(cursor, lastPoint, valueY - yl);
            if (lastX)
                moveX(cursor, lastPoint, valueX - xl);
            if (firstY) {
                moveY(cursor, firstPoint, valueY - y0);
                // Puts the last point back where it was before the first one moved, so the
                // opposite edge stays still and the box changes size instead of travelling.
                if (severalPoints)
                    second.setCoordinate(lastPoint, yl);
            }
            if (firstX) {
                moveX(cursor, firstPoint, valueX - x0);
                if (severalPoints)
                    first.setCoordinate(lastPoint, xl);
            }
            break;
        }
        }
    }
    // Runs outside the block so that the tree lock is free again when the followers are asked to
    // refresh.
    afterMove();
}

// Moves a point by key steps, each worth one pixel of the axis unless the style or the laws demand
// otherwise. Axis 1 is the horizontal one; other values are taken as the vertical. Zero steps do
// nothing.
void CursorBase::nudge(int steps, int axis)
{
    if (!hasDrawableView("a keyboard step"))
        return;
    readAxisSpans();
    const hmi::model::StylePair* viewStyles = m_view->cursors().stylePair();
    const int laws = lawsAlong(axis == 1);
    {
        ParamSysLocker locker;
        CursorNode* cursor = node();
        if (!cursor || cursor->points->elementCount() == 0 || steps == 0)
            return;
        clearStoredMeasurements(cursor);
        const AxisSpan& span = axis == 1 ? m_spanX : m_spanY;
        // Flag2 stands for the mirrored horizontal axis and flag3 for the vertical one. The sign
        // of the step is turned for them, so that a key moves the cursor the same way on screen.
        const bool mirrored = viewStyles && (axis == 1 ? viewStyles->flag2 : viewStyles->flag3);
        if (laws > 0)
            stepLaw(cursor, steps, laws, span.pixels, mirrored);
        else
            nudgeCoordinate(cursor, steps, axis, viewStyles, mirrored);
    }
    afterMove();
}

// The text for the law under point 0, or an empty string when the axis is not laid out in bands or
// the cursor has no point. The view lock is held throughout and the tree lock is taken inside it.
QString CursorBase::lawAxisText(bool horizontal) const
{
    ViewLocker viewLocker(m_view);
    if (lawsAlong(horizontal) <= 0)
        return QString();
    int law = -1;
    {
        ParamSysLocker locker;
        CursorNode* cursor = node();
        if (!cursor || cursor->points->elementCount() == 0)
            return QString();
        law = int(std::lround(hmi::model::StyleHandle(hmi::model::StyleKind::FocalLawAxis).coordinateOf(cursor->point(0))));
    }
    return m_view->lawText(law);
}

// The number of law bands along an axis; 0 means that the axis uses its own coordinate.
int CursorBase::lawsAlong(bool horizontal) const
{
    // The points of a box or a line keep the axis' own coordinate, which their passes read.
    return m_pointCount == 1 ? m_view->lawsAlong(horizontal) : 0;
}

// Stores a whole law number from 0 to laws - 1. The callers make sure that laws is above 0, since
// std::clamp needs its lower bound not to exceed the upper.
void CursorBase::setLaw(Param* point, int laws, double law)
{
    hmi::model::StyleHandle(hmi::model::StyleKind::FocalLawAxis)
        .setCoordinate(point, std::clamp(std::round(law), 0.0, double(laws - 1)));
}

void CursorBase::stepLaw(CursorNode* cursor, int steps, int laws, int pixels, bool mirrored)
{
    // An axis laid out in the laws' bands shows the point's law, whatever the style of the
    // axis binds (a plan view's x across the part): a key steps the law, by as many laws as
    // its pixels are worth and at least one, no further than the scan's first and last.
    double delta = pixels > 0 ? double(steps) * laws / pixels : 0.0;
    // One step over 640 pixels with 64 laws is worth 0.1 law and becomes a whole one; 20 steps are
    // worth 2. The sign is taken from the steps, because delta can be 0 when there are no pixels.
    if (std::fabs(delta) < 1.0)
        delta = std::copysign(1.0, double(steps));
    if (mirrored)
        delta = -delta;
    Param* point = cursor->point(m_lastPointActive ? cursor->points->elementCount() - 1 : 0);
    setLaw(point, laws, hmi::model::StyleHandle(hmi::model::StyleKind::FocalLawAxis).coordinateOf(point) + delta);
}

// Works out the step in the unit of the cursor's own style. The order below matters: first the
// worth in pixels, then the minimum of one cell, then the step limit.
void CursorBase::nudgeCoordinate(CursorNode* cursor, int steps, int axis, const hmi::model::StylePair* viewStyles,
                                 bool mirrored)
{
    const AxisSpan& span = axis == 1 ? m_spanX : m_spanY;
    // Turning the steps cancels the negative span of a reversed axis, so a forward key raises the
    // angle either way. From 360 down to 0 over 720 pixels one step gives -1 * -360 / 720 = +0.5,
    // before mirroring.
    if (axis == 1 && (cursor->kindValue() == AngularKind || cursor->kindValue() == AngularBoxKind)
        && span.high < span.low)
        steps = -steps;
    const hmi::model::StyleHandle& style = cursor->styles.handle(axis);
    // This value stays when the view's axis is of another kind than the cursor's style: the span
    // is then in a different unit, so a step counts as one unit of the style.
    double delta = steps;
    if (!viewStyles || viewStyles->handle(axis).kind() == style.kind()) {
        // A span of 50 over 500 pixels makes two steps worth 0.2.
        delta = span.pixels > 0 ? steps * (span.high - span.low) / span.pixels : 0.0;
        if (mirrored)
            delta = -delta;
    }
    // A coordinate that moves in whole cells (a frame, a law) moves at least one per key
    // press: a press worth less than a cell would round back to where it was, and the
    // arrow keys would never leave the cell.
    const double cell = style.wholeCell(cursor->point(0));
    // With a cell of 1 a delta of -0.2 becomes -1. A delta of 0, as from an axis without pixels,
    // takes its direction from the steps. The cell is asked of point 0 even when the last point
    // moves.
    if (cell > 0.0 && std::fabs(delta) < cell)
        delta = std::copysign(cell, delta != 0.0 ? delta : double(steps));
    // A style with a step limit moves no further than that per step.
    const double limit = style.step(cursor->point(0));
    // A limit of 0 or below means there is none. As it is applied last, a limit smaller than the
    // cell wins.
    if (limit > 0.0)
        delta = std::clamp(delta, -limit, limit);
    Param* point = cursor->point(m_lastPointActive ? cursor->points->elementCount() - 1 : 0);
    if (axis == 1)
        moveX(cursor, point, delta);
    else
        style.shiftCoordinate(point, delta);
}

// Places a one-point cursor at a pixel through the same path as a drag of its point. The count is
// read under a short lock that is free again before dragTo, which reads the view first. Cursors
// with another number of points do not move.
void CursorBase::setPositionFromPixel(int x, int y)
{
    int count = 0;
    {
        ParamSysLocker locker;
        if (CursorNode* cursor = node())
            count = cursor->points->elementCount();
    }
    if (count == 1)
        dragTo(11, x, y, 0);
}

void CursorBase::afterMove()
{
    // The followers show the frame a single-line cursor stands on, so other cursors have none to
    // tell.
    if (!m_singleLine)
        return;
    // The views are collected under the tree lock and asked after it is released. A QPointer turns
    // null if its view is destroyed in between.
    QList<QPointer<QObject>> followers;
    {
        ParamSysLocker locker;
        FileNode* file = fileNode();
        CursorNode* cursor = node();
        if (!file || !cursor)
            return;
        for (Param* child : file->worker()->itemsC->children()) {
            auto* viewNode = dynamic_cast<hmi::model::ViewNode*>(child);
            if (viewNode && viewNode->viewType.value() == 1 && viewNode->followedCursor.targetOrNull() == cursor)
                followers.append(viewNode->view);
        }
    }
    // An A-scan of stored frames follows the cursor's frame itself and asks for a trace
    // only when the frame changes; one that shows the acquisition takes its newest frame.
    for (const QPointer<QObject>& follower : followers)
        if (auto* view = qobject_cast<ViewBase*>(follower.data()); view && !view->isLeadStageMode())
            view->requestRefresh();
}

// --- drawing ------------------------------------------------------------------------------

void CursorBase::draw(QPainter* painter)
{
    // The read-out beside the point appears together with the axis labels here. Derived cursors
    // can pass true to show it without them.
    drawOnePoint(painter, false);
}

// Paints the lines, the handle and the labels of a one-point cursor. The pixels are worked out
// afresh at each paint, so a changed axis range or image size is taken up. The painter's state is
// saved and restored around it.
void CursorBase::drawOnePoint(QPainter* painter, bool readOutAlways)
{
    Q_ASSERT(m_view);
    painter->save();
    const bool horizontal = m_view->isOrientationHorizontal();
    m_handleHalfSize = preferredHandleHalfSize();
    updatePixelPositions();
    const int width = m_view->image().width;
    const int height = m_view->image().height;
    const QPoint p = m_pixel[0];
    QPen pen(QColor::fromRgba(m_color));
    pen.setStyle(Qt::SolidLine);
    // The current cursor is drawn with twice the preferred width.
    pen.setWidth(preferredLineWidth() * (m_current ? 2 : 1));
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // A single-line cursor gets its vertical line when the view is horizontal and its horizontal
    // line otherwise; other cursors get both.
    if (!(m_singleLine && !horizontal))
        painter->drawLine(p.x(), 0, p.x(), height);
    if (!(m_singleLine && horizontal))
        painter->drawLine(0, p.y(), width, p.y());
    // With a half size of 5 and a pen one pixel wide the handle covers 10 pixels, from x - 5 to x
    // + 4.
    const int h = m_handleHalfSize;
    // An outline rectangle covers its size plus the pen: corners (x - h, y - h) and
    // (x + h - 1, y + h - 1) take a size of 2h - 1.
    painter->drawRect(QRect(QPoint(p.x() - h, p.y() - h), QSize(2 * h - 1, 2 * h - 1)));
    const bool shown = m_current && hmi::model::DisplayPreferences::instance().autoShowPosition;
    drawPositionLabels(painter, shown, shown || readOutAlways);
    painter->restore();
}

void CursorBase::drawPositionLabels(QPainter* painter, bool axisLabels, bool readOut)
{
    // Slots 0 and 1 hold the axis labels and the later one the read-out. A slot may be empty, as
    // for cursors with several points.
    for (size_t i = 0; i < m_positionLabels.size(); ++i) {
        const bool wanted = i < 2 ? axisLabels : readOut;
        if (wanted && m_positionLabels[i])
            m_positionLabels[i]->draw(painter);
    }
}

// Takes ownership and destroys the label that was in the slot; a null pointer empties it. The
// index is not checked, so it has to be a valid slot.
void CursorBase::setPositionLabel(int index, std::unique_ptr<PositionLabel> label)
{
    m_positionLabels[size_t(index)] = std::move(label);
}

// Drops the old labels before the tests, so a cursor that may have none ends up without them
// instead of keeping labels tied to old points.
void CursorBase::rebuildPositionLabels()
{
    for (auto& label : m_positionLabels)
        label.reset();
    if (m_pointCount != 1)
        return;
    // The axis kinds come from the view and are read before the tree lock is taken.
    const int firstKind = m_view->horizontalAxisStyle().kind();
    const int secondKind = m_view->verticalAxisStyle().kind();
    ParamSysLocker locker;
    CursorNode* cursor = node();
    if (!cursor || cursor->points->elementCount() == 0)
        return;
    Param* point = cursor->point(0);
    // The kind of the axis picks what the label shows. It is kept within 0 to 8, since 9 is the
    // read-out's.
    m_positionLabels[0] = std::make_unique<PositionLabel>(this, m_id, point, PositionLabel::BottomEdge,
                                                          std::clamp(firstKind, 0, 8), false);
    m_positionLabels[1] = std::make_unique<PositionLabel>(this, m_id, point, PositionLabel::LeftEdge,
                                                          std::clamp(secondKind, 0, 8), false);
    // The read-out: the point's reading after the cursor's name.
    m_positionLabels[2] = std::make_unique<PositionLabel>(this, m_id, point, PositionLabel::BesidePoint, 9, true);
}

// --- names ---------------------------------------------------------------------------------

void CursorBase::setDisplayName(int kind, int n)
{
    ParamSysLocker locker;
    CursorNode* cursor = node();
    FileNode* file = fileNode();
    if (!cursor || !file)
        return;
    if (n == 0) {
        static const QRegularExpression numbering(QStringLiteral("(\\d+)$"));
        // The new number is one above the highest in use by the same kind, so gaps are not filled,
        // unlike in the ids: names ending in 1 and 4 lead to 5. The first cursor of a kind gets 1.
        int highest = 0;
        const QList<Param*> nodes = targetList(file)->children();
        for (auto it = nodes.crbegin(); it != nodes.crend(); ++it) {
            auto* other = dynamic_cast<CursorNode*>(*it);
            if (!other || other->kindValue() != kind)
                continue;
            const QRegularExpressionMatch match = numbering.match(other->primaryTextLeaf.value());
            // A number too long for an int converts to 0 and so does not count.
            if (match.hasMatch())
                highest = std::max(highest, match.captured(1).toInt());
        }
        n = highest + 1;
    }
    if (m_isAnnotation) {
        cursor->primaryTextLeaf.setValue(QString::fromLatin1(annotationNameFormat).arg(n));
        cursor->secondaryTextLeaf.setValue(QString::fromLatin1(annotationLabelFormat).arg(n));
    } else {
        cursor->primaryTextLeaf.setValue(cursorKindDisplayText(kind) + QString::number(n));
        cursor->secondaryTextLeaf.setValue(QString::fromLatin1(cursorLabelFormat).arg(cursorKindShortName(kind)).arg(n));
    }
}

// With 0 the cursor takes the next number, its own present one included in the search.
void CursorBase::renumber(int n)
{
    setDisplayName(m_kind, n);
    nameChanged();
}

// --- published values ------------------------------------------------------------------------

void CursorBase::registerDerivedNode(Param* derived)
{
    // The nodes belong to the pool and may be removed there; the QPointer then turns null.
    m_derivedNodes.append(QPointer<Param>(derived));
}

// Removes the published values from the file's pool and forgets them. Without a pool the list is
// just emptied.
void CursorBase::removeDerivedNodes()
{
    try {
        ParamSysLocker locker;
        FileNode* file = fileNode();
        ListParam* pool = file ? file->measurementPool() : nullptr;
        if (pool)
            pool->snapshotElements();
        while (!m_derivedNodes.isEmpty()) {
            QPointer<Param> derived = m_derivedNodes.takeFirst();
            // A value that has gone, or that no longer stands in this pool, is skipped, so nothing
            // is removed from a list it is not in.
            if (derived && pool && derived->parentParam() == pool)
                pool->removeElement(derived.data());
        }
        if (pool)
            pool->commitElements();
    } catch (const std::exception& e) {
        logError(QStringLiteral("Cursor %1: its published values could not be removed: %2")
                     .arg(m_id, QString::fromLocal8Bit(e.what())));
    }
}

// Views of type code 6 and of 18 to 23 publish no positions.
bool CursorBase::publishesPositions(int typeCode)
{
    return typeCode != 6 && (typeCode < 18 || typeCode > 23);
}

void CursorBase::setupDerivedNodes()
{
    // The old values go first, so repeated calls leave no duplicates, and a view that publishes
    // nothing ends up with none.
    removeDerivedNodes();
    if (!publishesPositions(m_view->typeCode()))
        return;
    try {
        ParamSysLocker locker;
        CursorNode* cursor = node();
        if (!cursor || !fileNode())
            return;
        // The prefix holds the cursor's present name. The published names do not follow a later
        // renaming by themselves; they need another call.
        const QString prefix =
            cursor->primaryTextLeaf.value() + hmi::model::publishedMarker(m_kind, cursor->points->elementCount());
        hmi::model::PublishedValues values;
        hmi::model::publishValues(values, *cursor, hmi::model::PublishedGroup::Position, prefix);
        for (const QPointer<Param>& value : values)
            registerDerivedNode(value);
    } catch (const Exception& e) {
        logError(QStringLiteral("Cursor %1: its position values could not be published: %2").arg(m_id, e.message()));
    }
}

// --- measurement samples ----------------------------------------------------------------------

hmi::model::CursorMeasurements* CursorBase::slotRecord(CursorNode* cursor, bool second) const
{
    if (!second)
        return cursor->firstMeasurementNode();
    if (auto* measuring = dynamic_cast<hmi::model::ExtendedCursorNode*>(cursor))
        return &measuring->measurementB;
    logError(QStringLiteral("Cursor %1: a second measurement on a cursor without a second record").arg(m_id));
    return nullptr;
}

void CursorBase::storeSample(bool second, const bool& valid, int mode, int firstIndex, int secondIndex,
                             double value, double extraValue)
{
    // The zeros are a filler: with inScanUnits false the place is worked out from the two indices.
    keepSample(second, valid, mode, false, {{0.0, 0.0, 0.0}}, firstIndex, secondIndex, value, extraValue);
}

void CursorBase::storeSample(bool second, const bool& valid, int mode, const std::array<double, 3>& position,
                             int firstIndex, int secondIndex, double value, double extraValue)
{
    keepSample(second, valid, mode, true, position, firstIndex, secondIndex, value, extraValue);
}

// Places the record for the new sample, keeps the sample for the next flush if it beats the one
// held, and publishes it. Between two flushes the first slot thus holds the peak while the tree
// shows the newest sample.
void CursorBase::keepSample(bool second, bool valid, int mode, bool inScanUnits, const std::array<double, 3>& position,
                            int firstIndex, int secondIndex, double value, double extraValue)
{
    const size_t slot = second ? 1 : 0;
    {
        ParamSysLocker locker;
        CursorNode* cursor = node();
        hmi::model::CursorMeasurements* record = cursor ? slotRecord(cursor, second) : nullptr;
        if (!record)
            return;
        // The record stands where the candidate was taken, or nowhere (all zero) without one.
        try {
            if (!valid)
                record->setPosition(0.0, 0.0, 0.0);
            else if (inScanUnits)
                record->setPosition(position[0], position[1], position[2]);
            else
                record->setPositionFromView(firstIndex, secondIndex);
        } catch (const Exception& e) {
            logError(QStringLiteral("Cursor %1: its measurement is not placed: %2").arg(m_id, e.message()));
        }
    }
    if (mode == 0) {
        MeasurementSample& kept = m_samples[slot];
        // The first sample after a flush is taken whatever it is, valid or not.
        bool replace = !m_sampleStored[slot];
        // The second slot takes the newest valid sample and the first one the largest by absolute
        // value, the newer winning a tie: 40, -55, 30 keeps -55. An invalid sample does not
        // displace a stored one.
        if (m_sampleStored[slot] && valid)
            replace = second || std::abs(value) >= std::abs(kept.value);
        if (replace) {
            kept.valid = valid;
            kept.inScanUnits = inScanUnits;
            kept.position = position;
            kept.firstIndex = firstIndex;
            kept.secondIndex = secondIndex;
            kept.value = value;
            if (extraValue != 0.0)
                kept.extraValue = extraValue;
        }
    }
    // This also marks the slot as stored, so it has to come after the comparison above, which
    // relies on the mark of the earlier samples.
    publishSample(second, valid, firstIndex, secondIndex, value, extraValue);
}

void CursorBase::placeRecordInView(hmi::model::CursorMeasurements* record, int firstIndex, int secondIndex)
{
    hmi::model::EncoderSetupNode* setup = hmi::model::encoderSetupOf(record);
    const int mode = int(setup->mode()->value());
    // Mode 2 turns both indices into axis positions, mode 1 just the scan index; otherwise the
    // plain index numbers serve as coordinates. The position is then clamped by the record.
    const double u = mode == 2 ? setup->indexAxis()->positionOfIndex(firstIndex) : double(firstIndex);
    const double v = setup->mode()->isValue1or2() ? setup->scanAxis()->positionOfIndex(secondIndex) : double(secondIndex);
    record->setClampedPosition(u, v);
}

// When true, each published sample is flushed straight away, so no peak is gathered over several
// of them. Without a file or configuration the answer is false.
bool CursorBase::flushesAtOnce() const
{
    ParamSysLocker locker;
    FileNode* file = fileNode();
    hmi::model::ConfigNode* config = file ? file->config() : nullptr;
    if (!config)
        return false;
    return int(config->configurationKind()->value()) == 2 || config->inspectionFlag()->value();
}

void CursorBase::publishSample(bool second, bool valid, int firstIndex, int secondIndex, double value,
                               double extraValue)
{
    {
        ParamSysLocker locker;
        CursorNode* cursor = node();
        hmi::model::CursorMeasurements* record = cursor ? slotRecord(cursor, second) : nullptr;
        if (!record)
            return;
        // The node has one validity flag and one extra value, and while publishing they follow the
        // first slot alone.
        if (!second)
            cursor->measurementValid.setValue(valid);
        try {
            placeRecordInView(record, firstIndex, secondIndex);
        } catch (const Exception& e) {
            logError(QStringLiteral("Cursor %1: its measurement is not placed in the view: %2").arg(m_id, e.message()));
        }
        record->sizingAmplitude->setValue(valid ? value : 0.0);
        if (!second)
            cursor->extraValue.setValue(valid ? extraValue : 0.0);
        // Marks the slot for flushSamples, which skips slots without the mark.
        m_sampleStored[second ? 1 : 0] = true;
    }
    if (flushesAtOnce())
        flushSamples();
}

// Writes the kept samples over whatever was published last and starts a new gathering period.
// Calling it with nothing stored changes nothing.
void CursorBase::flushSamples()
{
    ParamSysLocker locker;
    CursorNode* cursor = node();
    bool anyValid = false;
    bool anyStored = false;
    for (size_t slot = 0; slot < 2; ++slot) {
        if (!m_sampleStored[slot])
            continue;
        // Cleared even if the record turns out to be missing, so a sample is not carried into the
        // next period.
        m_sampleStored[slot] = false;
        anyStored = true;
        MeasurementSample& kept = m_samples[slot];
        if (!kept.valid) {
            kept.value = 0.0;
            kept.extraValue = 0.0;
        }
        anyValid = anyValid || kept.valid;
        hmi::model::CursorMeasurements* record = cursor ? slotRecord(cursor, slot == 1) : nullptr;
        if (!record)
            continue;
        try {
            placeRecordInView(record, kept.firstIndex, kept.secondIndex);
            // Comes after the placing in the view, so an invalid sample ends at zero and a valid
            // one at its own position.
            if (!kept.valid)
                record->setPosition(0.0, 0.0, 0.0);
            else if (kept.inScanUnits)
                record->setPosition(kept.position[0], kept.position[1], kept.position[2]);
            else
                record->setPositionFromView(kept.firstIndex, kept.secondIndex);
        } catch (const Exception& e) {
            logError(QStringLiteral("Cursor %1: its measurement is not placed: %2").arg(m_id, e.message()));
        }
        record->sizingAmplitude->setValue(kept.value);
        if (slot == 0)
            cursor->extraValue.setValue(kept.extraValue);
    }
    // One valid slot is enough to mark the cursor's measurement valid. When nothing was stored the
    // flag keeps its value.
    if (cursor && anyStored)
        cursor->measurementValid.setValue(anyValid);
}

bool CursorBase::hasFirstMeasurement() const
{
    // The kept sample outlives its flush, so the answer stands until another sample replaces it.
    return m_samples[0].valid;
}

bool CursorBase::measuresByPosition(int typeCode)
{
    return typeCode == 14 || typeCode == 37 || typeCode == 41;
}

// Replaces a frame outside the recorded ones by the middle frame and moves the coordinate along
// with it. With a count of 0 or less there is nothing to choose from, and the index comes back
// unchanged.
int CursorBase::keepInRecordedRange(int index, int count, double step, double& coordinate)
{
    if (count <= 0 || (index >= 0 && index < count))
        return index;
    // Rounded down: the middle of an even count is the lower of the two middle cells.
    const int middle = (count - 1) / 2;
    // With 10 frames, index 12 and a step of 0.5 the middle is 4 and the coordinate moves by (4 -
    // 12) * 0.5 = -4.
    coordinate += double(middle - index) * step;
    return middle;
}

// Finds the sample under a one-point cursor and stores its amplitude. The gate mode decides how
// the sample is found, the data mode which buffer holds the line. Whatever cannot be found leaves
// valid false, and that result is stored too, so an old reading does not linger.
void CursorBase::measureAt(const QList<SampleBuffer>& buffers, int gateMode, int dataMode)
{
    if (m_pointCount != 1 || buffers.isEmpty())
        return;
    const int firstIndex = m_view->firstIndex();
    const int dataOffset = m_view->dataOffset();
    const bool depthData = m_view->isDepthData();
    const int typeCode = m_view->typeCode();
    // The sample axis and the recorded frames, read under the view lock before the tree lock.
    double sampleStart = 0.0;
    double sampleSpan = 0.0;
    int recordedCount = 0;
    double recordedStep = 0.0;
    {
        ViewLocker viewLock(m_view);
        sampleStart = double(m_view->grid().sampleStart);
        sampleSpan = double(m_view->grid().sampleEnd) - sampleStart;
        recordedCount = m_view->grid().count0;
        recordedStep = m_view->grid().step0;
    }
    bool valid = false;
    std::array<double, 3> position{{0.0, 0.0, 0.0}};
    int cellX = 0;
    int cellY = 0;
    double value = 0.0;
    double extra = 0.0;
    {
        ParamSysLocker locker;
        CursorNode* cursor = node();
        if (!cursor || !cursor->measurementEnabled.value() || cursor->points->elementCount() == 0)
            return;
        hmi::model::CursorMeasurements* point = cursor->point(0);
        const hmi::model::PointPosition& record = point->position();
        position = {{record.value3, record.value4, record.value5}};
        cellX = point->xIndex->value();
        cellY = point->yIndex->value();
        auto bufferAt = [&](int line) -> const SampleBuffer* {
            if (dataMode == 2)
                return &buffers.first();
            if (dataMode < 1 || dataMode > 4)
                return nullptr;
            const int index = line - firstIndex;
            return index >= 0 && index < buffers.size() ? &buffers.at(index) : nullptr;
        };
        const SampleBuffer* buffer = nullptr;
        // Stays at -1 unless a branch below finds a sample, and -1 fails the range test at the
        // end.
        qint64 sampleIndex = -1;
        if (gateMode >= 0 && gateMode <= 2) {
            buffer = bufferAt(point->stepIndex->value());
            if (point->gateEnabled->value()) {
                sampleIndex = gateMode == 0 ? point->pathIndex->value() : point->xIndex->value();
                const hmi::model::ViewNode* viewNode = m_view->viewNode();
                // The offset is added unless the view's node says otherwise through its flag; a
                // view without a node gets it.
                if (!(viewNode && viewNode->dataOffsetFlag.value()))
                    sampleIndex += dataOffset;
            }
        } else if (gateMode == 3 && measuresByPosition(typeCode)) {
            // The views that show the followed cursor's data: type 14 reads the frame the
            // followed cursor stands on, the merged strips (37, 41) the frame of the
            // cursor's own point, each kept inside the recorded frames. The sample is the
            // one under the point's path distance, which the strips count from the
            // followed cursor's.
            CursorNode* bound = nullptr;
            // A followed cursor that cannot be resolved counts as none, which leaves this reading
            // invalid instead of ending the measurement.
            try {
                bound = m_view->boundCursorNode();
            } catch (const Exception&) {
                bound = nullptr;
            }
            if (bound && bound->points->elementCount() > 0) {
                hmi::model::CursorMeasurements* boundPoint = bound->point(0);
                const bool strip = typeCode != 14;
                // The sample's place moves along the scan axis with the frame read.
                const int wanted = strip ? point->stepIndex->value() : boundPoint->stepIndex->value();
                const int frame = keepInRecordedRange(wanted, recordedCount, recordedStep, position[1]);
                buffer = bufferAt(frame);
                double distance = point->pathDistance->value();
                if (strip)
                    distance -= boundPoint->pathDistance->value();
                if (buffer && !buffer->isNull() && sampleSpan != 0.0 && std::isfinite(distance)) {
                    // Turns the distance into a sample number. For type 14 with a start of 10, a
                    // span of 50 and 500 samples, distance 20 gives 10 / 50 * 500 = 100. On a
                    // strip the start is not subtracted: distance 20 with the followed cursor at
                    // 15 gives 5 / 50 * 500 = 50.
                    const double at = (distance - (strip ? 0.0 : sampleStart)) / sampleSpan * double(buffer->count());
                    if (std::isfinite(at) && at >= 0.0 && at < double(buffer->count()))
                        sampleIndex = qint64(std::floor(at));
                }
            }
        }
        // The indices taken straight from the point have not been checked against this buffer yet,
        // so the range is tested here for both branches.
        if (buffer && !buffer->isNull() && sampleIndex >= 0 && sampleIndex < qint64(buffer->count())) {
            const qint16 sample = buffer->at(quint32(sampleIndex));
            valid = isMeasurable(sample);
            value = valid ? amplitudePercent(sample) : 0.0;
            // A depth view's sample is a sample position: in the sample axis' unit
            // through the buffer's sampling ratio (the span over its sample count).
            if (valid && gateMode == 2 && depthData)
                extra = double(sample) * sampleSpan / double(buffer->count());
        }
    }
    storeSample(false, valid, 0, position, cellX, cellY, value, extra);
    // Flushed at once, so each notification stands on its own and a large value from an earlier
    // one is not held as the peak. If publishing has already flushed, nothing is left to do.
    flushSamples();
}

// The percentage that one step of the sample code is worth. A grid without a full scale gives 0,
// which avoids a division by zero.
double CursorBase::amplitudePerCode() const
{
    const int fullScale = m_view ? m_view->grid().fullScaleCode : 0;
    return fullScale > 0 ? amplitudeFullScalePercent / fullScale : 0.0;
}

// The value of the point's reference, or 0 when there is no point, no reference, or a source of
// another type. With 0 makeRelative leaves its values unchanged.
double CursorBase::referenceValueOf(hmi::model::CursorMeasurements* point)
{
    auto* leaf = point && point->referencePoint
        ? dynamic_cast<hmi::param::DerivedLeaf<double>*>(point->referencePoint->source(0))
        : nullptr;
    return leaf ? leaf->value() : 0.0;
}

// Subtracts the reference from whichever coordinate runs along the X axis style, and from x alone
// if both do. With a reference of 12 an x of 30 becomes 18. Views without relative coordinates
// pass through unchanged.
void CursorBase::makeRelative(CursorNode* cursor, double& x, double& y) const
{
    if (!usesRelativeCoordinates(m_view->typeCode()) || cursor->points->elementCount() == 0)
        return;
    const double reference = referenceValueOf(cursor->point(0));
    if (cursor->styles.first.kind() == int(hmi::model::StyleKind::XAxis))
        x -= reference;
    else if (cursor->styles.second.kind() == int(hmi::model::StyleKind::XAxis))
        y -= reference;
}

// The merged strips that measureAt reads, 37 and 41, are among these types, so dragging on them
// stores distances from the reference.
bool CursorBase::usesRelativeCoordinates(int typeCode)
{
    switch (typeCode) {
    case 36:
    case 37:
    case 39:
    case 40:
    case 41:
        return true;
    default:
        return false;
    }
}

} // namespace hmi::views2d
