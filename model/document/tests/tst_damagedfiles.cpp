// Damaged files, loaded as the main window loads them: a small configuration file and a
// small data file made by the program's own writers, cut short at every length and
// changed at seeded random bytes. Each one loads, or is refused as a file error that
// names the file; none is reported as a defect of the program, none crashes it.

#include "documentfixture.h"

#include "base/tests/testparts.h"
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

// The file each damaged form is written to, kept open. Rewritten in place and then cut to
// its length: a file cut to nothing on every try would have the file system write it out
// each time (as it does for files replaced that way), and a buffer per try would cost
// more than the try under the address sanitizer.
class DamagedFile
{
public:
    explicit DamagedFile(const QString& path)
        : m_file(path)
    {
        m_open = m_file.open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    }
    bool isOpen() const { return m_open; }
    bool write(const char* bytes, qint64 length)
    {
        return m_file.seek(0) && m_file.write(bytes, length) == length && m_file.resize(length);
    }

private:
    QFile m_file;
    bool m_open = false;
};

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

// Which damaged forms of a file one row tries: the cuts of every length or of every
// other length from a first one, or a stretch of the seeded random changes.
struct DamageRange
{
    bool cuts = true;
    // The first length cut to, or the first change tried.
    int first = 0;
    // Cuts: the step between lengths; changes: how many are tried.
    int count = 1;
};
Q_DECLARE_METATYPE(DamageRange)

class TestDamagedFiles : public Fixture
{
    Q_OBJECT

    static constexpr int changes = 2000;
    static constexpr int changesPerRow = 125;

    // Writes the damaged forms of the file made by write that range names, one after the
    // other, and fails with the first damaged form the loader mishandles.
    template <typename Write>
    void damage(const QString& name, Write write, const DamageRange& range)
    {
        const QString original = pathOf(QStringLiteral("original_") + name);
        write(original);
        const QByteArray bytes = fileBytes(original);
        QVERIFY(bytes.size() > 0);
        // One new node takes every damaged form in turn, as the main window's trial load
        // takes a file into a new node: each trial is undone, leaving the node new.
        FileNode* file = addFile();
        const QString path = pathOf(name);
        DamagedFile damaged(path);
        QVERIFY(damaged.isOpen());

        if (range.cuts) {
            for (int length = range.first; length < bytes.size(); length += range.count) {
                QVERIFY(damaged.write(bytes.constData(), length));
                const QString outcome = trialLoad(file, path);
                if (!outcome.isEmpty())
                    QFAIL(qPrintable(QStringLiteral("cut to %1 of %2 bytes: %3").arg(length).arg(bytes.size()).arg(outcome)));
            }
            return;
        }

        // Every row draws the whole sequence from the start, so that each change is the
        // same whichever row tries it; each change is undone before the next.
        QRandomGenerator random(57);
        QByteArray changed = bytes;
        const int end = qMin(range.first + range.count, changes);
        for (int change = 0; change < end; ++change) {
            const bool tried = change >= range.first;
            const int count = 1 + int(random.bounded(4));
            int where[4];
            for (int i = 0; i < count; ++i) {
                where[i] = int(random.bounded(changed.size()));
                const char value = char(random.bounded(256));
                if (tried)
                    changed[where[i]] = value;
            }
            if (!tried)
                continue;
            QVERIFY(damaged.write(changed.constData(), changed.size()));
            const QString outcome = trialLoad(file, path);
            if (!outcome.isEmpty()) {
                QStringList at;
                for (int i = 0; i < count; ++i)
                    at << QString::number(where[i]);
                QFAIL(qPrintable(QStringLiteral("change %1 at %2: %3").arg(change).arg(at.join(QLatin1Char(','))).arg(outcome)));
            }
            for (int i = 0; i < count; ++i)
                changed[where[i]] = bytes[where[i]];
        }
    }

    // The trials are shared out between the two ctest entries of this executable, so that
    // they take about as long, run side by side and each row stays well inside the
    // function time limit: every other length each, and every other stretch of changes.
    static void addRows()
    {
        QTest::addColumn<DamageRange>("range");
        if (testparts::inTestPart(1))
            QTest::newRow("cut short, even lengths") << DamageRange{true, 0, 2};
        if (testparts::inTestPart(2))
            QTest::newRow("cut short, odd lengths") << DamageRange{true, 1, 2};
        for (int first = 0; first < changes; first += changesPerRow) {
            if (testparts::inTestPart(1 + first / changesPerRow % 2))
                QTest::newRow(qPrintable(QStringLiteral("changes %1 to %2").arg(first).arg(first + changesPerRow - 1)))
                    << DamageRange{false, first, changesPerRow};
        }
    }

private slots:
    void damagedConfigurationFile_data() { addRows(); }

    void damagedConfigurationFile()
    {
        QFETCH(DamageRange, range);
        damage(QStringLiteral("damaged.vlcfg"), [](const QString& path) { addFile()->saveAs(path, false); }, range);
    }

    void damagedDataFile_data() { addRows(); }

    void damagedDataFile()
    {
        QFETCH(DamageRange, range);
        damage(QStringLiteral("damaged.vldata"), [](const QString& path) { writeDataFile(addFile(), path); }, range);
    }
};

QTEST_GUILESS_MAIN(TestDamagedFiles)
#include "tst_damagedfiles.moc"
