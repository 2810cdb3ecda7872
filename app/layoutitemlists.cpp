/*
 * Builds the placeholder for an unused pane and the editable list of one file's measurements. The
 * list's truth is m_paths, full tree paths in display order: adding, removing, moving, dropping
 * and restoring change it first and then call showPaths, which renders it in the list view. A
 * clicked row sets the name in a separate reference node, which the selection row edits and
 * addSelected reads. That node exists only after a restore has found the file, so the methods that
 * use it test it for null. Saving strips the paths to bare names, and restoring puts the current
 * file's prefix back.
 */
#include "app/layoutitemlists.h"

#include "base/exception.h"
#include "base/logger.h"
#include "layout/layoutitemrecord.h"
#include "layout/layoutkinds.h"
#include "layout/stlayoutcontext.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "param/param.h"
#include "param/paramref.h"
#include "param/paramsys.h"
#include "param/paramtreemodel.h"
#include "ui/branding.h"
#include "widgets/paramtreeview.h"

#include <QApplication>
#include <QDomDocument>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace hmi::app {

using hmi::layout::LayoutKind;
using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

constexpr char filesPrefix[] = "/files/";

// The path segment of a file's published values, as layouts name them.
QString poolSegment()
{
    // The slashes on both sides make a search match a whole path segment, never part of a longer
    // name.
    return QLatin1Char('/') + QLatin1String(hmi::model::FileNode::Names::measurementPool) + QLatin1Char('/');
}

constexpr char selectionParentName[] = "parentMeasure";
constexpr char selectionName[] = "measureItemSelection";
constexpr int selectionHeight = 32;
constexpr int groupMargin = 2;

QPushButton* iconButton(QWidget* parent, const char* icon)
{
    auto* button = new QPushButton(QIcon(QLatin1String(icon)), QString(), parent);
    return button;
}

} // namespace

// --- the empty item ----------------------------------------------------------------------

LayoutItemDefault::LayoutItemDefault(QWidget* parent)
    : LayoutItem(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(invitationText(), this);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setPalette(QApplication::palette());
    QFont font = label->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() - 1);
    label->setFont(font);
    // This stretch and the one at the end share the spare height, which keeps the logo and the
    // text in the middle.
    layout->addStretch(0);
    if (hmi::ui::showVendorLogo()) {
        auto* logo = new QLabel(this);
        logo->setObjectName(QStringLiteral("vendorLogo"));
        logo->setAlignment(Qt::AlignCenter);
        logo->setPixmap(QPixmap(QLatin1String(hmi::ui::vendorLogoPath)));
        layout->addWidget(logo);
    }
    layout->addWidget(label);
    layout->addStretch(0);
    setKind(hmi::layout::layoutKindName(LayoutKind::DefaultItem));
    setFrameKind(hmi::layout::layoutKindName(LayoutKind::Frame));
}

QString LayoutItemDefault::invitationText()
{
    return tr("Drag-and-drop view here ...");
}

// --- the measurement list ----------------------------------------------------------------

LayoutItemMeasurement::LayoutItemMeasurement(QWidget* parent)
    : LayoutItem(parent)
{
    auto* group = new QGroupBox(tr("Add Measurement"), this);
    setPalette(QApplication::palette());
    setKind(hmi::layout::layoutKindName(LayoutKind::MeasurementItem));
    setFrameKind(hmi::layout::layoutKindName(LayoutKind::Frame));
    setAcceptDrops(true);

    m_listView = new hmi::widgets::ParamTreeView(this, QStringLiteral("measpool_tab"));
    // Both views report their events to this item, so that focus in either one counts as focus on
    // the item (see eventFilter).
    m_listView->installEventFilter(this);
    m_listView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_selectionView = new hmi::widgets::ParamTreeView(this, QStringLiteral("meassel_tab"));
    m_selectionView->setFixedHeight(selectionHeight);
    m_selectionView->installEventFilter(this);

    m_addButton = iconButton(this, ":/icons/menus/add.png");
    m_removeButton = iconButton(this, ":/icons/menus/remove.png");
    m_upButton = iconButton(this, ":/icons/menus/arrowup.png");
    m_downButton = iconButton(this, ":/icons/menus/arrowdown.png");
    connect(m_addButton, &QPushButton::clicked, this, &LayoutItemMeasurement::addSelected);
    connect(m_removeButton, &QPushButton::clicked, this, &LayoutItemMeasurement::removeSelected);
    connect(m_upButton, &QPushButton::clicked, this, &LayoutItemMeasurement::moveSelectedUp);
    connect(m_downButton, &QPushButton::clicked, this, &LayoutItemMeasurement::moveSelectedDown);

    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_upButton);
    buttons->addWidget(m_downButton);
    buttons->addWidget(m_removeButton);
    buttons->addStretch();
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(m_listView);
    listRow->addLayout(buttons);
    // This layout belongs to the group, so adding the view and the button moves them from the
    // item, their first parent, into the group box.
    auto* selectionRow = new QHBoxLayout(group);
    selectionRow->setSpacing(0);
    selectionRow->setContentsMargins(groupMargin, groupMargin, groupMargin, groupMargin);
    selectionRow->addWidget(m_selectionView);
    selectionRow->addWidget(m_addButton);
    group->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(groupMargin, groupMargin, groupMargin, groupMargin);
    layout->addLayout(listRow);
    layout->addWidget(group);

    setTitle(tr("Measurements"));
    // One mouse click can raise both pressed and clicked, and activated covers the keyboard. The
    // slot may therefore run more than once for a row, which only sets the same name again.
    connect(m_listView, &QAbstractItemView::activated, this, &LayoutItemMeasurement::selectionChanged);
    connect(m_listView, &QAbstractItemView::clicked, this, &LayoutItemMeasurement::selectionChanged);
    connect(m_listView, &QAbstractItemView::pressed, this, &LayoutItemMeasurement::selectionChanged);
}

LayoutItemMeasurement::~LayoutItemMeasurement()
{
    // The reference is a node below m_selectionParent and goes with it, so only the parent is
    // deleted. Before the first successful restore the parent may be null, which delete accepts.
    ParamSysLocker locker;
    delete m_selectionParent;
    m_selectionParent = nullptr;
    m_selection = nullptr;
}

QString LayoutItemMeasurement::poolPrefix() const
{
    return QLatin1String(filesPrefix) + fileId() + poolSegment();
}

void LayoutItemMeasurement::restore(const hmi::layout::LayoutItemRecord& record,
                                    const hmi::layout::StLayoutContext& context)
{
    LayoutItem::restore(record, context);
    setFileId(context.fileId.isEmpty() ? record.fileId : context.fileId);
    // A record without a stored list gives an empty list; paths of an earlier restore do not
    // survive.
    m_paths.clear();
    if (!record.state.isNull()) {
        const QDomElement list = record.state.firstChildElement(QLatin1String(optionsName))
                                     .firstChildElement(QLatin1String(measurementsElement));
        if (!list.isNull() && list.hasAttribute(QLatin1String(valuesAttribute))) {
            const QStringList names =
                list.attribute(QLatin1String(valuesAttribute)).split(QLatin1Char(separator), Qt::SkipEmptyParts);
            // The record holds bare names, so the same list fits another file. The id must be set
            // by now: with the id 7, "a;b" becomes /files/7/measurementsPool/a and
            // /files/7/measurementsPool/b.
            for (const QString& name : names)
                m_paths << poolPrefix() + name;
        }
    }
    // Tested only after the names are read. They stay in m_paths under a prefix with an empty id,
    // and save still finds the pool segment in them and writes the same names back.
    if (fileId().isEmpty()) {
        logError(QStringLiteral("A measurement list restored without a file"));
        return;
    }
    try {
        ParamSysLocker locker;
        // The order matters: the view gets the tree, then the file as its root, and only then the
        // rows, which showPaths gives relative to that root.
        m_listView->setParam(locker.root(), false);
        m_listView->setParamPath(fileId());
        showPaths();
        // The old reference goes with its parent, so both pointers are renewed together.
        // m_selection is null before openFile, which can throw: addSelected and selectionChanged
        // then find no reference and do nothing.
        delete m_selectionParent;
        m_selection = nullptr;
        m_selectionParent = new Param(nullptr, QLatin1String(selectionParentName));
        model::FileNode* file = model::FilesSection::openFile(fileId());
        m_selection = new hmi::param::ParamRef(m_selectionParent, QLatin1String(selectionName),
                                               file->measurementPool(), true, false);
        m_selectionView->setParam(m_selectionParent, false);
        m_selectionView->selectParam({QLatin1String(selectionName)});
        const QString name = file->value().fileName();
        setTitle(title() + QStringLiteral(" | ") + name);
    } catch (const Exception&) {
        // A file that is no longer open: the views stay bound, without a selection.
    }
}

void LayoutItemMeasurement::save(hmi::layout::LayoutItemRecord& record)
{
    record.scanIndex = 0;
    record.fileId = fileId();
    record.itemKind = kind();
    record.contentId = contentId();
    record.standalone = true;
    QStringList names;
    for (const QString& path : m_paths) {
        const QString segment = poolSegment();
        const int at = path.lastIndexOf(segment);
        // Keeps what follows the pool segment: /files/7/measurementsPool/speed is written as
        // speed. A path without the segment is written whole.
        names << (at < 0 ? path : path.mid(at + segment.size()));
    }
    QDomDocument state{QString::fromLatin1(optionsName)};
    QDomElement options = state.createElement(QLatin1String(optionsName));
    QDomElement list = state.createElement(QLatin1String(measurementsElement));
    // The names are joined with the separator that restore splits at, in list order. An empty list
    // gives an empty attribute, which reads back as an empty list because empty parts are skipped.
    list.setAttribute(QLatin1String(valuesAttribute), names.join(QLatin1Char(separator)));
    options.appendChild(list);
    state.appendChild(options);
    // The document is stored, not the options element, because restore looks for that element as a
    // child of the state.
    record.state = state;
}

void LayoutItemMeasurement::showPaths()
{
    // The view's rows are read below its root, the file's node.
    const QString filePart = QLatin1String(filesPrefix) + fileId() + QLatin1Char('/');
    // For the file 7, /files/7/measurementsPool/speed becomes measurementsPool/speed; a path that
    // starts otherwise is passed on unchanged.
    QStringList rows;
    for (const QString& path : m_paths)
        rows << (path.startsWith(filePart) ? path.mid(filePart.size()) : path);
    m_listView->selectParam(rows);
}

QModelIndexList LayoutItemMeasurement::selectedRows() const
{
    // A selected row selects both its cells: each row counts once.
    QModelIndexList rows;
    for (const QModelIndex& index : m_listView->selectionModel()->selectedIndexes()) {
        if (index.column() == 0)
            rows << index;
    }
    return rows;
}

Param* LayoutItemMeasurement::nodeOf(const QModelIndex& index) const
{
    return index.data(hmi::param::ParamTreeModel::NodeRole).value<Param*>();
}

// Appends the reference's target to the list, if it is a measurement not listed yet. Having no
// reference, or one whose target raises the common exception, changes nothing.
void LayoutItemMeasurement::addSelected()
{
    try {
        ParamSysLocker locker;
        if (!m_selection)
            return;
        const QString path = m_selection->target()->path();
        // A reference to the pool itself ends without the closing slash, as in
        // /files/7/measurementsPool, and is refused here. Refusing duplicates keeps a path unique,
        // which lets moveSelected find a row by its path.
        if (!path.contains(poolSegment()) || m_paths.contains(path))
            return;
        m_paths << path;
        showPaths();
    } catch (const Exception&) {
        // A selection that names no measurement adds nothing.
    }
}

void LayoutItemMeasurement::removeSelected()
{
    ParamSysLocker locker;
    const QModelIndexList selected = selectedRows();
    // Only m_paths changes inside the loop. The view is refreshed afterwards, because the
    // collected indexes belong to the rows it shows now.
    for (const QModelIndex& index : selected) {
        if (Param* node = nodeOf(index))
            m_paths.removeAll(node->path());
    }
    showPaths();
}

void LayoutItemMeasurement::moveSelectedUp()
{
    moveSelected(-1);
}

void LayoutItemMeasurement::moveSelectedDown()
{
    moveSelected(1);
}

// Swaps each selected path with its neighbour, -1 towards the top and 1 towards the bottom. With
// a, b, c and b selected, -1 finds b at 1, swaps it with 0 and gives b, a, c. A neighbour outside
// the list means no swap, and a row whose node or path is not found is skipped.
void LayoutItemMeasurement::moveSelected(int direction)
{
    ParamSysLocker locker;
    const QModelIndexList selected = selectedRows();
    if (selected.isEmpty())
        return;
    int position = -1;
    for (const QModelIndex& index : selected) {
        Param* node = nodeOf(index);
        position = node ? m_paths.indexOf(node->path()) : -1;
        if (position < 0)
            continue;
        const int other = position + direction;
        if (other >= 0 && other < m_paths.size())
            m_paths.swapItemsAt(position, other);
    }
    showPaths();
    // The position is where the last handled row stood before its swap, so adding the direction
    // gives its new row. The index is asked for after showPaths, from the refreshed model, and
    // relies on the view having one top-level row for each path in the order of m_paths.
    if (position >= 0)
        m_listView->setCurrentIndex(m_listView->model()->index(position + direction, 0));
}

// Points the reference at the clicked row by name, so that the selection row shows it; the list
// itself stays as it is.
void LayoutItemMeasurement::selectionChanged(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    try {
        ParamSysLocker locker;
        Param* node = nodeOf(index);
        if (node && m_selection)
            m_selection->setChildName(node->objectName());
    } catch (const Exception&) {
        // The row's node went meanwhile: the selection stays.
    }
}

bool LayoutItemMeasurement::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn)
        emit signalGotFocus(this);
    if (watched == this)
        return LayoutItem::eventFilter(watched, event);
    // False lets the views handle their own events as usual: the filter only watches them.
    return false;
}

void LayoutItemMeasurement::dragEnterEvent(QDragEnterEvent* event)
{
    // Any parameter paths are accepted on entry, whatever pool they name; dropPaths sorts them out
    // at the drop.
    if (event->mimeData()->hasFormat(QLatin1String(hmi::param::treemodel::pathMimeType)))
        event->acceptProposedAction();
    else
        LayoutItem::dragEnterEvent(event);
}

void LayoutItemMeasurement::dropEvent(QDropEvent* event)
{
    const QByteArray payload = event->mimeData()->data(QLatin1String(hmi::param::treemodel::pathMimeType));
    // The data is empty when the drop carries another format, and the base class then decides
    // about it.
    if (payload.isEmpty()) {
        LayoutItem::dropEvent(event);
        return;
    }
    if (dropPaths(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

bool LayoutItemMeasurement::dropPaths(const QMimeData* data)
{
    const std::optional<QStringList> dropped =
        hmi::param::readParamPaths(data->data(QLatin1String(hmi::param::treemodel::pathMimeType)));
    if (!dropped)
        return false;
    const QString ownPool = fileId() + poolSegment();
    QStringList paths;
    for (const QString& path : *dropped) {
        if (path.contains(ownPool) && !paths.contains(path))
            paths << path;
    }
    // The drop replaces the list and does not add to it. Paths that read well but include none of
    // this pool leave the list empty, and the drop still counts as taken.
    m_paths = paths;
    ParamSysLocker locker;
    showPaths();
    return true;
}

} // namespace hmi::app
