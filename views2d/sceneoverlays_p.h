#pragma once
// The private records of the true-geometry view's overlays: each holds the flag node
// that collects the configuration changes and the slot they reach.

#include "model/config/overlayoutline.h"

#include <QObject>
#include <QPen>

namespace hmi::param {
class BoolLeaf;
}

namespace hmi::model {
class FileNode;
class ScanNode;
class ViewNode;
} // namespace hmi::model

namespace hmi::views2d {

class GeometryOverlayItem;
class LabelOverlayItem;

// The overlays' lookups, under the tree lock. The scan of an open file; null when the file
// or the scan is gone (the file, or null, through fileOut).
hmi::model::ScanNode* overlayScan(const QString& fileId, const QString& scanId, hmi::model::FileNode** fileOut = nullptr);
// The file's view node of that name; null when there is none.
hmi::model::ViewNode* overlayViewNode(hmi::model::FileNode* file, const QString& viewId);

struct GeometryOverlayPrivate : QObject
{
    Q_OBJECT
public:
    explicit GeometryOverlayPrivate(GeometryOverlayItem* owner);
    ~GeometryOverlayPrivate() override;
    void registerDependencies();

    GeometryOverlayItem* owner;
    hmi::param::BoolLeaf* flag = nullptr;
    hmi::model::OverlayOutline outline;
    QPen pen;
    QString fileId;
    QString scanId;
    QString viewId;

public slots:
    void onConfigurationChanged();
};

struct LabelOverlayPrivate : QObject
{
    Q_OBJECT
public:
    explicit LabelOverlayPrivate(LabelOverlayItem* owner);
    ~LabelOverlayPrivate() override;

    LabelOverlayItem* owner;
    hmi::param::BoolLeaf* flag = nullptr;
    QString fileId;
    QString scanId;
    QString viewId;
    double sceneScale = 0.0;

public slots:
    void onConfigurationChanged();
};

// Deletes the overlay's labels and makes them again: none while the scene scale is 0;
// on a sectorial scan one every 5 degrees of beam angle from the first multiple of 5 in
// the scan's angles to the last, each beyond the far end of the beam nearest its angle
// and chained to the one before. Whether the overlay is to be shown.
bool rebuildSceneLabels(LabelOverlayPrivate& d);

} // namespace hmi::views2d
