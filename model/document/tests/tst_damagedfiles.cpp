// Damaged files, loaded as the main window loads them: a small configuration file and a
// small data file made by the program's own writers, cut short at every length and
// changed at seeded random bytes. Each one loads, or is refused as a file error that
// names the file; none is reported as a defect of the program, none crashes it.

#include "documentfixture.h"

#include "base/versioncheck.h"

#include <QFile>
#include <QRandomGenerator>

using namespace documenttest;

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// The outcome of one trial load into file, as the main window's trial load makes it:
// loaded, and everything the load changed discarded again. Empty when the file loaded
// or was refused as a file error naming it.
QString trialLoad(FileNode* file, const QString& path)
{
    ParamSysLocker locker(false);
    try {
        file->load(path, false);
        ParamSys::discardPending();
        return QString();
    } catch (const VersionException& e) {
        ParamSys::discardPending();
        // A version is the file's own statement: newer ones are file errors, and older
        // ones are accepted outside a refusing scope.
        return e.code() == FileError ? QString() : QStringLiteral("version error %1: %2").arg(e.code()).arg(e.message());
    } catch (const Exception& e) {
        ParamSys::discardPending();
        if (e.code() != FileError)
            return QStringLiteral("code %1: %2").arg(e.code()).arg(e.message());
        if (!e.message().contains(QFileInfo(path).fileName()))
            return QStringLiteral("the file is not named: %1").arg(e.message());
        return QString();
    }
}

} // namespace

class TestDamagedFiles : public Fixture
{
    Q_OBJECT

    // Writes every damaged form of the file made by write, one after the other, and
    // fails with the first damaged form the loader mishandles.
    template <typename Write>
    void damage(const QString& name, Write write, int changes)
    {
        const QString original = pathOf(QStringLiteral("original_") + name);
        write(original);
        const QByteArray bytes = fileBytes(original);
        QVERIFY(bytes.size() > 0);
        // One node takes every damaged form in turn: each trial is undone, and the node
        // is left holding the original file.
        FileNode* file = addFile();
        file->load(original, false);
        const QString path = pathOf(name);

        // Every length near the start and the end, where the container keeps its header
        // and its index, and lengths a prime step apart between them: a trial load takes
        // milliseconds in the sanitizer build.
        const auto step = [&bytes](int length) { return length < 256 || length >= bytes.size() - 256 ? 1 : 61; };
        for (int length = 0; length < bytes.size(); length += step(length)) {
            writeBytes(path, bytes.left(length));
            const QString outcome = trialLoad(file, path);
            if (!outcome.isEmpty())
                QFAIL(qPrintable(QStringLiteral("cut to %1 of %2 bytes: %3").arg(length).arg(bytes.size()).arg(outcome)));
        }

        QRandomGenerator random(57);
        for (int change = 0; change < changes; ++change) {
            QByteArray damaged = bytes;
            const int count = 1 + int(random.bounded(4));
            QStringList where;
            for (int i = 0; i < count; ++i) {
                const int at = int(random.bounded(damaged.size()));
                damaged[at] = char(random.bounded(256));
                where << QString::number(at);
            }
            writeBytes(path, damaged);
            const QString outcome = trialLoad(file, path);
            if (!outcome.isEmpty())
                QFAIL(qPrintable(QStringLiteral("change %1 at %2: %3").arg(change).arg(where.join(QLatin1Char(','))).arg(outcome)));
        }
    }

private slots:
    void damagedConfigurationFile()
    {
        damage(QStringLiteral("damaged.vlcfg"), [](const QString& path) { addFile()->saveAs(path, false); }, 400);
    }

    void damagedDataFile()
    {
        damage(QStringLiteral("damaged.vldata"), [](const QString& path) { writeDataFile(addFile(), path); }, 400);
    }
};

QTEST_GUILESS_MAIN(TestDamagedFiles)
#include "tst_damagedfiles.moc"
