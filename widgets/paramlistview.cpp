/*
 * Shows the elements of one configuration list one at a time and lets buttons step through, add,
 * delete, load and save them. ParamListView keeps the element names and a current index;
 * slotListChanged rereads the names, mends the index and calls updateParamTreeView, which fills
 * the label and the tree view. What the list holds and what the file and edit buttons do comes
 * from virtual hooks, which ConfigListView answers with the function pointers of a ListEditorRow.
 * Between slots only names are kept, not node pointers, so a node is looked up again by name when
 * it is needed.
 */
#include "widgets/paramlistview.h"

#include "base/exception.h"
#include "model/config/probelist.h"
#include "model/config/probenode.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/wedgenode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "param/param.h"
#include "param/paramsys.h"
#include "ui/branding.h"
#include "ui/filedialogs.h"
#include "widgets/listediting.h"
#include "widgets/logcaught.h"
#include "widgets/panelconstants.h"
#include "widgets/panelpathlists.h"
#include "widgets/paramsetfiles.h"
#include "widgets/paramtreeview.h"
#include "widgets/propertypaths.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace hmi::widgets {

using hmi::param::Param;
using hmi::param::ParamSysLocker;

template <typename Work>
void ParamListView::guarded(const char* where, Work work)
{
    // Only Exception is caught; another type leaves the slot. Calls may nest, as when slotAdd runs
    // slotListChanged: the inner call logs its own failure and the outer work goes on.
    try {
        work();
    } catch (const Exception& e) {
        logCaught(objectName(), where, e);
    }
}

// Builds the widgets but reads no element: listNode() is still pure virtual while this constructor
// runs, so the derived constructor has to make the first slotListChanged call. Until then
// m_current is -1 and the four editing buttons are hidden.
ParamListView::ParamListView(const QString& fileId, QWidget* parent, const QString& name)
    : QWidget(parent)
    , m_fileId(fileId)
{
    setObjectName(name);
    auto* navigation = new QHBoxLayout;
    m_back = new QPushButton(QIcon(QStringLiteral(":/icons/menus/backward.png")), QString(), this);
    m_back->setMaximumWidth(40);
    connect(m_back, &QPushButton::clicked, this, &ParamListView::slotLeftButtonClicked);
    m_label = new QLabel(this);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setMinimumWidth(0);
    m_label->setMaximumHeight(40);
    m_forward = new QPushButton(QIcon(QStringLiteral(":/icons/menus/forward.png")), QString(), this);
    m_forward->setMaximumWidth(40);
    connect(m_forward, &QPushButton::clicked, this, &ParamListView::slotRightButtonClicked);
    navigation->addWidget(m_back);
    navigation->addWidget(m_label);
    navigation->addWidget(m_forward);

    m_view = new ParamTreeView(this, name);

    // Each row ties a button member to its text and slot through member pointers. QT_TR_NOOP only
    // marks the text for translation; the tr() call in the loop looks it up at run time.
    const struct
    {
        QPushButton* ParamListView::*button;
        const char* text;
        void (ParamListView::*slot)();
    } buttons[] = {{&ParamListView::m_load, QT_TR_NOOP("Load"), &ParamListView::slotLoadFromDb},
                   {&ParamListView::m_save, QT_TR_NOOP("Save"), &ParamListView::slotSaveToDb},
                   {&ParamListView::m_add, QT_TR_NOOP("Add"), &ParamListView::slotAdd},
                   {&ParamListView::m_delete, QT_TR_NOOP("Delete"), &ParamListView::slotDelete}};
    for (const auto& row : buttons) {
        auto* button = new QPushButton(tr(row.text), this);
        button->setMinimumWidth(10);
        connect(button, &QPushButton::clicked, this, row.slot);
        this->*row.button = button;
    }
    auto* editing = new QHBoxLayout;
    editing->addWidget(m_add);
    editing->addWidget(m_delete);
    auto* files = new QHBoxLayout;
    files->addWidget(m_load);
    files->addWidget(m_save);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(2);
    buttonRow->addLayout(editing);
    buttonRow->addLayout(files);

    auto* layout = new QVBoxLayout;
    layout->addLayout(navigation);
    layout->addWidget(m_view);
    layout->addLayout(buttonRow);
    layout->setContentsMargins(0, 0, 0, 4);
    setLayout(layout);
    connect(m_view, &ParamTreeView::signalHelpWanted, this, &ParamListView::signalHelpWanted);
    setButtonsVisible(false, false, false);
}

ParamListView::~ParamListView() = default;

QPushButton* ParamListView::button(Button which) const
{
    switch (which) {
    case LoadButton: return m_load;
    case SaveButton: return m_save;
    case AddButton: return m_add;
    case DeleteButton: return m_delete;
    }
    return nullptr;
}

// The index is checked on each call because m_names can be empty or shorter than it was when
// m_current was set. The button slots take the empty result as "nothing to do".
QString ParamListView::currentName() const
{
    return m_current >= 0 && m_current < m_names.size() ? m_names.at(m_current) : QString();
}

void ParamListView::setButtonsVisible(bool showLoadSave, bool disableLoad, bool showAddDelete)
{
    m_load->setVisible(showLoadSave);
    m_save->setVisible(showLoadSave);
    m_add->setVisible(showAddDelete);
    m_delete->setVisible(showAddDelete);
    m_load->setEnabled(!disableLoad);
}

void ParamListView::setAddEnabled(bool enabled)
{
    m_add->setEnabled(enabled);
}

void ParamListView::setAddVisible(bool visible)
{
    m_add->setVisible(visible);
}

void ParamListView::setDeleteEnabled(bool enabled)
{
    m_delete->setEnabled(enabled);
}

void ParamListView::showPaths(const QStringList& paths)
{
    m_view->selectParam(paths);
}

// The names are cleared before listNode() is called, so if that throws the list counts as empty
// and updateParamTreeView returns at once. Each element's change signal is tied to
// updateParamTreeView, so an edit of an element that is not current also redraws the current one.
void ParamListView::rebuildNames()
{
    ParamSysLocker locker;
    m_names.clear();
    Param* list = listNode();
    for (Param* element : list->children()) {
        m_names << element->objectName();
        element->connectChanged(this, SLOT(updateParamTreeView()));
    }
}

// The index keeps its position, not its element. With three names and index 2, deleting one leaves
// two names, 2 is outside, and the index falls back to 0; with index 1 it stays 1 and may now
// stand for another name.
void ParamListView::slotListChanged()
{
    guarded("slotListChanged", [this] {
        rebuildNames();
        if (!m_names.isEmpty() && (m_current < 0 || m_current >= m_names.size()))
            m_current = 0;
        updateParamTreeView();
    });
}

void ParamListView::updateParamTreeView()
{
    if (m_names.isEmpty() || m_current < 0 || m_current >= m_names.size())
        return;
    // One lock spans the look-up and the filling of the view, since the hooks expect the caller to
    // hold it and the element pointer must stay valid while its paths are built. The view gets its
    // root and the file's path before the path list, because the listed paths are relative to the
    // file's node.
    guarded("updateParamTreeView", [this] {
        ParamSysLocker locker;
        const QString name = m_names.at(m_current);
        m_label->setText(elementText(name));
        m_view->setParam(hmi::param::ParamSys::rootNode(), false);
        m_view->setParamPath(m_fileId);
        showPaths(paramPaths(listNode()->child(name)));
    });
}

// With three names, index 0 steps back to 2. An empty list gives -1, which updateParamTreeView
// ignores.
void ParamListView::slotLeftButtonClicked()
{
    m_current = m_current <= 0 ? int(m_names.size()) - 1 : m_current - 1;
    updateParamTreeView();
}

// With three names, index 2 steps on to 0. For an empty list the comparison is against -1, so the
// index becomes 0, and updateParamTreeView returns because there are no names.
void ParamListView::slotRightButtonClicked()
{
    m_current = m_current < int(m_names.size()) - 1 ? m_current + 1 : 0;
    updateParamTreeView();
}

void ParamListView::selectElement(const QString& name)
{
    const int index = m_names.indexOf(name);
    if (index < 0)
        return;
    m_current = index;
    updateParamTreeView();
}

void ParamListView::slotLoadFromDb()
{
    const QString name = currentName();
    if (!name.isEmpty())
        guarded("slotLoadFromDb", [&] { loadElement(name); });
}

void ParamListView::slotSaveToDb()
{
    const QString name = currentName();
    if (!name.isEmpty())
        guarded("slotSaveToDb", [&] { saveElement(name); });
}

// The names have to be read again before selectElement, which ignores a name it does not find in
// m_names. slotListChanged is virtual, so a derived editor also renews its own connections here.
void ParamListView::slotAdd()
{
    guarded("slotAdd", [this] {
        const QString name = addElement();
        if (name.isEmpty())
            return;
        // The new element is shown at once, not when the queued notification arrives.
        slotListChanged();
        selectElement(name);
    });
}

// Unlike slotAdd, this does not refresh the editor itself. ConfigListView's constructor ties the
// list's change signal to slotListChanged, and that is what updates the names.
void ParamListView::slotDelete()
{
    const QString name = currentName();
    if (!name.isEmpty())
        guarded("slotDelete", [&] { removeElement(name); });
}

namespace {

Param* paramlistviewProbes(const QString& fileId)
{
    return configOfFile(fileId)->probes();
}

Param* paramlistviewScans(const QString& fileId)
{
    return configOfFile(fileId)->scans();
}

QString paramlistviewOwnText(Param* element)
{
    return element->label();
}

QString paramlistviewWedgeText(Param* element)
{
    auto* probe = dynamic_cast<hmi::model::ProbeNode*>(element);
    return probe ? probe->wedge()->label() : QString();
}

// An element that is not a probe becomes a null pointer here, for which the builder throws;
// guarded in updateParamTreeView then logs it. The wedge version below relies on the same.
QStringList paramlistviewProbePaths(Param* element)
{
    return buildProbePaths(dynamic_cast<hmi::model::ProbeNode*>(element));
}

QStringList paramlistviewWedgePaths(Param* element)
{
    return buildWedgePaths(dynamic_cast<hmi::model::ProbeNode*>(element));
}

QStringList paramlistviewScanPaths(Param* element)
{
    return buildScanPaths(hmi::model::scanOf(element));
}

// The initialisers follow the member order of ListEditorRow, so a new member there needs a value
// at the same place in all three rows. ConfigListView keeps a reference to its row, which is why
// the rows have static lifetime.
const ListEditorRow probeEditorRow{&paramlistviewProbes,
                                   &paramlistviewOwnText,
                                   &paramlistviewProbePaths,
                                   &ParamSetFiles::loadProbe,
                                   &ParamSetFiles::saveProbe,
                                   &ProbeListEditing::addProbe,
                                   &ProbeListEditing::deleteProbe,
                                   panel::probeFolder,
                                   "*.vlprobe",
                                   ".vlprobe",
                                   "*.vlprobe;;*",
                                   false};
// Wedges are edited through the probes that carry them: the list is the probe list, and only the
// text, paths and files are the wedge's. Without add and remove functions the editor hides Add and
// Delete.
const ListEditorRow wedgeEditorRow{&paramlistviewProbes,
                                   &paramlistviewWedgeText,
                                   &paramlistviewWedgePaths,
                                   &ParamSetFiles::loadWedge,
                                   &ParamSetFiles::saveWedge,
                                   nullptr,
                                   nullptr,
                                   panel::wedgeFolder,
                                   "*.vlwedge",
                                   ".vlwedge",
                                   "*.vlwedge;;*",
                                   true};
// The null load and save hide both file buttons, and loadElement and saveElement return before
// they would use the empty folder, filters and suffix.
const ListEditorRow scanEditorRow{&paramlistviewScans,
                                  &paramlistviewOwnText,
                                  &paramlistviewScanPaths,
                                  nullptr,
                                  nullptr,
                                  &ScanListEditing::addScan,
                                  &ScanListEditing::deleteScan,
                                  "",
                                  "",
                                  "",
                                  "",
                                  false};

} // namespace

// The hooks can be called here because the base class is complete and m_row is already set.
// hasData starts as true, so if the model throws before it is read, Load stays disabled and Add
// and Delete stay hidden. For the probe row, a file without data shows all four buttons with Load
// enabled; a file with data shows only Save and a disabled Load.
ConfigListView::ConfigListView(const ListEditorRow& row, const QString& fileId, QWidget* parent, const QString& name)
    : ParamListView(fileId, parent, name)
    , m_row(row)
{
    bool hasData = true;
    try {
        ParamSysLocker locker;
        listNode()->connectChanged(this, SLOT(slotListChanged()));
        hasData = configOfFile(fileId)->hasData()->value();
        slotListChanged();
    } catch (const Exception& e) {
        logCaught(objectName(), "construction", e);
    }
    setButtonsVisible(row.load != nullptr, hasData, row.add != nullptr && !hasData);
}

// The two parts are joined without a separator, so one has to come from the property's end or the
// folder's start.
QString ConfigListView::databaseFolder() const
{
    return qApp->property(hmi::ui::myFilesPathProperty).toString() + QLatin1String(m_row.folder);
}

void ConfigListView::slotListChanged()
{
    // This runs on each list change so that probes added since the last one are followed too.
    // Elements that are not probes are skipped. The lock ends with the lambda, and the base class
    // takes its own.
    if (m_row.followsWedgeLists) {
        guarded("slotListChanged", [this] {
            ParamSysLocker locker;
            for (Param* element : listNode()->children()) {
                if (auto* probe = dynamic_cast<hmi::model::ProbeNode*>(element))
                    probe->wedgeList()->connectChanged(this, SLOT(slotListChanged()));
            }
        });
    }
    ParamListView::slotListChanged();
}

QString ConfigListView::elementText(const QString& name) const
{
    return m_row.text(listNode()->child(name));
}

Param* ConfigListView::listNode() const
{
    return m_row.list(fileId());
}

QStringList ConfigListView::paramPaths(Param* element) const
{
    return m_row.paths(element);
}

// No tree lock is taken here, so the tree is not held while the user has the dialog open. An empty
// path means the dialog was cancelled.
void ConfigListView::loadElement(const QString& name)
{
    if (!m_row.load)
        return;
    const QString path = hmi::ui::askOpenFileName(this, tr("Load file"), databaseFolder(),
                                                  QLatin1String(m_row.loadFilter));
    if (path.isEmpty())
        return;
    m_row.load(path, fileId(), name);
}

void ConfigListView::saveElement(const QString& name)
{
    if (!m_row.save)
        return;
    QString path = hmi::ui::askSaveFileName(this, tr("Save file"), databaseFolder(), QLatin1String(m_row.saveFilter));
    if (path.isEmpty())
        return;
    // The suffix test ignores case: "a.VLPROBE" stays as it is, while "a" becomes "a.vlprobe" and
    // "a.txt" becomes "a.txt.vlprobe".
    if (!path.endsWith(QLatin1String(m_row.suffix), Qt::CaseInsensitive))
        path += QLatin1String(m_row.suffix);
    m_row.save(path, fileId(), name);
}

QString ConfigListView::addElement()
{
    return m_row.add ? m_row.add(this, fileId()) : QString();
}

void ConfigListView::removeElement(const QString& name)
{
    if (m_row.remove)
        m_row.remove(this, fileId(), name);
}

ProbeParamListView::ProbeParamListView(const QString& fileId, QWidget* parent, const QString& name)
    : ConfigListView(probeEditorRow, fileId, parent, name)
{
}

WedgeParamListView::WedgeParamListView(const QString& fileId, QWidget* parent, const QString& name)
    : ConfigListView(wedgeEditorRow, fileId, parent, name)
{
}

ScanParamListView::ScanParamListView(const QString& fileId, QWidget* parent, const QString& name)
    : ConfigListView(scanEditorRow, fileId, parent, name)
{
}

} // namespace hmi::widgets
