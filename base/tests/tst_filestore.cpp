#include "base/filestore.h"

#include "base/exception.h"

#include <QtTest>

#include <csignal>
#include <functional>
#include <sys/resource.h>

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

// Lowers the largest file this process may write, so that writes fail even for root.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_saved{};
    void (*m_handler)(int);
};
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
