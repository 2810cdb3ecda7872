#pragma once
// The configuration panel of one open file, docked beside the sheets: the configuration's
// own values in a parameter tree view, edited in place. Its row's description goes to the
// help dock; the layout list signals pass between the window and the panel's layout page.

#include <QDockWidget>

namespace hmi::widgets {
class ParamTreeView;
}

namespace hmi::app {

class HInstrumentToolbar : public QDockWidget
{
    Q_OBJECT
public:
    HInstrumentToolbar(const QString& fileId, QWidget* parent, const QString& objectName);
    ~HInstrumentToolbar() override;

    QString fileId() const { return m_fileId; }
    hmi::widgets::ParamTreeView* tree() const { return m_tree; }

signals:
    void signalHelpWanted(const QString& text);
    void layoutFilesChanged();
    void refreshLayoutList();

private:
    QString m_fileId;
    hmi::widgets::ParamTreeView* m_tree;
};

} // namespace hmi::app
