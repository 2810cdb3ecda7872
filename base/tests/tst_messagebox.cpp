/*
 * Drives the message box functions without a person at the screen: a replaceable presenter
 * receives each box, records it and returns a preset answer. Queued requests wait as posted events
 * until deliverPosted runs them, while immediate entries return the answer directly. The tests
 * share one recorder, which cleanup empties after every test and data row. They cover merging of
 * identical requests, waiting for modal windows, delivery of answers to receivers, calls from
 * other threads, and AppMessageBox itself.
 */
#include "base/messagebox.h"
#include "base/messagechoice.h"

#include "base/appmessagebox.h"
#include "base/logger.h"

#include "capturestream.h"

#include <QtTest>
#include <QPushButton>
#include <QApplication>
#include <QDialog>
#include <QProgressDialog>

#include <functional>
#include <utility>
#include <thread>

using namespace hmi;

namespace {

// A copy of the values read from a box while it is open, so the tests can look at them later
// without touching the box. Icon, buttons and default button are plain ints to compare directly
// with the table columns; defaultButton is 0 if the box has none.
struct ShownBox
{
    int icon;
    QString title;
    QString text;
    QString details;
    int buttons;
    int defaultButton;
    bool inGuiThread;
};

// Stands in for the user: records every box and answers it.
struct User
{
    QList<ShownBox> boxes;
    // What was queued before main and shown in initTestCase, kept apart so the first test starts
    // with an empty list.
    QList<ShownBox> boxesBeforeTests;
    // Returned for every box until changed; -1 stands for a box that was closed without a button.
    int answer = QMessageBox::Ok;
    std::function<void()> whileOpen; // runs once, while the next box is open
};

User& user()
{
    // Built on first use, so it does not depend on the order in which static objects are
    // initialised.
    static User instance;
    return instance;
}

// The presenter used by most tests. The box is recorded before whileOpen runs, so a box opened
// from inside whileOpen comes after its outer box in the list.
int answerBox(AppMessageBox& box)
{
    User& u = user();
    QPushButton* defaultButton = box.defaultButton();
    u.boxes.append({box.icon(), box.windowTitle(), box.text(), box.detailedText(), int(box.standardButtons()),
                    defaultButton ? int(box.standardButton(defaultButton)) : 0,
                    QThread::currentThread() == qApp->thread()});
    // The callback is taken out before it is called; otherwise a nested box would run it again and
    // recurse.
    if (const std::function<void()> whileOpen = std::exchange(u.whileOpen, {}))
        whileOpen();
    return u.answer;
}

// Has to stay above queuedBeforeApplication: statics in one source file are initialised in the
// order they are defined, and the initialiser below uses this text.
const QString beforeApplicationText = QStringLiteral("queued before the application");

// Runs before main, so before the QApplication exists.
const bool queuedBeforeApplication = [] {
    setMessageBoxPresenter(answerBox);
    showMessageBox(MessageInformation, beforeApplicationText);
    return true;
}();

// Each round delivers what the previous one posted (the dispatcher's call, then answers).
void deliverPosted()
{
    // Only posted events are sent and no event loop runs, so a test decides exactly when queued
    // boxes may appear. A round with nothing posted does nothing.
    for (int round = 0; round < 4; ++round)
        QCoreApplication::sendPostedEvents();
}

QStringList shownTexts()
{
    QStringList texts;
    for (const ShownBox& box : user().boxes)
        texts << box.text;
    return texts;
}

// Writes the answers into a list owned by the test, so they can still be checked after the
// receiver has been deleted. The list must outlive the receiver.
class AnswerReceiver : public QObject
{
    Q_OBJECT
public:
    explicit AnswerReceiver(QList<int>* answers)
        : m_answers(answers)
    {
    }

public slots:
    // askQuestionQueued is given this slot as the string "answered", so a rename here is not
    // caught by the compiler.
    void answered(hmi::MessageAnswer answer) { m_answers->append(answer); }

private:
    QList<int>* m_answers;
};

enum Entry { QueuedMessage, QueuedQuestion, Critical, Warning, Information, Question, FullQuestion };

// Calls one entry with the given title and details; returns the answer of immediate entries.
int callEntry(int entry, const QString& text, const QString& title, const QString& details, QObject* receiver)
{
    switch (entry) {
    case QueuedMessage:
        showMessageBox(MessageWarning, text, title, details);
        // Queued entries have no answer yet; the one to a queued question arrives later through
        // the receiver.
        return 0;
    case QueuedQuestion:
        askQuestionQueued(text, title, details, MessageYes, receiver, QStringLiteral("answered"));
        return 0;
    case Critical:
        return showCritical(text, title, details);
    case Warning:
        return showWarning(text, title, details);
    case Information:
        return showInformation(text, title, details);
    case Question:
        // This call takes no details, so a table row for Question must leave them empty for the
        // comparison with the shown box to hold.
        return askQuestion(text, title, MessageNo);
    case FullQuestion:
        return askQuestionFull(text, title, MessageYes | MessageNo | MessageCancel, MessageCancel, details);
    }
    return 0;
}

} // namespace

// Lets QTest store window flags in a data column and fetch them again.
Q_DECLARE_METATYPE(Qt::WindowFlags)

class TestMessageBox : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("qmr-test"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_messagebox"));
        // Errors must be printed, as some tests look for them on stderr; lower severities would
        // only clutter the captured text.
        setLogLevel(LogError);
        // The application exists by now, so the request queued before main can be shown. Its box
        // is then moved aside.
        deliverPosted();
        user().boxesBeforeTests = std::exchange(user().boxes, {});
    }

    void cleanup()
    {
        // Leftover requests are delivered first, so that their boxes are thrown away below and do
        // not turn up in the next test. The presenter is not reset here: a test that replaces it
        // has to put answerBox back itself.
        deliverPosted();
        user().boxes.clear();
        user().answer = QMessageBox::Ok;
        user().whileOpen = {};
        setTreeLockProbe(nullptr);
    }

    // The caller's own buttons: the answer is the clicked button's role, closing rejects.
    void questionWithTheCallersButtons_data()
    {
        QTest::addColumn<int>("clickIndex"); // -1: the box is closed
        QTest::addColumn<int>("role");
        QTest::newRow("yes") << 0 << int(MessageYesRole);
        QTest::newRow("apply") << 1 << int(MessageApplyRole);
        QTest::newRow("no") << 2 << int(MessageNoRole);
        QTest::newRow("closed") << -1 << int(MessageRejectRole);
    }
    void questionWithTheCallersButtons()
    {
        QFETCH(int, clickIndex);
        QFETCH(int, role);
        QStringList texts;
        QString defaultText;
        int icon = -1;
        setMessageBoxPresenter([&](AppMessageBox& box) {
            for (QAbstractButton* button : box.buttons())
                texts << button->text();
            defaultText = box.defaultButton() ? box.defaultButton()->text() : QString();
            icon = box.icon();
            if (clickIndex < 0)
                return -1;
            // Buttons are found by their text, not their position, so the order in which buttons()
            // lists them does not matter.
            for (QAbstractButton* button : box.buttons())
                if (button->text() == QStringList({"Yes", "Apply and keep", "No"}).at(clickIndex))
                    button->click();
            // The same 0 is returned whichever button was clicked, so the three different roles
            // expected can only come from the click.
            return 0;
        });
        const int answer = askQuestionChoice("Apply?", "Palettes",
                                             {{"Yes", MessageYesRole}, {"Apply and keep", MessageApplyRole},
                                              {"No", MessageNoRole}},
                                             1);
        // Restored before the first comparison: a failing QCOMPARE leaves the function at once,
        // and the presenter above refers to local variables that would then be gone.
        setMessageBoxPresenter(answerBox);
        QCOMPARE(answer, role);
        QCOMPARE(texts.size(), 3);
        for (const char* text : {"Yes", "Apply and keep", "No"})
            QVERIFY(texts.contains(text));
        // The last argument of askQuestionChoice, 1, is an index into the choices and picks the
        // second one.
        QCOMPARE(defaultText, QString("Apply and keep"));
        QCOMPARE(icon, int(QMessageBox::Question));
    }

    // The palette editor's prompt: its own icon, a second line and a destructive button.
    void choiceBoxWithIconAndInformativeText()
    {
        QString informative;
        int icon = -1;
        QString defaultText;
        setMessageBoxPresenter([&](AppMessageBox& box) {
            informative = box.informativeText();
            icon = box.icon();
            defaultText = box.defaultButton() ? box.defaultButton()->text() : QString();
            for (QAbstractButton* button : box.buttons())
                if (button->text() == QLatin1String("Discard"))
                    button->click();
            return 0;
        });
        ChoiceBox request;
        request.icon = MessageCritical;
        request.text = QStringLiteral("Modified.");
        request.informativeText = QStringLiteral("Save it?");
        request.choices = {{"Discard", MessageDestructiveRole}, {"Save", MessageAcceptRole}};
        // The default is "Save" but the presenter clicks "Discard", so the answer must follow the
        // click and not the default.
        request.defaultIndex = 1;
        const int answer = showChoiceBox(request);
        // Put back before the comparisons, which may leave the function early.
        setMessageBoxPresenter(answerBox);
        QCOMPARE(answer, int(MessageDestructiveRole));
        QCOMPARE(icon, int(QMessageBox::Critical));
        QCOMPARE(informative, QString("Save it?"));
        QCOMPARE(defaultText, QString("Save"));
    }

    void requestQueuedBeforeTheApplicationIsShown()
    {
        QVERIFY(queuedBeforeApplication);
        // These boxes were delivered in initTestCase, after the application was created, which is
        // why they can be checked for the GUI thread.
        const QList<ShownBox>& boxes = user().boxesBeforeTests;
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().text, beforeApplicationText);
        QVERIFY(boxes.first().inGuiThread);
    }

    void identicalRequestsShowOneBox_data()
    {
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("details");
        QTest::addColumn<bool>("withParent");
        QTest::addColumn<int>("boxes");
        // The first request is always (warning, "disk full", "", "sector 7"), without parent.
        QTest::newRow("identical") << int(MessageWarning) << "disk full" << "" << "sector 7" << false << 1;
        // The parent is not part of what makes two requests identical.
        QTest::newRow("differs only in parent") << int(MessageWarning) << "disk full" << "" << "sector 7" << true << 1;
        QTest::newRow("differs in icon") << int(MessageCritical) << "disk full" << "" << "sector 7" << false << 2;
        QTest::newRow("differs in details") << int(MessageWarning) << "disk full" << "" << "sector 8" << false << 2;
        // Text and title joined give "disk full" in both requests, so comparing the joined
        // characters would wrongly merge them. The fields have to be compared one by one.
        QTest::newRow("same characters, other fields")
            << int(MessageWarning) << "disk" << " full" << "sector 7" << false << 2;
    }
    void identicalRequestsShowOneBox()
    {
        QFETCH(int, icon);
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(QString, details);
        QFETCH(bool, withParent);
        QFETCH(int, boxes);
        QWidget parent;
        const auto first = [] {
            showMessageBox(MessageWarning, QStringLiteral("disk full"), QString(), QStringLiteral("sector 7"));
        };
        // Both are queued before the GUI thread gets to run.
        std::thread a(first);
        // The parent is a widget of the GUI thread; the worker only passes its address on.
        std::thread b([&] { showMessageBox(icon, text, title, details, withParent ? &parent : nullptr); });
        a.join();
        b.join();
        deliverPosted();
        QCOMPARE(user().boxes.size(), boxes);
        for (const ShownBox& box : user().boxes)
            QVERIFY(box.inGuiThread);

        // Once closed, the same request shows again.
        std::thread(first).join();
        deliverPosted();
        // One more box than before: a request is held back only while its twin is waiting or open,
        // not for good.
        QCOMPARE(user().boxes.size(), boxes + 1);
    }

    void requestIdenticalToAnOpenBoxIsDropped()
    {
        // Runs while the first "one" is open. The second "one" matches the open box and is dropped
        // for good, while "two" is kept and shown.
        user().whileOpen = [] {
            showMessageBox(MessageWarning, QStringLiteral("one"));
            showMessageBox(MessageWarning, QStringLiteral("two"));
        };
        showMessageBox(MessageWarning, QStringLiteral("one"));
        deliverPosted();
        QCOMPARE(shownTexts(), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    }

    void requestWaitsForAnOpenDialog()
    {
        QDialog dialog;
        dialog.open();
        // Makes sure the dialog really counts as modal; without that the request would have
        // nothing to wait for.
        QCOMPARE(QApplication::activeModalWidget(), &dialog);
        showMessageBox(MessageInformation, QStringLiteral("later"));
        deliverPosted();
        QVERIFY(user().boxes.isEmpty());
        // Closing the dialog is enough to release the request, which needs no second call and
        // comes out with the next posted events.
        dialog.reject();
        deliverPosted();
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("later")});
    }

    // However the modal window goes, the waiting batch is shown: not every one says that
    // it finished.
    void requestWaitsOnlyWhileAModalWindowIsOpen_data()
    {
        // The number selects the case in the switch of the test below.
        QTest::addColumn<int>("ending"); // 0 hidden, 1 closes itself, 2 deleted, 3 another follows
        QTest::newRow("dialog hidden without finishing") << 0;
        QTest::newRow("progress dialog that closes itself") << 1;
        QTest::newRow("dialog deleted while open") << 2;
        QTest::newRow("another modal dialog follows") << 3;
    }
    void requestWaitsOnlyWhileAModalWindowIsOpen()
    {
        QFETCH(int, ending);
        // The range is 0 to 2 and the empty text leaves out the cancel button, so only the test
        // itself ends this dialog.
        auto* progress = new QProgressDialog(QStringLiteral("working"), QString(), 0, 2);
        progress->setWindowModality(Qt::ApplicationModal);
        progress->show();
        QCOMPARE(QApplication::activeModalWidget(), progress);
        showMessageBox(MessageInformation, QStringLiteral("after the work"));
        deliverPosted();
        QVERIFY(user().boxes.isEmpty());
        QDialog next;
        switch (ending) {
        case 0: progress->hide(); break;
        // Reaching the maximum resets a progress dialog, which by default also hides it.
        case 1: progress->setValue(2); break;
        // The pointer is set to null along with the deletion, so the delete at the end of the test
        // does nothing in this case.
        case 2: delete std::exchange(progress, nullptr); break;
        case 3:
            // The second dialog opens before the first one is hidden, so there is no moment
            // without a modal window in which the request could slip through.
            next.open();
            progress->hide();
            deliverPosted();
            QVERIFY(user().boxes.isEmpty()); // still a modal dialog open
            next.reject();
            break;
        }
        deliverPosted();
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("after the work")});
        delete progress;
    }

    void immediateDuplicateOfTheOpenBoxAnswersCancel()
    {
        const QString open = QStringLiteral("open");
        int nestedOther = 0;
        int nestedSame = 0;
        user().whileOpen = [&] {
            // Both calls run inside the outer showWarning. The first opens a nested box and gets
            // the preset Ok; the second would duplicate the open box, so it returns Cancel at once
            // and nothing is recorded for it.
            nestedOther = showWarning(QStringLiteral("other")); // a different box may still open...
            nestedSame = showWarning(open);                      // ...but not the one that is open
        };
        QCOMPARE(showWarning(open), int(MessageOk));
        QCOMPARE(nestedOther, int(MessageOk));
        QCOMPARE(nestedSame, int(MessageCancel));
        QCOMPARE(shownTexts(), (QStringList{open, QStringLiteral("other")}));
        QCOMPARE(showWarning(open), int(MessageOk)); // closed: shows again
        // The first "open", the nested "other" and the repeated "open"; the refused duplicate is
        // not among them.
        QCOMPARE(user().boxes.size(), 3);
    }

    void boxShowsTheRequest_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("shownTitle");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("defaultButton");
        const QString app = QStringLiteral("tst_messagebox");
        const int yesNo = MessageYes | MessageNo;
        // Without a title the queued entries and the full question show the application name,
        // whereas critical, warning, information and the simple question use a word of their own,
        // such as "Error". A default button of 0 means that none was set.
        QTest::newRow("queued, no title") << int(QueuedMessage) << "" << QString() << app << int(MessageWarning)
                                          << int(MessageOk) << 0;
        QTest::newRow("queued with title and details") << int(QueuedMessage) << "Disk" << "sector 7" << "Disk"
                                                       << int(MessageWarning) << int(MessageOk) << 0;
        QTest::newRow("queued question") << int(QueuedQuestion) << "" << "why" << app << int(MessageQuestion) << yesNo
                                         << int(MessageYes);
        QTest::newRow("critical, no title") << int(Critical) << "" << QString() << "Error" << int(MessageCritical)
                                            << int(MessageOk) << 0;
        QTest::newRow("critical with title") << int(Critical) << "Disk" << "sector 7" << "Disk"
                                             << int(MessageCritical) << int(MessageOk) << 0;
        QTest::newRow("warning, no title") << int(Warning) << "" << QString() << "Warning" << int(MessageWarning)
                                           << int(MessageOk) << 0;
        QTest::newRow("information, no title") << int(Information) << "" << QString() << "Information"
                                               << int(MessageInformation) << int(MessageOk) << 0;
        QTest::newRow("question, no title") << int(Question) << "" << QString() << "Question" << int(MessageQuestion)
                                            << yesNo << int(MessageNo);
        QTest::newRow("full question, no title") << int(FullQuestion) << "" << "why" << app << int(MessageQuestion)
                                                 << (yesNo | MessageCancel) << int(MessageCancel);
    }
    void boxShowsTheRequest()
    {
        QFETCH(int, entry);
        QFETCH(QString, title);
        QFETCH(QString, details);
        QFETCH(QString, shownTitle);
        QFETCH(int, icon);
        QFETCH(int, buttons);
        QFETCH(int, defaultButton);
        QList<int> answers;
        AnswerReceiver receiver(&answers);
        callEntry(entry, QStringLiteral("text"), title, details, &receiver);
        // Needed for the queued entries only; the immediate ones have already shown their box when
        // callEntry returns.
        deliverPosted();
        QCOMPARE(user().boxes.size(), 1);
        const ShownBox& box = user().boxes.first();
        QCOMPARE(box.title, shownTitle);
        QCOMPARE(box.text, QStringLiteral("text"));
        QCOMPARE(box.details, details);
        QCOMPARE(box.icon, icon);
        QCOMPARE(box.buttons, buttons);
        QCOMPARE(box.defaultButton, defaultButton);
    }

    void entriesReturnTheAnswer_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<int>("answer");
        QTest::newRow("message, Ok") << int(Critical) << int(MessageOk) << int(MessageOk);
        // Closing a box with -1 counts as Cancel for a message but as No for a question.
        QTest::newRow("message closed") << int(Information) << -1 << int(MessageCancel);
        QTest::newRow("question, Yes") << int(Question) << int(MessageYes) << int(MessageYes);
        QTest::newRow("question, No") << int(Question) << int(MessageNo) << int(MessageNo);
        QTest::newRow("question closed") << int(Question) << -1 << int(MessageNo);
        // Closing gives No even though this box offers Cancel and has it as its default.
        QTest::newRow("full question closed") << int(FullQuestion) << -1 << int(MessageNo);
        QTest::newRow("queued question, Yes") << int(QueuedQuestion) << int(MessageYes) << int(MessageYes);
        // The default button here is Yes, so closing does not fall back to the default either.
        QTest::newRow("queued question closed") << int(QueuedQuestion) << -1 << int(MessageNo);
    }
    void entriesReturnTheAnswer()
    {
        QFETCH(int, entry);
        QFETCH(int, clicked);
        QFETCH(int, answer);
        user().answer = clicked;
        QList<int> delivered;
        AnswerReceiver receiver(&delivered);
        const int returned = callEntry(entry, QStringLiteral("sure?"), QString(), QString(), &receiver);
        deliverPosted();
        QCOMPARE(user().boxes.size(), 1);
        // A queued entry returns 0 from callEntry, so its answer is checked in the receiver's
        // list, which must hold exactly one entry.
        if (entry == QueuedQuestion)
            QCOMPARE(delivered, QList<int>{answer});
        else
            QCOMPARE(returned, answer);
    }

    void answerReachesOnlyALiveReceiver_data()
    {
        QTest::addColumn<bool>("deleteBeforeShown");
        QTest::addColumn<bool>("deleteWhileOpen");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<QList<int>>("delivered");
        QTest::newRow("alive") << false << false << 1 << QList<int>{MessageYes};
        QTest::newRow("deleted while the box is open") << false << true << 1 << QList<int>();
        // A question whose receiver is gone before its turn is not shown at all, since nobody
        // would get the answer.
        QTest::newRow("deleted before the box is shown") << true << false << 0 << QList<int>();
    }
    void answerReachesOnlyALiveReceiver()
    {
        QFETCH(bool, deleteBeforeShown);
        QFETCH(bool, deleteWhileOpen);
        QFETCH(int, boxes);
        QFETCH(QList<int>, delivered);
        QList<int> answers;
        auto* receiver = new AnswerReceiver(&answers);
        // Becomes null when the test deletes the receiver, so the delete at the end frees it only
        // in the case where it is still alive.
        QPointer<AnswerReceiver> guard(receiver);
        user().answer = MessageYes;
        askQuestionQueued(QStringLiteral("keep?"), QString(), QString(), MessageNo, receiver,
                          QStringLiteral("answered"));
        if (deleteBeforeShown)
            delete receiver;
        // The receiver dies after the box was recorded but before the answer is returned, so one
        // box is shown and no answer is delivered.
        if (deleteWhileOpen)
            user().whileOpen = [receiver] { delete receiver; };
        CaptureStream err(stderr);
        deliverPosted();
        QCOMPARE(user().boxes.size(), boxes);
        QCOMPARE(answers, delivered);
        QCOMPARE(err.text(), QByteArray()); // a vanished receiver is no error
        delete guard.data();
    }

    void sameQuestionToTwoReceiversAnswersBoth()
    {
        QList<int> first;
        QList<int> second;
        AnswerReceiver a(&first);
        AnswerReceiver b(&second);
        user().answer = MessageYes;
        for (AnswerReceiver* receiver : {&a, &b})
            askQuestionQueued(QStringLiteral("go?"), QString(), QString(), MessageNo, receiver,
                              QStringLiteral("answered"));
        deliverPosted();
        // The receiver belongs to the identity of a question: the same text for two receivers is
        // not a duplicate, as merging would leave one of them without an answer.
        QCOMPARE(user().boxes.size(), 2);
        QCOMPARE(first, QList<int>{MessageYes});
        QCOMPARE(second, QList<int>{MessageYes});
    }

    void immediateEntryOutsideTheGuiThreadShowsNothing()
    {
        int message = 0;
        int question = 0;
        CaptureStream err(stderr);
        // Boxes are for the GUI thread only, so a worker gets the answers of a closed box: Cancel
        // for the message, and No for the question although its default is Yes.
        std::thread([&] {
            message = showCritical(QStringLiteral("from a worker"));
            question = askQuestion(QStringLiteral("from a worker?"), QString(), MessageYes);
        }).join();
        QCOMPARE(message, int(MessageCancel));
        QCOMPARE(question, int(MessageNo));
        QVERIFY(user().boxes.isEmpty());
        // The search text also matches the start of "from a worker?", so the message and the
        // question count once each.
        QCOMPARE(err.text().count("from a worker"), 2); // the texts are not lost
    }

    void appMessageBoxIsATopLevelDialog_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<Qt::WindowFlags>("flags");
        QTest::addColumn<QString>("shownTitle");
        QTest::addColumn<Qt::WindowFlags>("expectedFlags");
        // Empty flags are replaced by a fixed-size dialog, while flags that are given must be kept
        // as they are.
        QTest::newRow("defaults") << "" << Qt::WindowFlags() << "tst_messagebox"
                                  << (Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
        QTest::newRow("given title and flags") << "Disk" << (Qt::Dialog | Qt::WindowStaysOnTopHint) << "Disk"
                                               << (Qt::Dialog | Qt::WindowStaysOnTopHint);
        QTest::newRow("window flags") << "Disk" << Qt::WindowFlags(Qt::Window) << "Disk"
                                      << Qt::WindowFlags(Qt::Window);
    }
    void appMessageBoxIsATopLevelDialog()
    {
        QFETCH(QString, title);
        QFETCH(Qt::WindowFlags, flags);
        QFETCH(QString, shownTitle);
        QFETCH(Qt::WindowFlags, expectedFlags);
        QWidget parent;
        AppMessageBox box(QMessageBox::Warning, title, QStringLiteral("text"), QMessageBox::Ok, flags, &parent);
        QCOMPARE(box.windowTitle(), shownTitle);
        // The parent passed in is not taken as the Qt parent, so the box stays a top-level window.
        QCOMPARE(box.parentWidget(), nullptr);
        // Only the expected bits are compared; the window may carry further flags.
        QCOMPARE(box.windowFlags() & expectedFlags, expectedFlags);
    }

    void showingUnderTheTreeLockLogsTwoErrors_data()
    {
        QTest::addColumn<int>("probe"); // 0 none, 1 not held, 2 held
        QTest::addColumn<int>("errorLines");
        QTest::newRow("no probe") << 0 << 0;
        QTest::newRow("lock not held") << 1 << 0;
        QTest::newRow("lock held") << 2 << 2;
    }
    void showingUnderTheTreeLockLogsTwoErrors()
    {
        QFETCH(int, probe);
        QFETCH(int, errorLines);
        // Lambdas without captures convert to plain function pointers, and the probe column serves
        // as the index.
        bool (*const probes[])() = {nullptr, [] { return false; }, [] { return true; }};
        setTreeLockProbe(probes[probe]);
        AppMessageBox box(QMessageBox::Information, QString(), QStringLiteral("text"), QMessageBox::Ok);
        CaptureStream err(stderr);
        // The box is shown directly and not through the presenter, since the lock check belongs to
        // showing it.
        box.show();
        const QByteArray logged = err.text();
        QVERIFY(box.isVisible()); // the warning never keeps the box from showing
        box.hide();
        // "ERROR [" is the label and the opening bracket of the thread name, so this counts log
        // lines and not mentions of the word in a message.
        QCOMPARE(int(logged.count("ERROR [")), errorLines);
        if (errorLines)
            QVERIFY(logged.contains("parameter tree lock"));
    }
};

// Creates a full QApplication, which the widgets and modal dialogs need.
QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
