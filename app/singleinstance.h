#pragma once
// One running Vorlan per user. The first process that asks takes the role: it holds a lock
// file and listens on a local socket, both in the user's runtime folder, named from the
// application id and the user id, and readable by that user only. A later start asks,
// finds the role taken and hands its message over on the socket.
//
// A message is a 32-bit big-endian byte count followed by that many bytes of UTF-8, at
// most maximumMessageBytes; the receiver answers one byte once it has the whole message,
// then emits messageReceived on the thread the object lives in (the GUI thread).
//
//     SingleInstance instance(hmi::ui::applicationId());
//     if (instance.isRunning()) {
//         instance.sendMessage(path, SingleInstance::handOverTimeoutMs);
//         return 0;
//     }

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace hmi::app {

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    static constexpr int maximumMessageBytes = 4096;
    static constexpr int handOverTimeoutMs = 2000;

    explicit SingleInstance(const QString& applicationId, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Whether another process of this user holds the role. When none does, this process
    // takes it and starts listening (a failure to listen is logged; the process still
    // counts as the running instance). Answers false at once once this process holds it.
    bool isRunning();
    // Sends one message to the running instance and waits at most timeoutMs for its
    // answer; false when it could not be delivered in that time or is too long.
    bool sendMessage(const QString& message, int timeoutMs) const;

    bool isReceiving() const;
    // "<runtime folder>/<application id>-<user id>" + ".lock" or ".socket".
    QString lockFilePath() const;
    QString socketPath() const;

signals:
    void messageReceived(const QString& message);

private slots:
    void acceptConnections();

private:
    void readMessage(QLocalSocket* socket);

    QString m_stem;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};

} // namespace hmi::app
