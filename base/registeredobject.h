#pragma once
// The base of the library's worker objects. Each instance is entered, under the
// name it was built with, in one process-wide registry, so that other parts of
// the program find a worker by name and shut-down can delete all of them. The
// registry is not locked: objects are built, looked up and deleted on the thread
// that owns them (the GUI thread).
//
// The few observable properties each have a change signal; the hooks below have
// trivial defaults that the worker classes override.

#include "base/exception.h"

#include <QCoreApplication> // Q_DECLARE_TR_FUNCTIONS
#include <QHash>
#include <QObject>
#include <QString>

#include <atomic>

namespace hmi {

class TextAlreadySetError : public Exception
{
    Q_DECLARE_TR_FUNCTIONS(TextAlreadySetError)
public:
    TextAlreadySetError(const QString& objectName, const QString& text);
};

class RegisteredObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 frameCount READ frameCount NOTIFY frameCountChanged)
    Q_PROPERTY(int backlog READ availableFrames NOTIFY backlogChanged)
    Q_PROPERTY(int status READ status WRITE setStatus NOTIFY statusChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(double frameInterval READ frameInterval)

public:
    // Run states used by the worker classes.
    enum Status { Idle = 0, Running = 1, Stopping = 2 };

    RegisteredObject(const QString& name, const QString& fileName);
    ~RegisteredObject() override;

    QString fileName() const { return m_fileName; }

    // Each setter notifies only on a real change and says whether there was one.
    // The status may also be set by a worker's own thread, hence atomic.
    int status() const { return m_status.load(); }
    bool setStatus(int status);

    QString text() const { return m_text; }
    bool setText(const QString& text);
    // Raises TextAlreadySetError when a non-empty text is set already.
    void setTextOnce(const QString& text);
    void clearText() { setText(QString()); }
    // Whether the text is not the null string (an empty text counts).
    bool hasText() const { return !m_text.isNull(); }

    int ringSize() const { return m_ringSize; }
    bool setRingSizeProperty(int ringSize);

    bool isEnabled() const { return m_enabled; }
    bool setEnabled(bool enabled);

    virtual qint64 frameCount() const { return 0; }
    virtual int availableFrames() const { return 0; }
    // Seconds needed to acquire one frame.
    virtual double frameInterval() const { return 0.0; }
    // Byte budget of a worker's frame ring.
    virtual int memoryBudget() const { return 64 * 1024 * 1024; }
    virtual int sampleBits() const { return 16; }
    // A short text that tells what kind of worker this is, shown with the units.
    virtual QString stateText() const;
    // The gain range the instrument allows one beam, in its gain units, for a scan of
    // many beams or of one, at its current gain. A worker that knows no range allows no
    // change: both limits 0.
    virtual void gainLimits(bool multiBeam, int gain, int& lower, int& upper) const;

signals:
    void statusChanged(int status);
    void textChanged(const QString& text);
    void frameCountChanged(qint64 frameCount);
    void ringSizeChanged(int ringSize);
    void backlogChanged(int backlog);
    void enabledChanged(bool enabled);

protected:
    // For a worker that must not overwrite a status set meanwhile by its other thread.
    bool replaceStatus(int expected, int status);

private:
    // The key the object was registered under, kept so that a later rename cannot
    // leave a dangling entry behind.
    const QString m_registryKey;
    const QString m_fileName;
    std::atomic<int> m_status{Idle};
    QString m_text;
    int m_ringSize = 0;
    bool m_enabled = true;
};

// The registry: object name to the object registered last under that name.
// A missing name gives null (QHash::value).
QHash<QString, RegisteredObject*>* threadedObjectRegistry();

// The first object, in registry order, whose name does not carry the prefix of the
// library's own units. Logs and raises Exception (code 4) when there is none.
RegisteredObject* firstUnprefixedObject();

} // namespace hmi
