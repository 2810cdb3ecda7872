#include "views2d/valuelabel.h"

#include "param/enumnames.h"
#include "param/leaf.h"
#include "param/leafvaluetext.h"
#include "param/param.h"
#include "param/paramsys.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>

namespace hmi::views2d {

namespace {

// The frame's rounding and the room between the frame and the text.
constexpr qreal frameRadius = 3.0;
constexpr int textPadding = 2;
// The plain layout's extra width.
constexpr int plainExtraWidth = 3;

// The two bold fonts every label draws with, made once per process: a value text in the
// larger, a plain (framed) caption in the smaller.
struct LabelFonts
{
    QFont valueFont;
    QFont plainFont;
    QFontMetrics valueMetrics;
    QFontMetrics plainMetrics;

    static const LabelFonts& instance()
    {
        static const LabelFonts fonts = make();
        return fonts;
    }

private:
    static LabelFonts make()
    {
        QFont value(QApplication::font().family(), 9, QFont::Bold);
        QFont plain(QApplication::font().family(), 8, QFont::Bold);
        return LabelFonts{value, plain, QFontMetrics(value), QFontMetrics(plain)};
    }
};

bool isPlainValue(const QVariant& value)
{
    return value.userType() == QMetaType::Bool || hmi::param::isRegisteredEnumVariant(value);
}

} // namespace

ValueLabel::ValueLabel(QWidget* parent, const QString& caption, hmi::param::Param* sourceLeaf,
                       hmi::param::Param* markLeaf)
    : QLabel(parent, Qt::WindowFlags())
    , m_sourceLeaf(sourceLeaf)
    , m_markLeaf(markLeaf)
    , m_caption(caption)
{
    for (hmi::param::Param* leaf : {sourceLeaf, markLeaf}) {
        if (!leaf)
            continue;
        leaf->connectChanged(this, SLOT(repaintValue()));
        connect(leaf, &QObject::destroyed, this, &ValueLabel::forgetLeaf);
    }
    refresh();
}

ValueLabel::~ValueLabel() = default;

QSize ValueLabel::sizeHint() const
{
    return m_labelSize.isValid() ? m_labelSize : QLabel::sizeHint();
}

ValueLabel::State ValueLabel::readState() const
{
    State state;
    hmi::param::ParamSysLocker locker;
    // Read under the lock: a leaf is deleted under it, so the guarded pointer is either
    // null or a whole leaf here.
    if (hmi::param::Param* source = m_sourceLeaf.data()) {
        state.hasSource = true;
        state.value = source->toVariant();
        if (const auto* leaf = dynamic_cast<const hmi::param::Leaf*>(source))
            state.valueText = hmi::param::leafValueText(leaf);
        else
            state.valueText = state.value.toString();
        state.valid = source->isValid();
        state.plain = isPlainValue(state.value);
    }
    if (hmi::param::Param* mark = m_markLeaf.data())
        state.marked = mark->toVariant().toBool();
    return state;
}

QString ValueLabel::textOf(const QString& caption, const State& state)
{
    if (!state.hasSource || state.value.userType() == QMetaType::Bool)
        return caption;
    if (caption.isEmpty())
        return state.valueText;
    return ValueLabel::tr("%1 %2").arg(caption, state.valueText);
}

QString ValueLabel::displayText() const
{
    return textOf(m_caption, readState());
}

void ValueLabel::refresh()
{
    const State state = readState();
    const LabelFonts& fonts = LabelFonts::instance();
    const QFontMetrics& metrics = state.plain ? fonts.plainMetrics : fonts.valueMetrics;
    setFont(state.plain ? fonts.plainFont : fonts.valueFont);
    int width = metrics.horizontalAdvance(textOf(m_caption, state)) + 2 * textPadding;
    if (state.plain)
        width += plainExtraWidth;
    else
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    m_labelSize = QSize(width, metrics.lineSpacing() + 2 * textPadding);
    setFixedSize(m_labelSize);
}

void ValueLabel::repaintValue()
{
    refresh();
    update();
}

void ValueLabel::forgetLeaf(QObject* object)
{
    // Compared by address only: the object is gone, or going. The guarded pointers are
    // null already when the leaf died in another thread and this call was queued.
    if (object == static_cast<QObject*>(m_sourceLeaf.data()))
        m_sourceLeaf.clear();
    else if (object == static_cast<QObject*>(m_markLeaf.data()))
        m_markLeaf.clear();
    update();
}

void ValueLabel::paintEvent(QPaintEvent* /*event*/)
{
    const State state = readState();
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    // Aliased one-pixel outlines: the frame on the label's edge pixels, the inner
    // rectangle one pixel inside.
    const QRect outer = rect().adjusted(0, 0, -1, -1);

    if (state.hasSource && state.value.userType() == QMetaType::Bool) {
        QPen pen(state.value.toBool() ? QColor(trueColour) : QColor(Qt::black));
        pen.setWidth(1);
        painter.setPen(pen);
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
        painter.drawRoundedRect(outer, frameRadius, frameRadius);
        painter.setFont(font());
        painter.setPen(palette().windowText().color());
        painter.drawText(rect(), Qt::AlignCenter, m_caption);
        return;
    }

    QColor textColour = palette().windowText().color();
    if (state.marked)
        textColour = QColor(markColour);
    else if (state.hasSource && !state.valid)
        textColour = QColor(Qt::red);
    painter.setPen(QPen(textColour, 1));
    painter.drawRoundedRect(outer, frameRadius, frameRadius);
    painter.setFont(font());
    const QRect textRect = rect().adjusted(textPadding, 0, -textPadding, 0);
    if (state.hasSource)
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, textOf(m_caption, state));
    else
        painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignVCenter, m_caption);
}

} // namespace hmi::views2d
