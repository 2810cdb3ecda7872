// File, number, text and colour questions through the replaceable providers, and the
// save dialog that starts in the folder chosen last for the same kind of file.

#include "uitestsupport.h"

#include "ui/branding.h"
#include "ui/filedialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QInputDialog>
#include <QTimer>

#include <functional>

using namespace hmi::ui;

// Asks each kind of question with a provider installed, and number, text and colour questions also
// with the toolkit's own dialogs. The file provider stays in place for the whole run: it records
// every question in m_asked and answers from m_answers, so a test queues its answer first, asks,
// and then checks the last recorded question. The other three kinds have no provider until the
// last test, which removes its own again. Remembered folders are checked through VlSettings.
class TestFileDialogs : public QObject
{
    Q_OBJECT
    std::unique_ptr<uitest::SettingsSandbox> m_sandbox;
    QList<FileQuestion> m_asked;
    // Used up from the front, one per file question. A question asked while the list is empty
    // counts as cancelled, so an answer left over would go to the next question, even one in
    // another test.
    QStringList m_answers;

private slots:
    void initTestCase()
    {
        // Kept in a member so that it lasts through all the tests, not just this function.
        m_sandbox = std::make_unique<uitest::SettingsSandbox>();
        // The folder that save questions start in as long as their key has no folder stored.
        qApp->setProperty(myFilesPathProperty, QStringLiteral("/home/user/My Vorlan Files"));
        setFileDialogProvider([this](const FileQuestion& question) {
            m_asked << question;
            // An empty name is also what the toolkit's file dialogs return when the user cancels.
            return m_answers.isEmpty() ? QString() : m_answers.takeFirst();
        });
    }
    // The provider captures this, so it has to be removed before the test object goes away.
    void cleanupTestCase() { setFileDialogProvider({}); }

    void lastFolderPerKey()
    {
        const QString files = QStringLiteral("/home/user/My Vorlan Files");
        const QString csv = QLatin1String(settingskeys::lastDirectoryCsv);
        const QString reference = QLatin1String(settingskeys::lastDirectoryRefAScan);
        const auto ask = [&](const QString& key, const QString& name) {
            return getSaveFileNameInLastDir(nullptr, name, QStringLiteral("Save to CSV file"),
                                            QStringLiteral("*.csv"), key);
        };

        m_answers << QStringLiteral("/data/exports/frame.csv");
        QCOMPARE(ask(csv, QStringLiteral("frame.csv")), QStringLiteral("/data/exports/frame.csv"));
        QCOMPARE(m_asked.last().kind, FileQuestion::SaveFile);
        // Nothing is stored for this key yet, so the start path is the fallback folder joined with
        // the suggested name.
        QCOMPARE(m_asked.last().startPath, files + QDir::separator() + QStringLiteral("frame.csv"));
        QCOMPARE(m_asked.last().caption, QStringLiteral("Save to CSV file"));
        QCOMPARE(m_asked.last().filter, QStringLiteral("*.csv"));
        // Only the folder of the chosen file is kept: "/data/exports/frame.csv" is stored as
        // "/data/exports", and the next suggested name is appended to that.
        QCOMPARE(VlSettings().value(csv).toString(), QStringLiteral("/data/exports"));

        // The same key starts in the new folder; the other key still in its own.
        ask(csv, QStringLiteral("next.csv"));
        QCOMPARE(m_asked.last().startPath, QStringLiteral("/data/exports") + QDir::separator() + "next.csv");
        // No answer is queued for this question or the one before it, so both are cancelled; the
        // checks below depend on that.
        ask(reference, QStringLiteral("refAScan.csv"));
        QCOMPARE(m_asked.last().startPath, files + QDir::separator() + QStringLiteral("refAScan.csv"));

        // A cancelled question stores nothing.
        QVERIFY(!VlSettings().contains(reference));
        // The second question for this key was cancelled, and the folder from the first one must
        // survive it.
        QCOMPARE(VlSettings().value(csv).toString(), QStringLiteral("/data/exports"));
    }

    void openQuestionsGoThroughTheProvider()
    {
        m_answers << QStringLiteral("/pictures/logo.png");
        QCOMPARE(askOpenFileName(nullptr, QStringLiteral("Open File"), QString(), QStringLiteral("*.png")),
                 QStringLiteral("/pictures/logo.png"));
        QCOMPARE(m_asked.last().kind, FileQuestion::OpenFile);
    }

    // Without a provider the toolkit's dialogs ask, preset from the question; a cancelled
    // one answers "not accepted" (an invalid colour).
    void defaultDialogsAnswerTheQuestions()
    {
        // Has to be called before the question is asked, because asking blocks until the dialog
        // closes. The zero timer fires only once an event loop runs, which is the dialog's own,
        // and by then the dialog is the active modal widget. The answer is captured by copy since
        // this function has returned by that time.
        const auto answerModal = [](std::function<void(QWidget*)> answer) {
            QTimer::singleShot(0, [answer] { answer(QApplication::activeModalWidget()); });
        };

        answerModal([](QWidget* modal) {
            auto* dialog = qobject_cast<QInputDialog*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Enter the position"));
            QCOMPARE(dialog->labelText(), QStringLiteral("Position:"));
            QCOMPARE(dialog->doubleValue(), 12.25);
            QCOMPARE(dialog->doubleMinimum(), -100.0);
            QCOMPARE(dialog->doubleMaximum(), 100.0);
            QCOMPARE(dialog->doubleDecimals(), 4);
            // Differs from the preset 12.25 and lies within -100 to 100, so the value checked
            // below can only have come from the dialog and is not clamped.
            dialog->setDoubleValue(-37.5);
            dialog->accept();
        });
        const NumberAnswer number =
            askNumber(nullptr, QStringLiteral("Enter the position"), QStringLiteral("Position:"), 12.25, -100, 100, 4);
        QVERIFY(number.accepted);
        QCOMPARE(number.value, -37.5);

        answerModal([](QWidget* modal) {
            auto* dialog = qobject_cast<QInputDialog*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->textValue(), QStringLiteral("Rainbow"));
            // A mode other than the usual QLineEdit::Normal shows that the argument really reaches
            // the dialog.
            QCOMPARE(dialog->textEchoMode(), QLineEdit::Password);
            dialog->reject();
        });
        const TextAnswer text = askText(nullptr, QStringLiteral("Rename Palette"), QStringLiteral("Palette name:"),
                                        QLineEdit::Password, QStringLiteral("Rainbow"));
        QVERIFY(!text.accepted);

        answerModal([](QWidget* modal) {
            auto* dialog = qobject_cast<QColorDialog*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->currentColor(), QColor(Qt::blue));
            dialog->setCurrentColor(QColor(10, 20, 30));
            dialog->accept();
        });
        QCOMPARE(askColor(Qt::blue, nullptr, QStringLiteral("Colour")), QColor(10, 20, 30));
        // Rejecting needs nothing specific to colours, so the cast goes only as far as QDialog.
        answerModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
        QVERIFY(!askColor(Qt::blue, nullptr, QStringLiteral("Colour")).isValid());
    }

    void providersAnswerInsteadOfTheDialogs()
    {
        // The provider fills this local through a capture by reference, so the question can be
        // compared after the call returns. The text and colour questions below work the same way.
        NumberQuestion numberAsked;
        setNumberDialogProvider([&](const NumberQuestion& question) {
            numberAsked = question;
            return NumberAnswer{true, 3.5};
        });
        TextQuestion textAsked;
        setTextDialogProvider([&](const TextQuestion& question) {
            textAsked = question;
            return TextAnswer{true, QStringLiteral("Depth")};
        });
        ColorQuestion colorAsked;
        setColorDialogProvider([&](const ColorQuestion& question) {
            colorAsked = question;
            return QColor(Qt::green);
        });

        const NumberAnswer number = askNumber(nullptr, QStringLiteral("T"), QStringLiteral("L"), 1.5, -2, 9, 3);
        // The provider's 3.5 comes back instead of the preset 1.5, while the recorded question
        // still holds the preset, limits and decimals that were passed in.
        QCOMPARE(number.value, 3.5);
        QCOMPARE(numberAsked.value, 1.5);
        QCOMPARE(numberAsked.minimum, -2.0);
        QCOMPARE(numberAsked.maximum, 9.0);
        QCOMPARE(numberAsked.decimals, 3);
        QCOMPARE(askText(nullptr, QStringLiteral("T"), QStringLiteral("L"), QLineEdit::Normal, QStringLiteral("a")).text,
                 QStringLiteral("Depth"));
        QCOMPARE(textAsked.text, QStringLiteral("a"));
        QCOMPARE(askColor(Qt::red, nullptr, QStringLiteral("C")), QColor(Qt::green));
        QCOMPARE(colorAsked.initial, QColor(Qt::red));
        QCOMPARE(colorAsked.title, QStringLiteral("C"));

        // An empty function removes a provider. This must happen before the function returns,
        // because the lambdas refer to its local variables, which a later question would otherwise
        // write to.
        setNumberDialogProvider({});
        setTextDialogProvider({});
        setColorDialogProvider({});
    }
};

// Creates a QApplication, which the dialogs need, and runs the private slots in the order they are
// declared. The moc file is included below because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
