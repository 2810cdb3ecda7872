// The developer's window over the parameter tree: its rows of commands connected by slot
// name, the search walking the matches, the geometry kept across windows, the drop zone's
// states, the dependency listing's graph shapes and the listing handed to the viewer.
#include "smallparamtree.h"
#include "model/document/fileworkernode.h"
#include "model/document/rootsection.h"
#include "param/paramtreemodel.h"
#include "ui/filedialogs.h"
#include "widgets/debug/dropzonelabel.h"
#include "widgets/debug/paramdebugwindow.h"
#include "widgets/debug/textlistingviewer.h"
#include "widgets/paramvaluedelegate.h"
#include "widgets/traitstextdelegate.h"

#include "base/appmessagebox.h"
#include "base/messagebox.h"
#include "../../model/document/tests/documentfixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTreeView>

using namespace documenttest;
using namespace hmi::widgets;

namespace {

// Serves two commands and counts their calls, for the rows' mechanics.
class CountingCommands : public QObject
{
    Q_OBJECT
public slots:
    void first() { ++firstCalls; }
    void second() { ++secondCalls; }

public:
    // Public so that a test can read the totals after clicking and triggering; a wrongly connected
    // row shows up as a wrong sum.
    int firstCalls = 0;
    int secondCalls = 0;
};

// A node class with its own info text and kind, as node classes have.
class DescribedNode : public Param
{
public:
    DescribedNode(Param* parent, const QString& name, const QString& info, int kindValue)
        : Param(parent, name)
        , m_info(info)
        , m_kind(kindValue)
    {
    }
    QString infoText() const override { return m_info; }
    // The number is handed back as given, so a test can use one that has no kind name: 42 reads
    // "Param::Kind(42)" in a listing's label.
    int kind() const override { return m_kind; }

private:
    QString m_info;
    int m_kind;
};

// Separators become "-", so comparing two lists checks the dividing lines and the order of the
// entries as well as their texts.
QStringList actionTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// Undoes a label's escaping: backslash and n become a line break, a backslash before another
// character gives that character. A lone backslash at the very end has nothing to escape and is
// kept.
QString unescapedLabel(const QString& label)
{
    QString text;
    for (int i = 0; i < label.size(); ++i) {
        if (label.at(i) == QLatin1Char('\\') && i + 1 < label.size()) {
            // Steps over the backslash so that the escaped character is taken as it is and can't
            // open an escape itself. Two backslashes followed by n thus give one backslash and the
            // letter n, not a line break.
            ++i;
            text += label.at(i) == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : label.at(i);
            continue;
        }
        text += label.at(i);
    }
    return text;
}

// The listing's lines in names: "node X" for a node line whose label ends with X's path,
// "edge X Y" for an edge from X to Y; header and footer as they stand; "?" for a line or
// an id that reads otherwise.
QStringList namedLines(const QStringList& lines, const QMap<QString, QString>& nameOfPath)
{
    // The label's body is a run of plain characters or of backslash pairs, so an escaped quote
    // doesn't end the label early.
    static const QRegularExpression nodePattern(QStringLiteral("^(n[0-9a-f]+) \\[label=\"((?:[^\"\\\\]|\\\\.)*)\"\\];$"));
    static const QRegularExpression edgePattern(QStringLiteral("^(n[0-9a-f]+) -> (n[0-9a-f]+);$"));
    // Ids are gathered in a pass of their own, because an edge can come before the node line of
    // its source: in "edge B A", "node B" the id of B is needed one line before it is introduced.
    QMap<QString, QString> nameOfId;
    for (const QString& line : lines) {
        const QRegularExpressionMatch node = nodePattern.match(line);
        if (!node.hasMatch())
            continue;
        // The path is the label's last line, whatever stands above it; section with -1 takes the
        // piece after the last line break. Unescaping must come first, since in the listing the
        // break is still written as backslash and n.
        const QString path = unescapedLabel(node.captured(2)).section(QLatin1Char('\n'), -1);
        // Ids differ from run to run as far as the tests care, so they are translated into the
        // short names that the expected lists use.
        nameOfId.insert(node.captured(1), nameOfPath.value(path, QStringLiteral("?")));
    }
    QStringList named;
    for (const QString& line : lines) {
        const QRegularExpressionMatch node = nodePattern.match(line);
        const QRegularExpressionMatch edge = edgePattern.match(line);
        if (node.hasMatch())
            named << QStringLiteral("node ") + nameOfId.value(node.captured(1));
        else if (edge.hasMatch())
            named << QStringLiteral("edge %1 %2")
                         .arg(nameOfId.value(edge.captured(1), QStringLiteral("?")),
                              nameOfId.value(edge.captured(2), QStringLiteral("?")));
        else
            named << line;
    }
    return named;
}

// A file that can't be opened gives an empty array, which compares equal to the contents of an
// empty file. A test that must tell the two apart has to check separately that the file exists.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test calls the private slots. A slot ending in _data fills the table for the test of the same
// name, which then runs once for each row; initTestCase runs once before the tests and cleanup
// after each run, also after a failed one.
class TestParamDebugWindow : public Fixture
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // This slot takes the place of the fixture's own initTestCase, so that one has to be
        // called by name.
        installRootSection();
        Fixture::initTestCase();
        m_settings = std::make_unique<QTemporaryDir>();
        QVERIFY(m_settings->isValid());
        // A QSettings made without arguments, as in the tests below, finds its storage by these
        // two names.
        QCoreApplication::setOrganizationName(QStringLiteral("VorlanDebugWindowTest"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_paramdebugwindow"));
        // A new path holds only for QSettings objects made after the call, so this has to happen
        // before the first window is built. The native and INI formats have separate paths, hence
        // the two calls.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings->path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings->path());
    }

    // Takes back what a test installed for the whole process. The providers and the presenter
    // capture local variables of their test by reference, so leaving one in place would let a
    // later test call into variables that are gone.
    void cleanup()
    {
        hmi::ui::setNumberDialogProvider({});
        hmi::ui::setFileDialogProvider({});
        hmi::setMessageBoxPresenter({});
        TextListingViewer::setViewerProgram(QString());
        // Keeps the tests independent of their order: geometryIsKeptAcrossWindows expects its
        // first window to find no stored geometry.
        QSettings().clear();
        Fixture::cleanup();
    }

    void everyRowReachesItsSlot()
    {
        // Slots named by text are looked up at run time, so the compiler can't notice a misspelt
        // or renamed one. Each table is held against the class whose slots it names, and an empty
        // list means that no name is missing.
        QCOMPARE(ParamDebugWindow::missingSlots(ParamDebugWindow::staticMetaObject, ParamDebugWindow::ownRows()),
                 QStringList());
        QCOMPARE(ParamDebugWindow::missingSlots(QTreeView::staticMetaObject, ParamDebugWindow::treeRows()),
                 QStringList());
        QCOMPARE(ParamDebugWindow::missingSlots(QApplication::staticMetaObject, ParamDebugWindow::applicationRows()),
                 QStringList());
        // The counter-check: a row naming an unknown slot must be reported by its signature,
        // otherwise the empty lists above would prove nothing.
        const std::vector<DebugCommandRow> wrong{{"Absent", "absentCommand()", DebugPlace::Menu, 2, nullptr}};
        QCOMPARE(ParamDebugWindow::missingSlots(ParamDebugWindow::staticMetaObject, wrong),
                 QStringList{QStringLiteral("absentCommand()")});
    }

    void commandRowsTakeTheirPlaces()
    {
        ParamDebugWindow window;
        CountingCommands commands;
        // A row gives the text, the slot's signature, the kind of place, the number of the button
        // or menu, and the shortcut or null. The row with an empty text and no slot makes a
        // separator.
        const std::vector<DebugCommandRow> rows{
            {"First", "first()", DebugPlace::Button, 5, nullptr},
            {"Second", "second()", DebugPlace::Menu, 1, "Ctrl+Shift+2"},
            {"", nullptr, DebugPlace::Menu, 1, nullptr},
            {"First again", "first()", DebugPlace::Menu, 1, nullptr},
            {"Later", "second()", DebugPlace::Menu, 7, nullptr},
            {"Switch", "second()", DebugPlace::Menu, 8, nullptr},
            {"Missing", "missing()", DebugPlace::Button, 12, nullptr},
        };
        // The menus' own entries are noted before setCommands adds to them, so the comparisons
        // below don't depend on what the window puts there itself.
        const QStringList menu1Before = actionTexts(window.menu(1));
        const QStringList menu7Before = actionTexts(window.menu(7));
        window.setCommands(&commands, rows);

        // The commands' entries come before quit in M1, after the window's own in M7.
        QCOMPARE(actionTexts(window.menu(1)),
                 QStringList({QStringLiteral("Second"), QStringLiteral("-"), QStringLiteral("First again")}) +
                     menu1Before);
        QCOMPARE(actionTexts(window.menu(7)), menu7Before + QStringList({QStringLiteral("-"), QStringLiteral("Later")}));
        // "Second" is the first row for M1 and therefore its first entry; it is the one row that
        // gives a shortcut.
        QCOMPARE(window.menu(1)->actions().first()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+2")));
        // M8 keeps its one entry, the worker switch, with the row's text and command.
        QCOMPARE(window.menu(8)->actions(), QList<QAction*>{window.workerSwitchAction()});
        QCOMPARE(window.workerSwitchAction()->text(), QStringLiteral("Switch"));
        QVERIFY(window.workerSwitchAction()->isCheckable());

        // Button 5 and the entry after M1's separator both call first(), which makes 2. M1's first
        // entry, M7's last and the switch in M8 call second(), which makes 3. The click on button
        // 12 must leave the sum at 5.
        window.button(5)->click();
        window.menu(1)->actions().at(2)->trigger();
        QCOMPARE(commands.firstCalls, 2);
        window.menu(1)->actions().at(0)->trigger();
        window.menu(7)->actions().last()->trigger();
        window.workerSwitchAction()->trigger();
        QCOMPARE(commands.secondCalls, 3);
        // A row whose slot is missing still shows, connected to nothing.
        QCOMPARE(window.button(12)->text(), QStringLiteral("Missing"));
        window.button(12)->click();
        QCOMPARE(commands.firstCalls + commands.secondCalls, 5);

        // The control row keeps the buttons' numbers: B4, B5, then the worker count.
        window.show();
        // The positions are compared only after the window is on screen, because until then the
        // layout needn't have placed its widgets.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.button(4)->x() < window.button(5)->x());
        QVERIFY(window.button(5)->x() < window.workerCountLabel()->x());
        QVERIFY(window.workerCountLabel()->x() < window.dropZone()->x());
        QVERIFY(window.dropZone()->x() < window.button(12)->x());
    }

    void treeShowsValueAndTraitsColumns()
    {
        smalltree::makeTree();
        ParamDebugWindow window;
        auto* model = qobject_cast<ParamTreeModel*>(window.treeView()->model());
        QVERIFY(model);
        // The view must also be found by its object name, so that code without access to
        // treeView() can reach it.
        QCOMPARE(window.treeView(), window.findChild<QTreeView*>(QLatin1String(ParamDebugWindow::treeViewName)));
        QCOMPARE(model->columnCount(), 10);
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("value"));
        QCOMPARE(model->headerData(4, Qt::Horizontal).toString(), QStringLiteral("traits"));
        QVERIFY(qobject_cast<ParamValueDelegate*>(window.treeView()->itemDelegateForColumn(1)));
        auto* traits = qobject_cast<TraitsTextDelegate*>(window.treeView()->itemDelegateForColumn(4));
        QVERIFY(traits);

        // indexForPath takes the path here without a leading slash, while Param::path() returns it
        // with one, as the search tests' expected values show.
        const QModelIndex number = model->indexForPath(QStringLiteral("testTree/number"));
        QVERIFY(number.isValid());
        QCOMPARE(number.sibling(number.row(), 0).data().toString(), QStringLiteral("number"));
        QCOMPARE(number.sibling(number.row(), 1).data().toDouble(), 12.5);
        // The delegate is asked directly for the text it would paint. The C locale fixes the point
        // as decimal sign, which the pattern below relies on.
        const QString traitsText = traits->displayText(number.sibling(number.row(), 4).data(), QLocale::c());
        // Minimum, maximum and default may be negative; the step has no sign and the decimals are
        // a whole number.
        static const QRegularExpression filled(
            QStringLiteral("^min:-?[0-9.]+, max:-?[0-9.]+, def:-?[0-9.]+, step:[0-9.]+, dec:[0-9]+$"));
        QVERIFY2(filled.match(traitsText).hasMatch(), qPrintable(traitsText));
    }

    void searchWalksTheMatches_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("returns");
        // The path of the node that must be current at the end. The test starts on testTree, so
        // "/testTree" means that the search moved nothing.
        QTest::addColumn<QString>("current");

        // testTree/group/inner and testTree/folded/innerB hold "inn"; testTree matches nothing.
        QTest::newRow("two characters change nothing") << "in" << 0 << "/testTree";
        QTest::newRow("two characters and Return change nothing") << "in" << 1 << "/testTree";
        QTest::newRow("the third character selects the first match") << "inn" << 0 << "/testTree/group/inner";
        QTest::newRow("Return selects the next match") << "inn" << 1 << "/testTree/folded/innerB";
        // Typing selects inner, the first Return goes on to innerB, and the second finds nothing
        // after it and starts again at inner.
        QTest::newRow("Return after the last match wraps") << "inn" << 2 << "/testTree/group/inner";
        // "inn" has already selected inner. The "e" still fits both names, and the search moves on
        // from the current match instead of staying on it.
        QTest::newRow("each typed character goes on") << "inne" << 0 << "/testTree/folded/innerB";
        // Only innerB holds the whole text, so both Returns come back to the same row.
        QTest::newRow("a single match stays") << "innerB" << 2 << "/testTree/folded/innerB";
        QTest::newRow("no match changes nothing") << "zzzq" << 1 << "/testTree";
    }

    void searchWalksTheMatches()
    {
        QFETCH(QString, typed);
        QFETCH(int, returns);
        QFETCH(QString, current);
        smalltree::makeTree();
        ParamDebugWindow window;
        QTreeView* view = window.treeView();
        auto* model = qobject_cast<ParamTreeModel*>(view->model());
        // The rows are made as they are first shown (here: looked up); once made they are
        // searched while folded too.
        model->indexForPath(QStringLiteral("testTree/group/inner"));
        model->indexForPath(QStringLiteral("testTree/folded/innerB"));
        const QModelIndex top = model->indexForPath(QStringLiteral("testTree"));
        // A known starting row is needed, since three of the table's rows expect that nothing
        // changes.
        view->setCurrentIndex(top);

        // The characters are sent one by one, so the search sees each intermediate text, not just
        // the final one.
        QTest::keyClicks(window.searchEdit(), typed);
        for (int i = 0; i < returns; ++i)
            QTest::keyClick(window.searchEdit(), Qt::Key_Return);

        // The node pointer is read and followed only while the tree is locked; the typing is over
        // by then.
        ParamSysLocker locker;
        const Param* node = model->nodeForIndex(view->currentIndex());
        // Without a current node the empty text is compared, so the test fails with a message
        // instead of following a null pointer.
        QCOMPARE(node ? node->path() : QString(), current);
        // The match shown has its ancestors open.
        for (QModelIndex index = view->currentIndex().parent(); index.isValid(); index = index.parent())
            QVERIFY2(view->isExpanded(index), qPrintable(index.data().toString()));
    }

    // A fresh window has made only its top rows: the search finds the rows below them,
    // in the model's order, and opens the way to each.
    void searchFindsRowsNotYetShown_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("returns");
        QTest::addColumn<QString>("current");
        QTest::newRow("first match, two levels down") << "inn" << 0 << "/testTree/group/inner";
        QTest::newRow("next match in another folded branch") << "inn" << 1 << "/testTree/folded/innerB";
        QTest::newRow("a single match below a folded leaf") << "innerB" << 0 << "/testTree/folded/innerB";
        // The node is called innerB, so this row passes only if the search ignores case.
        QTest::newRow("upper case finds it too") << "INNERB" << 0 << "/testTree/folded/innerB";
    }
    // Unlike searchWalksTheMatches, this test must not call indexForPath and sets no current row.
    // Looking a path up makes the rows on the way to it, and the search would then no longer have
    // to find them by itself.
    void searchFindsRowsNotYetShown()
    {
        QFETCH(QString, typed);
        QFETCH(int, returns);
        QFETCH(QString, current);
        smalltree::makeTree();
        ParamDebugWindow window;
        QTreeView* view = window.treeView();
        auto* model = qobject_cast<ParamTreeModel*>(view->model());
        QVERIFY(model);

        QTest::keyClicks(window.searchEdit(), typed);
        for (int i = 0; i < returns; ++i)
            QTest::keyClick(window.searchEdit(), Qt::Key_Return);

        ParamSysLocker locker;
        const Param* node = model->nodeForIndex(view->currentIndex());
        QCOMPARE(node ? node->path() : QString(), current);
        for (QModelIndex index = view->currentIndex().parent(); index.isValid(); index = index.parent())
            QVERIFY2(view->isExpanded(index), qPrintable(index.data().toString()));
    }

    void checkBoxOpensTwoLevels()
    {
        smalltree::makeTree();
        ParamDebugWindow window;
        auto* model = qobject_cast<ParamTreeModel*>(window.treeView()->model());
        // The lookup makes the row but doesn't open it, which the check on the next line confirms
        // before the box is ticked.
        const QModelIndex group = model->indexForPath(QStringLiteral("testTree/group"));
        QVERIFY(!window.treeView()->isExpanded(group));
        window.depthCheckBox()->setChecked(true);
        // testTree is the first level and group the second; both have to be open after the one
        // tick.
        QVERIFY(window.treeView()->isExpanded(group.parent()));
        QVERIFY(window.treeView()->isExpanded(group));
    }

    void geometryIsKeptAcrossWindows()
    {
        {
            // The inner block destroys this window before the second one is built, so the geometry
            // can reach the second only through the settings.
            ParamDebugWindow first;
            QScreen* screen = QGuiApplication::primaryScreen();
            QVERIFY(screen);
            // With nothing stored, a window takes the whole available area of the primary screen.
            QCOMPARE(first.geometry(), screen->availableGeometry());
            // Building a window must not write the key; it is expected only after the window has
            // been shown, moved and closed.
            QVERIFY(!QSettings().contains(QStringLiteral("ParamDebugWindow/geometry")));
            first.show();
            QVERIFY(QTest::qWaitForWindowExposed(&first));
            first.setGeometry(30, 40, 850, 420);
            QVERIFY(first.close());
            QVERIFY(QSettings().contains(QStringLiteral("ParamDebugWindow/geometry")));
        }
        ParamDebugWindow second;
        // The stored geometry is applied on construction: this window is never shown.
        QCOMPARE(second.geometry(), QRect(30, 40, 850, 420));
    }

    void windowIsBuiltWithOrWithoutAFile_data()
    {
        QTest::addColumn<bool>("withFile");
        QTest::newRow("no file open") << false;
        QTest::newRow("a file open") << true;
    }

    void windowIsBuiltWithOrWithoutAFile()
    {
        QFETCH(bool, withFile);
        // The file is added before the window is built, so the window's construction already meets
        // its worker. Without a file the pointer stays null and the check of the worker is left
        // out.
        FileNode* file = withFile ? addFile() : nullptr;
        ParamDebugWindow window;
        QVERIFY(window.treeView()->model());
        QVERIFY(!window.workerSwitchAction()->isChecked());
        if (file) {
            ParamSysLocker locker;
            // The switch follows the unchecked entry.
            QCOMPARE(file->worker()->bindingEnabled()->value(), false);
        }
    }

    void dropZoneStates_data()
    {
        // The events are sent in this order; each row begins with "enter", so at least one change
        // is reported in each.
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<bool>("withFormat");
        QTest::addColumn<QString>("answer"); // "file", "cancel" or "unwritable"
        QTest::addColumn<int>("backgroundRole");
        QTest::addColumn<bool>("activeText");
        // Counts the changed signals. Entering gives one and leaving a second one; a drop adds
        // none, so "enter", "drop" stays at 1.
        QTest::addColumn<int>("changes");
        QTest::addColumn<bool>("lastChangeHasData");
        QTest::addColumn<QByteArray>("saved"); // null: no file
        QTest::addColumn<int>("boxes");

        // Null, not merely empty: isNull() decides whether a file is expected. QByteArray("") is
        // empty but not null and so stands for a file of zero bytes.
        const QByteArray none;
        QTest::newRow("drag over") << QStringList{"enter"} << true << "file" << int(QPalette::Highlight) << true << 1
                                   << true << none << 0;
        QTest::newRow("drag leaves") << QStringList{"enter", "leave"} << true << "file" << int(QPalette::Dark) << false
                                     << 2 << false << none << 0;
        QTest::newRow("drop saves the format's bytes")
            << QStringList{"enter", "drop"} << true << "file" << int(QPalette::Dark) << false << 1 << true
            << QByteArray("<node/>") << 0;
        QTest::newRow("drop without the format saves an empty file")
            << QStringList{"enter", "drop"} << false << "file" << int(QPalette::Dark) << false << 1 << true
            << QByteArray("") << 0;
        // Cancelling is not silent: like the unwritable file, it shows one message box.
        QTest::newRow("cancelled save writes nothing")
            << QStringList{"enter", "drop"} << true << "cancel" << int(QPalette::Dark) << false << 1 << true << none
            << 1;
        QTest::newRow("unwritable file writes nothing")
            << QStringList{"enter", "drop"} << true << "unwritable" << int(QPalette::Dark) << false << 1 << true
            << none << 1;
    }

    void dropZoneStates()
    {
        QFETCH(QStringList, events);
        QFETCH(bool, withFormat);
        QFETCH(QString, answer);
        QFETCH(int, backgroundRole);
        QFETCH(bool, activeText);
        QFETCH(int, changes);
        QFETCH(bool, lastChangeHasData);
        QFETCH(QByteArray, saved);
        QFETCH(int, boxes);

        const QString target = pathOf(QStringLiteral("dropped.xml"));
        // Answers in place of the file dialog, which would otherwise wait for a user.
        hmi::ui::setFileDialogProvider([&](const hmi::ui::FileQuestion&) {
            if (answer == QLatin1String("cancel"))
                return QString();
            // The folder "no-folder" is not created by this test, so the file can't be opened for
            // writing there.
            return answer == QLatin1String("file") ? target : pathOf(QStringLiteral("no-folder/dropped.xml"));
        });
        int shownBoxes = 0;
        // Counts the message boxes and answers at once, so that none blocks the test: OK for a
        // critical one, Cancel for the rest.
        hmi::setMessageBoxPresenter([&](hmi::AppMessageBox& box) {
            ++shownBoxes;
            return int(box.icon() == QMessageBox::Critical ? QMessageBox::Ok : QMessageBox::Cancel);
        });

        DropZoneLabel zone;
        QCOMPARE(zone.backgroundRole(), QPalette::Dark);
        // Keeps the pointers as sent, because the test checks that the zone passes on the very
        // same data object and a null pointer when the drag leaves.
        QList<const QMimeData*> changedWith;
        connect(&zone, &DropZoneLabel::changed, this, [&](const QMimeData* sent) { changedWith << sent; });
        QMimeData data;
        // Plain text is always there, so in the row without the format the drop still carries
        // data, just not the kind that the zone saves.
        data.setText(QStringLiteral("plain"));
        if (withFormat)
            data.setData(QLatin1String(DropZoneLabel::savedFormat()), QByteArray("<node/>"));
        for (const QString& event : events) {
            if (event == QLatin1String("enter")) {
                QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(&zone, &enter);
                // In a real drag Qt delivers the drop only to a widget that accepted the enter
                // event. Sending the events directly skips that rule, so acceptance is checked
                // here.
                QVERIFY(enter.isAccepted());
            } else if (event == QLatin1String("leave")) {
                QDragLeaveEvent leave;
                QApplication::sendEvent(&zone, &leave);
            } else {
                QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(&zone, &drop);
                QCOMPARE(drop.dropAction(), Qt::CopyAction);
            }
        }
        QCOMPARE(int(zone.backgroundRole()), backgroundRole);
        QCOMPARE(zone.text(), activeText ? DropZoneLabel::activeText() : DropZoneLabel::idleText());
        QCOMPARE(changedWith.size(), changes);
        QCOMPARE(changedWith.last() == &data, lastChangeHasData);
        if (!lastChangeHasData)
            QCOMPARE(changedWith.last(), nullptr);
        // Existence is checked apart from the contents, because contentsOf gives the same empty
        // result for a missing and an empty file.
        QCOMPARE(QFile::exists(target), !saved.isNull());
        if (!saved.isNull())
            QCOMPARE(contentsOf(target), saved);
        QCOMPARE(shownBoxes, boxes);
    }

    void graphShapes_data()
    {
        QTest::addColumn<QStringList>("links"); // "A<B": A depends on B
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("observers");
        QTest::addColumn<int>("depth");
        // The start node comes first. Each neighbour then adds its edge, followed by its own node
        // line and branch unless it is already listed. An edge runs from the neighbour to the node
        // it was reached from, both for dependencies and for observers.
        QTest::addColumn<QStringList>("lines");

        const QString head = QStringLiteral("digraph parameters {");
        const QString foot = QStringLiteral("}");
        QTest::newRow("no neighbour") << QStringList{"B<C"} << "A" << false << 1000
                                      << QStringList{head, "node A", foot};
        // A depends on B, but nothing depends on A; asked for observers, the listing must not fall
        // back on dependencies.
        QTest::newRow("no observer") << QStringList{"A<B"} << "A" << true << 1000
                                     << QStringList{head, "node A", foot};
        QTest::newRow("mutual pair") << QStringList{"A<B", "B<A"} << "A" << false << 1000
                                     << QStringList{head, "node A", "edge B A", "node B", "edge A B", foot};
        // D is reached twice. By way of B it gets its edge and its node line; by way of C only
        // "edge D C" is added, so no node line appears twice.
        QTest::newRow("diamond") << QStringList{"A<B", "A<C", "B<D", "C<D"} << "A" << false << 1000
                                 << QStringList{head,     "node A",   "edge B A", "node B", "edge D B",
                                                "node D", "edge C A", "node C",   "edge D C", foot};
        QTest::newRow("diamond seen from below") << QStringList{"A<B", "A<C", "B<D", "C<D"} << "D" << true << 1000
                                                 << QStringList{head,     "node D",   "edge B D", "node B", "edge A B",
                                                                "node A", "edge C D", "node C",   "edge A C", foot};
        // With depth 1 the direct neighbours B and C are listed, but the link from B to D is not
        // followed.
        QTest::newRow("depth 1") << QStringList{"A<B", "A<C", "B<D"} << "A" << false << 1
                                 << QStringList{head, "node A", "edge B A", "node B", "edge C A", "node C", foot};
        // The walk goes from A to B to C and meets A again: the closing edge "edge A C" is
        // written, and the walk ends there.
        QTest::newRow("cycle of three") << QStringList{"A<B", "B<C", "C<A"} << "A" << false << 1000
                                        << QStringList{head,     "node A",   "edge B A", "node B",
                                                       "edge C B", "node C", "edge A C", foot};
    }

    void graphShapes()
    {
        QFETCH(QStringList, links);
        QFETCH(QString, start);
        QFETCH(bool, observers);
        QFETCH(int, depth);
        QFETCH(QStringList, lines);

        ParamSysLocker locker;
        auto* graph = new Param(locker.root(), QStringLiteral("graph"));
        QMap<QString, Param*> nodes;
        QMap<QString, QString> nameOfPath;
        // The four nodes exist in each row, linked or not, so a listing that took in unconnected
        // siblings would fail.
        for (const QString name : {"A", "B", "C", "D"}) {
            nodes.insert(name, new Param(graph, name));
            nameOfPath.insert(nodes.value(name)->path(), name);
        }
        // "A<B" is split at the sign: A gets B as a dependency. The links are added in the order
        // given, and the expected lines have the neighbours in that same order.
        for (const QString& link : std::as_const(links))
            nodes.value(link.section(QLatin1Char('<'), 0, 0))->addDependency(nodes.value(link.section(QLatin1Char('<'), 1)));

        QCOMPARE(namedLines(ParamDebugWindow::graphListing(nodes.value(start), observers, depth), nameOfPath), lines);
        QList<Param*> chain;
        // A null node gives no lines at all, not even header and footer, which belong to
        // graphListing.
        QCOMPARE(ParamDebugWindow::collectGraph(nullptr, chain, observers, 0, depth), QStringList());
        // A node already on the walk's chain is not listed again.
        chain << nodes.value(start);
        QCOMPARE(ParamDebugWindow::collectGraph(nodes.value(start), chain, observers, 0, depth), QStringList());
        // The refused node must leave the chain as it was, neither adding a second entry nor
        // removing the first.
        QCOMPARE(chain.size(), 1);
    }

    void nodeLabelsAreEscaped()
    {
        ParamSysLocker locker;
        // Holds the three characters that would break a quoted label on one line: a quote, a
        // backslash and a line break.
        const QString info = QStringLiteral("say \"hi\" \\ to\nme");
        auto* node = new DescribedNode(locker.root(), QStringLiteral("quoted"), info, 42);
        // The empty info text still takes its line in the label, which is why two line breaks
        // follow each other in the last comparison.
        auto* source = new DescribedNode(locker.root(), QStringLiteral("plain"), QString(), 0);
        node->addDependency(source);
        const QStringList lines = ParamDebugWindow::graphListing(node, false, 5);
        // Header, node, edge, node, footer: the node lines are therefore at 1 and 3.
        QCOMPARE(lines.size(), 5);
        // Stricter than the pattern in namedLines: a raw line break inside the label doesn't
        // match, so the break in the info text must have been escaped.
        static const QRegularExpression nodePattern(QStringLiteral("^n[0-9a-f]+ \\[label=\"((?:[^\"\\\\\\n]|\\\\.)*)\"\\];$"));
        const QRegularExpressionMatch quoted = nodePattern.match(lines.at(1));
        QVERIFY2(quoted.hasMatch(), qPrintable(lines.at(1)));
        // Reading the label back has to give the kind, the unchanged info text and the path, each
        // starting on a new line.
        QCOMPARE(unescapedLabel(quoted.captured(1)),
                 QStringLiteral("Param::Kind(42)\n") + info + QStringLiteral("\n/quoted"));
        const QRegularExpressionMatch plain = nodePattern.match(lines.at(3));
        QVERIFY2(plain.hasMatch(), qPrintable(lines.at(3)));
        QCOMPARE(unescapedLabel(plain.captured(1)), Param::kindName(0) + QStringLiteral("\n\n/plain"));
    }

    void listingReachesTheViewer_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("accepted");
        // Only a selected node together with an accepted depth leads to a listing in the viewer.
        QTest::addColumn<bool>("shown");
        QTest::newRow("selected node") << true << true << true;
        QTest::newRow("depth cancelled") << true << false << false;
        QTest::newRow("no selection") << false << true << false;
    }

    void listingReachesTheViewer()
    {
        QFETCH(bool, selected);
        QFETCH(bool, accepted);
        QFETCH(bool, shown);

        const QString copy = pathOf(QStringLiteral("shown.dot"));
        const QString script = pathOf(QStringLiteral("viewer.sh"));
        {
            QFile file(script);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The loop leaves the last argument in "last", and the script copies that file to a
            // place the test knows. The viewer must therefore get the listing's path as its last
            // argument.
            file.write("#!/bin/sh\nfor last; do :; done\ncp \"$last\" \"" + copy.toLocal8Bit() + "\"\n");
            // Closing writes the buffered text out, so the script is complete before anything runs
            // it.
            file.close();
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        }
        TextListingViewer::setViewerProgram(script);
        int asked = 0;
        // Gives the proposed depth back unchanged; only whether the question was accepted differs
        // between the rows.
        hmi::ui::setNumberDialogProvider([&](const hmi::ui::NumberQuestion& question) {
            ++asked;
            return hmi::ui::NumberAnswer{accepted, question.value};
        });

        Param* a = nullptr;
        {
            // The lock ends with this block, before the window is built and listDependencies runs.
            ParamSysLocker locker;
            a = new Param(locker.root(), QStringLiteral("listedA"));
            a->addDependency(new Param(locker.root(), QStringLiteral("listedB")));
        }
        ParamDebugWindow window;
        auto* model = qobject_cast<ParamTreeModel*>(window.treeView()->model());
        if (selected)
            window.treeView()->setCurrentIndex(model->indexForPath(QStringLiteral("listedA")));
        window.listDependencies();
        // The depth is asked for exactly once in each row, even when nothing is selected.
        QCOMPARE(asked, 1);
        if (shown) {
            // The viewer is a process of its own, so its result has to be waited for. The copy can
            // exist before it is fully written; only when no viewer is running any more is it
            // read.
            QTRY_VERIFY(QFile::exists(copy));
            QTRY_COMPARE(TextListingViewer::runningCount(), 0u);
            const QStringList lines = QString::fromLocal8Bit(contentsOf(copy)).split(QLatin1Char('\n'));
            // Five pieces also mean that the text doesn't end with a line break, which would add
            // an empty sixth.
            QCOMPARE(lines.size(), 5);
            QCOMPARE(lines.first(), QStringLiteral("digraph parameters {"));
            // The listing holds the break before the path in its escaped form, a backslash and the
            // letter n, so this looks for those two characters.
            QVERIFY(lines.at(1).endsWith(QStringLiteral("\\n/listedA\"];")));
            QVERIFY(lines.at(3).endsWith(QStringLiteral("\\n/listedB\"];")));
        } else {
            // No viewer may be running right after the call. The short wait then gives one started
            // late the time to leave its copy, which would fail the next check.
            QCOMPARE(TextListingViewer::runningCount(), 0u);
            QTest::qWait(100);
            QVERIFY(!QFile::exists(copy));
        }
    }

private:
    // Held for as long as the test object lives, because the settings are stored in it; destroying
    // it removes the directory.
    std::unique_ptr<QTemporaryDir> m_settings;
};

// Makes the application object and runs the tests. The include after it is needed because classes
// with Q_OBJECT are declared in a source file, so their generated code has to be compiled along
// with it.
QTEST_MAIN(TestParamDebugWindow)
#include "tst_paramdebugwindow.moc"
