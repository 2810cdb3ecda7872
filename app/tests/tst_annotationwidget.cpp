// The annotations dock in a main window: the empty table and its rows, the row the
// sheet's current cursor selects (its exact name in its own file), the context menu and
// its one export connection, the CSV export with and without a name and to a file that
// cannot be written, and the slots that keep the tree's exceptions to themselves.

#include "windowtesting.h"
#include "contextmenutesting.h"

#include "annotations/annotationcolumns.h"
#include "annotations/annotationtableexporter.h"
#include "annotations/annotationtableview.h"
#include "app/annotationwidget.h"
#include "base/logger.h"
#include "base/tests/capturestream.h"
#include "model/document/fileworkernode.h"
#include "model/state/cursorvariants.h"
#include "model/state/style.h"
#include "model/state/viewnode.h"
#include "ui/actionregistry.h"
#include "ui/currentfileid.h"
#include "widgets/parampathproxymodel.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>

using namespace windowtest;
using hmi::app::AnnotationWidget;
using hmi::model::AnnotationEntryNode;
using hmi::model::CursorNode;
using hmi::model::ViewNode;

namespace {

// An annotation of the file's annotation list on a view of that name; its path.
QString addAnnotation(const QString& fileId, const QString& name, const QString& viewId)
{
    ParamSysLocker locker;
    auto* file = dynamic_cast<FileNode*>(FilesSection::instance()->tryChild(fileId));
    hmi::model::FileWorkerNode* worker = file->worker();
    if (!worker->itemsC->tryChild(viewId))
        new ViewNode(worker->itemsC, viewId);
    auto* node = new AnnotationEntryNode(worker->itemsB, name, -1, CursorNode::RectBoxKind,
                                         hmi::model::defaultStylePair(), viewId);
    return node->path();
}

// The names of the table's rows, from the name column.
QStringList rowNames(AnnotationWidget* dock)
{
    QStringList names;
    QAbstractItemModel* rows = dock->rowsModel();
    for (int row = 0; row < rows->rowCount(); ++row)
        names << rows->index(row, AnnotationWidget::nameColumn)
                     .data(hmi::annotations::annotationroles::ObjectNameRole)
                     .toString();
    return names;
}

// The id of the selected row; empty without a selection.
QString selectedId(AnnotationWidget* dock)
{
    const QModelIndexList selected = dock->tableView()->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return QString();
    return dock->rowsModel()->entryAt(selected.first())->name;
}

// Opens the dock's context menu and closes it again; the texts of its entries.
QStringList contextMenuOf(AnnotationWidget* dock)
{
    QStringList texts;
    contextmenutest::handleContextMenu(dock, [&texts](QMenu* menu) {
        for (QAction* action : menu->actions())
            texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
        menu->close();
    });
    return texts;
}

} // namespace

class TestAnnotationWidget : public WindowFixture
{
    Q_OBJECT

    // The window painted, and the sheet's own (empty) annotation list, queued on the way,
    // delivered before the test sets the dock's.
    static void settle(QWidget* window)
    {
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCoreApplication::processEvents();
    }

    // A window with a new file: two annotations on a view, their paths.
    struct Shown
    {
        VorlanMainWindow* window = nullptr;
        AnnotationWidget* dock = nullptr;
        QString fileId;
        QStringList paths;
    };
    Shown showTwoAnnotations()
    {
        Shown shown;
        shown.window = newWindow();
        shown.window->createConfigFile(QString());
        shown.fileId = shown.window->currentFileId();
        shown.paths << addAnnotation(shown.fileId, QStringLiteral("zone1"), QStringLiteral("view1"))
                    << addAnnotation(shown.fileId, QStringLiteral("zone2"), QStringLiteral("view1"));
        shown.dock = shown.window->annotationsDock();
        shown.dock->show();
        settle(shown.window);
        shown.dock->setAnnotationIds(shown.paths);
        return shown;
    }

private slots:
    // F5 shows the dock; without annotations it writes "No Annotations" and hides the
    // header; the ids give one row each, in their order, and an empty list none.
    void rowsAndEmptyTable()
    {
        VorlanMainWindow* window = newWindow();
        window->createConfigFile(QString());
        AnnotationWidget* dock = window->annotationsDock();
        QCOMPARE(dock->windowTitle(), QStringLiteral("Annotations"));
        QCOMPARE(dock->toggleViewAction()->shortcut(), QKeySequence(Qt::Key_F5));
        QVERIFY(!dock->toggleViewAction()->icon().isNull());
        dock->show();
        dock->resize(700, 200);
        settle(window);
        QCOMPARE(dock->rowsModel()->rowCount(), 0);
        dock->tableView()->viewport()->repaint();
        QVERIFY(dock->tableView()->horizontalHeader()->isHidden());
        QCOMPARE(hmi::annotations::AnnotationTableView::emptyText(), QStringLiteral("No Annotations"));

        const QString fileId = window->currentFileId();
        const QString second = addAnnotation(fileId, QStringLiteral("zone2"), QStringLiteral("view1"));
        const QString first = addAnnotation(fileId, QStringLiteral("zone1"), QStringLiteral("view2"));
        dock->setAnnotationIds({second, first, QStringLiteral("/files/%1/worker/annotationCursors/gone").arg(fileId)});
        QCOMPARE(rowNames(dock), (QStringList{QStringLiteral("zone2"), QStringLiteral("zone1")}));
        QCOMPARE(dock->annotationIds().size(), 3);
        dock->tableView()->viewport()->repaint();
        QVERIFY(!dock->tableView()->horizontalHeader()->isHidden());
        QDir().mkpath(QStringLiteral("annotation-images"));
        dock->grab().save(QStringLiteral("annotation-images/dock-two-rows.png"));
        dock->setAnnotationIds({});
        QCOMPARE(dock->rowsModel()->rowCount(), 0);
        QVERIFY(dock->annotationIds().isEmpty());
    }

    // The sheet's current cursor selects the row whose name is the cursor's id itself, in
    // the cursor's file; a part of a name, another file, or no id selects nothing.
    void cursorSelectsItsRow_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("cursorId");
        QTest::addColumn<QString>("selected");
        QTest::newRow("name inside a longer one listed first") << "window" << "zone1" << "window/zone1";
        QTest::newRow("longer name") << "window" << "zone10" << "window/zone10";
        QTest::newRow("same name in the other file") << "other" << "zone1" << "other/zone1";
        QTest::newRow("part of a name") << "window" << "zone" << "";
        QTest::newRow("file not listed") << "none" << "zone1" << "";
        QTest::newRow("empty id clears") << "window" << "" << "";
    }
    void cursorSelectsItsRow()
    {
        QFETCH(QString, file);
        QFETCH(QString, cursorId);
        QFETCH(QString, selected);
        VorlanMainWindow* window = newWindow();
        window->createConfigFile(QString());
        const QString windowFile = window->currentFileId();
        FileNode* other = addFile();
        QHash<QString, QString> fileIds{{QStringLiteral("window"), windowFile},
                                        {QStringLiteral("other"), other->objectName()},
                                        {QStringLiteral("none"), QStringLiteral("noSuchFile")}};
        QHash<QString, QString> paths;
        paths.insert(QStringLiteral("other/zone1"), addAnnotation(other->objectName(), QStringLiteral("zone1"),
                                                                  QStringLiteral("view1")));
        paths.insert(QStringLiteral("window/zone10"),
                     addAnnotation(windowFile, QStringLiteral("zone10"), QStringLiteral("view1")));
        paths.insert(QStringLiteral("window/zone1"),
                     addAnnotation(windowFile, QStringLiteral("zone1"), QStringLiteral("view1")));
        AnnotationWidget* dock = window->annotationsDock();
        dock->setAnnotationIds({paths.value(QStringLiteral("other/zone1")), paths.value(QStringLiteral("window/zone10")),
                                paths.value(QStringLiteral("window/zone1"))});
        QCOMPARE(dock->rowsModel()->rowCount(), 3);
        // A selection to start from: what the cursor does not select is cleared.
        dock->tableView()->selectRow(1);
        QVERIFY(!selectedId(dock).isEmpty());
        dock->slotCursorChanged(fileIds.value(file), cursorId);
        QCOMPARE(selectedId(dock), paths.value(selected));
    }

    // The menu offers the deletion only with a current row, then the window's three
    // shared actions; opened twice it connects the export once.
    void contextMenu()
    {
        Shown shown = showTwoAnnotations();
        hmi::ui::ActionRegistry* registry = shown.window->actionRegistry();
        const QStringList shared{registry->action(QStringLiteral("edit_annotpreference"))->text(),
                                 registry->action(QStringLiteral("edit_annotproperties"))->text(),
                                 registry->action(QStringLiteral("export_annotation_csv"))->text()};
        QCOMPARE(contextMenuOf(shown.dock), shared);
        shown.dock->slotCursorChanged(shown.fileId, QStringLiteral("zone2"));
        QCOMPARE(contextMenuOf(shown.dock), (QStringList{QStringLiteral("Delete annotation"), QStringLiteral("|")} + shared));

        int questions = 0;
        hmi::ui::setFileDialogProvider([&questions](const hmi::ui::FileQuestion&) {
            ++questions;
            return QString();
        });
        QAction* exportAction = registry->action(QStringLiteral("export_annotation_csv"));
        exportAction->setEnabled(true);
        exportAction->trigger();
        QCOMPARE(questions, 1);
    }

    // A name writes at once; no name asks, proposing the file's name with the table's; a
    // cancelled question writes nothing.
    void exportWithAndWithoutName()
    {
        Shown shown = showTwoAnnotations();
        QStringList asked;
        QString answer;
        hmi::ui::setFileDialogProvider([&asked, &answer](const hmi::ui::FileQuestion& question) {
            asked << QFileInfo(question.startPath).fileName() + QLatin1Char('|') + question.caption;
            return answer;
        });
        FileNode* file = nullptr;
        {
            ParamSysLocker locker;
            file = dynamic_cast<FileNode*>(FilesSection::instance()->tryChild(shown.fileId));
        }
        file->saveAs(pathOf(QStringLiteral("plate.vlcfg")), true);
        const QString named = pathOf(QStringLiteral("named.csv"));
        shown.dock->exportAnnotCSV(named);
        QVERIFY(asked.isEmpty());
        QFile written(named);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // After the header block ("#" lines), the title, the column titles and one row per
        // annotation of the window's file, each beginning with its name.
        QByteArrayList firstCells;
        for (const QByteArray& line : written.readAll().split('\n')) {
            if (!line.isEmpty() && !line.startsWith('#'))
                firstCells << line.split(',').first();
        }
        QCOMPARE(firstCells, (QByteArrayList{hmi::annotations::AnnotationTableExporter::Texts::title,
                                             hmi::annotations::AnnotationTableExporter::Texts::headerKey, "zone1",
                                             "zone2"}));

        answer = pathOf(QStringLiteral("asked.csv"));
        shown.dock->exportAnnotCSV();
        QCOMPARE(asked, QStringList{QStringLiteral("plate_AnnotationTable.csv|Save to CSV file")});
        QVERIFY(QFileInfo::exists(answer));

        answer.clear();
        asked.clear();
        shown.dock->exportAnnotCSV();
        QCOMPARE(asked.size(), 1);
        QVERIFY(shownBoxes().isEmpty());
    }

    // A CSV file that cannot be written is named in a critical box.
    void unwritableCsvIsReported()
    {
        Shown shown = showTwoAnnotations();
        const QString target = pathOf(QStringLiteral("missing/folder/table.csv"));
        shown.dock->exportAnnotCSV(target);
        QVERIFY(!QFileInfo::exists(target));
        const QStringList boxes = shownBoxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().contains(QDir::toNativeSeparators(target)), qPrintable(boxes.first()));
    }

    // Selecting or deleting through a dock whose window's file is not open ends in the
    // dock: the tree's exception is logged, never passed to the event loop. An annotation
    // whose view has no view object ends the same slots quietly.
    void slotsKeepExceptions_data()
    {
        QTest::addColumn<bool>("fileOpen");
        QTest::addColumn<QString>("logged");
        QTest::newRow("file not open") << false << "void AnnotationWidget::selectCursor(QModelIndex)";
        QTest::newRow("view not shown") << true << "";
    }
    void slotsKeepExceptions()
    {
        QFETCH(bool, fileOpen);
        QFETCH(QString, logged);
        FileNode* file = addFile();
        const QString path = addAnnotation(file->objectName(), QStringLiteral("zone1"), QStringLiteral("view1"));
        QWidget window;
        window.setProperty(hmi::ui::currentFileIdProperty,
                           fileOpen ? file->objectName() : QStringLiteral("noSuchFile"));
        auto* dock = new AnnotationWidget(&window);
        dock->setAnnotationIds({path});
        QCOMPARE(dock->rowsModel()->rowCount(), 1);
        dock->tableView()->selectRow(0);
        setLogLevel(LogError);
        CaptureStream errors(stderr);
        bool escaped = false;
        try {
            dock->selectCursor(dock->rowsModel()->index(0, 0));
            dock->deleteCursor();
        } catch (...) {
            escaped = true;
        }
        const QByteArray text = errors.text();
        setLogLevel(LogCritical + 1);
        QVERIFY(!escaped);
        if (logged.isEmpty()) {
            QVERIFY2(!text.contains("AnnotationWidget"), text.constData());
        } else {
            QVERIFY2(text.contains(logged.toUtf8()), text.constData());
            QVERIFY2(text.contains("void AnnotationWidget::deleteCursor()"), text.constData());
        }
        // The annotation is still there: nothing was deleted.
        ParamSysLocker locker;
        QVERIFY(hmi::param::findParamByPath(path));
    }
};

QTEST_MAIN(TestAnnotationWidget)
#include "tst_annotationwidget.moc"
