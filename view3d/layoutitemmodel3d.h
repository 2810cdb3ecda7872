#pragma once
// The sheet item that shows the 3D model of one open file. Its display state lives in a 3D
// view node that the item adds to the file's view list the first time it is bound, so the
// state is saved with the file's session and the 3D frame's actions can edit it; the item
// follows every change of that node. It holds both 3D views and shows the one of the
// node's view type: the preset view for types 0, 1, 2 and 4, the set-up view for 3, 5, 6
// and 7. The report's 3D pictures come from renderModel3DImage.
//
//     auto* item = new LayoutItemModel3D(pane);
//     item->setViewType(6);          // kept until the node exists
//     item->setFileId(fileId);       // binds: the node is made and takes type 6

#include "layout/layoutitem.h"

namespace hmi::model {
class View3DNode;
class View3DSettings;
}
namespace hmi::param {
class BoolLeaf;
}

namespace hmi::view3d {

class PresetView3DWidget;
class SetupView3DWidget;

class LayoutItemModel3D : public hmi::layout::LayoutItem
{
    Q_OBJECT

public:
    static constexpr int viewTypeCount = 8;
    // The leaf the item owns for its lifetime; nothing reads it.
    static constexpr char flagLeafName[] = "model3DFlag";
    // The view type names, translated in the context "hmi::view3d::LayoutItemModel3D".
    static const char* const viewTypeTexts[viewTypeCount];
    // Between the scan's, probe's or wedge's name and the type's text in a caption.
    static constexpr char captionSeparator[] = " - ";

    // Camera steps of the keys. The set-up view takes the smaller step while a key
    // repeats, so a held key moves it smoothly.
    static constexpr double keyZoomFactor = 1.1;
    static constexpr double repeatZoomFactor = 1.05;
    static constexpr double keyPanStep = 5.0;
    static constexpr double repeatPanStep = 2.0;
    // The report picture: item and view sizes and the zoom applied to the preset view.
    static constexpr int reportItemSize = 400;
    static constexpr int reportViewSize = 395;
    static constexpr double reportZoom = 1.2;
    // The size of the title a view shows, in points.
    static constexpr int titlePointSize = 12;

    // True for the types the set-up view shows (3, 5, 6, 7); the preset view shows the rest.
    static bool showsSetupView(int type);
    // The preset view's display mode of a type it shows (0 -> 0, 1 -> 1, 2 -> 4, 4 -> 3);
    // -1 for the other types.
    static int presetDisplayMode(int type);
    // The type's text; a type outside 0..7 reads as type 0.
    static QString viewTypeText(int type);

    explicit LayoutItemModel3D(QWidget* parent = nullptr);
    // Removes the item's view node from its file; a failure is logged.
    ~LayoutItemModel3D() override;

    // Without a node only the pending type changes; with one the node's type is written.
    void setViewType(int type);
    // Puts the item on type 2 and, while set, keeps the type from being changed from the
    // frame.
    void setForcedTypeTwo(bool on);
    bool forcedTypeTwo() const { return m_forcedTypeTwo; }
    // Binds the item to the open file: the file's changes refresh it, and it binds now.
    void setFileId(const QString& fileId);
    // Point the node's scan or probe at the file's one of that name; nothing without a node.
    void setScanName(const QString& name);
    void setProbeName(const QString& name);

    int pendingType() const { return m_pendingType; }
    int appliedType() const { return m_appliedType; }
    bool cameraMode() const { return m_cameraMode; }
    SetupView3DWidget* setupView() const { return m_setupView; }
    PresetView3DWidget* presetView() const { return m_presetView; }
    // The item's node in its file's view list; null while unbound or when it is gone.
    // The caller holds the tree lock.
    hmi::model::View3DNode* viewNode() const;

    // The visible view's frame centred on the item's size, on the view's background.
    Q_INVOKABLE QPixmap grabImage() override;
    void restore(const hmi::layout::LayoutItemRecord& record, const hmi::layout::StLayoutContext& context) override;
    void save(hmi::layout::LayoutItemRecord& record) override;

public slots:
    // Binds the item: makes its node in the file's view list, or finds it again.
    void slotRefresh();
    // Copies the node's state into the views.
    void slotUpdateViews();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // Under the tree lock.
    void writeType(hmi::model::View3DNode* node, int type);
    void applyAvailabilityPreset(hmi::model::View3DSettings& settings);
    void applyBindingPreset(hmi::model::View3DSettings& settings);
    void pointReference(bool scan, const QString& name);

    SetupView3DWidget* m_setupView = nullptr;
    PresetView3DWidget* m_presetView = nullptr;
    hmi::param::BoolLeaf* m_flagLeaf = nullptr;
    int m_pendingType = 0;
    int m_appliedType = 0;
    bool m_cameraMode = false;
    bool m_forcedTypeTwo = false;
};

// The report's picture of the file's 3D model in that view type: a 400 x 400 item on a
// white background, built under host, rendered and deleted again. host is shown first
// when hidden: the views need a native window.
QPixmap renderModel3DImage(const QString& fileId, const QString& label, int viewType, QWidget* host);

} // namespace hmi::view3d
