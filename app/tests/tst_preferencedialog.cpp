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
#include <QTextBrowser>

using namespace apptest;
using namespace hmi::app;

namespace {

const QString restartNotice = QStringLiteral("You need to restart the application to see these changes.");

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
        QCOMPARE(preferenceLeafPaths.size(), 8);
        QStringList rows;
        QAbstractItemModel* model = dialog.tree()->model();
        ParamSysLocker locker;
        for (int row = 0; row < model->rowCount(); ++row) {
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
        QTest::newRow("language and back")
            << QStringList{"language", "language"} << QVariantList{languageValue(2), languageValue(0)} << false
            << false;
        QTest::newRow("unit system") << QStringList{"unitSystem"} << QVariantList{1} << false << false;
        QTest::newRow("palette") << QStringList{"defaultPalette"} << QVariantList{QStringLiteral("Gray")} << false
                                 << false;
        QTest::newRow("nothing") << QStringList{} << QVariantList{} << false << false;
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
        for (int i = 0; i < names.size(); ++i)
            setPreference(names.at(i), values.at(i));
        if (escape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.findChild<QPushButton*>(QStringLiteral("closeButton"))->click();
        QVERIFY(!dialog.isVisible());
        QCoreApplication::processEvents(); // the notice is queued to the GUI thread
        QCOMPARE(shownBoxes().contains(restartNotice), notice);
    }

    void helpTextsAndPageNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("page");
        QTest::newRow("ready text") << "<html><body><p>Gain help</p></body></html>" << false;
        QTest::newRow("page name") << "help/gain.html" << true;
        QTest::newRow("blank before the tag") << " <html><body>x</body></html>" << true;
        QTest::newRow("upper case tag") << "<HTML><body>x</body></HTML>" << true;
    }
    void helpTextsAndPageNames()
    {
        QFETCH(QString, text);
        QFETCH(bool, page);
        HelpDisplayDock dock(nullptr, QStringLiteral("helpDock"));
        QCOMPARE(dock.windowTitle(), QStringLiteral("Help"));
        QCOMPARE(dock.browser()->objectName(), QStringLiteral("helpDock_browser"));
        QCOMPARE(dock.widget(), dock.browser());
        QCOMPARE(dock.toggleViewAction()->shortcut(), QKeySequence(QKeySequence::HelpContents));
        QVERIFY(!dock.toggleViewAction()->icon().isNull());
        if (page) // no help resources are registered here
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("QTextBrowser: No document for .*")));
        dock.setHtml(text);
        if (page) {
            QCOMPARE(dock.browser()->source(), QUrl(QStringLiteral("qrc:/") + text));
        } else {
            QVERIFY(dock.browser()->source().isEmpty());
            QVERIFY(dock.browser()->toPlainText().contains(QStringLiteral("Gain help")));
        }
    }
};

QTEST_MAIN(TestPreferenceDialog)
#include "tst_preferencedialog.moc"
