// The input dialog's static questions: what each answers when accepted and when
// cancelled (whatever was typed), and the validator given to its line edit.

#include "widgets/hinputdialog.h"

#include <QApplication>
#include <QIntValidator>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

using namespace hmi::widgets;

namespace {

// Answers the next dialog the question opens: edit lets the test type, then it is
// accepted or cancelled.
void answerNextDialog(bool accept, std::function<void(HInputDialog*)> edit, HInputDialog** seen = nullptr)
{
    // The zero timer fires once an event loop runs, which is the one the modal question spins, so
    // this must be called before the question. Pointers and edit are copied because this function
    // has returned by then; whatever seen points to must outlive the question.
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<HInputDialog*>(QApplication::activeModalWidget());
        if (seen)
            *seen = dialog;
        // A missing dialog has already been stored as null through seen, so a caller that passes
        // seen can tell that nothing was answered.
        if (!dialog)
            return;
        if (edit)
            edit(dialog);
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
}

} // namespace

// Each test arms one answer and then asks one blocking question, so every further question needs
// its own call of answerNextDialog.
class TestHInputDialog : public QObject
{
    Q_OBJECT

private slots:
    void numbersGiveTheInitialValueWhenCancelled_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<double>("expected");
        QTest::newRow("accepted") << true << 7.0;
        QTest::newRow("cancelled") << false << 3.0;
    }
    void numbersGiveTheInitialValueWhenCancelled()
    {
        QFETCH(bool, accept);
        QFETCH(double, expected);
        // Starting from the opposite of the expected flag makes a question that leaves ok
        // untouched fail the check below.
        bool ok = !accept;
        // Both rows enter 7 over the initial 3: accepting must give 7, while cancelling must drop
        // it and give 3.
        answerNextDialog(accept, [](HInputDialog* dialog) { dialog->setIntValue(7); });
        QCOMPARE(HInputDialog::getInt(nullptr, "t", "l", 3, 0, 10, 1, &ok), int(expected));
        QCOMPARE(ok, accept);
        ok = !accept;
        answerNextDialog(accept, [](HInputDialog* dialog) { dialog->setDoubleValue(7.0); });
        QCOMPARE(HInputDialog::getDouble(nullptr, "t", "l", 3.0, 0.0, 10.0, 2, &ok), expected);
        QCOMPARE(ok, accept);
    }

    void itemsPreselectOnlyAnItemOfTheList_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("expected");
        QTest::newRow("inside, cancelled") << 1 << false << "b";
        // Index 5 lies past the three items, so nothing is preselected and the cancelled question
        // answers a null string, not "a" or "c".
        QTest::newRow("outside, cancelled") << 5 << false << QString();
        QTest::newRow("negative, cancelled") << -1 << false << QString();
        QTest::newRow("inside, accepted") << 0 << true << "a";
    }
    void itemsPreselectOnlyAnItemOfTheList()
    {
        QFETCH(int, current);
        QFETCH(bool, accept);
        QFETCH(QString, expected);
        answerNextDialog(accept, nullptr);
        bool ok = !accept;
        const QString answer = HInputDialog::getItem(nullptr, "t", "l", {"a", "b", "c"}, current, false, &ok);
        QCOMPARE(answer, expected);
        // QString compares a null string equal to an empty one, so nullness is checked separately.
        QCOMPARE(answer.isNull(), expected.isNull());
        QCOMPARE(ok, accept);
    }

    void textIsNullWhenCancelledAndTakesTheValidator()
    {
        QIntValidator digits(0, 99);
        bool hadValidator = false;
        // Capturing locals by reference works because the question blocks until the dialog is
        // closed, while they are still in scope.
        answerNextDialog(false, [&](HInputDialog* dialog) {
            dialog->setTextValue(QStringLiteral("typed"));
            const QLineEdit* edit = dialog->findChild<QLineEdit*>();
            // Comparing addresses shows that the line edit holds the caller's own validator, not
            // another one with the same range.
            hadValidator = edit && edit->validator() == &digits;
        });
        bool ok = true;
        const QString cancelled =
            HInputDialog::getText(nullptr, "t", "l", &digits, QLineEdit::Normal, QStringLiteral("start"), &ok);
        QVERIFY(cancelled.isNull());
        QVERIFY(!ok);
        QVERIFY(hadValidator);

        bool noValidator = false;
        answerNextDialog(true, [&](HInputDialog* dialog) {
            const QLineEdit* edit = dialog->findChild<QLineEdit*>();
            noValidator = edit && !edit->validator();
        });
        QCOMPARE(HInputDialog::getText(nullptr, "t", "l", nullptr, QLineEdit::Normal, QStringLiteral("start"), &ok),
                 QStringLiteral("start"));
        // The cancelled question left ok false, so it is true here only if the accepted one set
        // it.
        QVERIFY(ok && noValidator);
    }

    // The chooser: the labels in a list view, the first one chosen until the user picks
    // another, 600 pixels wide; a cancelled chooser is not accepted.
    void chooserShowsTheLabels()
    {
        HInputDialog* seen = nullptr;
        QStringList shown;
        int width = 0;
        bool listView = false;
        answerNextDialog(true, [&](HInputDialog* dialog) {
            shown = dialog->comboBoxItems();
            width = dialog->minimumWidth();
            listView = dialog->testOption(QInputDialog::UseListViewForComboBoxItems);
        }, &seen);
        const ItemChoice chosen = runItemChooser(nullptr, QStringLiteral("Pick"), {"one", "two"});
        // The pointer is tested against null and not followed, since the dialog need not exist
        // once the chooser has returned.
        QVERIFY(seen);
        QVERIFY(chosen.accepted);
        QCOMPARE(chosen.text, QStringLiteral("one"));
        QCOMPARE(shown, (QStringList{"one", "two"}));
        QCOMPARE(width, 600);
        QVERIFY(listView);

        answerNextDialog(false, nullptr);
        QVERIFY(!runItemChooser(nullptr, QStringLiteral("Pick"), {"one"}).accepted);
    }
};

QTEST_MAIN(TestHInputDialog)
#include "tst_hinputdialog.moc"
