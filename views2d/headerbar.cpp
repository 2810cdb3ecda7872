/*
 * Arranges a view's labels in a grid over or above the picture, choosing the corner or band from
 * the view type, the scan's beam angles and the space there is. Every change of labels, view or
 * size only queues a relayout, and queued requests collapse into one. The relayout measures the
 * labels, picks a placement code, takes the labels out of their cells and puts them back, hiding
 * groups that do not fit. The placement is stored before the groups are placed, since their
 * placing and the size hint both read it. Column labels, row labels and groups are kept in
 * separate lists.
 */
#include "views2d/headerbar.h"

#include "views2d/viewbase.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/config/scannode.h"
#include "model/state/viewnode.h"
#include "param/paramsys.h"
#include "ui/scopedupdatesoff.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QResizeEvent>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace hmi::views2d {

namespace {

// The A-scan view: its groups are the gates' labels, laid out in the band above it.
constexpr int aScanViewType = 1;
// The stretching column and row between the near and the far bands.
constexpr int stretchCell = 19;
// Beams within this many degrees of the normal fill the image under the probe from side
// to side: the labels go to the bottom, where the back wall is, on the side the beams
// lean away from. Steeper beams leave the top corner behind the probe free.
constexpr double nearNormalLimit = 20.0;

enum ScanKindCode { PhasedArrayKind = 0, ConventionalKind = 1, TimeOfFlightKind = 2 };

// The first matching test wins. Kinds 0 and 1 are placed by their beam angles and kind 2 at a
// fixed corner; kind 3 and -1 both fall to placement 4.
int scanKindOf(const hmi::model::ScanNode& scan)
{
    if (scan.isKind0())
        return 0;
    if (scan.isKind1())
        return 1;
    if (scan.isKind2())
        return 2;
    if (scan.isKind3())
        return 3;
    return -1;
}

} // namespace

// --- the placement rules -------------------------------------------------------------------

int scanPlacement(int scanKind, bool hasAngles, double lowestAngle, double highestAngle)
{
    switch (scanKind) {
    case PhasedArrayKind:
    case ConventionalKind:
        if (!hasAngles)
            return 4;
        // Angles from -10 to 15 stay under the limit and sum to 5, which gives 3, the bottom left;
        // -15 to 10 gives 2, the bottom right.
        if (std::max(std::abs(lowestAngle), std::abs(highestAngle)) < nearNormalLimit)
            return lowestAngle + highestAngle >= 0 ? 3 : 2;
        // Only a fan that lies wholly at or below zero goes to the top right; one from -30 to 30
        // takes the top left like a positive one.
        if (highestAngle <= 0)
            return 1;
        return 0;
    case TimeOfFlightKind:
        // The lateral wave runs along the top.
        return 3;
    default:
        return 4;
    }
}

// Swaps left and right within each pair, so applying it twice gives the same placement again. The
// own-row placements have no mirrored form and pass through.
int mirroredPlacement(int placement)
{
    switch (placement) {
    case 0: return 1;
    case 1: return 0;
    case 2: return 3;
    case 3: return 2;
    case 5: return 6;
    case 6: return 5;
    default: return placement;
    }
}

bool isOwnRowPlacement(int placement)
{
    return placement == 4 || placement == 7 || placement == 8;
}

int choosePlacement(const PlacementInputs& in)
{
    int placement = 4;
    if (in.viewType == aScanViewType) {
        // Three labels of 40 with a spacing of 2 need 124; a panel of 300 with a row of 100 leaves
        // 200, so they go beside the row labels (8). Where that fails, a single group wraps (4),
        // and otherwise each group gets a row of its own (7).
        const int groupsWidth = in.largestGroup * in.labelWidth + (in.largestGroup - 1) * in.spacing;
        if (groupsWidth < in.panelWidth - in.rowWidth)
            placement = 8;
        else if (in.nonEmptyGroups != 1)
            placement = 7;
        else
            placement = 4;
    } else if (in.viewType >= 0) {
        placement = scanPlacement(in.scanKind, in.hasAngles, in.lowestAngle, in.highestAngle);
    }
    return in.mirrored ? mirroredPlacement(placement) : placement;
}

// --- the panel -------------------------------------------------------------------------------

HeaderBar::HeaderBar(QWidget* parent)
    : QWidget(parent)
{
    m_grid = new QGridLayout(this);
    m_grid->setSpacing(gridSpacing);
    m_grid->setContentsMargins(gridMargin, gridMargin, gridMargin, gridMargin);
    auto* horizontal = new QHBoxLayout;
    horizontal->addSpacerItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_grid->addLayout(horizontal, 0, stretchCell, Qt::AlignLeft);
    auto* vertical = new QVBoxLayout;
    vertical->addSpacerItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_grid->addLayout(vertical, stretchCell, 0, Qt::AlignLeft);
    // The stretch cells take the slack, so that the far bands keep to the far edges.
    m_grid->setColumnStretch(stretchCell, 1);
    m_grid->setRowStretch(stretchCell, 1);

    m_rowFrame = new QFrame(this);
    m_rowLayout = new QHBoxLayout(m_rowFrame);
    m_rowLayout->setSpacing(rowSpacing);
    m_rowLayout->setContentsMargins(rowMargin, rowMargin, rowMargin, rowMargin);
    m_rowFrame->hide();

    // Maximum makes the size hint an upper bound, so what sizeHint returns limits the panel in a
    // layout.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    // Clicks reach the view below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The pending flag starts set: this is the layout it stands for.
    QMetaObject::invokeMethod(this, &HeaderBar::relayout, Qt::QueuedConnection);
}

HeaderBar::~HeaderBar() = default;

// Null is accepted: the placement is then chosen without a view type or scan.
void HeaderBar::setView(ViewBase* view)
{
    m_view = view;
    queueRelayout();
}

// The panel becomes the label's parent and so deletes it with itself. The label stays hidden until
// the next relayout has given it a cell.
void HeaderBar::addColumnLabel(QWidget* label)
{
    label->setParent(this);
    label->hide();
    m_columnLabels.append(label);
    queueRelayout();
}

void HeaderBar::addRowLabel(QWidget* label)
{
    label->setParent(this);
    label->hide();
    m_rowLabels.append(label);
    queueRelayout();
}

// The order of the calls is the order of the groups on screen. An empty group is stored but takes
// no row or column.
void HeaderBar::addGroup(const QList<QWidget*>& labels)
{
    for (QWidget* label : labels) {
        label->setParent(this);
        label->hide();
    }
    m_groups.append(labels);
    queueRelayout();
}

void HeaderBar::clearGroups()
{
    while (!m_groups.isEmpty()) {
        // The group leaves the list before its labels are deleted, so the list never holds
        // pointers to deleted labels. Callers must not keep pointers to them either.
        const QList<QWidget*> group = m_groups.takeFirst();
        for (QWidget* label : group)
            delete label;
    }
    queueRelayout();
}

void HeaderBar::queueRelayout()
{
    // Labels added or taken away and sizes changed before the event loop runs again cost
    // one layout.
    if (m_layoutPending)
        return;
    m_layoutPending = true;
    // Bound to this object, the queued call is dropped if the panel is destroyed first.
    QMetaObject::invokeMethod(this, &HeaderBar::relayout, Qt::QueuedConnection);
}

void HeaderBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    queueRelayout();
}

// An own-row band asks for the height its rows need at the present width; in the other placements
// the panel reports the size it was given, so its labels do not make it grow.
QSize HeaderBar::sizeHint() const
{
    if (isOwnRowPlacement(m_placement))
        return QSize(width(), heightForWidth(width()));
    return size();
}

int HeaderBar::heightForWidth(int width) const
{
    // Fixed-size labels give the grid no height-for-width of its own: the rows' height is
    // what the band needs.
    if (m_grid->hasHeightForWidth())
        return m_grid->totalHeightForWidth(width);
    return m_grid->totalSizeHint().height();
}

HeaderBar::Measures HeaderBar::measure() const
{
    Measures measures;
    auto consider = [&measures](const QWidget* label) {
        const QSize hint = label->sizeHint();
        measures.labelWidth = std::max(measures.labelWidth, hint.width());
        measures.labelHeight = std::max(measures.labelHeight, hint.height());
    };
    for (const QWidget* label : m_columnLabels)
        consider(label);
    for (const QList<QWidget*>& group : m_groups) {
        for (const QWidget* label : group)
            consider(label);
        measures.largestGroup = std::max(measures.largestGroup, int(group.size()));
        if (!group.isEmpty())
            ++measures.nonEmptyGroups;
    }
    // From here on width and height are the pitch of a grid cell, label plus spacing, which
    // placeGroups divides by and multiplies with.
    measures.labelWidth += gridSpacing;
    measures.labelHeight += gridSpacing;
    if (!m_rowLabels.isEmpty()) {
        // Three labels of 50 give 150 plus two margins and the two gaps between them.
        int width = 2 * rowMargin + rowSpacing * (int(m_rowLabels.size()) - 1);
        for (const QWidget* label : m_rowLabels)
            width += label->sizeHint().width();
        measures.rowWidth = width;
    }
    return measures;
}

int HeaderBar::placementFor(int width) const
{
    const Measures measures = measure();
    PlacementInputs inputs;
    inputs.panelWidth = width;
    inputs.rowWidth = measures.rowWidth;
    inputs.labelWidth = measures.labelWidth;
    inputs.spacing = gridSpacing;
    inputs.largestGroup = measures.largestGroup;
    inputs.nonEmptyGroups = measures.nonEmptyGroups;
    if (ViewBase* view = m_view.data()) {
        inputs.viewType = view->typeCode();
        // Reading the tree may throw. The view type is already set by then, so an A-scan view
        // still gets its placement from the measured widths.
        try {
            hmi::param::ParamSysLocker locker;
            if (hmi::model::ViewNode* node = view->viewNode()) {
                inputs.mirrored = node->settings.mode1.toVariant().toInt() == 1;
                if (hmi::model::ScanNode* scan = node->scan()) {
                    inputs.scanKind = scanKindOf(*scan);
                    for (const hmi::model::LawRecord& law : scan->lawTable().records()) {
                        // A NaN in the first law would seed both bounds and stay there, since
                        // comparisons with it are false.
                        if (!std::isfinite(law.beamAngle))
                            continue;
                        if (!inputs.hasAngles) {
                            inputs.lowestAngle = inputs.highestAngle = law.beamAngle;
                            inputs.hasAngles = true;
                        }
                        inputs.lowestAngle = std::min(inputs.lowestAngle, law.beamAngle);
                        inputs.highestAngle = std::max(inputs.highestAngle, law.beamAngle);
                    }
                }
            }
        } catch (const hmi::Exception& e) {
            // The panel is laid out from the event loop: the placement falls back to what
            // needs no scan.
            hmi::logWarning(QStringLiteral("Header bar of view %1: %2").arg(view->viewId(), e.message()));
            // A partly read scan must not decide the corner, so both values are reset; outside the
            // A-scan view this leads to placement 4.
            inputs.scanKind = -1;
            inputs.hasAngles = false;
        }
    }
    return choosePlacement(inputs);
}

// Leaves the labels' parents and visibility alone and only empties the cells. Without it a group
// that placeGroups merely hides would keep its cell from the previous layout.
void HeaderBar::detachLabels()
{
    m_grid->removeWidget(m_rowFrame);
    for (QWidget* label : qAsConst(m_rowLabels))
        m_rowLayout->removeWidget(label);
    for (QWidget* label : qAsConst(m_columnLabels))
        m_grid->removeWidget(label);
    for (const QList<QWidget*>& group : qAsConst(m_groups))
        for (QWidget* label : group)
            m_grid->removeWidget(label);
}

void HeaderBar::relayout()
{
    {
        const hmi::ui::ScopedUpdatesOff updatesOff(this);
        // Cleared first, so that a resize or an added label during the layout queues another run
        // instead of being lost.
        m_layoutPending = false;
        const Measures measures = measure();
        m_placement = placementFor(width());
        detachLabels();

        const bool rowFrameLeft = m_placement == 0 || m_placement == 3 || m_placement == 5;
        const bool hasRowLabels = !m_rowLabels.isEmpty();
        if (rowFrameLeft)
            m_grid->addWidget(m_rowFrame, 0, 0, Qt::AlignLeft | Qt::AlignTop);
        else
            m_grid->addWidget(m_rowFrame, 0, farBand, Qt::AlignRight | Qt::AlignTop);
        for (QWidget* label : qAsConst(m_rowLabels)) {
            // Adding to the row's layout makes the row frame the label's parent, which hides the
            // label; hence the show.
            m_rowLayout->addWidget(label);
            label->show();
        }
        m_rowFrame->setVisible(hasRowLabels);

        // The row frame, when it shares the first column, takes its first row.
        int leftRows = rowFrameLeft && hasRowLabels ? 1 : 0;
        // With the row frame on the left and two column labels, these take rows 1 and 2 and
        // leftRows ends at 3, the first free row for placement 0.
        for (QWidget* label : qAsConst(m_columnLabels)) {
            m_grid->addWidget(label, leftRows++, 0, Qt::AlignLeft | Qt::AlignTop);
            label->show();
        }
        const int rightRows = !rowFrameLeft && hasRowLabels ? 1 : 0;
        placeGroups(measures, leftRows, rightRows);
    }
    // Emitted after the inner block, when the guard that holds back updates is gone and the labels
    // are in place.
    emit laidOut(m_placement);
}

// leftRows and rightRows are the rows already taken at either edge. Each non-empty group is either
// placed whole or hidden whole, never cut.
void HeaderBar::placeGroups(const Measures& measures, int leftRows, int rightRows)
{
    // At least 1, because both are used as divisors.
    const int labelWidth = std::max(1, measures.labelWidth);
    const int labelHeight = std::max(1, measures.labelHeight);
    const int panelWidth = width();
    // The rows of labels the panel's height holds (the own-row bands grow instead).
    const int rowCapacity = height() / labelHeight;
    const bool ownRow = isOwnRowPlacement(m_placement);
    const int topRows = std::max(leftRows, rightRows);
    // The last label needs no spacing after it: three cells at a pitch of 42 with a spacing of 2
    // take 124.
    auto widthOf = [labelWidth](int count) { return count * labelWidth - gridSpacing; };
    // Rows count from 0: a height of 100 with a label height of 30 holds 3 rows, so row 2 fits and
    // row 3 does not.
    auto rowsFit = [&](int lastRow) { return ownRow || lastRow < rowCapacity; };

    const Qt::Alignment nearAlign = Qt::AlignLeft | Qt::AlignTop;
    const Qt::Alignment farAlign = Qt::AlignRight | Qt::AlignTop;
    auto placeRow = [this](const QList<QWidget*>& group, int row, int column, Qt::Alignment align) {
        for (int i = 0; i < group.size(); ++i) {
            m_grid->addWidget(group.at(i), row, column + i, align);
            group.at(i)->show();
        }
    };
    auto placeColumn = [this](const QList<QWidget*>& group, int row, int column, Qt::Alignment align) {
        for (int i = 0; i < group.size(); ++i) {
            m_grid->addWidget(group.at(i), row + i, column, align);
            group.at(i)->show();
        }
    };
    auto hideGroup = [](const QList<QWidget*>& group) {
        for (QWidget* label : group)
            label->hide();
    };

    const int firstFreeColumn = m_columnLabels.isEmpty() ? 0 : 1;
    int next = 0; // the index of the next non-empty group
    int bandRow = topRows; // the next free row of the own-row bands 4 and 7
    for (const QList<QWidget*>& group : qAsConst(m_groups)) {
        if (group.isEmpty())
            continue;
        const int size = int(group.size());
        // Counts hidden groups too, so where the row or column comes from the index, a group that
        // does not fit leaves its place empty.
        const int index = next++;
        switch (m_placement) {
        case 8: {
            // Beside the row labels, from the top row, right of the column labels.
            const int room = panelWidth - measures.rowWidth - (m_columnLabels.isEmpty() ? 0 : labelWidth);
            if (widthOf(size) <= room)
                placeRow(group, index, firstFreeColumn, nearAlign);
            else
                hideGroup(group);
            break;
        }
        // Here a row is used up only by a group that is placed, so a hidden one leaves no gap.
        case 7:
            if (widthOf(size) <= panelWidth)
                placeRow(group, bandRow++, 0, nearAlign);
            else
                hideGroup(group);
            break;
        case 4: {
            // Wraps over as many rows as the width asks for.
            const int perRow = std::max(1, (panelWidth + gridSpacing) / labelWidth);
            for (int i = 0; i < size; ++i) {
                m_grid->addWidget(group.at(i), bandRow + i / perRow, i % perRow, nearAlign);
                group.at(i)->show();
            }
            // Rounded up: 9 labels at 7 per row use 2 rows.
            bandRow += (size + perRow - 1) / perRow;
            break;
        }
        case 0:
        case 1: {
            const bool left = m_placement == 0;
            const int row = (left ? leftRows : rightRows) + index;
            // On the right a short group starts further in, so that the groups end in the same
            // column: with a largest group of 4, a group of 2 starts at farBand + 2.
            if (widthOf(size) <= panelWidth && rowsFit(row))
                placeRow(group, row, left ? 0 : farBand + measures.largestGroup - size, left ? nearAlign : farAlign);
            else
                hideGroup(group);
            break;
        }
        case 2:
        case 3: {
            const bool left = m_placement == 3;
            // The fit is tested with topRows + index and not with the grid row: farBand is only a
            // cell number past the stretching row, while the labels at the top and bottom share
            // the real height.
            if (widthOf(size) <= panelWidth && rowsFit(topRows + index))
                placeRow(group, farBand + index, left ? 0 : farBand + measures.largestGroup - size,
                         left ? nearAlign : farAlign);
            else
                hideGroup(group);
            break;
        }
        case 5:
        case 6: {
            const bool left = m_placement == 5;
            // On the left the groups stand beside the column labels, so only the row frame pushes
            // them down.
            const int row = left ? (m_rowLabels.isEmpty() ? 0 : 1) : rightRows;
            const int column = left ? firstFreeColumn + index : farBand + index;
            // On the right the far band's cell number says nothing about width, so the columns are
            // counted from the index.
            const int usedColumns = (left ? column : index) + 1;
            if (rowsFit(row + size - 1) && usedColumns * labelWidth <= panelWidth + gridSpacing)
                placeColumn(group, row, column, left ? nearAlign : farAlign);
            else
                hideGroup(group);
            break;
        }
        default:
            hideGroup(group);
            break;
        }
    }
}

} // namespace hmi::views2d
