// The two annotation dialogs on the real preferences and files: the columns dialog's tree
// of column switches, the table following a switch while the dialog is open and the
// restart message on closing; the defect-zone dialog's lists per amplitude detection
// mode, written into the file it was made for even when its window shows another, and
// Escape leaving it in its dock; and the annotations dock's context menu opening both.
// The pictures go to GRAB_DIR.

#include "windowtesting.h"
#include "modalanswering.h"
#include "contextmenutesting.h"

#include "app/annotationpreferencedialog.h"
#include "app/annotationpropertydialog.h"
#include "annotations/annotationtableview.h"
#include "app/annotationwidget.h"
#include "base/logger.h"
#include "base/tests/capturestream.h"
#include "model/config/inspectionnode.h"
#include "param/paramtreemodel.h"
#include "ui/actionregistry.h"
#include "widgets/parampathproxymodel.h"
#include "widgets/paramtreeview.h"

#include "ui_annotationpropertydialog.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDockWidget>
#include <QHeaderView>
#include <QMenu>
#include <QTreeView>

#include <memory>

using namespace windowtest;
using hmi::app::AnnotationPreferenceDialog;
using hmi::app::AnnotationPropertyDialog;
using hmi::app::AnnotationWidget;

namespace {

void savePicture(QWidget* widget, const QString& name)
{
    QVERIFY(QDir().mkpath(QStringLiteral(GRAB_DIR)));
    QVERIFY(widget->grab().save(QStringLiteral(GRAB_DIR "/%1.png").arg(name)));
}

// The column switches of the preferences, group by group.
QList<QList<ColumnFlag*>> columnSwitches()
{
    ParamSysLocker locker;
    QList<QList<ColumnFlag*>> groups;
    for (Param* group : rootSectionNode()->annotationColumns()->children()) {
        QList<ColumnFlag*> flags;
        for (Param* child : group->children()) {
            if (auto* flag = dynamic_cast<ColumnFlag*>(child))
                flags << flag;
        }
        groups << flags;
    }
    return groups;
}

// The row of a node below the tree's root, found by the node the model answers.
QModelIndex rowOf(QAbstractItemModel* model, const Param* node, const QModelIndex& parent = QModelIndex())
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (index.data(hmi::param::ParamTreeModel::NodeRole).value<Param*>() == node)
            return index;
        const QModelIndex below = rowOf(model, node, index);
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

QStringList headerTitles(const QAbstractItemModel* model)
{
    QStringList titles;
    for (int column = 0; column < model->columnCount(); ++column)
        titles << model->headerData(column, Qt::Horizontal).toString();
    return titles;
}

int detectionMode(const QString& fileId)
{
    ParamSysLocker locker;
    return int(FilesSection::openFile(fileId)->config()->inspection()->annotationDetectionMode()->value());
}

void setDetectionMode(const QString& fileId, int mode)
{
    ParamSysLocker locker;
    FilesSection::openFile(fileId)->config()->inspection()->chooseAnnotationDetectionMode(mode);
}

quint64 detectionModeSerial(const QString& fileId)
{
    ParamSysLocker locker;
    return FilesSection::openFile(fileId)->config()->inspection()->annotationDetectionMode()->serial();
}

// Opens the widget's context menu and activates the entry with that text, as a click
// would; false when the menu has no such entry.
bool activateContextEntry(QWidget* widget, const QString& text)
{
    bool found = false;
    contextmenutest::handleContextMenu(widget, [&found, text](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                found = true;
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        menu->close();
    });
    return found;
}

} // namespace

class TestAnnotationDialogs : public WindowFixture
{
    Q_OBJECT

private slots:
    // Each switch sits under its group, in the preferences' order, with its definition,
    // its column title and a check box that shows its value; groups have no box. Every
    // switch reads as what its column shows, never as its stored name.
    void columnsDialogShowsTheSwitches()
    {
        AnnotationPreferenceDialog dialog(nullptr, QStringLiteral("annotpreferenceDialog"));
        QCOMPARE(dialog.objectName(), QStringLiteral("annotpreferenceDialog"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Annotations Columns"));
        QAbstractItemModel* model = dialog.tree()->model();
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(headerTitles(model), (QStringList{"Definition", "Column", "Check"}));

        // One switch off, to see the box follow the value.
        const QList<QList<ColumnFlag*>> groups = columnSwitches();
        ColumnFlag* off = groups.at(1).at(2);
        {
            ParamSysLocker locker;
            off->setValue(false);
        }
        QCoreApplication::processEvents();
        QCOMPARE(model->rowCount(), groups.size());
        QStringList groupTitles;
        // Per stored name: the column title and the definition the dialog shows.
        QHash<QString, QStringList> shown;
        for (int g = 0; g < groups.size(); ++g) {
            const QModelIndex group = model->index(g, 0);
            groupTitles << model->index(g, AnnotationPreferenceDialog::NameColumn).data().toString();
            QVERIFY(!group.data().isValid());
            QVERIFY(!model->index(g, AnnotationPreferenceDialog::CheckColumn).data(Qt::CheckStateRole).isValid());
            QVERIFY(dialog.tree()->isExpanded(group));
            QCOMPARE(model->rowCount(group), groups.at(g).size());
            for (int f = 0; f < groups.at(g).size(); ++f) {
                ColumnFlag* flag = groups.at(g).at(f);
                QString name;
                {
                    ParamSysLocker locker;
                    name = flag->objectName();
                }
                const QString title = model->index(f, AnnotationPreferenceDialog::NameColumn, group).data().toString();
                const QString definition =
                    model->index(f, AnnotationPreferenceDialog::DefinitionColumn, group).data().toString();
                QVERIFY2(!title.isEmpty() && title != name, qPrintable(name));
                QVERIFY2(!definition.isEmpty(), qPrintable(name));
                shown.insert(name, {title, definition});
                QCOMPARE(model->index(f, AnnotationPreferenceDialog::CheckColumn, group).data(Qt::CheckStateRole),
                         QVariant(int(flag == off ? Qt::Unchecked : Qt::Checked)));
            }
        }
        QCOMPARE(groupTitles, (QStringList{"General", "Box", "Evaluation", "Bounds and box value"}));
        QCOMPARE(shown.size(), 34);
        // The ends of each group, as an inspector reads them.
        const QHash<QString, QStringList> expected{
            {"viewName", {"View", "The view the annotation was drawn on."}},
            {"customColumn4",
             {"User text 4", "The fourth text the inspector writes for each annotation; edited in the table."}},
            {"extent0", {"Extent (axis 1)", "Distance between the box's opposite corners along data axis 1."}},
            {"boxValue17",
             {"Box point depth (leg)",
              "Depth of the box's measurement point, with the leg of the sound path it lies in."}},
            {"evalAmplitude1", {"Amplitude", "The first amplitude found when the box was last evaluated."}},
            {"evalPosition2",
             {"Evaluated point (axis 3)", "Where the point found by the last evaluation stands along data axis 3."}},
            {"boundStart0", {"Start (axis 1)", "Where the box starts along data axis 1."}},
            {"evalBoxValue", {"Zone area", "The area of the defect zone the box found at its last evaluation."}},
        };
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(shown.value(it.key()), it.value());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        savePicture(&dialog, QStringLiteral("annotation-columns"));
    }

    // A switch changed through its box changes the dock's table while the dialog is still
    // open; closing asks for a restart only when a switch differs from when it opened.
    void columnsDialogChangesTheTable_data()
    {
        QTest::addColumn<QList<int>>("checkStates"); // written in turn to one switch's box
        QTest::addColumn<bool>("restartAsked");
        QTest::newRow("nothing changed") << QList<int>{} << false;
        QTest::newRow("switched off") << QList<int>{Qt::Unchecked} << true;
        QTest::newRow("partly checked is off") << QList<int>{Qt::PartiallyChecked} << true;
        QTest::newRow("off and on again") << QList<int>{Qt::Unchecked, Qt::Checked} << false;
    }
    void columnsDialogChangesTheTable()
    {
        QFETCH(QList<int>, checkStates);
        QFETCH(bool, restartAsked);
        VorlanMainWindow* window = newWindow();
        window->createConfigFile(QString());
        const QAbstractItemModel* table = window->annotationsDock()->tableView()->model();
        ColumnFlag* flag = columnSwitches().at(2).at(0);
        QString title;
        {
            ParamSysLocker locker;
            title = flag->label();
        }
        QVERIFY(headerTitles(table).contains(title));

        auto* dialog = new AnnotationPreferenceDialog(window, QStringLiteral("annotpreferenceDialog"));
        dialog->show();
        QAbstractItemModel* model = dialog->tree()->model();
        const QModelIndex box = rowOf(model, flag).siblingAtColumn(AnnotationPreferenceDialog::CheckColumn);
        QVERIFY(box.isValid());
        for (int state : checkStates) {
            QVERIFY(model->setData(box, state, Qt::CheckStateRole));
            const bool on = state == Qt::Checked;
            QCOMPARE(box.data(Qt::CheckStateRole), QVariant(int(on ? Qt::Checked : Qt::Unchecked)));
            QTRY_COMPARE(headerTitles(table).contains(title), on);
        }
        QVERIFY(dialog->close());
        const QStringList expected =
            restartAsked ? QStringList{QStringLiteral("You need to restart the application to see these changes.")}
                         : QStringList{};
        QCOMPARE(shownBoxes(), expected);
        delete dialog;
    }

    // Opened on a file, the dialog lists the file's settings and the amplitude settings
    // of the mode the file holds, without writing the mode; each entry of the box then
    // stores its mode and lists its settings.
    void defectZoneListsByMode_data()
    {
        QTest::addColumn<int>("storedMode");
        QTest::newRow("decibels") << 0;
        QTest::newRow("amplitudes") << 1;
    }
    void defectZoneListsByMode()
    {
        QFETCH(int, storedMode);
        FileNode* file = addFile();
        const QString fileId = file->objectName();
        setDetectionMode(fileId, storedMode);
        const quint64 serial = detectionModeSerial(fileId);

        AnnotationPropertyDialog dialog(nullptr, fileId);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Defect Zone"));
        QCOMPARE(detectionModeSerial(fileId), serial);
        QComboBox* box = dialog.form()->amplDetectionMode;
        QCOMPARE(box->currentIndex(), storedMode);
        QCOMPARE(dialog.bondingTree()->selectedParamPaths(), AnnotationPropertyDialog::bondingPaths());
        QCOMPARE(dialog.thicknessTree()->selectedParamPaths(), AnnotationPropertyDialog::thicknessPaths());
        QCOMPARE(dialog.amplitudeTree()->selectedParamPaths(), AnnotationPropertyDialog::amplitudePaths(storedMode));
        // Every path names a setting of the file: one row each.
        QCOMPARE(dialog.bondingTree()->model()->rowCount(), 1);
        QCOMPARE(dialog.thicknessTree()->model()->rowCount(), 2);
        QCOMPARE(dialog.amplitudeTree()->model()->rowCount(), storedMode == 0 ? 2 : 3);
        QCOMPARE(dialog.bondingTree()->height(), 30);
        QCOMPARE(dialog.thicknessTree()->height(), 60);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        savePicture(&dialog, QStringLiteral("defect-zone-mode-%1").arg(storedMode));

        const int other = 1 - storedMode;
        box->setCurrentIndex(other);
        QCOMPARE(detectionMode(fileId), other);
        QCOMPARE(dialog.amplitudeTree()->selectedParamPaths(), AnnotationPropertyDialog::amplitudePaths(other));
        QCOMPARE(dialog.amplitudeTree()->model()->rowCount(), other == 0 ? 2 : 3);
        box->setCurrentIndex(storedMode);
        QCOMPARE(detectionMode(fileId), storedMode);
        QCOMPARE(dialog.amplitudeTree()->selectedParamPaths(), AnnotationPropertyDialog::amplitudePaths(storedMode));
    }

    // With two files open, the dialog of the file that its window does not show writes the
    // mode into its own file and leaves the window's alone; the window's dock holds the
    // dialog of the window's file.
    void defectZoneWritesItsOwnFile()
    {
        VorlanMainWindow* window = newWindow();
        window->createConfigFile(QString());
        const QString shown = window->currentFileId();
        const QString other = addFile()->objectName();
        QVERIFY(shown != other);
        auto* docked = qobject_cast<AnnotationPropertyDialog*>(window->defectZoneDock()->widget());
        QVERIFY(docked);
        QCOMPARE(docked->fileId(), shown);

        auto* dialog = new AnnotationPropertyDialog(window, other);
        QCOMPARE(detectionMode(shown), 0);
        QCOMPARE(detectionMode(other), 0);
        dialog->form()->amplDetectionMode->setCurrentIndex(1);
        QCOMPARE(detectionMode(other), 1);
        QCOMPARE(detectionMode(shown), 0);
        QVERIFY(dialog->amplitudeTree()->rootParam());
        {
            ParamSysLocker locker;
            QCOMPARE(dialog->amplitudeTree()->rootParam()->objectName(), other);
        }
        delete dialog;
    }

    // A file that is no longer open gives empty lists and a logged error, nothing more.
    void defectZoneOfAClosedFile()
    {
        setLogLevel(LogError);
        CaptureStream errors(stderr);
        AnnotationPropertyDialog dialog(nullptr, QStringLiteral("noSuchFile"));
        dialog.form()->amplDetectionMode->setCurrentIndex(1);
        const QByteArray text = errors.text();
        setLogLevel(LogCritical + 1);
        QVERIFY2(text.contains("noSuchFile"), text.constData());
        QCOMPARE(dialog.bondingTree()->model()->rowCount(), 0);
        QCOMPARE(dialog.amplitudeTree()->model()->rowCount(), 0);
    }

    // The dock's context menu runs the columns dialog modally on the window and shows the
    // defect-zone dock of the window's file.
    void contextMenuOpensTheDialogs()
    {
        VorlanMainWindow* window = newWindow();
        window->createConfigFile(QString());
        AnnotationWidget* dock = window->annotationsDock();
        dock->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        hmi::ui::ActionRegistry* registry = window->actionRegistry();

        QString seenClass;
        QObject* seenParent = nullptr;
        modaltest::ModalAnswerer answerer([&](QDialog* dialog) {
            seenClass = QLatin1String(dialog->metaObject()->className());
            seenParent = dialog->parent();
            dialog->close();
        });
        QVERIFY(activateContextEntry(dock, registry->action(QStringLiteral("edit_annotpreference"))->text()));
        QTRY_COMPARE(answerer.count(), 1);
        QCOMPARE(seenClass, QStringLiteral("hmi::app::AnnotationPreferenceDialog"));
        QCOMPARE(seenParent, static_cast<QObject*>(window));
        QTRY_VERIFY(window->findChildren<AnnotationPreferenceDialog*>().isEmpty());

        QDockWidget* defectZone = window->defectZoneDock();
        QVERIFY(!defectZone->isVisible());
        QVERIFY(activateContextEntry(dock, registry->action(QStringLiteral("edit_annotproperties"))->text()));
        QTRY_VERIFY(defectZone->isVisible());
        auto* dialog = qobject_cast<AnnotationPropertyDialog*>(defectZone->widget());
        QVERIFY(dialog);
        QCOMPARE(dialog->fileId(), window->currentFileId());
        savePicture(window, QStringLiteral("window-with-defect-zone"));
    }

    // Escape in the docked dialog leaves the dialog in its dock: the values are already
    // in the file, so there is nothing to cancel, and a hidden dialog would leave the dock
    // empty. On its own window the dialog still closes on Escape.
    void defectZoneEscape_data()
    {
        QTest::addColumn<bool>("docked");
        QTest::addColumn<bool>("onModeBox");
        QTest::newRow("docked, dialog focused") << true << false;
        QTest::newRow("docked, mode box focused") << true << true;
        QTest::newRow("own window") << false << false;
    }
    void defectZoneEscape()
    {
        QFETCH(bool, docked);
        QFETCH(bool, onModeBox);
        VorlanMainWindow* window = newWindow();
        window->createConfigFile(QString());
        QDockWidget* defectZone = window->defectZoneDock();
        AnnotationPropertyDialog* dialog = nullptr;
        std::unique_ptr<AnnotationPropertyDialog> own;
        if (docked) {
            window->slotShowAnnotationPropertieDialog();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            dialog = qobject_cast<AnnotationPropertyDialog*>(defectZone->widget());
            QVERIFY(dialog);
        } else {
            own = std::make_unique<AnnotationPropertyDialog>(nullptr, window->currentFileId());
            dialog = own.get();
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
        }
        QVERIFY(dialog->isVisible());
        QWidget* target = onModeBox ? static_cast<QWidget*>(dialog->form()->amplDetectionMode) : dialog;
        QTest::keyClick(target, Qt::Key_Escape);
        QCOMPARE(dialog->isVisible(), docked);
        if (docked) {
            QVERIFY(defectZone->isVisible());
            QCOMPARE(defectZone->widget(), static_cast<QWidget*>(dialog));
            QVERIFY(dialog->bondingTree()->isVisible());
            QVERIFY(dialog->form()->amplDetectionMode->isVisible());
        }
    }
};

QTEST_MAIN(TestAnnotationDialogs)
#include "tst_annotationdialogs.moc"
