/*
 * Lets one process per user hold a role, decided by a lock file, and passes text from later starts
 * to it over a local socket. isRunning comes first: it either reports another holder or takes the
 * lock and starts the server. In the holder, each connection then goes through acceptConnections
 * to readMessage, which ends in messageReceived; in a later start, sendMessage is the other end of
 * that exchange. The lock alone decides the role, so a holder whose server failed to listen still
 * keeps it.
 */
#include "app/singleinstance.h"

#include "base/logger.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTextCodec>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <sys/socket.h>
#include <unistd.h>

namespace hmi::app {

namespace {

constexpr int handOverHeaderBytes = 4;
constexpr char handOverAnswer = 'A';
constexpr unsigned long handOverRetryMs = 50;

// The socket is the user's own already; this also refuses a peer of another user that
// reached it through a folder or file with looser rights than ours.
bool handOverPeerIsThisUser(qintptr descriptor)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == geteuid();
}

// A QDeadlineTimer without end reports -1, which the socket's waitFor calls would take as no time
// limit; the clamp turns it into 0.
int remainingMs(const QDeadlineTimer& deadline)
{
    return int(qMax<qint64>(0, deadline.remainingTime()));
}

} // namespace

SingleInstance::SingleInstance(const QString& applicationId, QObject* parent)
    : QObject(parent)
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        m_stem = runtime + QLatin1Char('/') + applicationId + QLatin1Char('-') + QString::number(geteuid());
}

// Defined here because QLockFile is only forward-declared in the header, and the unique_ptr needs
// the complete type to delete it.
SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockFilePath() const
{
    return m_stem.isEmpty() ? QString() : m_stem + QStringLiteral(".lock");
}

QString SingleInstance::socketPath() const
{
    return m_stem.isEmpty() ? QString() : m_stem + QStringLiteral(".socket");
}

bool SingleInstance::isReceiving() const
{
    return m_server && m_server->isListening();
}

bool SingleInstance::isRunning()
{
    if (m_lock)
        return false;
    if (m_stem.isEmpty()) {
        logWarning(QStringLiteral("There is no runtime folder for the instance lock; this process runs on its own."));
        return false;
    }
    auto lock = std::make_unique<QLockFile>(lockFilePath());
    // Stale only when the process that holds it is gone, however long it has run.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        // Only this error means that another process holds the lock. For others, such as missing
        // permission, the process carries on without the role.
        if (lock->error() == QLockFile::LockFailedError)
            return true;
        logWarning(QStringLiteral("The instance lock %1 cannot be taken (error %2); this process runs on its own.")
                       .arg(lockFilePath())
                       .arg(int(lock->error())));
        return false;
    }
    QFile::setPermissions(lockFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_lock = std::move(lock);

    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    // A socket left by a process that died; the lock says no one listens on it.
    QLocalServer::removeServer(socketPath());
    if (!m_server->listen(socketPath()))
        logWarning(QStringLiteral("Later starts cannot hand their files over: %1").arg(m_server->errorString()));
    return false;
}

bool SingleInstance::sendMessage(const QString& message, int timeoutMs) const
{
    const QByteArray payload = message.toUtf8();
    // The limit counts UTF-8 bytes, not characters: 2049 two-byte letters make 4098 bytes and are
    // refused.
    if (payload.size() > maximumMessageBytes || m_stem.isEmpty())
        return false;
    QByteArray frame(handOverHeaderBytes, '\0');
    qToBigEndian<quint32>(quint32(payload.size()), frame.data());
    frame += payload;

    // One deadline covers connecting, writing and waiting for the answer, so the retries use up
    // the time left for the later steps.
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(remainingMs(deadline)))
            break;
        socket.abort();
        if (deadline.hasExpired())
            return false;
        // The running instance holds the lock but may not listen yet.
        QThread::msleep(qMin<unsigned long>(handOverRetryMs, ulong(remainingMs(deadline))));
    }
    socket.write(frame);
    if (!socket.waitForBytesWritten(remainingMs(deadline)))
        return false;
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(remainingMs(deadline)))
            return false;
    }
    char answer = 0;
    return socket.getChar(&answer) && answer == handOverAnswer;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!handOverPeerIsThisUser(socket->socketDescriptor())) {
            logWarning(QStringLiteral("A hand-over from another user was refused."));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Room for the header and the largest message, 4 + 4096 = 4100 bytes. With less,
        // readMessage would never see such a message complete.
        socket->setReadBufferSize(handOverHeaderBytes + maximumMessageBytes);
        // A sender that never finishes its message does not keep the socket.
        QTimer::singleShot(handOverTimeoutMs, socket, [socket] {
            logWarning(QStringLiteral("An unfinished hand-over was dropped."));
            socket->abort();
            socket->deleteLater();
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
        // Bytes may have arrived before readyRead was connected, and no further signal need follow
        // for them.
        readMessage(socket);
    }
}

void SingleInstance::readMessage(QLocalSocket* socket)
{
    // May run several times for one message. The header is only peeked at, so a call that finds
    // too little leaves the buffer as it was: a length of 10 is read once 14 bytes are there. The
    // state test ignores a socket that is already closing.
    if (socket->state() != QLocalSocket::ConnectedState || socket->bytesAvailable() < handOverHeaderBytes)
        return;
    char header[handOverHeaderBytes];
    socket->peek(header, handOverHeaderBytes);
    const quint32 length = qFromBigEndian<quint32>(header);
    // Tested before waiting for the text, since a longer message could never fit into the read
    // buffer.
    if (length > quint32(maximumMessageBytes)) {
        logWarning(QStringLiteral("A hand-over of %1 bytes was dropped: at most %2 are read.")
                       .arg(length)
                       .arg(maximumMessageBytes));
        socket->abort();
        socket->deleteLater();
        return;
    }
    if (socket->bytesAvailable() < handOverHeaderBytes + qint64(length))
        return;
    socket->skip(handOverHeaderBytes);
    const QByteArray payload = socket->read(length);
    QTextCodec::ConverterState state;
    const QString message = QTextCodec::codecForName("UTF-8")->toUnicode(payload.constData(), payload.size(), &state);
    if (state.invalidChars > 0) {
        logWarning(QStringLiteral("A hand-over that is not UTF-8 text was dropped."));
        socket->abort();
        socket->deleteLater();
        return;
    }
    // The answer goes out before the signal, so the sender does not wait while the receivers of
    // messageReceived do their work.
    socket->putChar(handOverAnswer);
    socket->flush();
    socket->disconnectFromServer();
    emit messageReceived(message);
}

} // namespace hmi::app
