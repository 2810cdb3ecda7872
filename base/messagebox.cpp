#include "base/messagebox.h"

#include "base/appmessagebox.h"
#include "base/exception.h"
#include "base/logger.h"
#include "base/messagechoice.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QEvent>
#include <QList>
#include <QPushButton>
#include <QSet>
#include <QThread>

#include <atomic>
#include <mutex>
#include <utility>

namespace hmi {

static_assert(int(QMessageBox::NoIcon) == MessageNoIcon && int(QMessageBox::Information) == MessageInformation
                  && int(QMessageBox::Warning) == MessageWarning && int(QMessageBox::Critical) == MessageCritical
                  && int(QMessageBox::Question) == MessageQuestion,
              "MessageIcon must keep QMessageBox's values");
static_assert(int(QMessageBox::Ok) == MessageOk && int(QMessageBox::Yes) == MessageYes
                  && int(QMessageBox::No) == MessageNo && int(QMessageBox::Cancel) == MessageCancel,
              "MessageButton must keep QMessageBox's values");

// Shows the queued requests in the GUI thread, one batch per scheduling.
class MessageBoxDispatcher : public QObject
{
    Q_OBJECT
public slots:
    void processRequests();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void waitFor(QWidget* modal);

    QPointer<QWidget> m_awaited; // the modal window the batch waits for
};

namespace {

const char translationContext[] = "hmi::MessageBox";
const char treeLockWarning[] =
    "A message box is shown while this thread holds the parameter tree lock; every other user of the tree "
    "waits until it is closed.";
const QChar messageTraceSeparator = QLatin1Char('\n');
const char answerTypeName[] = "hmi::MessageAnswer";

struct QueuedRequest
{
    MessageRequest request;
    // Kept from queueing time: the receiver may be gone by the time the key is released.
    QByteArray key;
    bool question;
};

struct RequestQueue
{
    RequestQueue() { qRegisterMetaType<MessageAnswer>(answerTypeName); }

    // Guards everything below; never held while a box is open. A standard mutex: the
    // thread sanitizer sees through it, unlike QMutex.
    std::mutex mutex;
    QList<QueuedRequest> requests;
    QSet<QByteArray> pendingKeys;
    MessageBoxDispatcher* dispatcher = nullptr; // lives as long as the application
};

RequestQueue& requestQueue()
{
    static RequestQueue queue;
    return queue;
}

std::atomic<bool (*)()> treeLockProbe{nullptr};

MessageBoxPresenter& presenter()
{
    static MessageBoxPresenter instance;
    return instance;
}

// The key of the box open at the moment; GUI thread only.
QByteArray& shownKey()
{
    static QByteArray key;
    return key;
}

// Each field is length-prefixed: bare concatenation would make "ab" + "" and "a" + "b"
// the same request and drop the second. UTF-8 rather than the local encoding, which
// would turn unmappable characters of different texts into the same '?'. The receiver
// counts by identity: two receivers asking the same question each wait for an answer.
QByteArray requestKey(const MessageRequest& request)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const auto add = [&hash](const QByteArray& field) {
        hash.addData(QByteArray::number(field.size()) + ':');
        hash.addData(field);
    };
    add(request.text.toUtf8());
    add(request.title.toUtf8());
    add(request.details.toUtf8());
    add(QByteArray::number(quintptr(request.receiver.data())));
    add(request.method.toUtf8());
    add(QByteArray::number(request.icon));
    add(QByteArray::number(request.buttons));
    add(QByteArray::number(request.defaultButton));
    return hash.result();
}

void deleteDispatcher()
{
    RequestQueue& queue = requestQueue();
    const std::lock_guard<std::mutex> locker(queue.mutex);
    delete std::exchange(queue.dispatcher, nullptr);
}

// Caller holds the queue's mutex.
void scheduleLocked(RequestQueue& queue)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return; // startDispatcher schedules the waiting requests once the application exists
    if (!queue.dispatcher) {
        queue.dispatcher = new MessageBoxDispatcher;
        // Its queued slot must run in the GUI thread, whichever thread asked first.
        queue.dispatcher->moveToThread(application->thread());
        qAddPostRoutine(deleteDispatcher);
    }
    QMetaObject::invokeMethod(queue.dispatcher, "processRequests", Qt::QueuedConnection);
}

// Runs in the thread that constructs the application: requests queued before it
// existed had nobody to schedule them.
void startDispatcher()
{
    RequestQueue& queue = requestQueue();
    const std::lock_guard<std::mutex> locker(queue.mutex);
    if (!queue.requests.isEmpty())
        scheduleLocked(queue);
}

void queueRequest(const MessageRequest& request, bool question)
{
    const QByteArray key = requestKey(request);
    RequestQueue& queue = requestQueue();
    const std::lock_guard<std::mutex> locker(queue.mutex);
    if (queue.pendingKeys.contains(key))
        return;
    if (queue.requests.isEmpty())
        scheduleLocked(queue); // one scheduling per batch
    queue.requests.append({request, key, question});
    queue.pendingKeys.insert(key);
}

QList<QueuedRequest> takeRequests()
{
    RequestQueue& queue = requestQueue();
    const std::lock_guard<std::mutex> locker(queue.mutex);
    return std::exchange(queue.requests, {});
}

void releaseKey(const QByteArray& key)
{
    RequestQueue& queue = requestQueue();
    const std::lock_guard<std::mutex> locker(queue.mutex);
    queue.pendingKeys.remove(key);
}

bool isWidgetApplication()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

bool isGuiThread()
{
    return isWidgetApplication() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

QMessageBox::Icon boxIcon(int icon)
{
    return icon >= QMessageBox::NoIcon && icon <= QMessageBox::Question ? QMessageBox::Icon(icon)
                                                                         : QMessageBox::NoIcon;
}

// Shows a message (Ok only) or a question (question icon, the request's buttons).
// A queued request passes its pending key, released when the box closes.
int present(const MessageRequest& request, bool question, const QByteArray& pendingKey = QByteArray())
{
    const int closed = question ? QMessageBox::No : QMessageBox::Cancel;
    const auto release = [&pendingKey] {
        if (!pendingKey.isEmpty())
            releaseKey(pendingKey);
    };
    if (!isGuiThread()) {
        logError(QStringLiteral("Message box not shown outside the GUI thread: %1").arg(request.text));
        release();
        return closed;
    }
    const QByteArray key = pendingKey.isEmpty() ? requestKey(request) : pendingKey;
    if (!question && key == shownKey()) {
        release();
        return QMessageBox::Cancel;
    }
    // A box opened from the event loop of another keeps the outer box's key for afterwards.
    const QByteArray outerKey = std::exchange(shownKey(), key);

    AppMessageBox box(question ? QMessageBox::Question : boxIcon(request.icon), request.title, request.text,
                      question ? QMessageBox::StandardButtons(request.buttons) : QMessageBox::Ok);
    if (question)
        box.setDefaultButton(QMessageBox::StandardButton(request.defaultButton));
    if (!request.details.isNull())
        box.setDetailedText(request.details);

    int button;
    // A copy: the presenter may replace itself while it runs.
    if (const MessageBoxPresenter presentNow = presenter()) {
        button = presentNow(box);
    } else {
        box.show();
        box.raise();
        box.activateWindow();
        button = box.exec() == -1 ? -1 : int(box.standardButton(box.clickedButton()));
    }

    release();
    shownKey() = outerKey;
    return button == -1 ? closed : button;
}

MessageRequest messageRequest(int icon, const QString& text, const QString& title, const QString& details,
                              QWidget* parent)
{
    MessageRequest request;
    request.icon = icon;
    request.text = text;
    request.title = title;
    request.details = details;
    request.parent = parent;
    request.buttons = QMessageBox::Yes | QMessageBox::No;
    request.defaultButton = QMessageBox::No;
    return request;
}

QString orDefault(const QString& title, const char* defaultTitle)
{
    return title.isEmpty() ? QCoreApplication::translate(translationContext, defaultTitle) : title;
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDispatcher)

// Waits until the modal window is hidden or gone. Its finished signal is not enough: a
// dialog can hide without one (a progress dialog that closes itself does), and the
// batch would then wait for the rest of the session.
void MessageBoxDispatcher::waitFor(QWidget* modal)
{
    if (m_awaited == modal)
        return;
    if (m_awaited)
        m_awaited->removeEventFilter(this);
    m_awaited = modal;
    modal->installEventFilter(this);
    connect(modal, &QObject::destroyed, this, &MessageBoxDispatcher::processRequests,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
}

bool MessageBoxDispatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Hide && watched == m_awaited) {
        // Queued: the window leaves the modal stack after its hide event.
        QMetaObject::invokeMethod(this, "processRequests", Qt::QueuedConnection);
    }
    return false;
}

void MessageBoxDispatcher::processRequests()
{
    // Boxes run nested event loops: showing the batch now would stack a box on the
    // open modal window, so the batch waits until no modal window is open.
    if (isWidgetApplication()) {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            waitFor(modal);
            return;
        }
    }
    if (m_awaited) {
        m_awaited->removeEventFilter(this);
        disconnect(m_awaited, &QObject::destroyed, this, &MessageBoxDispatcher::processRequests);
        m_awaited = nullptr;
    }
    const QList<QueuedRequest> batch = takeRequests();
    for (const QueuedRequest& queued : batch) {
        const MessageRequest& request = queued.request;
        if (!queued.question) {
            present(request, false, queued.key);
            continue;
        }
        if (!request.receiver) { // deleted while waiting: nobody is left to answer
            releaseKey(queued.key);
            continue;
        }
        const MessageAnswer answer = present(request, true, queued.key);
        if (!request.receiver) // deleted while the box was open
            continue;
        if (!QMetaObject::invokeMethod(request.receiver.data(), request.method.toLatin1().constData(),
                                       Qt::QueuedConnection, Q_ARG(hmi::MessageAnswer, answer)))
            logError(QStringLiteral("The answer to \"%1\" has no method %2(hmi::MessageAnswer) to go to.")
                         .arg(request.text, request.method));
    }
}

AppMessageBox::AppMessageBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons,
                             Qt::WindowFlags flags, QWidget* /*parent*/)
    : QMessageBox(icon, title.isEmpty() ? QCoreApplication::applicationName() : title, text, buttons, nullptr,
                  flags ? flags : Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
}

AppMessageBox::~AppMessageBox() = default;

void AppMessageBox::showEvent(QShowEvent* event)
{
    bool (*probe)() = treeLockProbe.load();
    if (probe && probe()) {
        logError(QLatin1String(treeLockWarning));
        logError(stackTrace(10).join(messageTraceSeparator));
    }
    // What the user was shown, for the log read after a fault.
    logInfo(QStringLiteral("A box is shown: %1").arg(windowTitle()));
    QMessageBox::showEvent(event);
}

void showMessageBox(int icon, const QString& text, const QString& title, const QString& details, QWidget* parent)
{
    queueRequest(messageRequest(icon, text, title, details, parent), false);
}

void askQuestionQueued(const QString& text, const QString& title, const QString& details, int defaultButton,
                       QObject* receiver, const QString& method, QWidget* parent)
{
    MessageRequest request = messageRequest(QMessageBox::NoIcon, text, title, details, parent);
    request.defaultButton = defaultButton;
    request.receiver = receiver;
    request.method = method;
    queueRequest(request, receiver != nullptr);
}

int messageBoxRequest(int icon, const QString& text, const QString& title, const QString& details, QWidget* parent)
{
    return showRequest(messageRequest(icon, text, title, details, parent));
}

int showCritical(const QString& text, const QString& title, const QString& details, QWidget* parent)
{
    return messageBoxRequest(QMessageBox::Critical, text,
                             orDefault(title, QT_TRANSLATE_NOOP("hmi::MessageBox", "Error")), details, parent);
}

int showWarning(const QString& text, const QString& title, const QString& details, QWidget* parent)
{
    return messageBoxRequest(QMessageBox::Warning, text,
                             orDefault(title, QT_TRANSLATE_NOOP("hmi::MessageBox", "Warning")), details, parent);
}

int showInformation(const QString& text, const QString& title, const QString& details, QWidget* parent)
{
    return messageBoxRequest(QMessageBox::Information, text,
                             orDefault(title, QT_TRANSLATE_NOOP("hmi::MessageBox", "Information")), details, parent);
}

int askQuestionFull(const QString& text, const QString& title, int buttons, int defaultButton,
                    const QString& details, QWidget* parent)
{
    MessageRequest request = messageRequest(QMessageBox::NoIcon, text, title, details, parent);
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    return askRequest(request);
}

int askQuestion(const QString& text, const QString& title, int defaultButton, QWidget* parent)
{
    return askQuestionFull(text, orDefault(title, QT_TRANSLATE_NOOP("hmi::MessageBox", "Question")),
                           QMessageBox::Yes | QMessageBox::No, defaultButton, QString(), parent);
}

int showRequest(const MessageRequest& request)
{
    return present(request, false);
}

int askRequest(const MessageRequest& request)
{
    return present(request, true);
}

int askQuestionChoice(const QString& text, const QString& title, const QList<MessageChoice>& choices,
                      int defaultIndex)
{
    ChoiceBox request;
    request.title = title;
    request.text = text;
    request.choices = choices;
    request.defaultIndex = defaultIndex;
    return showChoiceBox(request);
}

int showChoiceBox(const ChoiceBox& request)
{
    if (!isGuiThread()) {
        logError(QStringLiteral("Message box not shown outside the GUI thread: %1").arg(request.text));
        return MessageRejectRole;
    }
    const QList<MessageChoice>& choices = request.choices;
    AppMessageBox box(boxIcon(request.icon), request.title, request.text);
    if (!request.informativeText.isEmpty())
        box.setInformativeText(request.informativeText);
    QList<QAbstractButton*> buttons;
    for (const MessageChoice& choice : choices)
        buttons << box.addButton(choice.text, QMessageBox::ButtonRole(choice.role));
    if (request.defaultIndex >= 0 && request.defaultIndex < buttons.size())
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons.at(request.defaultIndex)));
    // Without an escape button, closing the box is the same as choosing none.
    box.setEscapeButton(nullptr);

    int presented = 0;
    if (const MessageBoxPresenter presentNow = presenter()) {
        presented = presentNow(box);
    } else {
        box.show();
        box.raise();
        box.activateWindow();
        box.exec();
    }
    QAbstractButton* clicked = box.clickedButton();
    if (presented == -1 || !clicked || !buttons.contains(clicked))
        return MessageRejectRole;
    return choices.at(buttons.indexOf(clicked)).role;
}

void setTreeLockProbe(bool (*probe)())
{
    treeLockProbe = probe;
}

void setMessageBoxPresenter(MessageBoxPresenter newPresenter)
{
    presenter() = std::move(newPresenter);
}

} // namespace hmi

#include "messagebox.moc"
