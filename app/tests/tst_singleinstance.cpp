// The single-instance hand-over: the first asker takes the role, a later one finds it
// taken and hands one message over; lock and socket are the user's alone, and the
// receiver reads no more than a message may hold.

#include "app/singleinstance.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <atomic>
#include <thread>

#include <unistd.h>

using hmi::app::SingleInstance;

namespace {

// The expected lock and socket names are built from this id, and all instances in these tests
// share it. The last test therefore tells its instance apart by the runtime folder alone.
const char testId[] = "corvane_vorlan_test";

QByteArray frameOf(quint32 declared, const QByteArray& payload)
{
    // The frame is a four-byte big-endian length followed by the payload. The length is passed
    // separately so that a row can announce something other than it sends: frameOf(10, "abc")
    // gives 00 00 00 0a and then three bytes.
    QByteArray frame(4, '\0');
    qToBigEndian<quint32>(declared, frame.data());
    return frame + payload;
}

constexpr QFileDevice::Permissions notOwner = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                               QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                               QFileDevice::WriteOther | QFileDevice::ExeOther;

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

    QTemporaryDir m_runtime;
    // Holds the role through all the tests, so each test that counts messages makes its own spy.
    // It is declared after m_runtime and so goes before the folder that holds its lock and socket.
    std::unique_ptr<SingleInstance> m_first;

    // Sends from another thread, as a second process would, while this thread's event
    // loop lets the first instance answer.
    static bool sendFromAnotherThread(const QString& message)
    {
        SingleInstance second{QLatin1String(testId)};
        if (!second.isRunning())
            return false;
        // A plain bool is enough here: the sender writes it before it sets finished, and this
        // thread reads it after join().
        bool delivered = false;
        std::atomic<bool> finished{false};
        std::thread sender([&] {
            delivered = second.sendMessage(message, SingleInstance::handOverTimeoutMs);
            finished = true;
        });
        QElapsedTimer clock;
        clock.start();
        while (!finished && clock.elapsed() < 2 * SingleInstance::handOverTimeoutMs)
            QTest::qWait(10);
        // The join must come before the return, because the thread holds references to the locals
        // of this function.
        sender.join();
        return delivered;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        QFile::setPermissions(m_runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner);
        // Has to be set before the instance is built, since the paths checked later lie in this
        // folder.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        m_first = std::make_unique<SingleInstance>(QLatin1String(testId));
        QVERIFY(!m_first->isRunning());
        QVERIFY(m_first->isReceiving());
        // Asked again, the holder still answers that no other instance runs.
        QVERIFY(!m_first->isRunning());
    }

    void cleanupTestCase() { m_first.reset(); }

    void lockAndSocketAreTheUsersOwn()
    {
        // For user 1000 the stem ends in "corvane_vorlan_test-1000". The effective user id is used
        // here and in the owner check below.
        const QString stem = m_runtime.path() + QStringLiteral("/%1-%2").arg(QLatin1String(testId)).arg(geteuid());
        QCOMPARE(m_first->lockFilePath(), stem + QStringLiteral(".lock"));
        QCOMPARE(m_first->socketPath(), stem + QStringLiteral(".socket"));
        for (const QString& path : {m_first->lockFilePath(), m_first->socketPath()}) {
            const QFileInfo file(path);
            QVERIFY2(file.exists(), qPrintable(path));
            QCOMPARE(file.ownerId(), uint(geteuid()));
            // Masking with notOwner leaves the group and other bits, so one bit set for anybody
            // but the owner fails the row.
            QCOMPARE(file.permissions() & notOwner, QFileDevice::Permissions());
        }
    }

    void secondStartHandsItsMessageOver_data()
    {
        QTest::addColumn<QString>("message");
        // An empty message is still a message: it has to arrive once, as an empty string, and
        // count as delivered.
        QTest::newRow("empty") << QString();
        QTest::newRow("path") << QStringLiteral("/data/Inspection 7.vldata");
        // In UTF-8 the 23 characters become 27 bytes, as two of them take two bytes and one takes
        // three. A length counted in characters would cut the text short.
        QTest::newRow("beyond Latin-1") << QStringLiteral("/daten/Prüfung_\u00e6\u4e2d.vlcfg");
        QTest::newRow("longest") << QString(SingleInstance::maximumMessageBytes, QLatin1Char('x'));
    }
    void secondStartHandsItsMessageOver()
    {
        QFETCH(QString, message);
        // The spy must exist before sending, because the signal can already come while the helper
        // runs the event loop.
        QSignalSpy received(m_first.get(), &SingleInstance::messageReceived);
        QVERIFY(sendFromAnotherThread(message));
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.first().first().toString(), message);
    }

    void senderRefusesTooLongAMessage()
    {
        QSignalSpy received(m_first.get(), &SingleInstance::messageReceived);
        QVERIFY(!sendFromAnotherThread(QString(SingleInstance::maximumMessageBytes + 1, QLatin1Char('x'))));
        // Gives the event loop time to bring in a message that was sent after all; without the
        // wait a count of 0 would prove little.
        QTest::qWait(50);
        QCOMPARE(received.count(), 0);
    }

    // What another program could write on the socket: only a whole, short, UTF-8 message
    // is passed on, and the rest closes the connection without an answer.
    void receiverReadsNoMoreThanAMessage_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("delivered");
        const QByteArray longest(SingleInstance::maximumMessageBytes, 'y');
        QTest::newRow("longest") << frameOf(quint32(longest.size()), longest) << true;
        // Length and payload agree here, so the size limit is the one reason to refuse the frame.
        QTest::newRow("one byte more") << frameOf(quint32(longest.size() + 1), longest + 'y') << false;
        // Announces 1073741824 bytes but sends five. The refusal has to come from the length
        // alone, not from waiting for the rest.
        QTest::newRow("a gigabyte announced") << frameOf(1u << 30, "short") << false;
        // The length is right and the payload complete, but the byte FF never occurs in UTF-8.
        QTest::newRow("not UTF-8") << frameOf(3, "\xff\xfe\xfd") << false;
    }
    void receiverReadsNoMoreThanAMessage()
    {
        QFETCH(QByteArray, frame);
        QFETCH(bool, delivered);
        QSignalSpy received(m_first.get(), &SingleInstance::messageReceived);
        // A bare socket takes the place of sendMessage(), which would not send such frames.
        QLocalSocket client;
        client.connectToServer(m_first->socketPath());
        QVERIFY(client.waitForConnected(1000));
        client.write(frame);
        client.flush();
        // The receiver lives on this thread and can answer while this wait runs the event loop. It
        // closes the connection in both cases, so the outcome shows in the count and the answer
        // below.
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), QLocalSocket::UnconnectedState, 1500);
        QCOMPARE(received.count(), delivered ? 1 : 0);
        QCOMPARE(client.readAll(), delivered ? QByteArray("A") : QByteArray());
    }

    void unfinishedMessageIsDropped()
    {
        QSignalSpy received(m_first.get(), &SingleInstance::messageReceived);
        QLocalSocket client;
        client.connectToServer(m_first->socketPath());
        QVERIFY(client.waitForConnected(1000));
        // Seven of the ten announced bytes never come and the client keeps its end open, so the
        // receiver has to end the wait by its own timeout. The limit below adds a second to that.
        client.write(frameOf(10, "abc"));
        client.flush();
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), QLocalSocket::UnconnectedState,
                                  SingleInstance::handOverTimeoutMs + 1000);
        QCOMPARE(received.count(), 0);
    }

    void nobodyListeningMeansNoDelivery()
    {
        QTemporaryDir elsewhere;
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(elsewhere.path()));
        QFile::setPermissions(elsewhere.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner);
        const SingleInstance lonely{QLatin1String(testId)};
        // Restored before the send, so the test relies on the instance having taken its folder
        // when it was built.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        QElapsedTimer clock;
        clock.start();
        // Can be called on this thread, unlike in the helper, because no receiver here needs the
        // event loop to answer.
        QVERIFY(!lonely.sendMessage(QStringLiteral("x"), 300));
        QVERIFY(clock.elapsed() < 2000);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
