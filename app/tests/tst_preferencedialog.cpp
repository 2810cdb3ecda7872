// The preferences dialog (its eight rows and the restart notice of a language change)
// and the help dock (ready HTML texts told from page names).

#include "apptestsupport.h"

#include "app/helpdisplaydock.h"
#include "app/preferencedialog.h"
#include "model/document/fileconfigitemmodel.h"
#include "param/enumcatalogue.h"
#include "widgets/parampathproxymodel.h"
#include "widgets/paramtreeview.h"

#include <QAction>
#include <QPushButton>
#include <QResource>
#include <QTextBrowser>

using namespace apptest;
using namespace hmi::app;

namespace {

// Tests the preferences dialog and the help dock, each built without a main window. The dialog is
// checked for the rows it shows and, by changing preferences while it is open and then leaving it,
// for when the restart notice appears. The dock is given different texts, and its browser's source
// and plain text tell whether the text was loaded as a page, rendered as HTML or shown literally.
// The help pages come from a resource file that has to be registered before the dock is asked for
// one.
const QString restartNotice = QStringLiteral("You need to restart the application to see these changes.");

// The language preference is set with a UiLanguage inside the variant, whereas the unitSystem row
// passes a plain int. Index 0 is the language the rows start from.
QVariant languageValue(int index)
{
    return QVariant::fromValue(UiLanguage(index));
}

} // namespace

class TestPreferenceDialog : public AppFixture
{
    Q_OBJECT

private slots:
    void eightRowsInTheirOrder()
    {
        PreferenceDialog dialog(nullptr, QStringLiteral("preferenceDialog"));
        QCOMPARE(dialog.objectName(), QStringLiteral("preferenceDialog"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Preferences"));
        QCOMPARE(dialog.tree()->objectName(), QStringLiteral("General preferences"));
        // The list of paths and the rows on screen are checked separately, since a path that
        // resolves to no node could shorten the second without changing the first.
        QCOMPARE(preferenceLeafPaths.size(), 8);
        QStringList rows;
        QAbstractItemModel* model = dialog.tree()->model();
        ParamSysLocker locker;
        for (int row = 0; row < model->rowCount(); ++row) {
            // The view shows a proxy model, so a row has to be mapped to the source model before
            // treeModel() can tell its node.
            const QModelIndex source = dialog.tree()->rowsModel()->mapToSource(model->index(row, 0));
            rows << dialog.tree()->treeModel()->nodeForIndex(source)->objectName();
        }
        // The frame rate is shown by its display holder, as "/@" asks.
        QCOMPARE(rows, (QStringList{"language", "unitSystem", "defaultPalette", "defaultDepthPalette",
                                    "analysisReplayFrameRate_hd", "dateFormat", "uiPalette", "annotationTrueDepthMode"}));
    }

    // What changes while the dialog is open, and how it is left.
    void restartNoticeOnLanguageChangeOnly_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<bool>("escape");
        QTest::addColumn<bool>("notice");
        QTest::newRow("language") << QStringList{"language"} << QVariantList{languageValue(2)} << false << true;
        // The language goes to 2 and back to 0 while the dialog is open. No notice is expected, so
        // what counts is the value on leaving against the value on opening, not whether a change
        // took place.
        QTest::newRow("language and back")
            << QStringList{"language", "language"} << QVariantList{languageValue(2), languageValue(0)} << false
            << false;
        QTest::newRow("unit system") << QStringList{"unitSystem"} << QVariantList{1} << false << false;
        QTest::newRow("palette") << QStringList{"defaultPalette"} << QVariantList{QStringLiteral("Gray")} << false
                                 << false;
        QTest::newRow("nothing") << QStringList{} << QVariantList{} << false << false;
        // Leaving with Escape gives no notice even though the language did change; only the close
        // button leads to it.
        QTest::newRow("language, escape") << QStringList{"language"} << QVariantList{languageValue(2)} << true
                                          << false;
    }
    void restartNoticeOnLanguageChangeOnly()
    {
        QFETCH(QStringList, names);
        QFETCH(QVariantList, values);
        QFETCH(bool, escape);
        QFETCH(bool, notice);
        PreferenceDialog dialog(nullptr, QStringLiteral("preferenceDialog"));
        dialog.show();
        // Names and values are paired by index, so both lists of a row need the same length. The
        // order matters, as the same name may occur twice.
        for (int i = 0; i < names.size(); ++i)
            setPreference(names.at(i), values.at(i));
        if (escape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.findChild<QPushButton*>(QStringLiteral("closeButton"))->click();
        QVERIFY(!dialog.isVisible());
        QCoreApplication::processEvents(); // the notice is queued to the GUI thread
        // Looks for the notice among the boxes and does not count them, so a row fails only over
        // the notice itself.
        QCOMPARE(shownBoxes().contains(restartNotice), notice);
    }

    // A page of the help resources is shown by name; a ready HTML text as HTML; any other
    // text, such as the sentence of help a parameter carries, as it stands.
    void helpTextsAndPageNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("page");
        QTest::newRow("ready text") << "<html><body><p>Gain help</p></body></html>" << "Gain help" << false;
        QTest::newRow("page name") << "help/cursors.html" << "Cursors" << true;
        // The place after "#" stays in the source, which is then expected to be
        // qrc:/help/cursors.html#top.
        QTest::newRow("page and place") << "help/cursors.html#top" << "Cursors" << true;
        QTest::newRow("sentence") << "A text shown with the cursor." << "A text shown with the cursor." << false;
        // A name that leads to no page is shown as the text it is, with no source set and no
        // message logged.
        QTest::newRow("missing page") << "help/none.html" << "help/none.html" << false;
        // One blank in front is enough for the text not to count as HTML: the tags themselves are
        // expected on screen.
        QTest::newRow("blank before the tag") << " <html><body>x</body></html>" << "<html><body>x</body></html>"
                                              << false;
        QTest::newRow("empty") << "" << "" << false;
    }
    void helpTextsAndPageNames()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(bool, page);
        const QString pages = QStringLiteral(VORLAN_HELP_RCC);
        QVERIFY2(QResource::registerResource(pages), qPrintable(pages));
        HelpDisplayDock dock(nullptr, QStringLiteral("helpDock"));
        QCOMPARE(dock.windowTitle(), QStringLiteral("Help"));
        QCOMPARE(dock.browser()->objectName(), QStringLiteral("helpDock_browser"));
        QCOMPARE(dock.widget(), dock.browser());
        QCOMPARE(dock.toggleViewAction()->shortcut(), QKeySequence(QKeySequence::HelpContents));
        QVERIFY(!dock.toggleViewAction()->icon().isNull());
        // Gives the browser something to lose, so that the row with an empty text proves that
        // setHtml replaced the content.
        dock.browser()->setPlainText(QStringLiteral("before"));
        // No message: a text that is no page is not looked up as one.
        static QStringList messages;
        // A Qt message handler is a plain function, so the lambda can't capture and the list has
        // to be static. It therefore lives on from row to row and must be emptied here.
        messages.clear();
        // Installed around setHtml alone and put back before the comparisons, so the test's own
        // output goes its usual way.
        const QtMessageHandler before = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& message) { messages << message; });
        dock.setHtml(text);
        qInstallMessageHandler(before);
        QCOMPARE(messages, QStringList());
        QCOMPARE(dock.browser()->source(), page ? QUrl(QStringLiteral("qrc:/") + text) : QUrl());
        // Every string contains the empty one, so contains() would prove nothing here and the
        // empty text needs its own check.
        if (shown.isEmpty())
            QVERIFY(dock.browser()->toPlainText().isEmpty());
        else
            QVERIFY2(dock.browser()->toPlainText().contains(shown), qPrintable(dock.browser()->toPlainText()));
        QVERIFY(QResource::unregisterResource(pages));
    }
};

QTEST_MAIN(TestPreferenceDialog)
#include "tst_preferencedialog.moc"
