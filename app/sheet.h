#pragma once
// One sheet of a main window: the page of a tab, split into panes that show views. In
// this form a sheet is one empty pane; it describes itself as a layout sheet and takes
// one back, so that the tab widget can store and restore the sheets of a file.

#include "layout/hlayoutdoc.h"

#include <QWidget>

class QLabel;

namespace hmi::app {

class Sheet : public QWidget
{
    Q_OBJECT
public:
    Sheet(QWidget* parent, const QString& name);
    ~Sheet() override;

    // True when no pane shows an item.
    bool isEmpty() const;
    void clear();
    bool isActive() const { return m_active; }
    void setActive(bool active);
    void updateSplitActions();
    // The sheet's split tree with one record per pane; the name stays empty.
    hmi::layout::LayoutSheet describeLayout() const;
    // Rebuilds the panes from sheet index of the document's first window.
    void loadSheetEntry(const hmi::layout::HLayoutDoc& doc, int index);

signals:
    void signalCursorChanged(const QString& fileId, const QString& cursorId);
    void signalViewChanged(const QString& fileId, const QString& viewId);
    void signalAnnotationListChanged(const QStringList& ids);

public slots:
    void slotUpdateAnnotation();

private:
    hmi::layout::LayoutSplitNode m_root;
    bool m_active = false;
};

} // namespace hmi::app
