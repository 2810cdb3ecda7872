// The session save question (its buttons, texts and result codes) and the layout
// properties dialog (trimmed texts, Ok only with a name, fields that use the room).

#include "savequestiontesting.h"

#include "app/savelayoutdialog.h"
#include "app/savesessiondialog.h"
#include "ui_savelayoutdialog.h"

#include <QApplication>
#include <QLabel>

using namespace hmi::app;
using namespace savequestiontest;

// Checks what two dialogs report back to their callers. The session question is shown and ended
// once for each row of a shared table of endings, and its two result values are compared. The
// layout dialog gets the same texts twice, typed in and passed to the constructor, because both
// ways must trim them and set the Ok button alike. Each test builds its own dialogs, so no state
// passes between rows.
class TestSaveDialogs : public QObject
{
    Q_OBJECT

private slots:
    // The shared table has to supply the int columns "ending", "result" and "dialogCode", which
    // the test fetches by name.
    void sessionQuestion_data() { addEndings(); }
    void sessionQuestion()
    {
        QFETCH(int, ending);
        QFETCH(int, result);
        QFETCH(int, dialogCode);
        SaveSessionDialog dialog(nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Save Session..."));
        // The result is already set before any button is pressed, and it is not QDialog's usual 0.
        QCOMPARE(dialog.result(), 0x400000);
        dialog.setMessage(QStringLiteral("File \"a.vlsession\" has unsaved changes."));
        QCOMPARE(dialog.findChild<QLabel*>()->text(), QStringLiteral("File \"a.vlsession\" has unsaved changes."));
        QCOMPARE(dialog.buttonBox()->button(QDialogButtonBox::Ignore)->text(), QStringLiteral("Do not Save"));
        QVERIFY(dialog.buttonBox()->button(QDialogButtonBox::Save)->isDefault());
        // show() returns at once, unlike exec(), so the test itself can end the dialog.
        dialog.show();
        endDialog(dialog, ending);
        QCOMPARE(dialog.result(), result);
        // QDialog::result() is not virtual, so the qualified call reads the base class's own code,
        // which can differ from the dialog's answer above.
        QCOMPARE(dialog.QDialog::result(), dialogCode);
    }

    void layoutTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("trimmedName");
        QTest::addColumn<QString>("trimmedDescription");
        QTest::addColumn<bool>("ok");
        QTest::newRow("plain") << "Weld" << "Two views" << "Weld" << "Two views" << true;
        // Blanks inside the text stay: "  Weld  seam \t" keeps both spaces between its words.
        QTest::newRow("outer blanks go") << "  Weld  seam \t" << " a  b " << "Weld  seam" << "a  b" << true;
        // Ok goes by the trimmed name: three blanks become empty and disable it, whatever the
        // description says.
        QTest::newRow("blanks only") << "   " << "text" << "" << "text" << false;
        QTest::newRow("empty name") << "" << "" << "" << "" << false;
        QTest::newRow("empty description") << "Weld" << "" << "Weld" << "" << true;
    }
    void layoutTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(QString, trimmedName);
        QFETCH(QString, trimmedDescription);
        QFETCH(bool, ok);
        // Typed into the dialog...
        SaveLayoutDialog typed(nullptr, QStringLiteral("Save Layout"), QString(), QString());
        QCOMPARE(typed.windowTitle(), QStringLiteral("Save Layout"));
        QVERIFY(!typed.okButton()->isEnabled());
        // Setting the text alone has to update the Ok button; nothing else tells the dialog to
        // look again.
        typed.form()->nameLineEdit->setText(name);
        typed.form()->descriptionLineEdit->setText(description);
        QCOMPARE(typed.name(), trimmedName);
        QCOMPARE(typed.description(), trimmedDescription);
        QCOMPARE(typed.okButton()->isEnabled(), ok);
        // ...or given when it opens.
        SaveLayoutDialog given(nullptr, QStringLiteral("Layout"), name, description);
        QCOMPARE(given.name(), trimmedName);
        // Nothing is typed here, so the button's state must come from the name given at
        // construction.
        QCOMPARE(given.okButton()->isEnabled(), ok);
        QVERIFY(given.okButton()->isDefault());
    }

    // A wider dialog gives the name and the description the room.
    void layoutFieldsGrowWithTheDialog()
    {
        SaveLayoutDialog dialog(nullptr, QStringLiteral("Save Layout"), QString(), QString());
        dialog.show();
        // The widths are final only once the window is laid out and shown.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const int name = dialog.form()->nameLineEdit->width();
        const int description = dialog.form()->descriptionLineEdit->width();
        dialog.resize(dialog.width() + 300, dialog.height());
        // The layout may follow the resize later, so the first check waits. Each field must take
        // the full 300 pixels, leaving none to the labels or margins.
        QTRY_COMPARE(dialog.form()->nameLineEdit->width(), name + 300);
        QCOMPARE(dialog.form()->descriptionLineEdit->width(), description + 300);
    }
};

QTEST_MAIN(TestSaveDialogs)
#include "tst_savedialogs.moc"
