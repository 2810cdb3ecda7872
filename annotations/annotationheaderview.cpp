/*
 * Paints a table header in two rows, column titles below and group titles above. paintEvent first
 * lets QHeaderView draw the sections, which AnnotationHeaderStyle squeezes into the lower half,
 * then draws the runs of groupRuns() through the same style with section -1, which selects the
 * upper half. sizeHint adds the height for the second row.
 */
#include "annotations/annotationheaderview.h"

#include <QPainter>
#include <QStyleOptionHeader>

namespace hmi::annotations {

QRect AnnotationHeaderStyle::halfFor(const QRect& rect, int section)
{
    QRect half = rect;
    // For a rectangle with top 0 and height 50, bottom() is 49 and the middle 24: the upper half
    // covers rows 0 to 24, the lower 24 to 49.
    const int middle = rect.top() + (rect.bottom() - rect.top()) / 2;
    if (section >= 0)
        half.setTop(middle);
    else
        half.setBottom(middle);
    return half;
}

void AnnotationHeaderStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                        const QWidget* widget) const
{
    const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option);
    if (element != CE_Header || !header) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    QStyleOptionHeader half = *header;
    half.rect = halfFor(header->rect, header->section);
    QProxyStyle::drawControl(element, &half, painter, widget);
}

AnnotationHeaderView::AnnotationHeaderView(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
    , m_style(new AnnotationHeaderStyle)
{
    // The proxy wraps the application's style; the header does not own it.
    setStyle(m_style);
}

AnnotationHeaderView::~AnnotationHeaderView()
{
    // The style must be taken off the widget before it is deleted, or the header would keep a
    // pointer to a dead style.
    setStyle(nullptr);
    delete m_style;
}

QSize AnnotationHeaderView::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    size.setHeight(size.height() + groupRowHeight);
    return size;
}

QVector<AnnotationHeaderView::GroupRun> AnnotationHeaderView::groupRuns() const
{
    QVector<GroupRun> runs;
    if (!model())
        return runs;
    for (int visual = 0; visual < count(); ++visual) {
        const int section = logicalIndex(visual);
        if (section < 0 || isSectionHidden(section))
            continue;
        const QString title = model()->headerData(section, orientation(), Qt::UserRole).toString();
        const QRect rect(sectionViewportPosition(section), 0, sectionSize(section), viewport()->height());
        // Only neighbours merge: the titles A, A, B, A give three runs. Hidden sections were
        // skipped above, so they do not split a run.
        if (!runs.isEmpty() && runs.last().title == title) {
            runs.last().lastSection = section;
            runs.last().rect = runs.last().rect.united(rect);
        } else {
            runs.append({title, section, section, rect});
        }
    }
    return runs;
}

void AnnotationHeaderView::paintEvent(QPaintEvent* event)
{
    QHeaderView::paintEvent(event);
    // Opened after the base class has finished, since a widget can have only one active painter at
    // a time.
    QPainter painter(viewport());
    for (const GroupRun& run : groupRuns()) {
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = run.rect;
        option.section = -1;
        option.text = run.title;
        option.textAlignment = Qt::AlignCenter;
        option.position = QStyleOptionHeader::Middle;
        style()->drawControl(QStyle::CE_Header, &option, &painter, this);
    }
}

} // namespace hmi::annotations
