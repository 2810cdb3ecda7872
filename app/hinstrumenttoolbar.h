#pragma once
// The configuration panel of one open file, docked beside the sheets, in two pages: the
// views and extractions tree ("Views"), from which views and layouts are dragged into
// sheets, and the configuration's own values in a parameter tree view, edited in place.
// Its row's description goes to the help dock; the layout list signals pass between the
// window and the views page.

#include <QDockWidget>

namespace hmi::widgets {
class ParamTreeView;
}

namespace hmi::app {

class ViewsAndExtractionsTreeView;

class HInstrumentToolbar : public QDockWidget
{
    Q_OBJECT
public:
    HInstrumentToolbar(const QString& fileId, QWidget* parent, const QString& objectName);
    ~HInstrumentToolbar() override;

    QString fileId() const { return m_fileId; }
    hmi::widgets::ParamTreeView* tree() const { return m_tree; }
    ViewsAndExtractionsTreeView* viewsTree() const { return m_viewsTree; }

signals:
    void signalHelpWanted(const QString& text);
    void layoutFilesChanged();
    void refreshLayoutList();

private:
    QString m_fileId;
    hmi::widgets::ParamTreeView* m_tree;
    ViewsAndExtractionsTreeView* m_viewsTree;
};

} // namespace hmi::app
