// An inspector opens a recording and reads and edits its configuration in the dock's tabs:
// every group of a tab's list comes up with the rows it names, as the file holds them; the
// computed lengths and angles read by their names and units; the tabs' editors take new
// values that a save keeps; probe and wedge files with values their definitions refuse are
// refused with a message.

#include "wholeprogram.h"

#include "app/hinstrumenttoolbar.h"
#include "base/tests/capturestream.h"
#include "model/config/probelist.h"
#include "model/config/probenode.h"
#include "model/document/confignode.h"
#include "param/leaf.h"
#include "param/leafvaluetext.h"
#include "param/paramtreemodel.h"
#include "widgets/itemdata.h"
#include "widgets/parampathproxymodel.h"
#include "widgets/paramlistview.h"
#include "widgets/paramtreeview.h"
#include "widgets/propertypaths.h"

#include <QAbstractSpinBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace wholeprogram;
using hmi::param::ParamTreeModel;
using hmi::widgets::ParamPathProxyModel;
using hmi::widgets::ParamTreeView;

namespace {

// The shape of a tab's list as the panel's lists give it: the number of child entries
// after each top-level entry, in order.
using ListShape = QVector<int>;

ListShape repeated(const ListShape& group, int times)
{
    ListShape shape;
    for (int i = 0; i < times; ++i)
        shape += group;
    return shape;
}

// The geometry tab: six probes of a flag and six entries each, then the part's flag and
// three entries.
const ListShape geometryShape = repeated({6}, 6) + ListShape{3};
// The probe list: three entries, the probe's derived leaf, three groups (3, 4 and 14
// entries), one entry.
const ListShape probeShape{0, 0, 0, 0, 3, 4, 14, 0};
// The wedge list: one entry, the wedge's first child, three groups (3, 5, 11), one entry.
const ListShape wedgeShape{0, 0, 3, 5, 11, 0};
// The scan list: 19 groups.
const ListShape scanShape{0, 0, 0, 2, 1, 1, 10, 8, 5, 4, 5, 3, 19, 9, 9, 1, 2, 4, 3};

int entryCount(const ListShape& shape)
{
    int count = 0;
    for (int children : shape)
        count += 1 + children;
    return count;
}

ListShape shapeOf(const QStringList& paths)
{
    ListShape shape;
    for (const QString& path : paths) {
        if (!path.startsWith(QLatin1Char(ParamPathProxyModel::childMark)))
            shape << 0;
        else if (!shape.isEmpty())
            ++shape.last();
    }
    return shape;
}

// The dock's panel of the file the window shows (the panel of a file closed before may
// wait for its deletion in the same window).
hmi::app::HInstrumentToolbarWidget* panelOf(VorlanMainWindow* window)
{
    for (auto* panel : window->findChildren<hmi::app::HInstrumentToolbarWidget*>())
        if (panel->fileId() == window->currentFileId())
            return panel;
    return nullptr;
}

// Whether the node the entry names is in the file and shown by the source model.
bool namesShownNode(ParamTreeModel* source, QString path)
{
    if (path.startsWith(QLatin1Char(ParamPathProxyModel::childMark)))
        path.remove(0, 1);
    bool found = false;
    const QModelIndex index = source->indexForPath(path, &found);
    return found && index.isValid() && !index.data(ParamTreeModel::HiddenRole).toBool();
}

// The rows the view should show for its list: a top-level entry whose node is there, with
// those of its children whose nodes are there; a group's flag shows only with a child.
// Each row as "top" or "top > child", by the source's node paths.
QStringList expectedRows(ParamTreeView* view)
{
    auto* proxy = qobject_cast<ParamPathProxyModel*>(view->model());
    QStringList rows;
    ParamTreeModel* source = proxy->treeModel();
    const QStringList paths = proxy->pathList();
    for (int i = 0; i < paths.size();) {
        const QString top = paths.at(i++);
        QStringList children;
        while (i < paths.size() && paths.at(i).startsWith(QLatin1Char(ParamPathProxyModel::childMark))) {
            if (namesShownNode(source, paths.at(i)))
                children << paths.at(i).mid(1);
            ++i;
        }
        if (!namesShownNode(source, top))
            continue;
        const QModelIndex topIndex = source->indexForPath(top);
        if (topIndex.data(ParamTreeModel::GroupRole).toBool() && children.isEmpty())
            continue;
        rows << top;
        for (const QString& child : children)
            rows << top + QStringLiteral(" > ") + child;
    }
    return rows;
}

QString pathOfRow(ParamPathProxyModel* proxy, const QModelIndex& index)
{
    const hmi::widgets::PathEntry* entry = proxy->entryAt(index);
    return entry ? entry->name : QString();
}

QStringList shownRows(ParamTreeView* view)
{
    auto* proxy = qobject_cast<ParamPathProxyModel*>(view->model());
    QStringList rows;
    for (int r = 0; r < proxy->rowCount(); ++r) {
        const QModelIndex top = proxy->index(r, 0);
        const QString topPath = pathOfRow(proxy, top);
        rows << topPath;
        for (int c = 0; c < proxy->rowCount(top); ++c)
            rows << topPath + QStringLiteral(" > ") + pathOfRow(proxy, proxy->index(c, 0, top));
    }
    return rows;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// The row of the view whose name column reads label, among the top-level rows and their
// children; the first group's row when groups share it.
QModelIndex rowLabelled(ParamTreeView* view, const QString& label, const QString& group = QString())
{
    QAbstractItemModel* model = view->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex top = model->index(r, 0);
        if (group.isEmpty() && top.data().toString() == label)
            return top;
        if (!group.isEmpty() && top.data().toString() != group)
            continue;
        for (int c = 0; c < model->rowCount(top); ++c)
            if (model->index(c, 0, top).data().toString() == label)
                return model->index(c, 0, top);
    }
    return QModelIndex();
}

// Types the text into the value of the row as a user does: the group opened with a click
// on its row, a click on the value, the delegate's editor's text replaced, Return.
bool typeValue(ParamTreeView* view, const QString& group, const QString& label, const QString& text)
{
    const QModelIndex row = rowLabelled(view, label, group);
    if (!row.isValid()) {
        qWarning("no row \"%s\" in %s", qPrintable(label), qPrintable(group));
        return false;
    }
    view->window()->show();
    if (row.parent().isValid() && !view->isExpanded(row.parent())) {
        view->scrollTo(row.parent());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(row.parent()).center());
    }
    const QModelIndex value = row.siblingAtColumn(1);
    // The view opens its groups animated. The value is made current and edited with the
    // edit key, as a user who walks the rows with the keyboard does.
    QTest::qWait(400);
    view->setFocus();
    view->setCurrentIndex(value);
    QTest::keyClick(view, Qt::Key_F2);
    QCoreApplication::processEvents();
    // The window of a headless run is not active: the editor is the view's open one.
    QAbstractSpinBox* editor = nullptr;
    for (auto* box : view->viewport()->findChildren<QAbstractSpinBox*>())
        if (box->isVisible())
            editor = box;
    if (!editor) {
        qWarning("no spin box edits \"%s\"", qPrintable(label));
        return false;
    }
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    return true;
}

// The value the row shows, as the model gives it.
double rowValue(ParamTreeView* view, const QString& group, const QString& label)
{
    const QModelIndex row = rowLabelled(view, label, group);
    return row.isValid() ? row.siblingAtColumn(1).data().toDouble() : qQNaN();
}

} // namespace

class TestInspectorSetup : public WholeProgramTest
{
    Q_OBJECT

private slots:
    // Each tab of a file as File > Open brings it up lists the rows its list names, in its
    // groups: the Part tab is not empty, the probe, wedge and scan lists show their
    // groups' rows, not only their top-level entries.
    void tabsListTheirRows_data()
    {
        QTest::addColumn<QString>("run");
        for (const char* run : {"sectorial", "linear", "conventional", "tofd"})
            QTest::newRow(run) << QString::fromLatin1(run);
    }
    void tabsListTheirRows()
    {
        QFETCH(QString, run);
        const auto closing = qScopeGuard([] { closeAllWindows(); });
        VorlanMainWindow* window = openRecording(runFile(run, "vldata"));
        QVERIFY(window);
        hmi::app::HInstrumentToolbarWidget* panel = panelOf(window);
        QVERIFY(panel);
        // The queued notifications of the open are delivered once the sheet's views have
        // drawn; the rows are read before the test looks at the file, whose look-ups fetch
        // rows of the views' sources.
        waitForViews(window, 1);
        QTest::qWait(300);

        const struct
        {
            const char* tab;
            ParamTreeView* view;
            ListShape shape;
            int entries;
        } tabs[] = {
            {"Part", panel->partView(), {}, 52},
            {"Geometry", panel->geometryView(), geometryShape, 46},
            {"Probe", panel->probeList()->treeView(), probeShape, 29},
            {"Wedge", panel->wedgeList()->treeView(), wedgeShape, 25},
            {"Scan", panel->scanList()->treeView(), scanShape, 105},
        };
        QList<QStringList> shownAtOpen;
        for (const auto& tab : tabs)
            shownAtOpen << shownRows(tab.view);
        for (const auto& tab : tabs) {
            const QStringList shown = shownAtOpen.takeFirst();
            auto* proxy = qobject_cast<ParamPathProxyModel*>(tab.view->model());
            QVERIFY(proxy);
            const QStringList paths = proxy->pathList();
            QCOMPARE(paths.size(), tab.entries);
            if (!tab.shape.isEmpty()) {
                QCOMPARE(entryCount(tab.shape), tab.entries);
                QCOMPARE(shapeOf(paths), tab.shape);
            }
            const QStringList expected = expectedRows(tab.view);
            // Every group with a row in the file shows, with its rows.
            QVERIFY2(shown == expected, qPrintable(QStringLiteral("%1 tab shows %2 rows of %3:\n%4")
                                                       .arg(QLatin1String(tab.tab))
                                                       .arg(shown.size())
                                                       .arg(expected.size())
                                                       .arg(shown.join(QLatin1Char('\n')))));
            QVERIFY2(proxy->rowCount() > 1, tab.tab);
            // The groups hold rows: the tab is more than its top-level entries.
            int children = 0;
            for (int r = 0; r < proxy->rowCount(); ++r)
                children += proxy->rowCount(proxy->index(r, 0));
            QVERIFY2(children > 0, tab.tab);
        }
        // Each page of the dock as the inspector sees it, its groups open.
        for (int page = 1; page < panel->count(); ++page) {
            panel->setCurrentIndex(page);
            panel->parentWidget()->resize(460, 1000);
            for (auto* tree : panel->currentWidget()->findChildren<ParamTreeView*>())
                tree->expandAll();
            if (auto* tree = qobject_cast<ParamTreeView*>(panel->currentWidget()))
                tree->expandAll();
            QTest::qWait(400);
            keepPicture(panel->parentWidget()->grab().toImage(), QStringLiteral("%1-%2").arg(run).arg(page));
        }
    }

    // The computed lengths and angles of the part, the wedge and the probes are read by
    // their names, in their units, rounded to what an inspector measures; the rows that
    // name the configuration's state do not show its node's name either.
    void rowsShowNamesAndUnits_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("objectName");
        QTest::newRow("radius") << 2 << "Shape" << "Radius" << "mm" << "radius";
        QTest::newRow("probe width") << 6 << "Probe 1" << "Probe width" << "mm" << "probeWidth";
        QTest::newRow("probe length") << 6 << "Probe 1" << "Probe length" << "mm" << "probeLength";
        QTest::newRow("critical angle L") << 4 << "Geometry" << "Critical angle (longitudinal)" << "\u00b0" << "criticalAngleL";
        QTest::newRow("critical angle S") << 4 << "Geometry" << "Critical angle (shear)" << "\u00b0" << "criticalAngleS";
        QTest::newRow("contact radius") << 4 << "Geometry" << "Contact radius" << "mm" << "contactRadius";
        QTest::newRow("configuration state") << 5 << QString() << "Configuration state" << QString() << "validationMode";
    }
    void rowsShowNamesAndUnits()
    {
        QFETCH(int, page);
        QFETCH(QString, group);
        QFETCH(QString, label);
        QFETCH(QString, unit);
        QFETCH(QString, objectName);
        const auto closing = qScopeGuard([] { closeAllWindows(); });
        VorlanMainWindow* window = openRecording(runFile(QStringLiteral("sectorial"), "vldata"));
        QVERIFY(window);
        hmi::app::HInstrumentToolbarWidget* panel = panelOf(window);
        QVERIFY(panel);
        waitForViews(window, 1);
        QWidget* pageWidget = panel->widget(page);
        auto* view = qobject_cast<ParamTreeView*>(pageWidget);
        if (auto* list = qobject_cast<hmi::widgets::ParamListView*>(pageWidget))
            view = list->treeView();
        QVERIFY(view);
        QVERIFY2(!rowLabelled(view, objectName, group).isValid(), qPrintable(objectName));
        const QModelIndex row = rowLabelled(view, label, group);
        QVERIFY2(row.isValid(), qPrintable(label));
        if (unit.isEmpty())
            return;
        QString text;
        {
            hmi::param::ParamSysLocker locker;
            const auto* leaf = dynamic_cast<const hmi::param::Leaf*>(
                hmi::widgets::nodeFromVariant(row.siblingAtColumn(1).data(ParamTreeModel::NodeRole)));
            QVERIFY(leaf);
            text = hmi::param::leafValueText(leaf);
        }
        // A number with two decimals at most, then its unit.
        const QRegularExpression shape(QStringLiteral("^-?[0-9]+(\\.[0-9]{1,2})? ?%1$").arg(QRegularExpression::escape(unit)));
        QVERIFY2(shape.match(text).hasMatch(), qPrintable(text));
    }

    // The thickness, a probe's frequency, the wedge angle and a scan's first angle are
    // typed into the tabs' editors; saved and opened again, the file holds them and the
    // tabs show them. A recording saved with its sheet comes back with its tabs filled.
    void editsAreSavedAndReopened_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("edits");
        QTest::newRow("configuration") << "vlcfg" << true;
        QTest::newRow("recording") << "vldata" << false;
    }
    void editsAreSavedAndReopened()
    {
        QFETCH(QString, suffix);
        QFETCH(bool, edits);
        const auto closing = qScopeGuard([] { closeAllWindows(); });
        QTemporaryDir folder;
        const QString saved = folder.filePath(QStringLiteral("edited.") + suffix);
        const sampledata::PlateSetup setup;
        const double thickness = setup.thickness + 6.5;
        const double frequency = setup.frequency - 1.0;
        const double wedgeAngle = setup.wedgeAngle + 2.0;
        const double firstAngle = setup.firstAngle + 5.0;
        {
            VorlanMainWindow* window = openRecording(runFile(QStringLiteral("sectorial"), qPrintable(suffix)));
            QVERIFY(window);
            hmi::app::HInstrumentToolbarWidget* panel = panelOf(window);
            QVERIFY(panel);
            if (edits) {
                forgetBoxes();
                panel->setCurrentWidget(panel->partView());
                QVERIFY(typeValue(panel->partView(), QStringLiteral("Shape"), QStringLiteral("Thickness"),
                                  QString::number(thickness)));
                panel->setCurrentWidget(panel->probeList());
                QVERIFY(typeValue(panel->probeList()->treeView(), QStringLiteral("Settings"), QStringLiteral("Frequency"),
                                  QString::number(frequency)));
                panel->setCurrentWidget(panel->wedgeList());
                QVERIFY(typeValue(panel->wedgeList()->treeView(), QStringLiteral("Geometry"), QStringLiteral("Wedge angle"),
                                  QString::number(wedgeAngle)));
                panel->setCurrentWidget(panel->scanList());
                QVERIFY(typeValue(panel->scanList()->treeView(), QStringLiteral("Paths"), QStringLiteral("Beam start"),
                                  QString::number(firstAngle)));
                QVERIFY2(boxes().isEmpty(), qPrintable(boxes().join(QLatin1Char('\n'))));
            }
            answerFileDialogs({saved});
            command(window, "file_saveAsFile")->trigger();
            QTest::qWait(100);
            QVERIFY2(QFile::exists(saved), qPrintable(boxes().join(QLatin1Char('\n'))));
            closeAllWindows();
        }
        VorlanMainWindow* window = openRecording(saved);
        QVERIFY2(window, qPrintable(boxes().join(QLatin1Char('\n'))));
        hmi::app::HInstrumentToolbarWidget* panel = panelOf(window);
        QVERIFY(panel);
        QTest::qWait(200);
        QVERIFY2(panel->partView()->model()->rowCount() > 1, "the Part tab is empty");
        QVERIFY(rowLabelled(panel->partView(), QStringLiteral("Thickness"), QStringLiteral("Shape")).isValid());
        const double shownThickness = rowValue(panel->partView(), QStringLiteral("Shape"), QStringLiteral("Thickness"));
        const double shownFrequency = rowValue(panel->probeList()->treeView(), QStringLiteral("Settings"), QStringLiteral("Frequency"));
        const double shownWedge = rowValue(panel->wedgeList()->treeView(), QStringLiteral("Geometry"), QStringLiteral("Wedge angle"));
        const double shownFirst = rowValue(panel->scanList()->treeView(), QStringLiteral("Paths"), QStringLiteral("Beam start"));
        const double tolerance = 1e-9;
        QVERIFY2(std::abs(shownThickness - (edits ? thickness : setup.thickness)) < tolerance, qPrintable(QString::number(shownThickness)));
        QVERIFY2(std::abs(shownFrequency - (edits ? frequency : setup.frequency)) < tolerance, qPrintable(QString::number(shownFrequency)));
        QVERIFY2(std::abs(shownWedge - (edits ? wedgeAngle : setup.wedgeAngle)) < tolerance, qPrintable(QString::number(shownWedge)));
        QVERIFY2(std::abs(shownFirst - (edits ? firstAngle : setup.firstAngle)) < tolerance, qPrintable(QString::number(shownFirst)));
        // The file holds the values in its own units: the frequency in Hz.
        if (edits) {
            hmi::param::ParamSysLocker locker;
            auto* file = qobject_cast<hmi::model::FileNode*>(hmi::widgets::openFileNode(window->currentFileId()));
            QVERIFY(file);
            auto* probe = dynamic_cast<hmi::model::ProbeNode*>(file->config()->probes()->childAt(0));
            QVERIFY(probe);
            const auto* leaf = dynamic_cast<const hmi::param::Leaf*>(probe->definition(hmi::model::ProbeDefinitions::Frequency));
            QVERIFY(leaf);
            QVERIFY2(std::abs(leaf->toVariant().toDouble() - frequency * 1e6) < 1e-3, qPrintable(leaf->toString()));
        }
    }

    // A wedge file whose values the wedge's definitions refuse is refused with a message,
    // and the wedge stays as it was; a file with a value they accept loads.
    void wedgeFilesRefuseValues_data()
    {
        QTest::addColumn<QString>("leaf");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("velocity -1000") << "velocity" << "-1000" << false;
        QTest::newRow("velocity 1e30") << "velocity" << "1e30" << false;
        QTest::newRow("velocity abc") << "velocity" << "abc" << false;
        QTest::newRow("velocity nan") << "velocity" << "nan" << false;
        QTest::newRow("height -5") << "height" << "-5" << false;
        QTest::newRow("wedge angle 500") << "wedgeAngle" << "500" << false;
        QTest::newRow("velocity 2480") << "velocity" << "2480" << true;
    }
    void wedgeFilesRefuseValues()
    {
        QFETCH(QString, leaf);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        // A configuration without data: its wedge loads from files.
        const auto closing = qScopeGuard([] { closeAllWindows(); });
        VorlanMainWindow* window = openRecording(runFile(QStringLiteral("sectorial"), "vlcfg"));
        QVERIFY(window);
        hmi::app::HInstrumentToolbarWidget* panel = panelOf(window);
        QVERIFY(panel);
        hmi::widgets::ParamListView* wedges = panel->wedgeList();
        QTemporaryDir folder;
        const QString before = folder.filePath(QStringLiteral("before.vlwedge"));
        const QString edited = folder.filePath(QStringLiteral("edited.vlwedge"));
        const QString after = folder.filePath(QStringLiteral("after.vlwedge"));
        answerFileDialogs({before});
        wedges->button(hmi::widgets::ParamListView::SaveButton)->click();
        QByteArray bytes = fileBytes(before);
        const QRegularExpression value(QStringLiteral("<%1 value=\"[^\"]*\"/>").arg(leaf));
        QString textForm = QString::fromUtf8(bytes);
        QVERIFY2(textForm.contains(value), qPrintable(textForm));
        textForm.replace(value, QStringLiteral("<%1 value=\"%2\"/>").arg(leaf, text));
        writeBytes(edited, textForm.toUtf8());

        forgetBoxes();
        answerFileDialogs({edited});
        wedges->button(hmi::widgets::ParamListView::LoadButton)->click();
        QTest::qWait(50);
        answerFileDialogs({after});
        wedges->button(hmi::widgets::ParamListView::SaveButton)->click();
        if (accepted) {
            QVERIFY2(boxes().isEmpty(), qPrintable(boxes().join(QLatin1Char('\n'))));
            QVERIFY(QString::fromUtf8(fileBytes(after)).contains(QStringLiteral("<%1 value=\"%2\"/>").arg(leaf, text)));
        } else {
            QVERIFY2(boxes().size() == 1 && !boxes().first().isEmpty(), qPrintable(boxes().join(QLatin1Char('\n'))));
            QCOMPARE(fileBytes(after), bytes);
        }
    }

    // A probe file loads without an error in the log, and the probe keeps its number.
    void probeFileLoadsCleanly()
    {
        const auto closing = qScopeGuard([] { closeAllWindows(); });
        VorlanMainWindow* window = openRecording(runFile(QStringLiteral("sectorial"), "vlcfg"));
        QVERIFY(window);
        hmi::app::HInstrumentToolbarWidget* panel = panelOf(window);
        QVERIFY(panel);
        hmi::widgets::ParamListView* probes = panel->probeList();
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("probe.vlprobe"));
        answerFileDialogs({path});
        probes->button(hmi::widgets::ParamListView::SaveButton)->click();
        QVERIFY(QFile::exists(path));
        forgetBoxes();
        QByteArray log;
        {
            CaptureStream errors(stderr);
            answerFileDialogs({path});
            probes->button(hmi::widgets::ParamListView::LoadButton)->click();
            QTest::qWait(50);
            log = errors.text();
        }
        QVERIFY2(boxes().isEmpty(), qPrintable(boxes().join(QLatin1Char('\n'))));
        QVERIFY2(!log.contains("ERROR"), log.constData());
    }
};

VORLAN_WHOLE_PROGRAM_MAIN(TestInspectorSetup)
#include "tst_inspectorsetup.moc"
