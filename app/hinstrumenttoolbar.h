#pragma once
// The configuration dock of one open file, docked on the left of its main window, and the
// panel it holds: a tool box of nine pages bound to the file - the views and extractions
// tree ("Views"), from which views and layouts are dragged into sheets, the inspection,
// part, probe, wedge, scan, geometry and encoder settings, and the measurements. The
// panel edits nothing itself: it binds each page to the file, keeps the dock's title
// equal to the file's name and the add and delete buttons of the probe and scan pages in
// step with the file, passes help requests up and layout-list refreshes down.
//
//     auto* dock = new HInstrumentToolbar(fileId, window, QStringLiteral("HInstrumentToolbar"));
//
// GUI thread. Every slot catches the model's exception.

#include <QDockWidget>
#include <QToolBox>

class QVBoxLayout;

namespace hmi::widgets {
class ParamTreeView;
class ProbeParamListView;
class ScanParamListView;
class WedgeParamListView;
} // namespace hmi::widgets

namespace hmi::app {

class ViewsAndExtractionsTreeView;

// The current file id of the main window that encloses the widget; empty without one.
QString currentFileIdOf(QWidget* widget);

class HInstrumentToolbarWidget : public QToolBox
{
    Q_OBJECT
public:
    HInstrumentToolbarWidget(const QString& fileId, QWidget* parent, const QString& name);
    ~HInstrumentToolbarWidget() override;

    QString fileId() const { return m_fileId; }
    ViewsAndExtractionsTreeView* viewsTree() const { return m_viewsTree; }
    hmi::widgets::ParamTreeView* inspectionView() const { return m_inspectionView; }
    hmi::widgets::ParamTreeView* partView() const { return m_partView; }
    hmi::widgets::ProbeParamListView* probeList() const { return m_probeList; }
    hmi::widgets::WedgeParamListView* wedgeList() const { return m_wedgeList; }
    hmi::widgets::ScanParamListView* scanList() const { return m_scanList; }
    hmi::widgets::ParamTreeView* encoderView() const { return m_encoderView; }
    hmi::widgets::ParamTreeView* geometryView() const { return m_geometryView; }
    hmi::widgets::ParamTreeView* poolView() const { return m_poolView; }
    hmi::widgets::ParamTreeView* referenceView() const { return m_referenceView; }

signals:
    void signalHelpWanted(const QString& text);
    void refreshLayoutList();
    void layoutFilesChanged();

public slots:
    void slotRefreshScanButtons();
    void slotRefreshProbeButtons();

private:
    ViewsAndExtractionsTreeView* m_viewsTree = nullptr;
    hmi::widgets::ParamTreeView* m_inspectionView = nullptr;
    hmi::widgets::ParamTreeView* m_partView = nullptr;
    hmi::widgets::ProbeParamListView* m_probeList = nullptr;
    hmi::widgets::WedgeParamListView* m_wedgeList = nullptr;
    hmi::widgets::ScanParamListView* m_scanList = nullptr;
    hmi::widgets::ParamTreeView* m_encoderView = nullptr;
    hmi::widgets::ParamTreeView* m_geometryView = nullptr;
    hmi::widgets::ParamTreeView* m_poolView = nullptr;
    QVBoxLayout* m_poolLayout = nullptr;
    hmi::widgets::ParamTreeView* m_referenceView = nullptr;
    QWidget* m_measurementsPage = nullptr;
    QString m_fileId;
};

class HInstrumentToolbar : public QDockWidget
{
    Q_OBJECT
public:
    HInstrumentToolbar(const QString& fileId, QWidget* parent, const QString& name);
    ~HInstrumentToolbar() override;

    QString fileId() const;
    HInstrumentToolbarWidget* panel() const { return m_panel; }
    // The inspection page, and the views tree.
    hmi::widgets::ParamTreeView* tree() const;
    ViewsAndExtractionsTreeView* viewsTree() const;

signals:
    void signalHelpWanted(const QString& text);
    void refreshLayoutList();
    void layoutFilesChanged();

public slots:
    void slotFileNameChanged();
    void slotSelected(bool visible);

protected:
    // Closing the dock closes the file (after the current event); the dock stays until then.
    void closeEvent(QCloseEvent* event) override;

private:
    HInstrumentToolbarWidget* m_panel = nullptr;
};

} // namespace hmi::app
