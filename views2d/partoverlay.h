#pragma once
// The inspected part as a 2D view sees it, in the view's own coordinates (x across, y
// depth): a vertical line at the part's reference position, one horizontal line per leg
// of the sound path, a thickness apart, and on a part with a groove its four flanks in
// every leg, upside down in every second one. The view gives its ids and rectangle and
// draws the lines after each change:
//
//     auto* overlay = new PartOverlay(view);
//     overlay->setViewRect(left, top, width, height);
//     overlay->setIds(fileId, scanName, viewId);
//     connect(overlay, &PartOverlay::linesChanged, view, [view] { view->update(); });

#include <QLineF>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QVector>

namespace hmi::param {
class BoolLeaf;
}

namespace hmi::model {
class FileNode;
class ScanNode;
struct PartProfile;
} // namespace hmi::model

namespace hmi::views2d {

class PartOverlay : public QObject
{
    Q_OBJECT
public:
    // An arc flank is drawn as chords of at most this many degrees.
    static constexpr double chordStepDegrees = 5.0;

    explicit PartOverlay(QObject* parent = nullptr);
    ~PartOverlay() override;

    // Watches the part of the file's scan and view and computes the lines.
    void setIds(const QString& fileId, const QString& scanName, const QString& viewId);
    // The area the lines cover, in view coordinates; a left edge right of the right one
    // (left > left + width) is an axis that runs from right to left. Computes again.
    void setViewRect(double left, double top, double width, double height);
    QRectF viewRect() const { return QRectF(left, top, width, height); }

    // Registers every node the lines are drawn from, the current part feature's values
    // included; a change of one of them computes the lines again. Holds the tree lock.
    void watchPartNodes();
    // Fills the lines from the file's part, scan and view node; true once they are
    // computed. Takes the tree lock for its reads.
    bool computePartOverlay(hmi::model::FileNode* file, hmi::model::ScanNode* scan);

    const QVector<QLineF>& lines() const { return overlayLines; }
    // Whether lines()[index] is a leg line (a horizontal line across the rectangle), not
    // the reference line or a flank of the groove.
    bool isLegLine(int index) const { return legLines.contains(index); }
    // Where the reference line stands and whether the view's axis runs against the part's.
    double referencePosition() const { return profileOrigin; }
    bool isReversed() const { return reversed; }

signals:
    // The lines were computed again.
    void linesChanged();

public slots:
    // The current part feature changed (a kind change replaces it): watch it again.
    void onPartItemChanged();
    // A watched node changed: compute again.
    void onDependencyChanged();

private:
    // Appends the lines of one flank of the groove in the current leg.
    void drawProfileSegment(int index, const hmi::model::PartProfile& profile);
    void recompute();

    // Collects the watched nodes; its change reaches onDependencyChanged, queued.
    hmi::param::BoolLeaf* dependencies = nullptr;
    QVector<QLineF> overlayLines;
    // The indexes of the leg lines in overlayLines.
    QVector<int> legLines;
    // The state of the leg being drawn.
    double profileOrigin = 0.0;
    double profileDepth = 0.0;
    double legThickness = 0.0;
    bool reversed = false;
    bool mirrored = false;
    int segmentIndex = 0;
    double left = 0.0;
    double top = 0.0;
    double width = 0.0;
    double height = 0.0;
    QString fileId;
    QString scanName;
    QString viewId;
};

} // namespace hmi::views2d
