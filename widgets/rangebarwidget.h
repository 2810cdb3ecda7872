#pragma once
// The range bar of a 2D data view's frame: a RangeBarBase bound to the view's settings in
// the parameter tree. It shows the positions the view displays (rangeInputRef, the first
// one, and rangeInputIndex, how many) out of the file's positions, and a drag writes the
// start and the zoom (rangeInput) that gives the dragged length.
//
//     auto* bar = new RangeBarWidget(frame);
//     bar->bind(fileId, viewId);
//
// A file or view that is not there leaves the bar as it is. GUI thread only.

#include "widgets/rangebarbase.h"

namespace hmi::model {
class ViewNode;
}

namespace hmi::widgets {

class RangeBarWidget : public RangeBarBase
{
    Q_OBJECT
public:
    explicit RangeBarWidget(QWidget* parent = nullptr);

    void bind(const QString& fileId, const QString& viewId);
    QString fileId() const { return m_fileId; }
    QString viewId() const { return m_viewId; }

public slots:
    // Writes a dragged range into the view's settings; a range of no length, or one that
    // would need a zoom that is no number, is refused and the bar shows the stored one.
    void applyRange(int low, int high);
    void refresh();

private:
    // The bound view; null when the file or the view is not there. Under the tree lock.
    hmi::model::ViewNode* boundView() const;

    QString m_viewId;
    QString m_fileId;
};

} // namespace hmi::widgets
