/*
 * Turns drawing calls into pixels on a front image that drawTo later copies to a widget's painter,
 * mirrored if the flags ask. The primitives share one path, paintFront: it takes the mutex, opens
 * a painter with the current pen and runs the caller's drawing function. Pen, font, background and
 * mirror flags therefore persist between calls, while brush and composition mode last for one
 * call. Locking operations try the mutex and give up when it is held; direct pixel access merely
 * checks that somebody holds it.
 */
#include "views2d/paintercontext.h"

#include "base/logger.h"

#include <QFontMetrics>
#include <QPainter>

namespace hmi::views2d {

namespace {

const char paintercontextNestingText[] =
    " was called while the painter context was locked; it draws nothing (drawing primitives lock the "
    "context themselves and belong outside lock() and unlock())";

// Holds the mutex that tryEnter took, for the rest of one operation.
class PaintercontextEntry
{
public:
    // The mutex must already be locked: this adopts the lock and does not take it, so build it
    // only after tryEnter returned true.
    explicit PaintercontextEntry(QMutex& mutex)
        : m_mutex(mutex)
    {
    }
    ~PaintercontextEntry() { m_mutex.unlock(); }
    // A copy would unlock the same mutex a second time.
    PaintercontextEntry(const PaintercontextEntry&) = delete;
    PaintercontextEntry& operator=(const PaintercontextEntry&) = delete;

private:
    QMutex& m_mutex;
};

// The text drawn centred into a 100 x 100 picture, cut to what it covers and mirrored
// left to right.
QImage paintercontextMirroredText(const QString& text, const QPen& pen, const QFont& font)
{
    QImage picture(100, 100, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QRect covered;
    {
        // The inner scope ends the painter before the picture is copied.
        QPainter painter(&picture);
        painter.setPen(pen);
        painter.setFont(font);
        painter.drawText(QRect(0, 0, 100, 100), Qt::AlignHCenter | Qt::AlignVCenter, text, &covered);
    }
    // Text wider than the picture is cut at both ends: 140 pixels centred reach from -20 to 119,
    // and the intersection leaves 0 to 99.
    return picture.copy(covered.intersected(picture.rect())).mirrored(true, false);
}

} // namespace

PainterContext::PainterContext(QObject* owner, int width, int height)
    : m_owner(owner)
    , m_pen(QBrush(Qt::black), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin)
    , m_front(std::make_unique<QImage>(width, height, QImage::Format_RGB32))
    , m_back(std::make_unique<QImage>(width, height, QImage::Format_RGB32))
{
    if (!owner)
        logError(QStringLiteral("PainterContext: made without an owner"));
}

PainterContext::~PainterContext()
{
    // The probe lock is given back at once, because a mutex must not be destroyed while locked.
    if (m_mutex.tryLock())
        m_mutex.unlock();
    else
        logError(QStringLiteral("PainterContext::~PainterContext") + QLatin1String(paintercontextNestingText));
    m_back.reset();
    m_front.reset();
}

// On true the mutex stays locked, so the caller has to hand it to a PaintercontextEntry before
// anything can return.
bool PainterContext::tryEnter(const char* operation)
{
    if (m_mutex.tryLock())
        return true;
    logError(QLatin1String("PainterContext::") + QLatin1String(operation) + QLatin1String(paintercontextNestingText));
    return false;
}

// Succeeding in taking the mutex proves that nobody held it. A failure shows only that it is held,
// not by which thread, and the caller carries on in either case.
void PainterContext::checkHeld(const char* operation)
{
    if (!m_mutex.tryLock())
        return;
    m_mutex.unlock();
    logError(QLatin1String("PainterContext::") + QLatin1String(operation)
             + QLatin1String(" was called without lock(); the images may change under it"));
}

void PainterContext::resize(QObject* owner, int width, int height)
{
    if (!tryEnter("resize"))
        return;
    PaintercontextEntry entry(m_mutex);
    m_owner = owner;
    m_front = std::make_unique<QImage>(width, height, QImage::Format_RGB32);
    m_back = std::make_unique<QImage>(width, height, QImage::Format_RGB32);
}

void PainterContext::clear()
{
    if (!tryEnter("clear"))
        return;
    PaintercontextEntry entry(m_mutex);
    // qRgb sets the alpha byte to 255, so a background of 0x00102030 fills as 0xff102030.
    const QRgb opaque = qRgb(qRed(m_background), qGreen(m_background), qBlue(m_background));
    m_front->fill(opaque);
    m_back->fill(opaque);
}

// The draw function runs with the mutex held, so it must use the painter it is given; a locking
// method of the context called from it would be refused and logged.
void PainterContext::paintFront(const char* operation, const std::function<void(QPainter&)>& draw)
{
    if (!tryEnter(operation))
        return;
    PaintercontextEntry entry(m_mutex);
    if (m_front->isNull())
        return;
    // Declared after the entry, the painter is destroyed first and has finished before the mutex
    // is released.
    QPainter painter(m_front.get());
    painter.setPen(m_pen);
    draw(painter);
}

void PainterContext::drawLine(int x1, int y1, int x2, int y2)
{
    paintFront("drawLine", [&](QPainter& painter) { painter.drawLine(x1, y1, x2, y2); });
}

void PainterContext::fillPolygons(const QList<QPolygonF>& polygons, const QList<QColor>& colours)
{
    paintFront("fillPolygons", [&](QPainter& painter) {
        const int count = std::min(polygons.size(), colours.size());
        for (int i = 0; i < count; ++i) {
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.setBrush(QBrush(colours.at(i)));
            painter.drawPolygon(polygons.at(i), Qt::OddEvenFill);
        }
    });
}

void PainterContext::setPen(QRgb colour, quint8 width, bool dashed)
{
    if (!tryEnter("setPen"))
        return;
    PaintercontextEntry entry(m_mutex);
    // The getters return these values as passed in; the adjustments below reach m_pen alone, whose
    // cap and join stay as constructed.
    m_penColour = colour;
    m_penWidth = width;
    m_dashed = dashed;
    QColor penColour = QColor::fromRgba(colour);
    if (penColour.alpha() == 0)
        penColour.setAlpha(255);
    m_pen.setColor(penColour);
    m_pen.setWidth(width == 1 ? 0 : width);
    m_pen.setStyle(dashed ? Qt::DashLine : Qt::SolidLine);
}

void PainterContext::setPen(const QPen& pen)
{
    // Styles other than DashLine become solid, and a width of 300 wraps to 44.
    setPen(pen.color().rgb(), quint8(unsigned(pen.width()) & 0xffu), pen.style() == Qt::DashLine);
}

void PainterContext::setFont(const QFont& font)
{
    if (!tryEnter("setFont"))
        return;
    PaintercontextEntry entry(m_mutex);
    m_font = font;
}

void PainterContext::drawText(int x, int y, const QString& text)
{
    paintFront("drawText", [&](QPainter& painter) {
        painter.setFont(m_font);
        // The ascent turns the baseline into a top edge: y 50 with ascent 12 places the picture at
        // 38.
        if (m_mirrorX)
            painter.drawImage(x, y - painter.fontMetrics().ascent(), paintercontextMirroredText(text, m_pen, m_font));
        else
            painter.drawText(x, y, text);
    });
}

void PainterContext::drawText(int x, int y, const char* text)
{
    drawText(x, y, QString::fromLatin1(text));
}

bool PainterContext::drawTo(int x, int y, int width, int height, QPainter* target)
{
    if (!tryEnter("drawTo"))
        return true;
    PaintercontextEntry entry(m_mutex);
    const bool mirrored = m_mirrorX || m_mirrorY;
    const QImage flipped = mirrored ? m_front->mirrored(m_mirrorX, m_mirrorY) : QImage();
    const QImage& picture = mirrored ? flipped : *m_front;
    if (picture.isNull())
        return true;
    // The part is cut after mirroring: with mirror x on a 200 pixel wide image, a width of 50
    // shows front columns 150 to 199.
    if (width == -1 && height == -1)
        target->drawImage(x, y, picture);
    else
        target->drawImage(QPoint(x, y), picture, QRect(0, 0, width, height));
    return true;
}

void PainterContext::lock()
{
    m_mutex.lock();
}

void PainterContext::unlock()
{
    m_mutex.unlock();
}

// Pixel (x, y) is at y * width + x, as 32-bit rows have no padding. The pointer dies with the
// image when resize or setFrontImage replaces it.
quint32* PainterContext::bits()
{
    checkHeld("bits");
    return reinterpret_cast<quint32*>(m_front->bits());
}

QImage* PainterContext::frontImage()
{
    checkHeld("frontImage");
    return m_front.get();
}

QImage* PainterContext::backImage()
{
    checkHeld("backImage");
    return m_back.get();
}

void PainterContext::setFrontImage(const QImage& image)
{
    checkHeld("setFrontImage");
    // Kept in the context's format: bits() hands out 32-bit pixels.
    m_front = std::make_unique<QImage>(image.convertToFormat(QImage::Format_RGB32));
}

bool PainterContext::contains(const QPoint& point) const
{
    // For 200 x 100 this accepts x from 1 to 198 and y from 1 to 98.
    return point.x() > 0 && point.x() < m_front->width() - 1 && point.y() > 0 && point.y() < m_front->height() - 1;
}

} // namespace hmi::views2d
