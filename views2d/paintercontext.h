#pragma once
// The drawing context of one 2D view: a front image that every primitive draws on and the
// widget shows, a back image that scrolling displays keep between passes, the pen, the
// font, the background colour and two mirror flags, behind one non-recursive mutex.
//
//     PainterContext context(widget, 200, 100);
//     context.clear();
//     context.setPen(0x00ff00, 1, false);
//     context.drawLine(0, 0, 199, 99);
//     context.lock();                        // direct work on the pixels
//     quint32* pixels = context.bits();
//     context.unlock();
//     context.drawTo(0, 0, -1, -1, &painter);
//
// The mutex is a usage check, not a waiting point: the view's own lock keeps the worker
// thread and the GUI thread apart. The operations that lock it themselves only try it; a
// held mutex means a caller broke the nesting (a primitive between lock() and unlock()),
// which is logged as an error and the operation does nothing, instead of deadlocking.
// Direct image work (bits, frontImage, backImage, setFrontImage) belongs between lock()
// and unlock(); outside that bracket it is logged as an error.

#include <QFont>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QPen>
#include <QPolygonF>

#include <functional>
#include <memory>

class QObject;
class QPainter;

namespace hmi::views2d {

class PainterContext
{
public:
    // owner must not be null; it is kept for the view and never dereferenced here.
    PainterContext(QObject* owner, int width, int height);
    ~PainterContext();
    PainterContext(const PainterContext&) = delete;
    PainterContext& operator=(const PainterContext&) = delete;

    // New images of the size; their pixels are undefined until clear().
    void resize(QObject* owner, int width, int height);
    // Both images in the opaque background colour (its alpha byte is not used).
    void clear();
    void drawLine(int x1, int y1, int x2, int y2);
    // Polygon i filled with colour i (odd-even rule, the current pen as outline); polygons
    // beyond the colour list are not drawn.
    void fillPolygons(const QList<QPolygonF>& polygons, const QList<QColor>& colours);

    // Width 1 draws a cosmetic one-pixel pen; a colour with no alpha byte is opaque.
    void setPen(QRgb colour, quint8 width, bool dashed);
    // The pen's colour (opaque), width (truncated to 8 bits) and dashed style.
    void setPen(const QPen& pen);
    const QPen& pen() const { return m_pen; }
    void setFont(const QFont& font);
    QFont font() const { return m_font; }

    // Text with its baseline origin at (x, y); with mirror x set, a left-right mirrored
    // picture of the text (at most 100 x 100 pixels) whose top edge lies at y minus the
    // font's ascent, so that it reads correctly once drawTo mirrors the whole picture.
    void drawText(int x, int y, const QString& text);
    void drawText(int x, int y, const char* text);

    // The front image (mirrored as the flags say) at (x, y): whole for a width and height
    // of -1, else its top-left part of that size. Always true.
    bool drawTo(int x, int y, int width, int height, QPainter* target);

    void lock();
    void unlock();
    // The front image's pixels, row after row; between lock() and unlock().
    quint32* bits();
    QImage* frontImage();
    QImage* backImage();
    void setFrontImage(const QImage& image);

    void setBackground(const QRgb& colour) { m_background = colour; }
    const QRgb& background() const { return m_background; }
    void setMirror(bool x, bool y)
    {
        m_mirrorX = x;
        m_mirrorY = y;
    }
    bool mirrorX() const { return m_mirrorX; }
    bool mirrorY() const { return m_mirrorY; }
    // The front image's size; read without the lock by the view that owns the context.
    QSize size() const { return m_front->size(); }
    // The outermost pixel rows and columns count as outside.
    bool contains(const QPoint& point) const;

    QObject* owner() const { return m_owner; }
    quint8 penWidthSetting() const { return m_penWidth; }
    QRgb penColourSetting() const { return m_penColour; }
    bool dashedSetting() const { return m_dashed; }

private:
    // True when the mutex was free and is now held by the caller; logs otherwise.
    bool tryEnter(const char* operation);
    // A painter on the front image with the current pen for draw, under the mutex.
    void paintFront(const char* operation, const std::function<void(QPainter&)>& draw);
    // Logs when the caller does not hold the mutex.
    void checkHeld(const char* operation);

    QObject* m_owner;
    QPen m_pen;
    quint8 m_penWidth = 1;
    QRgb m_penColour = 0;
    QRgb m_background = 0;
    bool m_dashed = false;
    std::unique_ptr<QImage> m_front;
    std::unique_ptr<QImage> m_back;
    QFont m_font;
    QMutex m_mutex;
    bool m_mirrorX = false;
    bool m_mirrorY = false;
};

} // namespace hmi::views2d
