// An inspector opens a recording and reads its configuration in the dock's tabs: every
// group of a tab's list comes up with the rows it names, as the file holds them.

#include "wholeprogram.h"

#include "app/hinstrumenttoolbar.h"
#include "param/paramtreemodel.h"
#include "widgets/parampathproxymodel.h"
#include "widgets/paramlistview.h"
#include "widgets/paramtreeview.h"

#include "base/tests/capturestream.h"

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

hmi::app::HInstrumentToolbarWidget* panelOf(VorlanMainWindow* window)
{
    const auto panels = window->findChildren<hmi::app::HInstrumentToolbarWidget*>();
    return panels.isEmpty() ? nullptr : panels.first();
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
        // The queued notifications of the open are delivered; the rows are read before
        // the test looks at the file, whose look-ups fetch rows of the views' sources.
        QTest::qWait(200);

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
