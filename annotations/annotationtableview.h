#pragma once
// The table of the annotations dock: whole rows selected one at a time, the annotation
// header above, and "No Annotations" across the empty table.
//
// GUI thread only.

#include <QTableView>

namespace hmi::annotations {

class AnnotationHeaderView;

class AnnotationTableView : public QTableView
{
    Q_OBJECT
public:
    explicit AnnotationTableView(QWidget* parent);
    ~AnnotationTableView() override;

    AnnotationHeaderView* annotationHeader() const;
    // What the empty table shows.
    static QString emptyText();

protected:
    // With rows the header shows; without, it hides and the empty text is drawn centred.
    void paintEvent(QPaintEvent* event) override;
};

} // namespace hmi::annotations
