/*
 * Checks reading, writing, removing and save-as in FileStore on real files in temporary
 * directories. Refusals and failures arrive as hmi::Exception, which codeOf() turns into a number
 * to compare. The save-as prompt and the stored document are static and so outlive each store,
 * which is why the save-as test first writes a known document and clears the prompt afterwards.
 */
#include "base/filestore.h"

#include "base/exception.h"

#include "filesizelimit.h"

#include <QtTest>

#include <functional>

using hmi::FileStore;

namespace {
// Returns 0 if nothing was thrown; exceptions of other types pass through and fail the test.
int codeOf(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const hmi::Exception& e) {
        return e.code();
    }
    return 0;
}

// The marker keeps a file that can't be opened apart from an empty one.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class TestFileStore : public QObject
{
    Q_OBJECT
private slots:
    void readAndWriteWholeFiles()
    {
        QTemporaryDir dir;
        FileStore store;
        const QString empty = dir.filePath(QStringLiteral("empty"));
        store.write(empty, QByteArray());
        QVERIFY(QFileInfo(empty).isFile());
        QCOMPARE(store.read(empty), QByteArray());

        const QString path = dir.filePath(QStringLiteral("doc.xml"));
        store.write(path, "<a/>");
        store.write(path, "<b/>");
        QCOMPARE(store.read(path), QByteArray("<b/>"));
        QCOMPARE(store.fileName(), path);

        // A copied store takes over the remembered file name.
        const FileStore copy = store;
        QCOMPARE(copy.fileName(), path);
    }

    void refusals()
    {
        QTemporaryDir dir;
        FileStore store;
        const QString path = dir.filePath(QStringLiteral("a"));
        store.write(path, "a");

        QVERIFY(store.exists(dir.path()));
        QCOMPARE(codeOf([&] { store.read(dir.path()); }), int(hmi::ValueError));
        QCOMPARE(codeOf([&] { store.read(dir.filePath(QStringLiteral("missing"))); }), int(hmi::ValueError));
        // A refused precondition does not touch the file.
        QCOMPARE(store.fileName(), path);

        QCOMPARE(codeOf([&] { store.write(dir.path(), "x"); }), int(hmi::ValueError));
        QVERIFY(QFileInfo(dir.path()).isDir());

        QVERIFY(store.remove(path));
        QVERIFY(!store.remove(path));
        QVERIFY(!store.exists(path));
    }

    void failedWriteKeepsTheOldFile()
    {
        QTemporaryDir dir;
        FileStore store;
        const QString path = dir.filePath(QStringLiteral("prefs.xml"));
        store.write(path, "previous content");
        int code = 0;
        {
            // The limit object ends with this block, before the checks read the directory again.
            FileSizeLimit limit(64);
            code = codeOf([&] { store.write(path, QByteArray(64 * 1024, 'x')); });
        }
        QCOMPARE(code, int(hmi::InternalError));
        QCOMPARE(contents(path), QByteArray("previous content"));
        // A single entry shows that the failed write left no partial or temporary file behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("prefs.xml")});
    }

    // Save-as asks for the name; the document it wrote is the one remembered. A cancelled
    // question or a failed write writes nothing and keeps the document remembered before.
    void saveAsRemembersWhatItWrote_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("written");
        QTest::newRow("a name") << QStringLiteral("out.xml") << true;
        QTest::newRow("cancelled") << QString() << false;
        // A dot names the temporary directory itself, so the write is refused and an exception
        // comes out.
        QTest::newRow("a folder") << QStringLiteral(".") << false;
    }
    void saveAsRemembersWhatItWrote()
    {
        QFETCH(QString, answer);
        QFETCH(bool, written);
        QTemporaryDir dir;
        QStringList captions;
        FileStore::setSaveAsPrompt([&](const QString& caption) {
            captions << caption;
            return QString(dir.filePath(QStringLiteral("earlier.xml")));
        });
        FileStore store;
        QCOMPARE(store.saveXmlDocumentAs("<earlier/>", QStringLiteral("first")), dir.filePath("earlier.xml"));
        FileStore::setSaveAsPrompt([&](const QString& caption) {
            captions << caption;
            // An empty answer must stay an empty string, because filePath() would turn it into the
            // path of the directory.
            return answer.isEmpty() ? QString() : dir.filePath(answer);
        });
        QString path;
        const int code = codeOf([&] { path = store.saveXmlDocumentAs("<node/>", QStringLiteral("second")); });
        // The prompt refers to locals of this function, so it is cleared before the checks below,
        // which return early on failure.
        FileStore::setSaveAsPrompt(nullptr);

        QCOMPARE(captions, (QStringList{"first", "second"}));
        // Cancelling is no error: the code is 0 for a name and for a cancelled question, and
        // nonzero for the folder.
        QCOMPARE(code == 0, written || answer.isEmpty());
        QCOMPARE(FileStore::storedDocument(), written ? QByteArray("<node/>") : QByteArray("<earlier/>"));
        QCOMPARE(path.isEmpty(), !written);
        if (written)
            QCOMPARE(contents(path), QByteArray("<node/>"));
        // earlier.xml is there in every case; out.xml makes it two.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), written ? 2 : 1);
    }
};

QTEST_GUILESS_MAIN(TestFileStore)
#include "tst_filestore.moc"
