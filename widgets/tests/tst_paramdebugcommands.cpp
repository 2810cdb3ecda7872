// The debug window's commands over files of the model's writers, with real widgets of the
// window's kinds: every row names a slot, every command returns with no file open, the
// list commands, the folder re-save (asked first, a backup copy of each file, refusals
// counted), the XML export and its reload, the point export into the user's folder, the
// reference scenario, the workers and the stress run on their timers.

#include "model/document/tests/documentfixture.h"

#include "base/appmessagebox.h"
#include "base/filestore.h"
#include "base/messagebox.h"
#include "model/config/scanboundvalues.h"
#include "model/config/scannode.h"
#include "model/curves/itemmapparam.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/partnode.h"
#include "model/config/probelist.h"
#include "model/document/fileworkernode.h"
#include "param/paramtreemodel.h"
#include "ui/branding.h"
#include "widgets/debug/paramdebugcommands.h"
#include "widgets/debug/paramdebugwindow.h"
#include "widgets/debug/randomparamworker.h"
#include "widgets/itemdata.h"

#include <QAction>
#include <QApplication>
#include <QDataStream>
#include <QLabel>
#include <QMessageBox>
#include <QMetaMethod>
#include <QPointF>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextEdit>
#include <QTimer>
#include <QItemSelectionModel>
#include <QTreeView>

using namespace documenttest;
using hmi::widgets::DebugCommandRow;
using hmi::widgets::DebugPlace;
using hmi::widgets::ParamDebugCommands;

namespace {

// Global because a Qt message handler is a plain function and cannot carry a pointer to the test.
// init() empties it, so a test sees only its own lines.
QStringList debugLines;

// Keeps debug messages only. Warnings and other types are dropped without a trace while this
// handler is installed, so they do not show up in the output of a test either.
void collectDebugLines(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtDebugMsg)
        debugLines << text;
}

// The marker keeps a file that cannot be opened apart from an empty one, so comparing a missing
// file with empty contents fails and shows the reason.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The window's parts that the commands are given.
struct Window
{
    // The order of the members matters. The widgets are children of the window and must be
    // destroyed before it, or it would delete members as its children. The commands come last, so
    // they are made when all their parts exist and are gone before any part is.
    QWidget window;
    QTextEdit output{&window};
    QTreeView tree{&window};
    QTimer stress{&window};
    QLabel label{&window};
    QAction workerSwitch{&window};
    ParamDebugCommands commands{&window, &output, &tree, &stress, &label, &workerSwitch};

    // An action is not checkable unless told so, and theFilesWorker() works by checking and
    // unchecking this one.
    Window() { workerSwitch.setCheckable(true); }

    // Finds the slot by its full signature, such as "addWorker()", and runs it directly, so the
    // command has returned when run() does. No signal is involved, so a command that needs its
    // sender has to be started through a QAction. A failed check here ends run() but not the
    // calling test.
    void run(const QByteArray& slot)
    {
        const int index = commands.metaObject()->indexOfSlot(slot.constData());
        QVERIFY2(index >= 0, slot.constData());
        QVERIFY(commands.metaObject()->method(index).invoke(&commands, Qt::DirectConnection));
    }
};

// Counts the open file nodes. A test that starts without addFile() sees 0.
int fileCount()
{
    ParamSysLocker locker;
    return FilesSection::instance()->childCount();
}

double thicknessOf(FileNode* file)
{
    ParamSysLocker locker;
    return file->config()->part()->thickness()->value();
}

void setThickness(FileNode* file, double value)
{
    ParamSysLocker locker;
    file->config()->part()->thickness()->setValue(value);
}

} // namespace

// Stands in for the user: message boxes, the save prompt and debug output are caught by hooks set
// in init(), and each test sets the answers it wants before it runs a command through a Window.
// Afterwards it checks the questions and boxes recorded here, the files on disk and the model.
class TestParamDebugCommands : public Fixture
{
    Q_OBJECT

    QStringList m_boxes;
    QStringList m_questions;
    // Holds the default button of each question at the same index as its text in m_questions, so a
    // test can check that pressing Enter would not start a change.
    QList<int> m_questionDefaults;
    // The answer given to every question until the test changes it. With No as the start, a
    // command that asks first changes nothing unless the test says Yes.
    int m_answer = QMessageBox::No;
    QString m_saveAnswer;
    QString m_openAnswer;

    QString myFiles() const { return m_directory->filePath(QStringLiteral("My Files")); }

    // A configuration file written by a file node, its part's thickness set.
    QString writeConfiguration(const QString& folder, const QString& name, double thickness)
    {
        // The file node exists only to write the file and is removed again, so the folder has the
        // configuration while no file stays open. batchResave() checks this before it starts the
        // command.
        FileNode* file = addFile();
        setThickness(file, thickness);
        const QString path = QDir(folder).filePath(name);
        file->saveAs(path, false);
        ParamSysLocker locker;
        FilesSection::instance()->removeElement(file);
        return path;
    }

private slots:
    void init()
    {
        Fixture::init();
        m_boxes.clear();
        m_questions.clear();
        m_questionDefaults.clear();
        m_answer = QMessageBox::No;
        m_saveAnswer.clear();
        m_openAnswer.clear();
        debugLines.clear();
        // The folder is made here for the tests that save into it; exportScanPoints() points the
        // property at a missing folder when it wants the failure.
        QDir().mkpath(myFiles());
        qApp->setProperty(hmi::ui::myFilesPathProperty, myFiles());
        // Answers in place of showing a box, since a modal box would wait for a user and block the
        // run. Questions and plain messages are kept apart, so a test can require that no message
        // came up while a question was expected.
        hmi::setMessageBoxPresenter([this](hmi::AppMessageBox& box) {
            if (box.icon() == QMessageBox::Question) {
                m_questions << box.text();
                m_questionDefaults << int(box.standardButton(box.defaultButton()));
                return m_answer;
            }
            m_boxes << box.text();
            return int(QMessageBox::Ok);
        });
        // Ignores what the command suggests and returns the path the test has set. An empty answer
        // stands for a cancelled prompt.
        FileStore::setSaveAsPrompt([this](const QString&) { return m_saveAnswer; });
        qInstallMessageHandler(collectDebugLines);
    }
    void cleanup()
    {
        // The presenter and the prompt hold a pointer to this test and the handler writes to
        // debugLines, so all three are taken out before the fixture is torn down.
        qInstallMessageHandler(nullptr);
        FileStore::setSaveAsPrompt(nullptr);
        hmi::setMessageBoxPresenter(nullptr);
        Fixture::cleanup();
    }

    // No file open: every command returns (nothing escapes), the stress run stops.
    void everyCommandReturnsWithoutAFile_data()
    {
        QTest::addColumn<QByteArray>("slot");
        QSet<QByteArray> seen;
        for (const DebugCommandRow& row : ParamDebugCommands::rows()) {
            // Rows without a slot have nothing to run. Several rows may share a slot, as the eight
            // list entries share addListElement(), and each slot needs to run only once.
            if (row.slot && !seen.contains(row.slot)) {
                seen.insert(row.slot);
                QTest::newRow(row.slot) << QByteArray(row.slot);
            }
        }
        // The timer's slot has no row in the table, so the loop above does not bring it in.
        QTest::newRow("stressTick()") << QByteArray("stressTick()");
    }
    void everyCommandReturnsWithoutAFile()
    {
        QFETCH(QByteArray, slot);
        QCOMPARE(fileCount(), 0);
        Window w;
        // An empty path is what a cancelled file dialog gives, so a command that asks for a file
        // goes no further and no dialog opens.
        w.commands.setOpenFileProvider([](QWidget*, const QString&) { return QString(); });
        // The timer has to be running for the last check to mean anything: a tick without a file
        // must stop it. The interval of one second keeps it from firing by itself during the short
        // test.
        w.stress.start(1000);
        try {
            // This command takes the class from the text of the action that triggered it, so it is
            // reached through a signal. run() would call it without a sender.
            if (slot == "addListElement()") {
                QAction entry(ParamDebugCommands::listElementClasses().front());
                QObject::connect(&entry, SIGNAL(triggered()), &w.commands, SLOT(addListElement()));
                entry.trigger();
            } else {
                w.run(slot);
            }
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        // Delivers what the command has queued while the window still exists, so a late call runs
        // inside the test too.
        QCoreApplication::processEvents();
        if (slot == "stressTick()")
            QVERIFY(!w.stress.isActive());
    }

    // Every row names a slot of the commands, every command has a row; the first three
    // entries of M1 are B10, B9 and B11; M3 lists the model's class names, probes first.
    void rowsNameTheCommands()
    {
        const QMetaObject& meta = ParamDebugCommands::staticMetaObject;
        QSet<QByteArray> named;
        QMap<int, QByteArray> buttons;
        QList<QByteArray> m1;
        QStringList m3;
        for (const DebugCommandRow& row : ParamDebugCommands::rows()) {
            // A row without a slot is a separator: it may stand only in a menu and has no text. In
            // menu 3 it is noted as "|", so the comparison at the end also fixes where it stands.
            if (!row.slot) {
                QVERIFY(!row.text && row.place == DebugPlace::Menu);
                if (row.index == 3)
                    m3 << QStringLiteral("|");
                continue;
            }
            QVERIFY2(meta.indexOfSlot(row.slot) >= 0, row.slot);
            QVERIFY(row.text && *row.text);
            named.insert(row.slot);
            if (row.place == DebugPlace::Button) {
                QVERIFY(row.index >= 5 && row.index <= 12);
                // Each button carries exactly one command. insert() would silently replace an
                // earlier one, so a second row for the same button has to be caught before it.
                QVERIFY(!buttons.contains(row.index));
                buttons.insert(row.index, row.slot);
            } else if (row.index == 1) {
                m1 << row.slot;
            } else if (row.index == 3) {
                QCOMPARE(QByteArray(row.slot), QByteArray("addListElement()"));
                m3 << QString::fromLatin1(row.text);
            }
            QVERIFY(row.place == DebugPlace::Button || (row.index >= 1 && row.index <= 8 && row.index != 5));
        }
        // QMap returns its keys sorted, so this compares the set of buttons, whatever order the
        // rows have. Together with the check above, each button from 5 to 12 has one row.
        QCOMPARE(buttons.keys(), (QList<int>{5, 6, 7, 8, 9, 10, 11, 12}));
        QCOMPARE(m1.mid(0, 3), (QList<QByteArray>{buttons[10], buttons[9], buttons[11]}));
        // Starts at methodOffset() to leave out inherited slots such as deleteLater(). A new slot
        // without a row in the table fails here; stressTick() is left out because the timer calls
        // it.
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            const QMetaMethod method = meta.method(i);
            if (method.methodType() == QMetaMethod::Slot && method.name() != "stressTick")
                QVERIFY2(named.contains(method.methodSignature()), method.methodSignature().constData());
        }
        // Builds the menu from the model's own tables: the four probe kinds, the separator, then
        // the scan kinds in the order of scanKindRows. A kind added to the model must get its menu
        // entry at the matching place.
        QStringList expected;
        for (int kind = 1; kind <= 4; ++kind)
            expected << probeTypeClassName(hmi::param::ProbeKind(kind));
        expected << QStringLiteral("|");
        for (const ScanKindRow& row : scanKindRows)
            expected << QLatin1String(row.className);
        QCOMPARE(m3, expected);
    }

    // An M3 entry adds an element of the class its text names to the list of its group.
    void listEntriesAddTheirClass_data()
    {
        QTest::addColumn<int>("entry");
        for (int i = 0; i < 8; ++i)
            QTest::newRow(qPrintable(ParamDebugCommands::listElementClasses()[size_t(i)])) << i;
    }
    void listEntriesAddTheirClass()
    {
        QFETCH(int, entry);
        FileNode* file = addFile();
        // Entries 0 to 3 are probe classes and 4 to 7 are scan classes, so entry 4 is the first
        // one that goes to the scan list.
        const bool scans = entry >= 4;
        // Both branches are cast to ListParam because the two sides of a conditional expression
        // need a common type. It takes no lock itself; names() holds one while it calls it.
        const auto list = [&]() -> ListParam* {
            return scans ? static_cast<ListParam*>(file->config()->scans())
                         : static_cast<ListParam*>(file->config()->probes());
        };
        const auto names = [&] {
            ParamSysLocker locker;
            QStringList classes;
            for (Param* element : list()->children())
                classes << element->className();
            return classes;
        };
        const QStringList before = names();
        const QString className = ParamDebugCommands::listElementClasses()[size_t(entry)];
        Window w;
        // The text of the action is the only thing that tells the command which class to add, so
        // it must be the class name exactly.
        QAction action(className);
        QObject::connect(&action, SIGNAL(triggered()), &w.commands, SLOT(addListElement()));
        action.trigger();
        const QStringList after = names();
        // The whole list is compared, so the new element must come last and the earlier ones must
        // keep their class and order.
        QCOMPARE(after, before + QStringList{className});
        QVERIFY(m_boxes.isEmpty());
    }

    // Resetting a list leaves one element; an empty list gets one of the default class.
    void resetLists_data()
    {
        QTest::addColumn<bool>("scans");
        QTest::addColumn<int>("before");
        QTest::newRow("three scans") << true << 3;
        QTest::newRow("no scans") << true << 0;
        QTest::newRow("three probes") << false << 3;
    }
    void resetLists()
    {
        QFETCH(bool, scans);
        QFETCH(int, before);
        FileNode* file = addFile();
        const auto list = [&]() -> ListParam* {
            return scans ? static_cast<ListParam*>(file->config()->scans())
                         : static_cast<ListParam*>(file->config()->probes());
        };
        {
            ParamSysLocker locker;
            // The minimum is lowered first so that the row with no scans can really empty the
            // list. The count is checked again before the command runs.
            list()->setMinimumCount(0);
            list()->resize(uint(before), QString());
        }
        {
            ParamSysLocker locker;
            QCOMPARE(list()->elementCount(), before);
        }
        Window w;
        w.run(scans ? "resetScanList()" : "resetProbeList()");
        ParamSysLocker locker;
        QCOMPARE(list()->elementCount(), 1);
        // A list of three and an empty one must end the same way, with one element of the list's
        // default class.
        QCOMPARE(list()->childAt(0)->className(), list()->elementTypeName());
    }

    // The folder re-save asks first (folder and count, No by default), copies each file
    // to <name>.bak before writing it, leaves a file with an older copy and a file that
    // does not load as they are, and reports the counts.
    void batchResave_data()
    {
        QTest::addColumn<QStringList>("configurations");
        QTest::addColumn<bool>("broken");
        QTest::addColumn<bool>("olderBackup");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("report");
        QTest::newRow("no matching files") << QStringList() << false << false << int(QMessageBox::Yes)
                                           << "0 files re-saved, 0 invalid configurations, 0 failed";
        QTest::newRow("answered no") << QStringList{"a.vlcfg", "b.vlcfg"} << true << false << int(QMessageBox::No)
                                     << QString();
        QTest::newRow("answered yes") << QStringList{"a.vlcfg", "b.vlcfg"} << true << false << int(QMessageBox::Yes)
                                      << "2 files re-saved, 0 invalid configurations, 1 failed";
        QTest::newRow("an older backup") << QStringList{"a.vlcfg", "b.vlcfg"} << false << true
                                         << int(QMessageBox::Yes)
                                         << "1 files re-saved, 0 invalid configurations, 1 failed";
    }
    void batchResave()
    {
        QFETCH(QStringList, configurations);
        QFETCH(bool, broken);
        QFETCH(bool, olderBackup);
        QFETCH(int, answer);
        QFETCH(QString, report);
        const QString folder = m_directory->filePath(QStringLiteral("resave"));
        QVERIFY(QDir().mkpath(folder));
        QMap<QString, QByteArray> before;
        // The size is taken before the new name is added to the map, so a.vlcfg gets the thickness
        // 40.0 and b.vlcfg 41.0. The last part of the test relies on 41.0. The bytes are kept for
        // comparison with the file and its copy.
        for (const QString& name : configurations)
            before[name] = contents(writeConfiguration(folder, name, 40.0 + before.size()));
        // The command is given a file and works on that file's folder. This one has another
        // ending, so it serves as the choice but must not be counted: with no configurations the
        // report says 0 files.
        const QString notes = QDir(folder).filePath(QStringLiteral("notes.txt"));
        QFile(notes).open(QIODevice::WriteOnly);
        if (broken) {
            QFile damaged(QDir(folder).filePath(QStringLiteral("c.vlcfg")));
            QVERIFY(damaged.open(QIODevice::WriteOnly));
            damaged.write("not a configuration");
            damaged.close();
            // The damaged file is entered as well, so the question must name 3 files. After Yes
            // the report has 2 re-saved and 1 failed.
            before[QStringLiteral("c.vlcfg")] = "not a configuration";
        }
        const QString olderCopy = QDir(folder).filePath(QStringLiteral("a.vlcfg.bak"));
        // The copy from an earlier run must not be overwritten, so a.vlcfg counts as failed and
        // only b.vlcfg is re-saved: 1 and 1 in the report.
        if (olderBackup) {
            QFile older(olderCopy);
            QVERIFY(older.open(QIODevice::WriteOnly));
            older.write("older");
        }
        QCOMPARE(fileCount(), 0);

        m_answer = answer;
        Window w;
        QStringList captions;
        // Returns the file only if the dialog's parent is the window, and a cancel otherwise, so a
        // wrong parent shows up as missing results. The captions are collected to check that the
        // dialog opens once.
        w.commands.setOpenFileProvider([&](QWidget* parent, const QString& caption) {
            captions << caption;
            return parent == &w.window ? notes : QString();
        });
        w.run("batchResave()");

        QCOMPARE(captions.size(), 1);
        // With no matching file there is nothing to confirm, so the command must go straight to
        // its report of zeros.
        if (before.isEmpty()) {
            QVERIFY(m_questions.isEmpty());
        } else {
            QCOMPARE(m_questions.size(), 1);
            QVERIFY(m_questions.first().contains(QDir::toNativeSeparators(folder)));
            QVERIFY(m_questions.first().contains(QString::number(before.size())));
            QCOMPARE(m_questionDefaults, QList<int>{int(QMessageBox::No)});
        }
        QCOMPARE(m_boxes, report.isEmpty() ? QStringList() : QStringList{report});
        const bool written = answer == QMessageBox::Yes;
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            const QString path = QDir(folder).filePath(it.key());
            const QString backup = path + QStringLiteral(".bak");
            // The refused file keeps its bytes, and so does its older copy. It skips the checks
            // below, which expect a copy with the current contents.
            if (olderBackup && it.key() == QLatin1String("a.vlcfg")) {
                QCOMPARE(contents(path), it.value());
                QCOMPARE(contents(backup), QByteArray("older"));
                continue;
            }
            // Holds for the damaged file too: the copy is made before the file is loaded, so
            // c.vlcfg has a .bak after Yes even though it failed.
            QCOMPARE(QFile::exists(backup), written);
            if (written)
                QCOMPARE(contents(backup), it.value());
            // The bytes of a file that was re-saved are not compared, since writing it anew may
            // change them; its values are read back below instead. Files after No and the damaged
            // one must be untouched.
            if (!written || it.key() == QLatin1String("c.vlcfg"))
                QCOMPARE(contents(path), it.value());
        }
        // What was written back still loads with its values.
        if (written && before.contains(QStringLiteral("b.vlcfg"))) {
            FileNode* reread = addFile();
            reread->load(QDir(folder).filePath(QStringLiteral("b.vlcfg")), false);
            QCOMPARE(thicknessOf(reread), 41.0);
        }
        // The one open file is the one this test has just loaded, so the command itself must have
        // closed all the files it worked on.
        QCOMPARE(fileCount(), written && before.contains(QStringLiteral("b.vlcfg")) ? 1 : 0);
    }

    // The "files" row exported, then read back: No keeps the changed value, Yes reads the
    // stored one, and a file no longer open comes back as a new file node of its name.
    void exportAndReloadTheFiles()
    {
        FileNode* file = addFile();
        setThickness(file, 42.5);
        const QString name = file->objectName();
        Window w;
        Param* root = nullptr;
        {
            ParamSysLocker locker;
            root = locker.root();
        }
        auto* model = new ParamTreeModel(root, &w.tree);
        w.tree.setModel(model);
        bool ok = false;
        const QModelIndex filesRow = model->indexForPath(QStringLiteral("files"), &ok);
        QVERIFY(filesRow.isValid());
        // The export works on the current row, which has to be set by hand. NoUpdate moves the
        // current row without selecting it.
        w.tree.selectionModel()->setCurrentIndex(filesRow, QItemSelectionModel::NoUpdate);
        QVERIFY(ok);
        m_saveAnswer = m_directory->filePath(QStringLiteral("files.xml"));
        w.run("exportCurrentNodeXml()");
        QVERIFY(m_boxes.isEmpty());
        // The exported file must be the same bytes as the stored document, which is what
        // reloadStoredFiles() reads later.
        QCOMPARE(contents(m_saveAnswer), FileStore::storedDocument());
        QVERIFY(FileStore::storedDocument().contains("42.5"));

        // Moves the model away from the stored 42.5, so the two answers can be told apart: No must
        // leave 10.0 and Yes must bring 42.5 back.
        setThickness(file, 10.0);
        m_answer = QMessageBox::No;
        w.run("reloadStoredFiles()");
        QCOMPARE(m_questions.size(), 1);
        QVERIFY(m_questions.first().startsWith(name));
        QCOMPARE(m_questionDefaults, QList<int>{int(QMessageBox::No)});
        QCOMPARE(thicknessOf(file), 10.0);

        m_answer = QMessageBox::Yes;
        w.run("reloadStoredFiles()");
        QCOMPARE(thicknessOf(file), 42.5);

        {
            // The lock sits in its own block so that it is released before the reload runs.
            ParamSysLocker remove;
            FilesSection::instance()->removeElement(file);
        }
        w.run("reloadStoredFiles()");
        // Still the two questions from the runs before: a file that is no longer open has no
        // values to lose, so it comes back without being asked about.
        QCOMPARE(m_questions.size(), 2);
        QCOMPARE(fileCount(), 1);
        ParamSysLocker read;
        auto* back = dynamic_cast<FileNode*>(FilesSection::instance()->child(name));
        QVERIFY(back);
        QCOMPARE(back->config()->part()->thickness()->value(), 42.5);
        QVERIFY(m_boxes.isEmpty());
    }

    // The first file's configuration exported; a cancelled name saves nothing.
    void exportTheFirstFile_data()
    {
        QTest::addColumn<bool>("named");
        QTest::newRow("a name") << true;
        QTest::newRow("cancelled") << false;
    }
    void exportTheFirstFile()
    {
        QFETCH(bool, named);
        FileNode* file = addFile();
        setThickness(file, 17.25);
        Window w;
        m_saveAnswer = named ? m_directory->filePath(QStringLiteral("config.xml")) : QString();
        w.run("exportFirstFileXml()");
        // Checks both rows at once: the file exists if a name was given and is absent after a
        // cancel, when the output text must say so instead.
        QCOMPARE(QFile::exists(m_directory->filePath(QStringLiteral("config.xml"))), named);
        QCOMPARE(w.output.toPlainText().startsWith(QStringLiteral("The configuration was not saved")), !named);
        if (named) {
            XmlContext read;
            read.setContent(contents(m_saveAnswer));
            // The export must be a document that can be parsed, with the configuration as its root
            // element and not the file node around it.
            QCOMPARE(read.document().documentElement().tagName(), QStringLiteral("config"));
            QVERIFY(contents(m_saveAnswer).contains("17.25"));
        }
    }

    // The points go into the user's files folder as the stream form; a folder that cannot
    // take the file is reported, and nothing goes elsewhere.
    void exportScanPoints_data()
    {
        QTest::addColumn<bool>("folderExists");
        QTest::newRow("the user's folder") << true;
        QTest::newRow("no such folder") << false;
    }
    void exportScanPoints()
    {
        QFETCH(bool, folderExists);
        FileNode* file = addFile();
        QVector<hmi::Vector2> points;
        {
            ParamSysLocker locker;
            auto* list = scanOf(file->config()->scans()->childAt(0))->childAs<LawSamplePointList>(SamplePointsChild);
            // The points are brought up to date and copied before the command runs, so they can be
            // written out again below and compared with the exported bytes.
            list->refresh();
            points = list->first();
        }
        // The missing folder lies inside the test's directory but is not created, so opening the
        // file there fails.
        const QString folder = folderExists ? myFiles() : m_directory->filePath(QStringLiteral("missing/folder"));
        qApp->setProperty(hmi::ui::myFilesPathProperty, folder);
        const QString relative = QDir::current().filePath(QLatin1String(ParamDebugCommands::scanPointsFileName));
        // The name must be free in the working directory beforehand, or the same check after the
        // command could not show that nothing was written there.
        QVERIFY(!QFile::exists(relative));
        Window w;
        w.run("exportScanPoints()");
        QVERIFY(!QFile::exists(relative));
        const QString path = QDir(folder).filePath(QLatin1String(ParamDebugCommands::scanPointsFileName));
        QCOMPARE(QFile::exists(path), folderExists);
        QCOMPARE(m_boxes.size(), folderExists ? 0 : 1);
        if (!folderExists) {
            QVERIFY(m_boxes.first().contains(QDir::toNativeSeparators(path)));
            return;
        }
        QByteArray expected;
        QDataStream stream(&expected, QIODevice::WriteOnly);
        // The stream's byte form depends on its version, so the test has to fix the same one as
        // the exported form.
        stream.setVersion(QDataStream::Qt_4_8);
        // The first point is written as two 32-bit integers and the others as pairs of doubles.
        // Three points therefore take 8 + 16 + 16 = 40 bytes, and a reader has to treat the first
        // one differently.
        for (int i = 0; i < points.size(); ++i) {
            if (i == 0)
                stream << qint32(points[0].x()) << qint32(points[0].y());
            else
                stream << QPointF(points[i].x(), points[i].y());
        }
        QCOMPARE(contents(path), expected);
    }

    // The reference scenario's angles against Snell's law; out of mode 0 only a warning.
    void referenceConfiguration_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("mode 0") << 0;
        QTest::newRow("mode 1") << 1;
    }
    void referenceConfiguration()
    {
        QFETCH(int, mode);
        FileNode* file = addFile();
        int probes = 0;
        {
            ParamSysLocker locker;
            file->config()->validationMode()->setValue(ValidationModeLeaf::Mode(mode));
            // Kept for the other mode, in which the command may only warn: the number of probes
            // must then be the same as before.
            probes = file->config()->probes()->elementCount();
        }
        Window w;
        w.run("referenceConfigurationCheck()");
        QTest::qWait(50); // the queued warning
        const QStringList results = debugLines.filter(QStringLiteral("reference configuration:"));
        if (mode != 0) {
            QCOMPARE(m_boxes.size(), 1);
            QVERIFY(results.isEmpty());
            ParamSysLocker locker;
            QCOMPARE(file->config()->probes()->elementCount(), probes);
            return;
        }
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(results.size(), 2);
        for (const QString& line : results)
            QVERIFY2(line.contains(QStringLiteral(" ok ")), qPrintable(line));
        // There are two result lines but four blocks of derived values, so the counts are checked
        // separately.
        QCOMPARE(debugLines.filter(QStringLiteral("--- derived values ---")).size(), 4);
    }

    // The wedge's documents of the passes with the first pass's values read as the first.
    void wedgeSerialisation()
    {
        addFile();
        Window w;
        w.run("wedgeSerialisationCheck()");
        // The pattern is tied to the start of the line, so other output that mentions a pass is
        // left out. The whole list is compared, and a missing, extra or reordered pass fails.
        const QStringList results = debugLines.filter(QRegularExpression(QStringLiteral("^pass \\d")));
        QCOMPARE(results, (QStringList{"pass 1 differs", "pass 2 same", "pass 3 differs", "pass 4 same",
                                       "pass 5 differs"}));
    }

    // The item map check leaves key items with points in the first scan's amplitude
    // curves, says how many each holds, and stamps the map anew.
    void itemMapCheck()
    {
        FileNode* file = addFile();
        // Takes no lock itself, so every use below happens while a ParamSysLocker is held.
        const auto map = [file] {
            return scanOf(file->config()->scans()->childAt(0))->childAs<ItemMapParam>(SampledCurvesChild);
        };
        quint64 before = 0;
        {
            ParamSysLocker locker;
            // Item 0 must be absent at the start, so that a filled map afterwards comes from the
            // command. The serial is kept to show that the map was stamped again.
            QVERIFY(!map()->contains(0));
            before = map()->serial();
        }
        Window w;
        w.run("itemMapCheck()");
        ParamSysLocker locker;
        QVERIFY(map()->serial() > before);
        const QStringList lines = debugLines.filter(QRegularExpression(QStringLiteral("^item \\d+ holds")));
        // Without this check a command that printed nothing would pass, as the loop would have no
        // line to look at.
        QVERIFY(!lines.isEmpty());
        for (const QString& line : lines) {
            // Takes the second word: "item 3 holds 12 points" gives 3. The line is then built
            // again from the map's own number of points and must match in full.
            const int id = line.section(QLatin1Char(' '), 1, 1).toInt();
            QVERIFY2(map()->contains(id), qPrintable(line));
            const int points = map()->item(id)->points().size();
            QVERIFY(points > 0);
            QCOMPARE(line, QStringLiteral("item %1 holds %2 points").arg(id).arg(points));
        }
    }

    void newFileCheck()
    {
        Window w;
        w.run("newFileCheck()");
        QCOMPARE(w.output.toPlainText(), QStringLiteral("A new file with a probe and a scan was added."));
        // The test opens no file itself, so the one counted here is the one the command made.
        QCOMPARE(fileCount(), 1);
    }

    // Six adds leave five workers; removes take the last made first.
    void addAndRemoveWorkers()
    {
        Window w;
        // The sixth call goes past the limit and must add nothing, so both the count and the label
        // stay at 5.
        for (int i = 0; i < 6; ++i)
            w.run("addWorker()");
        QCOMPARE(w.commands.workerCount, 5);
        QCOMPARE(w.label.text(), QStringLiteral("5 workers"));
        // A QPointer turns null when its object is deleted, so the checks below can tell which
        // workers are gone without touching a deleted one. They run without an event loop in
        // between, so removeWorker() has to delete at once.
        QList<QPointer<hmi::widgets::RandomParamWorker>> made;
        for (auto* worker : w.commands.workers)
            made << worker;
        for (int i = 0; i < 5; ++i)
            QCOMPARE(made[i]->objectName(), QStringLiteral("worker %1").arg(i));
        w.run("removeWorker()");
        QVERIFY(!made[4]);
        QVERIFY(made[3]);
        // Four workers are left, so the fifth call finds none and must leave the count at 0
        // instead of going below it.
        for (int i = 0; i < 5; ++i)
            w.run("removeWorker()");
        QCOMPARE(w.commands.workerCount, 0);
        QCOMPARE(w.label.text(), QStringLiteral("0 workers"));
        for (const auto& worker : made)
            QVERIFY(!worker);
    }

    // A stress run turns mode 0 into 1 on its first tick and then pokes the worker; two
    // toggles leave the timer stopped and disconnected.
    void stressRun()
    {
        FileNode* file = addFile();
        const auto mode = [file] {
            ParamSysLocker locker;
            return int(file->config()->validationMode()->value());
        };
        QCOMPARE(mode(), 0);
        // Taken before the run starts, as the check below needs a later value to compare with; the
        // worker may already have had requests.
        const quint64 requests = file->worker()->updateRequests();
        Window w;
        // A fixed seed makes the random choices of the run the same each time.
        w.commands.setSeed(3);
        w.run("toggleStress()");
        QVERIFY(w.stress.isActive());
        // A single-shot timer fires once per start, so the run goes on only because it is started
        // again after a tick.
        QVERIFY(w.stress.isSingleShot());
        QTRY_COMPARE_WITH_TIMEOUT(mode(), 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(file->worker()->updateRequests() > requests, 5000);
        w.run("toggleStress()");
        QVERIFY(!w.stress.isActive());
        {
            // Mode 0 is put back because a tick would turn it into 1 again. The timer is then
            // started by hand: if the slot were still connected, the mode would change within the
            // 50 ms.
            ParamSysLocker locker;
            file->config()->validationMode()->setValue(ValidationModeLeaf::Mode(0));
        }
        w.stress.start(0);
        QTest::qWait(50);
        QCOMPARE(mode(), 0);
    }

    // The window the program opens carries every command's button; a window closed in the
    // middle of a stress run with a live worker stops both before its widgets go.
    void theWindowCarriesTheCommands()
    {
        addFile();
        auto* window = hmi::widgets::newParamDebugWindow();
        // Watched through a QPointer, so the test can see after the deletion that the timer went
        // with the window.
        QPointer<QTimer> timer = window->stressTimer();
        for (const DebugCommandRow& row : ParamDebugCommands::rows()) {
            if (row.place != DebugPlace::Button)
                continue;
            QPushButton* button = window->button(row.index);
            QVERIFY2(button, row.text);
            QCOMPARE(button->text(), QString::fromUtf8(row.text));
        }
        // Button 5 adds a worker and button 7 starts the stress run, so the window is deleted
        // while both are active. A tick or a worker that reached a widget already gone would show
        // up here.
        window->button(5)->click();
        QCOMPARE(window->workerCountLabel()->text(), QStringLiteral("1 workers"));
        window->button(7)->click();
        QVERIFY(timer->isActive());
        delete window;
        QVERIFY(timer.isNull());
    }

    // The switch entry sets the worker's binding switch; the invoked method runs queued.
    void theFilesWorker()
    {
        FileNode* file = addFile();
        Window w;
        const auto switched = [file] {
            ParamSysLocker locker;
            return file->worker()->bindingEnabled()->value();
        };
        // Goes on, off and on again, so both directions are seen whatever the switch held at
        // first. The action is set before the command runs, because the command copies the
        // action's state to the worker.
        for (bool checked : {true, false, true}) {
            w.workerSwitch.setChecked(checked);
            w.run("toggleWorkerSwitch()");
            QCOMPARE(switched(), checked);
        }
        const quint64 cycles = file->worker()->cycleCount();
        w.run("invokeWorkerMethod()");
        // Nothing has handled events since the command, so a queued call cannot have run yet; a
        // direct call would already have raised the count. The wait below lets the event loop
        // deliver it.
        QCOMPARE(file->worker()->cycleCount(), cycles);
        QTRY_VERIFY_WITH_TIMEOUT(file->worker()->cycleCount() > cycles, 5000);
    }
};

// The commands work on real widgets, so the program needs the QApplication this makes. The moc
// include follows because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestParamDebugCommands)
#include "tst_paramdebugcommands.moc"
