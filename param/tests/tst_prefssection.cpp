#include "param/prefssection.h"
#include "param/paramsys.h"
#include "param/startup.h"

#include "base/appmessagebox.h"
#include "base/filestore.h"
#include "base/messagebox.h"

#include <QtTest>

#include <QApplication>

using namespace hmi;
using namespace hmi::param;

namespace {
QSharedPointer<FileStore> store()
{
    return QSharedPointer<FileStore>::create();
}
} // namespace

class TestPrefsSection : public QObject
{
    Q_OBJECT

    QStringList m_boxes;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        registerParamCore();
        setMessageBoxPresenter([this](AppMessageBox& box) {
            m_boxes << box.text();
            return int(QMessageBox::Ok);
        });
    }
    void init()
    {
        QSettings().clear();
        QFile::remove(PrefsSectionBase::preferencesFilePath());
        QDir().mkpath(QFileInfo(PrefsSectionBase::preferencesFilePath()).path());
        m_boxes.clear();
    }

    void firstStartKeepsTheDefaults()
    {
        PrefsSectionBase prefs(nullptr, QStringLiteral("prefs"));
        prefs.loadPreferences(store());
        QCOMPARE(prefs.unitSystem().value(), 0);
        QVERIFY(!QSettings().contains(QLatin1String(PrefsSectionBase::settingsKey)));
    }

    void saveAndLoadRoundTrip()
    {
        {
            PrefsSectionBase prefs(nullptr, QStringLiteral("prefs"));
            prefs.unitSystem().setValue(1);
            prefs.savePreferences();
        }
        PrefsSectionBase prefs(nullptr, QStringLiteral("prefs"));
        QSignalSpy changed(&prefs.unitSystem(), &Param::signalChanged);
        prefs.loadPreferences(store());
        QCOMPARE(prefs.unitSystem().value(), 1);
        QCOMPARE(changed.count(), 1); // delivered by the load itself
    }

    void aFileIsConsumedOnceRead()
    {
        const QString path = PrefsSectionBase::preferencesFilePath();
        FileStore().write(path, "<prefs>\n <unitSystem value=\"1\"/>\n</prefs>\n");
        PrefsSectionBase prefs(nullptr, QStringLiteral("prefs"));
        prefs.loadPreferences(store());
        QCOMPARE(prefs.unitSystem().value(), 1);
        QVERIFY(!QFile::exists(path));
        prefs.savePreferences();
        QVERIFY(!QFile::exists(path)); // saved to the settings store, not to a file
        QVERIFY(QSettings().contains(QLatin1String(PrefsSectionBase::settingsKey)));
    }

    void aBadFileIsKeptAndReported()
    {
        const QString path = PrefsSectionBase::preferencesFilePath();
        FileStore().write(path, "<prefs><unitSystem value=\"1\"></prefs>");
        PrefsSectionBase prefs(nullptr, QStringLiteral("prefs"));
        prefs.loadPreferences(store());
        QCOMPARE(prefs.unitSystem().value(), 0);
        QVERIFY(QFile::exists(path)); // the user's preferences are not thrown away
        QTRY_VERIFY(!m_boxes.isEmpty());
        QTest::qWait(50);
        QVERIFY2(m_boxes.size() == 1, qPrintable(m_boxes.join(QLatin1String(" | "))));
    }

    void aFileInTheWorkingDirectoryIsIgnored()
    {
        QTemporaryDir dir;
        const QString previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        FileStore().write(dir.filePath(QStringLiteral("prefs.xml")), "<prefs><unitSystem value=\"1\"/></prefs>");
        PrefsSectionBase prefs(nullptr, QStringLiteral("prefs"));
        prefs.loadPreferences(store());
        QDir::setCurrent(previous);
        QCOMPARE(prefs.unitSystem().value(), 0);
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("prefs.xml"))));
    }

    void theSectionComesAndGoesWithTheTree()
    {
        Param root(nullptr, QStringLiteral("System"));
        Param* section = createRootSection(&root, QStringLiteral("prefs"));
        QCOMPARE(rootSection(), section);
        QCOMPARE(section->parentParam(), &root);
        QVERIFY(dynamic_cast<PrefsSectionBase*>(section));
        destroyRootSection();
        QCOMPARE(rootSection(), nullptr);
        QCOMPARE(root.childCount(), 0);
    }
};

QTEST_MAIN(TestPrefsSection)
#include "tst_prefssection.moc"
