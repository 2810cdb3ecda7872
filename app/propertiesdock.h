#pragma once
// The "Properties" dock beside the sheets: the display parameters of the current view in
// one tab and of the current cursor in the other, each a parameter tree view that edits
// the tree in place. The main window feeds it its view-changed and cursor-changed
// notifications; F4 shows and hides it.

#include <QDockWidget>

class QTabWidget;

namespace hmi::widgets {
class ParamTreeView;
}

namespace hmi::app {

class PropertiesDock : public QDockWidget
{
    Q_OBJECT
public:
    PropertiesDock(QWidget* parent, const QString& objectName);
    ~PropertiesDock() override;

    QTabWidget* tabs() const { return m_tabs; }
    hmi::widgets::ParamTreeView* viewTab() const { return m_viewTab; }
    hmi::widgets::ParamTreeView* cursorTab() const { return m_cursorTab; }

    void showViewTab();
    void showCursorTab();

signals:
    void signalHelpWanted(const QString& text);

public slots:
    void slotViewChanged(const QString& fileId, const QString& viewId);
    void slotCursorChanged(const QString& fileId, const QString& cursorId);

private:
    void showTab(hmi::widgets::ParamTreeView* tab);

    QTabWidget* m_tabs = nullptr;
    hmi::widgets::ParamTreeView* m_viewTab = nullptr;
    hmi::widgets::ParamTreeView* m_cursorTab = nullptr;
};

} // namespace hmi::app
