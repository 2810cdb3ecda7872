#pragma once
// The horizontal header of the annotation table: the plain column titles in the lower
// half and, above them, one cell per run of adjacent columns that share a group title
// (the model's header data at Qt::UserRole).
//
//     view->setHorizontalHeader(new AnnotationHeaderView(view));
//
// GUI thread only.

#include <QHeaderView>
#include <QProxyStyle>
#include <QRect>
#include <QString>
#include <QVector>

namespace hmi::annotations {

// Draws a header cell into half of its rectangle: the lower half for a column's own
// section (section number 0 or more), the upper half for a group cell (a negative one).
class AnnotationHeaderStyle : public QProxyStyle
{
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    // The part of the rectangle a header cell of that section number is drawn in.
    static QRect halfFor(const QRect& rect, int section);
};

class AnnotationHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    // How much taller than a plain header: room for the group row.
    static constexpr int groupRowHeight = 25;

    // The group title's cells: its first and last logical section and its rectangle in
    // the viewport (the whole height: the style draws it into the upper half).
    struct GroupRun
    {
        QString title;
        int firstSection = -1;
        int lastSection = -1;
        QRect rect;
    };

    explicit AnnotationHeaderView(QWidget* parent);
    ~AnnotationHeaderView() override;

    QSize sizeHint() const override;
    // The runs of the visible sections, left to right, as the header draws them.
    QVector<GroupRun> groupRuns() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AnnotationHeaderStyle* m_style;
};

} // namespace hmi::annotations
