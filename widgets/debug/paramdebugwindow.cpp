/*
 * Builds a main window around a tree view of the parameters and fills its buttons and menus from
 * tables of command rows. Each row names a slot as text; addRows looks it up in the target's
 * meta-object, and the target may be this window, the tree view, the application or a command
 * object handed in later. The constructor therefore first creates the button places and menus and
 * only then adds rows. The window's own commands search the tree, fit its first column and list
 * the dependency or observer graph of the current node. Work on the nodes themselves is done under
 * ParamSysLocker, while dialogs and viewers open outside it.
 */
#include "widgets/debug/paramdebugwindow.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/fileworkernode.h"
#include "param/leafclasses.h"
#include "param/param.h"
#include "param/paramsys.h"
#include "param/paramtreemodel.h"
#include "ui/filedialogs.h"
#include "widgets/debug/dropzonelabel.h"
#include "widgets/debug/textlistingviewer.h"
#include "widgets/itemdata.h"
#include "widgets/paramvaluedelegate.h"
#include "widgets/traitstextdelegate.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace hmi::widgets {

namespace {

// Must equal the context written out in the QT_TRANSLATE_NOOP entries of the tables, or the lookup
// at run time finds no translation.
constexpr char debugWindowContext[] = "hmi::widgets::ParamDebugWindow";

// B4 has no command.
const std::vector<DebugCommandRow> debugWindowWindowRows = {
    {QT_TRANSLATE_NOOP("hmi::widgets::ParamDebugWindow", "Dependencies"), "listDependencies()", DebugPlace::Button, 3,
     nullptr},
    {QT_TRANSLATE_NOOP("hmi::widgets::ParamDebugWindow", "Spare"), nullptr, DebugPlace::Button, 4, nullptr},
    {QT_TRANSLATE_NOOP("hmi::widgets::ParamDebugWindow", "Spare 1"), "emptySlot()", DebugPlace::Menu, 7, nullptr},
    {QT_TRANSLATE_NOOP("hmi::widgets::ParamDebugWindow", "Dependency graph..."), "listDependencies()",
     DebugPlace::Menu, 7, nullptr},
    {QT_TRANSLATE_NOOP("hmi::widgets::ParamDebugWindow", "Observer graph..."), "listObservers()", DebugPlace::Menu, 7,
     nullptr},
    {QT_TRANSLATE_NOOP("hmi::widgets::ParamDebugWindow", "Trace sender"), "traceSenderChange()", DebugPlace::Menu, 7,
     "Ctrl+Shift+T"},
    {QT_TRANSLATE_NOOP("hmi::widgets::ParamDebugWindow", "Log level..."), "chooseLogLevel()", DebugPlace::Menu, 7,
     nullptr},
    {QT_TRANSLATE_NOOP("hmi::widgets::ParamDebugWindow", "Spare 2"), "emptySlot()", DebugPlace::Menu, 7, nullptr},
    {"", nullptr, DebugPlace::Menu, 7, nullptr},
    {QT_TRANSLATE_NOOP("hmi::widgets::ParamDebugWindow", "Spare 3"), "emptySlot()", DebugPlace::Menu, 7, nullptr},
    {QT_TRANSLATE_NOOP("hmi::widgets::ParamDebugWindow", "Spare 4"), "emptySlot()", DebugPlace::Menu, 7, nullptr},
    {QT_TRANSLATE_NOOP("hmi::widgets::ParamDebugWindow", "Spare 5"), "emptySlot()", DebugPlace::Menu, 7, nullptr},
    {QT_TRANSLATE_NOOP("hmi::widgets::ParamDebugWindow", "Spare 6"), "emptySlot()", DebugPlace::Menu, 7, nullptr},
};

// These slots belong to QTreeView itself, so the rows are connected to the view and not to the
// window. The constructor adds them with resizesColumn set, which fits the first column after each
// command.
const std::vector<DebugCommandRow> debugWindowViewRows = {
    {QT_TRANSLATE_NOOP("hmi::widgets::ParamDebugWindow", "Expand"), "expandAll()", DebugPlace::Button, 1, nullptr},
    {QT_TRANSLATE_NOOP("hmi::widgets::ParamDebugWindow", "Collapse"), "collapseAll()", DebugPlace::Button, 2,
     nullptr},
    {QT_TRANSLATE_NOOP("hmi::widgets::ParamDebugWindow", "Expand all"), "expandAll()", DebugPlace::Menu, 5, nullptr},
    {QT_TRANSLATE_NOOP("hmi::widgets::ParamDebugWindow", "Collapse all"), "collapseAll()", DebugPlace::Menu, 5,
     nullptr},
};

// Connected to the application object. This entry becomes the tail of the first menu, so entries
// of later tables are put above it.
const std::vector<DebugCommandRow> debugWindowQuitRows = {
    {QT_TRANSLATE_NOOP("hmi::widgets::ParamDebugWindow", "Quit"), "quit()", DebugPlace::Menu, 1, "Ctrl+Q"},
};

// The position gives the menu number used in the rows: row index 1 is the first title, index 8 the
// last.
const char* const debugWindowMenuTitles[ParamDebugWindow::menuCount] = {
    QT_TRANSLATE_NOOP("hmi::widgets::ParamDebugWindow", "&File"),
    QT_TRANSLATE_NOOP("hmi::widgets::ParamDebugWindow", "&Model"),
    QT_TRANSLATE_NOOP("hmi::widgets::ParamDebugWindow", "&Elements"),
    QT_TRANSLATE_NOOP("hmi::widgets::ParamDebugWindow", "&Lists"),
    QT_TRANSLATE_NOOP("hmi::widgets::ParamDebugWindow", "&Tree"),
    QT_TRANSLATE_NOOP("hmi::widgets::ParamDebugWindow", "E&xport"),
    QT_TRANSLATE_NOOP("hmi::widgets::ParamDebugWindow", "&Debug"),
    QT_TRANSLATE_NOOP("hmi::widgets::ParamDebugWindow", "&Worker"),
};

// The menu whose single entry is the worker switch.
constexpr int debugWindowSwitchMenu = 8;

// The tree's property columns: 1 is the value, 4 the traits (their delegates' columns).
const QList<QByteArray>& debugWindowPropertyColumnNames()
{
    // The order fixes the column numbers, and buildTreeView sets delegates by number. A name
    // inserted before "traits" would move the delegates onto the wrong columns.
    static const QList<QByteArray> names{"objectName", "value",           "label",         "text", "traits",
                                         "infoText",   "dependencyPaths", "observerPaths", "valid"};
    return names;
}

// The tables hold untranslated literals, so the translation happens here, when a button, menu or
// action is made.
QString debugWindowTranslated(const char* text)
{
    return QCoreApplication::translate(debugWindowContext, text);
}

// Normalising removes differences in spacing, so a row's text matches the form the meta-object
// stores. The result is -1 when there is no such slot.
int debugWindowSlotIndex(const QMetaObject& meta, const char* slot)
{
    return meta.indexOfSlot(QMetaObject::normalizedSignature(slot).constData());
}

// Connects signal of sender to the row's slot on target; false when target has no such slot.
bool debugWindowConnectRow(QObject* sender, const char* signal, QObject* target, const DebugCommandRow& row)
{
    const int index = debugWindowSlotIndex(*target->metaObject(), row.slot);
    if (index < 0) {
        logWarning(QStringLiteral("Parameter debug window: %1 has no slot %2 for \"%3\"")
                       .arg(QString::fromLatin1(target->metaObject()->className()), QString::fromLatin1(row.slot),
                            QString::fromUtf8(row.text)));
        return false;
    }
    // The callers pass "clicked()" and "triggered()", the forms without the checked argument,
    // which fit slots that take no arguments.
    const QMetaMethod signalMethod =
        sender->metaObject()->method(sender->metaObject()->indexOfSignal(QMetaObject::normalizedSignature(signal)));
    return bool(QObject::connect(sender, signalMethod, target, target->metaObject()->method(index)));
}

// The rows below parent whose first column holds the text (in any case), in the model's
// order: each row before the rows below it. The model makes its rows as they are first
// shown; the rows not made yet are made on the way, or a fresh window would find nothing
// below its top rows.
void collectMatches(QAbstractItemModel* model, const QModelIndex& parent, const QString& text, QModelIndexList& matches)
{
    // Fetching may bring rows in portions, so it repeats. It stops when a fetch adds nothing,
    // otherwise a model that keeps reporting more rows would hold the loop forever.
    while (model->canFetchMore(parent)) {
        const int before = model->rowCount(parent);
        model->fetchMore(parent);
        if (model->rowCount(parent) == before)
            break;
    }
    const int rows = model->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (index.data(Qt::DisplayRole).toString().contains(text, Qt::CaseInsensitive))
            matches << index;
        // The children are searched whether or not their parent matched, so a match deep below an
        // unrelated node is found too.
        if (model->hasChildren(index))
            collectMatches(model, index, text, matches);
    }
}

} // namespace

// The order matters: the control row and tree must exist before their signals are connected, and
// the menus before rows are added to them.
ParamDebugWindow::ParamDebugWindow()
{
    m_stressTimer = new QTimer(this);
    // Each timeout needs a new start; the timer does not repeat by itself.
    m_stressTimer->setSingleShot(true);
    hmi::param::ParamSys::connectQueued(statusBar(), SLOT(showMessage(const QString&, int)));

    setObjectName(QStringLiteral("paramDebugWindow"));
    setPalette(style()->standardPalette());
    QFont windowFont = font();
    windowFont.setWeight(QFont::Normal);
    setFont(windowFont);

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("paramDebugCentral"));
    auto* column = new QVBoxLayout(central);
    auto* controlRow = new QHBoxLayout;
    controlRow->setSpacing(2);
    column->addLayout(controlRow);
    auto* splitter = new QSplitter(central);
    buildControlRow(controlRow);

    // Created hidden and put into no layout here; as a child of the window it is deleted with it.
    m_outputText = new QTextEdit(this);
    m_outputText->setLineWrapMode(QTextEdit::NoWrap);
    m_outputText->hide();

    buildTreeView(splitter);
    column->addWidget(splitter, 1);
    setCentralWidget(central);

    connect(m_depthCheckBox, &QCheckBox::stateChanged, this, &ParamDebugWindow::applyCheckState);
    connect(m_treeView, &QTreeView::expanded, this, &ParamDebugWindow::resizeFirstColumn);
    connect(m_treeView, &QTreeView::collapsed, this, &ParamDebugWindow::resizeFirstColumn);

    setWindowTitle(tr("Parameter tree"));
    m_outputText->setFont(QFont(QStringLiteral("Monospace"), 10));
    resizeFirstColumn();

    buildMenus();
    addRows(this, debugWindowWindowRows, false);
    addRows(m_treeView, debugWindowViewRows, true);
    addRows(QCoreApplication::instance(), debugWindowQuitRows, false);
    // At this point the first menu holds only the Quit action, since no other row of the three
    // tables goes there. Taking it as the tail keeps it last.
    m_menuTails[0] = m_menus[0]->actions().value(0);

    // Reads the switch action's state, so it must come after buildMenus.
    setFirstFileWorkerSwitch();

    connect(m_searchEdit, &QLineEdit::textChanged, this, &ParamDebugWindow::findText);
    connect(m_searchEdit, &QLineEdit::returnPressed, this, &ParamDebugWindow::findNext);

    // The screen's free area is the default for a first start; a geometry stored by closeEvent
    // then replaces it.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    const QSettings settings;
    if (settings.contains(QLatin1String(geometryKey)))
        restoreGeometry(settings.value(QLatin1String(geometryKey)).toByteArray());

    m_treeView->setFocus(Qt::OtherFocusReason);
}

// The members go before the QMainWindow base deletes the child widgets, so adopted commands are
// destroyed while the widgets they may point to still exist.
ParamDebugWindow::~ParamDebugWindow() = default;

void ParamDebugWindow::buildControlRow(QHBoxLayout* row)
{
    // Reserves a numbered spot in the row. The buttons come later, from tables in any order, yet
    // each lands at its number's position.
    auto addButtonPlace = [&](int number) {
        auto* place = new QHBoxLayout;
        place->setSpacing(2);
        place->setContentsMargins(0, 0, 0, 0);
        row->addLayout(place);
        m_buttonPlaces[number - 1] = place;
    };
    addButtonPlace(1);
    addButtonPlace(2);
    m_depthCheckBox = new QCheckBox(tr("Two levels"), this);
    row->addWidget(m_depthCheckBox);
    row->addWidget(new QLabel(tr("Find:"), this));
    m_searchEdit = new QLineEdit(this);
    m_searchEdit->setObjectName(QStringLiteral("paramDebugSearch"));
    m_searchEdit->setToolTip(tr("Part of a node name (three characters or more); Return finds the next"));
    QSizePolicy policy = m_searchEdit->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Minimum);
    m_searchEdit->setSizePolicy(policy);
    row->addWidget(m_searchEdit);
    row->addStretch();
    // The places are made in the order they appear on screen: 3 to 7 before the worker count, 8
    // behind it and the rest after the drop zone.
    for (int number = 3; number <= 7; ++number)
        addButtonPlace(number);
    m_workerCountLabel = new QLabel(QStringLiteral("0"), this);
    m_workerCountLabel->setObjectName(QStringLiteral("paramDebugWorkerCount"));
    row->addWidget(m_workerCountLabel);
    addButtonPlace(8);
    row->addStretch();
    m_dropZone = new DropZoneLabel(this);
    row->addWidget(m_dropZone);
    for (int number = 9; number <= buttonCount; ++number)
        addButtonPlace(number);
}

void ParamDebugWindow::buildTreeView(QWidget* parent)
{
    m_treeView = new QTreeView(parent);
    m_treeView->setMinimumWidth(700);
    m_treeView->setWindowTitle(tr("Parameters"));
    // findText, applyCheckState, resizeFirstColumn and listGraph find the view by this name;
    // without it they would do nothing.
    m_treeView->setObjectName(QLatin1String(treeViewName));
    m_treeView->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_treeView->setAlternatingRowColors(true);
    // Lets the view take one row's height for all rows instead of measuring each, which matters in
    // a large tree.
    m_treeView->setUniformRowHeights(true);
    m_treeView->setAllColumnsShowFocus(true);
    m_treeView->setWordWrap(true);
    m_treeView->setDragEnabled(true);
    m_treeView->setRootIsDecorated(true);
    m_treeView->expandToDepth(-1);

    hmi::param::ParamTreeModel* model = nullptr;
    {
        // The model is built from the root node, so the lock covers its construction and set-up.
        // It is released before the view starts to use the model.
        hmi::param::ParamSysLocker locker;
        model = new hmi::param::ParamTreeModel(locker.root(), m_treeView, QStringLiteral("paramDebugModel"));
        model->setColumnNames(debugWindowPropertyColumnNames());
        model->insertColumn(new hmi::param::ValueColumn(tr("variant")), -1);
        model->setMode(1);
    }
    m_treeView->setModel(model);
    m_treeView->setItemDelegateForColumn(1, new ParamValueDelegate(m_treeView, 28));
    m_treeView->setItemDelegateForColumn(4, new TraitsTextDelegate(m_treeView));
}

void ParamDebugWindow::buildMenus()
{
    for (int number = 1; number <= menuCount; ++number)
        m_menus[number - 1] = menuBar()->addMenu(debugWindowTranslated(debugWindowMenuTitles[number - 1]));
    // Created before any row is read, because a row for this menu only changes this action and
    // never adds another.
    m_workerSwitchAction = m_menus[debugWindowSwitchMenu - 1]->addAction(tr("Worker binding"));
    m_workerSwitchAction->setCheckable(true);
}

// The window does not take ownership here. If the commands are destroyed earlier, Qt drops the
// connections and the buttons and entries stay without effect.
void ParamDebugWindow::setCommands(QObject* commands, const std::vector<DebugCommandRow>& rows)
{
    if (commands)
        addRows(commands, rows, false);
}

// Like setCommands, but the window keeps the object. Adopting a second object destroys the first,
// while the buttons and entries made for the first remain.
void ParamDebugWindow::adoptCommands(std::unique_ptr<QObject> commands, const std::vector<DebugCommandRow>& rows)
{
    if (!commands)
        return;
    setCommands(commands.get(), rows);
    m_ownedCommands = std::move(commands);
}

// Turns each row into a button or menu entry and connects it to target. Rows with an index outside
// the window's places or menus are skipped. A slot that target lacks leaves the button or entry in
// place, unconnected, with a warning in the log.
void ParamDebugWindow::addRows(QObject* target, const std::vector<DebugCommandRow>& rows, bool resizesColumn)
{
    // A menu that holds entries of an earlier table gets a separator before this table's.
    std::array<bool, menuCount> separated{};
    for (const DebugCommandRow& row : rows) {
        if (row.index < 1)
            continue;
        if (row.place == DebugPlace::Button) {
            if (row.index > buttonCount)
                continue;
            auto* button = new QPushButton(debugWindowTranslated(row.text), this);
            if (row.shortcut)
                button->setShortcut(QKeySequence(QString::fromLatin1(row.shortcut)));
            m_buttonPlaces[row.index - 1]->addWidget(button);
            // Several rows may share a place and then stand side by side; button() returns the
            // first of them.
            if (!m_buttons[row.index - 1])
                m_buttons[row.index - 1] = button;
            // A row without a slot still gives a button, only without a command. The fit is
            // connected after the command, so it runs once the command has changed the tree.
            if (row.slot && debugWindowConnectRow(button, "clicked()", target, row) && resizesColumn)
                connect(button, &QPushButton::clicked, this, &ParamDebugWindow::resizeFirstColumn);
            continue;
        }
        if (row.index > menuCount)
            continue;
        QMenu* menu = m_menus[row.index - 1];
        if (row.index == debugWindowSwitchMenu) {
            // M8 holds the one switch action; the row gives its text and its command.
            m_workerSwitchAction->setText(debugWindowTranslated(row.text));
            if (row.slot)
                debugWindowConnectRow(m_workerSwitchAction, "triggered()", target, row);
            continue;
        }
        // Null for a menu without a fixed last entry; inserting before null appends at the end.
        QAction* tail = m_menuTails[row.index - 1];
        if (!separated[row.index - 1]) {
            // Marked at the first row whether or not a separator follows, otherwise the second row
            // would find the first one's entry and be split from it.
            separated[row.index - 1] = true;
            const QList<QAction*> present = menu->actions();
            // An empty menu, or one holding just its tail, needs no separator. With Quit alone in
            // the first menu, the first added entry goes directly above it.
            if (!present.isEmpty() && !(present.size() == 1 && present.first() == tail))
                menu->insertSeparator(tail);
        }
        // In a menu a row without a slot is a separator and its text is not shown.
        if (!row.slot) {
            menu->insertSeparator(tail);
            continue;
        }
        // Inserting an action into a menu does not hand over ownership, so the menu is made its
        // parent.
        auto* action = new QAction(debugWindowTranslated(row.text), menu);
        if (row.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(row.shortcut)));
        menu->insertAction(tail, action);
        if (debugWindowConnectRow(action, "triggered()", target, row) && resizesColumn)
            connect(action, &QAction::triggered, this, &ParamDebugWindow::resizeFirstColumn);
    }
}

// The three tables can be read from outside, so that missingSlots can check each against the class
// it is connected to: the window here, the tree view and the application below.
const std::vector<DebugCommandRow>& ParamDebugWindow::ownRows()
{
    return debugWindowWindowRows;
}

const std::vector<DebugCommandRow>& ParamDebugWindow::treeRows()
{
    return debugWindowViewRows;
}

const std::vector<DebugCommandRow>& ParamDebugWindow::applicationRows()
{
    return debugWindowQuitRows;
}

// Uses the same lookup as addRows, so an empty result means that every slot named in the rows will
// be found. Rows without a slot are passed over.
QStringList ParamDebugWindow::missingSlots(const QMetaObject& meta, const std::vector<DebugCommandRow>& rows)
{
    QStringList missing;
    for (const DebugCommandRow& row : rows) {
        if (row.slot && debugWindowSlotIndex(meta, row.slot) < 0)
            missing << QString::fromLatin1(row.slot);
    }
    return missing;
}

// The index counts from 1, as in the rows. The result is null outside the range and for a place
// that has no button yet.
QPushButton* ParamDebugWindow::button(int index) const
{
    return index >= 1 && index <= buttonCount ? m_buttons[index - 1] : nullptr;
}

QMenu* ParamDebugWindow::menu(int index) const
{
    return index >= 1 && index <= menuCount ? m_menus[index - 1] : nullptr;
}

void ParamDebugWindow::setFirstFileWorkerSwitch()
{
    // Without an open file the window is built all the same; the switch is then not set.
    try {
        hmi::param::ParamSysLocker locker;
        hmi::model::FileNode* file = hmi::model::FilesSection::firstFile();
        // A file may have no worker, and a worker no binding node, so each is tested before use.
        // The constructor calls this with the switch still unchecked, which sets the binding to
        // false.
        if (file && file->worker() && file->worker()->bindingEnabled())
            file->worker()->bindingEnabled()->setValue(m_workerSwitchAction->isChecked());
    } catch (const Exception& e) {
        logDebug(QStringLiteral("Parameter debug window: worker switch not set: %1").arg(e.message()));
    }
}

// Moves the current row to the next match. Texts under three characters are ignored, which spares
// a walk through the whole tree for nearly every node.
void ParamDebugWindow::findText(const QString& text)
{
    if (text.size() < 3)
        return;
    auto* view = findChild<QTreeView*>(QLatin1String(treeViewName));
    QAbstractItemModel* model = view ? view->model() : nullptr;
    if (!model)
        return;
    QModelIndexList matches;
    collectMatches(model, QModelIndex(), text, matches);
    if (matches.isEmpty())
        return;
    // Opens the first match itself and all its ancestors, even when the row made current below is
    // another one.
    for (QModelIndex index = matches.first(); index.isValid(); index = index.parent())
        view->expand(index);
    // With matches A, B and C, a current row B leads to C, and C leads back to A. A current row
    // that is no match gives position -1 and starts at A.
    const int position = matches.indexOf(view->currentIndex());
    const bool wraps = position < 0 || position == matches.size() - 1;
    const QModelIndex next = wraps ? matches.first() : matches.at(position + 1);
    // A later match may lie in a folded branch: open it, or the row made current is hidden.
    for (QModelIndex index = next.parent(); index.isValid(); index = index.parent())
        view->expand(index);
    view->setCurrentIndex(next);
}

// The row that the last search made current is the starting point, so each Return goes one match
// further.
void ParamDebugWindow::findNext()
{
    findText(m_searchEdit->text());
}

void ParamDebugWindow::applyCheckState(int state)
{
    // The check state serves as the depth: Qt::Checked is 2 and Qt::Unchecked is 0. Depth 0 opens
    // the top rows only.
    if (auto* view = findChild<QTreeView*>(QLatin1String(treeViewName)))
        view->expandToDepth(state);
}

void ParamDebugWindow::resizeFirstColumn()
{
    if (auto* view = findChild<QTreeView*>(QLatin1String(treeViewName)))
        view->resizeColumnToContents(0);
}

void ParamDebugWindow::listDependencies()
{
    listGraph(false);
}

void ParamDebugWindow::listObservers()
{
    listGraph(true);
}

void ParamDebugWindow::listGraph(bool observers)
{
    // Asked before the lock is taken, so the tree is not blocked while the dialog waits for an
    // answer.
    const hmi::ui::NumberAnswer depth = hmi::ui::askNumber(this, tr("Dependency graph"), tr("Maximum depth:"), 1000,
                                                           1, std::numeric_limits<int>::max(), 0);
    if (!depth.accepted || !std::isfinite(depth.value))
        return;
    // Fractions are cut, so 2.7 gives 2. The limits are applied while the value is still a double,
    // because converting one outside the range of int is undefined.
    const int maximumDepth =
        int(qBound(1.0, std::floor(depth.value), double(std::numeric_limits<int>::max())));
    auto* view = findChild<QTreeView*>(QLatin1String(treeViewName));
    if (!view || !view->model())
        return;
    QStringList lines;
    {
        // The lock spans finding the start node and the whole walk, since the listing reads node
        // pointers throughout. Without a current node the method returns and the lock is released
        // with the scope.
        hmi::param::ParamSysLocker locker;
        const QModelIndex current = view->currentIndex();
        hmi::param::Param* start =
            current.isValid() ? nodeFromVariant(view->model()->data(current, Qt::UserRole)) : nullptr;
        if (!start)
            return;
        logDebug(QStringLiteral("Parameter debug window: listing the \"%1\"")
                     .arg(observers ? QStringLiteral("observers") : QStringLiteral("dependencies")));
        logDebug(QStringLiteral("\"%1\"").arg(start->path()));
        lines = graphListing(start, observers, maximumDepth);
    }
    // The lines are plain text without node pointers, so the viewer can open after the lock is
    // gone.
    new TextListingViewer(lines);
}

void ParamDebugWindow::traceSenderChange()
{
    // sender() names the object whose signal called this slot. Started from the menu that is the
    // action, so the cast gives null and the other text is logged.
    const auto* node = qobject_cast<const hmi::param::Param*>(sender());
    logDebug(QStringLiteral("Parameter changed: ") +
             (node ? QStringLiteral("\"%1\"").arg(node->path()) : QStringLiteral("(sender is no node)")));
}

void ParamDebugWindow::chooseLogLevel()
{
    showLogLevelDialog(this);
}

// The spare menu entries need a real slot to name, because a menu row without one would become a
// separator.
void ParamDebugWindow::emptySlot()
{
}

void ParamDebugWindow::closeEvent(QCloseEvent* event)
{
    QSettings settings;
    // Stored under the key the constructor reads, so the next window opens at the same place and
    // size.
    settings.setValue(QLatin1String(geometryKey), saveGeometry());
    QMainWindow::closeEvent(event);
}

} // namespace hmi::widgets
