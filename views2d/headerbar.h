#pragma once
// The transparent panel laid over a 2D view's image that holds its value labels
// (ValueLabel): column labels one under the other at the left, row labels side by side in
// a frame of their own, and groups (the labels of one cursor) placed together. From the
// room it has, the view's kind, the scan's kind and beam angles and the view's mirroring
// the panel chooses one of nine placements, so that the labels keep off the interesting
// part of the image; a burst of resizes costs one layout.
//
//     auto* bar = new HeaderBar(frame);
//     bar->setView(view);                       // the view whose kind and scan decide
//     bar->addColumnLabel(new ValueLabel(nullptr, tr("Position"), positionLeaf));
//     bar->addRowLabel(new ValueLabel(nullptr, tr("Gain"), gainLeaf));
//     bar->clearGroups();                       // the cursors' labels are rebuilt...
//     bar->addGroup({nameLabel, depthLabel});   // ...one group per cursor
//     if (isOwnRowPlacement(bar->placementFor(width))) ...  // a row of its own
//
// Placements (the grid has a stretching column 19 and row 19, so that columns from 20 sit
// at the right and rows from 20 at the bottom; a group is a row of labels unless said):
//   0  top left (groups under the column labels)      1  top right
//   2  bottom right                                   3  bottom left
//   5  groups as columns at the left                  6  groups as columns at the right
//   4  a row band of its own above the image; a group wider than the panel wraps
//   7  a row band of its own; one group a row under the row labels
//   8  a row band of its own; the groups beside the row labels, from the top row
// Codes 4, 7 and 8 ask the view's frame for a row of their own above the image.
// Mirroring the view swaps 0 and 1, 2 and 3, 5 and 6. A group that does not fit in the
// panel at its place is hidden.
//
// The view item's first list of header labels is the column labels, its second the row
// labels, and the labels of one cursor a group; its clear is clearGroups. The frame that
// holds the view puts the panel over the image, or in a row of its own above it for the
// own-row placements; the panel lays itself out again, once, after its labels or its size
// change (a direct relayout call does it at once).
//
// GUI thread only; the tree is read under its lock, let go before any label moves.

#include <QList>
#include <QPointer> // the view, which may go first
#include <QSize>
#include <QWidget>

class QFrame;
class QGridLayout;
class QHBoxLayout;

namespace hmi::views2d {

class ViewBase;

// What the placement follows, gathered from the panel's labels and the tree.
struct PlacementInputs
{
    // The owning view's type code; -1 without a view.
    int viewType = -1;
    int panelWidth = 0;
    // The row labels' total width with their spacing (R).
    int rowWidth = 0;
    // The largest label width among the column and group labels, with the grid's spacing (W).
    int labelWidth = 0;
    int spacing = 0;
    // The largest group's size (G) and the number of non-empty groups.
    int largestGroup = 0;
    int nonEmptyGroups = 0;
    // The scan's kind (0 phased array, 1 conventional, 2 time of flight, 3 pitch-catch);
    // -1 without a scan.
    int scanKind = -1;
    // The beam angles of the scan's laws, in degrees, when it has laws.
    bool hasAngles = false;
    double lowestAngle = 0;
    double highestAngle = 0;
    // The view node's orientation choice is 1.
    bool mirrored = false;
};

// The placement 0..8 for those inputs.
int choosePlacement(const PlacementInputs& inputs);
// The placement of a view other than the A-scan by its scan: 0..4.
int scanPlacement(int scanKind, bool hasAngles, double lowestAngle, double highestAngle);
// The placement a mirrored view takes instead.
int mirroredPlacement(int placement);
// Whether the panel asks for a row of its own above the image (4, 7 and 8).
bool isOwnRowPlacement(int placement);

class HeaderBar : public QWidget
{
    Q_OBJECT
public:
    // Spacing and margins of the grid and of the row frame's layout.
    static constexpr int gridSpacing = 2;
    static constexpr int gridMargin = 0;
    static constexpr int rowSpacing = 4;
    static constexpr int rowMargin = 0;
    // The first grid column and row of the right and bottom bands.
    static constexpr int farBand = 20;

    explicit HeaderBar(QWidget* parent = nullptr);
    ~HeaderBar() override;

    // The view whose type, scan and node decide the placement; none by default (4).
    void setView(ViewBase* view);
    ViewBase* view() const { return m_view.data(); }

    // The panel becomes the label's parent; the label stays hidden until a relayout shows it.
    void addColumnLabel(QWidget* label);
    void addRowLabel(QWidget* label);
    // A group of labels placed together (the labels of one cursor), kept in a copy.
    void addGroup(const QList<QWidget*>& labels);
    // Deletes the groups and their labels; column and row labels stay.
    void clearGroups();

    const QList<QWidget*>& columnLabels() const { return m_columnLabels; }
    const QList<QWidget*>& rowLabels() const { return m_rowLabels; }
    const QList<QList<QWidget*>>& groups() const { return m_groups; }

    // The placement the last relayout chose; 0 before the first.
    int placement() const { return m_placement; }
    // The placement the panel would choose at that width, reading the tree under its lock.
    int placementFor(int width) const;
    bool isLayoutPending() const { return m_layoutPending; }

    // The current size; for the own-row placements the height the labels need at the
    // current width.
    QSize sizeHint() const override;
    int heightForWidth(int width) const override;

public slots:
    void relayout();

signals:
    // After each relayout, with the placement it chose.
    void laidOut(int placement);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Measures
    {
        int labelWidth = 0;  // W
        int labelHeight = 0; // H
        int largestGroup = 0;
        int nonEmptyGroups = 0;
        int rowWidth = 0; // R
    };
    Measures measure() const;
    void detachLabels();
    void placeGroups(const Measures& measures, int leftRows, int rightRows);
    void queueRelayout();

    QGridLayout* m_grid = nullptr;
    int m_placement = 0;
    QFrame* m_rowFrame = nullptr;
    QHBoxLayout* m_rowLayout = nullptr;
    QList<QWidget*> m_columnLabels;
    QList<QWidget*> m_rowLabels;
    QList<QList<QWidget*>> m_groups;
    // A relayout is queued: the one the constructor queues at first.
    bool m_layoutPending = true;
    QPointer<ViewBase> m_view;
};

} // namespace hmi::views2d
