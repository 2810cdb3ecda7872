// The window's import of reference A-scan CSV files: the limit of the list (refused
// before any dialog), the name a reference gets, the files refused and what a refusal
// leaves, the folder remembered, and the file read while the tree is not locked.

#include "windowtesting.h"

#include "model/document/referenceascanlist.h"
#include "ui/csvfile.h"
#include "ui/currentfileid.h"

#include <QAction>
#include <QStatusBar>

using namespace windowtest;
using hmi::model::ReferenceAScan;
using hmi::model::ReferenceAScanList;

namespace {

// Records whether the tree lock is held whenever a CSV file object gets a child (its
// progress dialog while it reads).
class LockProbe : public QObject
{
public:
    QList<bool> lockedWhileReading;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded && qobject_cast<hmi::ui::CsvFile*>(watched))
            lockedWhileReading << ParamSys::ownsLock();
        return false;
    }
};

} // namespace

class TestReferenceImport : public WindowFixture
{
    Q_OBJECT

    VorlanMainWindow* m_window = nullptr;
    QStringList m_asked;
    QString m_startFolder;
    QString m_answerPath;

    ReferenceAScanList* list() const
    {
        ParamSysLocker locker;
        auto* file = dynamic_cast<FileNode*>(FilesSection::instance()->tryChild(m_window->currentFileId()));
        return file ? file->config()->referenceAScans() : nullptr;
    }
    QStringList referenceNames() const
    {
        QStringList names;
        ParamSysLocker locker;
        for (Param* element : list()->children())
            names << dynamic_cast<ReferenceAScan*>(element)->displayName();
        return names;
    }
    // A reference file: the header block as the window's CSV files write it, then rows.
    QString writeReferenceFile(const QString& name, const QByteArray& rows)
    {
        const QString path = pathOf(name);
        {
            hmi::ui::CsvFile header(m_window->centralWidget());
            if (!header.save(path))
                return QString();
        }
        QFile file(path);
        if (!file.open(QIODevice::Append))
            return QString();
        file.write(rows);
        return path;
    }
    void importAnswering(const QString& path)
    {
        m_answerPath = path;
        m_window->slotOpenRefAScanFile();
    }

private slots:
    void init()
    {
        WindowFixture::init();
        m_asked.clear();
        m_window = newWindow(writeConfig(QStringLiteral("part.vlcfg")));
        hmi::ui::setFileDialogProvider([this](const hmi::ui::FileQuestion& question) {
            m_asked << question.caption + QLatin1Char('|') + question.filter;
            m_startFolder = question.startPath;
            return m_answerPath;
        });
    }

    void windowAnswersItsCurrentFile()
    {
        QWidget* inside = m_window->centralWidget();
        QVERIFY(!m_window->currentFileId().isEmpty());
        QCOMPARE(hmi::ui::currentFileIdOf(inside), m_window->currentFileId());
        m_window->closeFile();
        QCOMPARE(hmi::ui::currentFileIdOf(inside), QString());
    }

    void limitOfTheList_data()
    {
        QTest::addColumn<int>("present");
        QTest::addColumn<bool>("imported");
        QTest::newRow("99 present") << 99 << true;
        QTest::newRow("100 present") << 100 << false;
    }
    void limitOfTheList()
    {
        QFETCH(int, present);
        QFETCH(bool, imported);
        {
            ParamSysLocker locker(false);
            for (int i = 0; i < present; ++i)
                list()->addReference(QStringLiteral("r%1").arg(i), {1});
        }
        QCOMPARE(list()->elementCount(), present);
        importAnswering(writeReferenceFile(QStringLiteral("weld.csv"), "#Data type,Amplitude(%)\n100\n"));
        QCOMPARE(list()->elementCount(), imported ? present + 1 : present);
        QCOMPARE(m_asked.size(), imported ? 1 : 0);
        QCOMPARE(shownBoxes(), imported ? QStringList()
                                   : QStringList{"References A-Scan files imported limit (100) is already reached."});
    }

    // The command asks in the folder of the last import, names the reference after the
    // file up to its first dot and reads the first column's amplitudes.
    void importNamesAndReads()
    {
        const QString path =
            writeReferenceFile(QStringLiteral("a.b.csv"), "#Data type,Amplitude(%)\nLaw 1\n100,0\n50,0\n-100,0\n");
        QAction* command = m_window->actionRegistry()->action(QStringLiteral("file_openReferenceAScan"));
        QVERIFY(command->isEnabled());
        m_answerPath = path;
        command->trigger();
        QTRY_COMPARE(list()->elementCount(), 1);
        QCOMPARE(m_asked, QStringList{"Import Reference A-Scan CSV File|CSV files (*.csv)"});
        QCOMPARE(m_startFolder, qApp->property(hmi::ui::myFilesPathProperty).toString());
        QCOMPARE(referenceNames(), QStringList{"a"});
        {
            ParamSysLocker locker;
            QCOMPARE(dynamic_cast<ReferenceAScan*>(list()->children().first())->value(),
                     (QVector<short>{32767, 16384, -32767}));
        }
        QCOMPARE(m_window->statusBar()->currentMessage(),
                 QStringLiteral("Reference A-Scan file imported successfully, see A-Scan view properties panel."));
        QVERIFY(shownBoxes().isEmpty());
        // The same file again: a second reference of the same name, asked in its folder.
        importAnswering(path);
        QCOMPARE(referenceNames(), (QStringList{"a", "a"}));
        QCOMPARE(m_startFolder, QFileInfo(path).absolutePath());
    }

    void refusedAndSkippedFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<int>("added");
        QTest::addColumn<bool>("refused");
        QTest::newRow("no header") << QStringLiteral("plain") << QByteArray("100\n50\n") << 0 << true;
        QTest::newRow("unknown data format") << QStringLiteral("header") << QByteArray("#Data type,Volts\n100\n") << 0
                                             << true;
        QTest::newRow("older format version") << QStringLiteral("header")
                                              << QByteArray("#CSV format version,0\n100\n") << 0 << true;
        // What is no reference: no line gives a sample (the A-scan's own export of no law),
        // the samples say not what they are, or several frames run together (a sheet's
        // export).
        QTest::newRow("only text lines") << QStringLiteral("header") << QByteArray("#Data type,Amplitude(%)\nLaw 1\nabc,1\n")
                                         << 0 << true;
        QTest::newRow("no data type row") << QStringLiteral("header") << QByteArray("Law 1\n100\n50\n") << 0 << true;
        QTest::newRow("several frames") << QStringLiteral("header")
                                        << QByteArray("#Data type,Amplitude(%)\n#Frame,1,of,2\n100\n#Frame,2,of,2\n50\n")
                                        << 0 << true;
        QTest::newRow("one frame") << QStringLiteral("header")
                                   << QByteArray("#Data type,Amplitude(%)\n#Frame,1,of,1\n100\n50\n") << 1 << false;
        QTest::newRow("dialog cancelled") << QStringLiteral("cancel") << QByteArray() << 0 << false;
        QTest::newRow("file gone") << QStringLiteral("gone") << QByteArray() << 0 << false;
    }
    void refusedAndSkippedFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, rows);
        QFETCH(int, added);
        QFETCH(bool, refused);
        QString path = pathOf(QStringLiteral("ref.csv"));
        if (kind == QLatin1String("plain")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(rows);
        } else if (kind == QLatin1String("header")) {
            path = writeReferenceFile(QStringLiteral("ref.csv"), rows);
        } else if (kind == QLatin1String("cancel")) {
            path.clear();
        }
        importAnswering(path);
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(list()->elementCount(), added);
        if (added) {
            ParamSysLocker locker;
            QCOMPARE(dynamic_cast<ReferenceAScan*>(list()->children().first())->value(), (QVector<short>{32767, 16384}));
        }
        QCOMPARE(shownBoxes(), refused ? QStringList{QStringLiteral("File %1 cannot be opened. Only CSV Ref. A-Scan files "
                                                               "can be imported.")
                                                    .arg(path)}
                                  : QStringList());
        // The folder of a chosen file is remembered, even when the file is gone.
        hmi::ui::VlSettings settings;
        QCOMPARE(settings.value(QStringLiteral("lastdirectoryrefascan")).toString(),
                 kind == QLatin1String("cancel") ? QString() : m_directory->path());
    }

    // Reading shows a dialog and may take long: the tree stays unlocked meanwhile, and the
    // reference comes in one transaction after.
    void fileIsReadWithoutTheTreeLock()
    {
        const QString path = writeReferenceFile(QStringLiteral("weld.csv"), "#Data type,Amplitude(%)\n100\n");
        LockProbe probe;
        qApp->installEventFilter(&probe);
        int changes = 0;
        connect(list(), &Param::signalChanged, this, [&] { ++changes; });
        importAnswering(path);
        qApp->removeEventFilter(&probe);
        QVERIFY(!probe.lockedWhileReading.isEmpty());
        QVERIFY(!probe.lockedWhileReading.contains(true));
        QCOMPARE(list()->elementCount(), 1);
        QCOMPARE(changes, 1);
    }
};

QTEST_MAIN(TestReferenceImport)
#include "tst_referenceimport.moc"
