/*
 * Sets up a table with single-row selection and chooses at each paint between the rows with their
 * header and a centred text for the empty table.
 */
#include "annotations/annotationtableview.h"

#include "annotations/annotationheaderview.h"

#include <QPainter>

namespace hmi::annotations {

namespace {

constexpr char fontFamily[] = "Liberation Mono";
constexpr int fontPoints = 8;

} // namespace

AnnotationTableView::AnnotationTableView(QWidget* parent)
    : QTableView(parent)
{
    setFont(QFont(QString::fromLatin1(fontFamily), fontPoints, QFont::Normal, false));
    setHorizontalHeader(new AnnotationHeaderView(this));
    verticalHeader()->hide();
    // Stays hidden until paintEvent finds rows.
    horizontalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::AllEditTriggers);
}

AnnotationTableView::~AnnotationTableView() = default;

AnnotationHeaderView* AnnotationTableView::annotationHeader() const
{
    // The cast relies on the constructor having installed an AnnotationHeaderView; installing a
    // header of another class would break it.
    return static_cast<AnnotationHeaderView*>(horizontalHeader());
}

QString AnnotationTableView::emptyText()
{
    return tr("No Annotations");
}

void AnnotationTableView::paintEvent(QPaintEvent* event)
{
    // Switching the header here follows the model's row count without any signal connections; a
    // missing model counts as empty.
    if (model() && model()->rowCount() > 0) {
        horizontalHeader()->show();
        QTableView::paintEvent(event);
        return;
    }
    horizontalHeader()->hide();
    QTableView::paintEvent(event);
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Inactive, QPalette::Text), 1));
    QFont textFont = font();
    textFont.setWeight(QFont::Normal);
    painter.setFont(textFont);
    painter.drawText(viewport()->rect(), Qt::AlignCenter, emptyText());
}

} // namespace hmi::annotations
