#include "base/filestore.h"

#include "base/exception.h"

#include "filesizelimit.h"

#include <QtTest>

#include <functional>

using hmi::FileStore;

namespace {
int codeOf(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const hmi::Exception& e) {
        return e.code();
    }
    return 0;
}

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
            FileSizeLimit limit(64);
            code = codeOf([&] { store.write(path, QByteArray(64 * 1024, 'x')); });
        }
        QCOMPARE(code, int(hmi::InternalError));
        QCOMPARE(contents(path), QByteArray("previous content"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("prefs.xml")});
    }
};

QTEST_GUILESS_MAIN(TestFileStore)
#include "tst_filestore.moc"
