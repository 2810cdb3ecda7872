// The report dialog's logo: a copy in the logo folder named by the "reportLogo"
// preference, changed, removed and refreshed; a name that climbs out of the folder never
// reaches a file outside it.

#include "apptestsupport.h"

#include "app/reportdialog.h"
#include "ui/filedialogs.h"
#include "widgets/paramtreeview.h"
#include "widgets/propertypaths.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>

using namespace apptest;
using namespace hmi::app;

// Presses the report dialog's buttons and calls its slots, then compares the files in the logo
// folder, the stored preference and the preview label. A test queues paths in m_answers, and each
// file question takes the next one; an empty queue counts as a cancel. The preference and the
// folder outlive a dialog, so cleanup() resets both after each test. An open dialog shows a
// changed preference only after events are processed, so tests call processEvents() before they
// look at the label.
class TestReportDialog : public AppFixture
{
    Q_OBJECT

    QStringList m_answers;

    // Returns an empty string when the image cannot be written, so callers check the result first.
    // QImage takes the format from the suffix and creates no folders: the path needs an image
    // suffix and an existing folder.
    QString makeImage(const QString& path)
    {
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        return image.save(path) ? path : QString();
    }
    QString logoPreference() { return preference(QStringLiteral("reportLogo"))->toVariant().toString(); }

private slots:
    void initTestCase()
    {
        AppFixture::initTestCase();
        // Installed once for the class. cleanup() does not empty m_answers, so a test has to ask
        // as often as it queues, or the next test gets its leftovers.
        hmi::ui::setFileDialogProvider([this](const hmi::ui::FileQuestion&) {
            return m_answers.isEmpty() ? QString() : m_answers.takeFirst();
        });
    }
    void cleanupTestCase()
    {
        // The provider holds this object's pointer, so it is dropped before the fixture is taken
        // down.
        hmi::ui::setFileDialogProvider({});
        QDir(ReportDialog::logoFolder()).removeRecursively();
        AppFixture::cleanupTestCase();
    }
    void cleanup()
    {
        setPreference(QStringLiteral("reportLogo"), QString());
        QDir(ReportDialog::logoFolder()).removeRecursively();
        AppFixture::cleanup();
    }

    void dialogFrame()
    {
        FileNode* file = addFile();
        // The options tree needs a real file as its root; the logo tests pass an empty id because
        // the logo depends on the preference alone.
        ReportDialog dialog(file->objectName(), nullptr);
        QCOMPARE(dialog.objectName(), QStringLiteral("ReportDialog"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Create Report"));
        QCOMPARE(dialog.optionsView()->objectName(), QStringLiteral("reportoptions"));
        QCOMPARE(dialog.optionsView()->rootParam(), file);
        // The report options in their groups.
        QCOMPARE(dialog.optionsView()->selectedParamPaths(), hmi::widgets::reportOptionPaths(file->objectName()));
        QCOMPARE(dialog.optionsView()->model()->rowCount(), 3);
        QCOMPARE(dialog.logoLabel()->size(), QSize(100, 100));
        QVERIFY(ReportDialog::logoFolder().endsWith(QStringLiteral("/logofile/")));
        QVERIFY(QDir(ReportDialog::logoFolder()).exists());
    }

    void logoIsChangedAndRemoved()
    {
        const QString chosen = makeImage(pathOf(QStringLiteral("plant.png")));
        QVERIFY(!chosen.isEmpty());
        ReportDialog dialog(QString(), nullptr);
        QCOMPARE(dialog.logoLabel()->text(), QStringLiteral("None"));
        QVERIFY(!dialog.removeButton()->isEnabled());

        m_answers << chosen;
        // The provider answers at once, so the copy and the preference are in place when click()
        // returns. Only the preview waits for events.
        dialog.findChild<QPushButton*>(QStringLiteral("changeLogoButton"))->click();
        QCOMPARE(logoPreference(), QStringLiteral("plant.png"));
        QVERIFY(QFile::exists(ReportDialog::logoFolder() + QStringLiteral("plant.png")));
        QCoreApplication::processEvents(); // the preference's change refreshes the preview
        QVERIFY(!dialog.logoLabel()->pixmap(Qt::ReturnByValue).isNull());
        // The 40x20 image is scaled by 2.5 to fit the 100x100 label with its proportions kept,
        // which gives 100x50.
        QCOMPARE(dialog.logoLabel()->pixmap(Qt::ReturnByValue).size(), QSize(100, 50));
        QVERIFY(dialog.removeButton()->isEnabled());

        dialog.removeButton()->click();
        QVERIFY(!QFile::exists(ReportDialog::logoFolder() + QStringLiteral("plant.png")));
        QVERIFY(logoPreference().isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(dialog.logoLabel()->text(), QStringLiteral("None"));
        QVERIFY(!dialog.removeButton()->isEnabled());
        QVERIFY(QFile::exists(chosen)); // the user's own file stays

        // A cancelled or missing choice changes nothing.
        m_answers << QString() << pathOf(QStringLiteral("missing.png"));
        // The first call takes the empty answer, a cancel; the second takes a path where no file
        // exists.
        dialog.changeIcon();
        dialog.changeIcon();
        QVERIFY(logoPreference().isEmpty());
        QVERIFY(shownBoxes().isEmpty());
    }

    // Choosing the logo folder's own copy of the current logo keeps it as the logo.
    void currentLogoChosenAgainStays()
    {
        const QString chosen = makeImage(pathOf(QStringLiteral("plant.png")));
        QVERIFY(!chosen.isEmpty());
        ReportDialog dialog(QString(), nullptr);
        // The second answer is the copy that the first call makes, so source and target are then
        // the same file.
        m_answers << chosen << ReportDialog::logoFolder() + QStringLiteral("plant.png");
        dialog.changeIcon();
        dialog.changeIcon();
        QCOMPARE(shownBoxes(), QStringList());
        QCOMPARE(logoPreference(), QStringLiteral("plant.png"));
        // Clearing the target before copying would destroy the only source here, so the file must
        // still have content.
        QVERIFY(QFileInfo(ReportDialog::logoFolder() + QStringLiteral("plant.png")).size() > 0);
        QCoreApplication::processEvents();
        QVERIFY(!dialog.logoLabel()->pixmap(Qt::ReturnByValue).isNull());
    }

    void previewFollowsTheLogoPreferenceOnly()
    {
        // The image is in the folder before the dialog opens, yet the label says "None" until the
        // preference names it.
        QVERIFY(!makeImage(ReportDialog::logoFolder() + QStringLiteral("mark.png")).isEmpty());
        ReportDialog dialog(QString(), nullptr);
        // A change of some other preference must leave the preview alone.
        setPreference(QStringLiteral("unitSystem"), 1);
        QCoreApplication::processEvents();
        QCOMPARE(dialog.logoLabel()->text(), QStringLiteral("None"));
        setPreference(QStringLiteral("reportLogo"), QStringLiteral("mark.png"));
        QCoreApplication::processEvents();
        QVERIFY(!dialog.logoLabel()->pixmap(Qt::ReturnByValue).isNull());
        QVERIFY(dialog.removeButton()->isEnabled());
        // A name whose file is not in the folder shows no logo.
        setPreference(QStringLiteral("reportLogo"), QStringLiteral("elsewhere.png"));
        QCoreApplication::processEvents();
        QCOMPARE(dialog.logoLabel()->text(), QStringLiteral("None"));
        QVERIFY(!dialog.removeButton()->isEnabled());
    }

    // The preference is outside input (a stored preferences document): "../" in it must
    // not let the remove reach a file beside the logo folder, nor the preview show one.
    void logoNamesStayInTheFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent folder") << "../victim.png";
        QTest::newRow("two levels") << "../../victim.png";
        // A marker, since the absolute path is only built in the test itself.
        QTest::newRow("absolute") << "VICTIM";
    }
    void logoNamesStayInTheFolder()
    {
        QFETCH(QString, name);
        const QString folder = ReportDialog::logoFolder();
        // cleanPath resolves the dots: "../victim.png" after ".../logofile/" becomes a file right
        // beside the logo folder, and "../../victim.png" one a level higher.
        const QString victim = name == QLatin1String("VICTIM") ? pathOf(QStringLiteral("victim.png"))
                                                                : QDir::cleanPath(folder + name);
        if (name == QLatin1String("VICTIM"))
            name = victim;
        // The file has to exist, or the checks for "None" and for its survival would prove
        // nothing.
        QVERIFY(!makeImage(victim).isEmpty());
        // Set before the dialog is built, so the first preview already meets the bad name and no
        // events need processing.
        setPreference(QStringLiteral("reportLogo"), name);
        ReportDialog dialog(QString(), nullptr);
        QCOMPARE(dialog.logoLabel()->text(), QStringLiteral("None"));
        QVERIFY(!dialog.removeButton()->isEnabled());
        // Called directly because the disabled button would ignore a click. The preference is
        // still cleared, though no file goes.
        dialog.deleteIcon();
        QVERIFY2(QFile::exists(victim), qPrintable(victim));
        QVERIFY(logoPreference().isEmpty());
        // The file lies outside the logo folder, where the folder's removal in cleanup() does not
        // reach it.
        QFile::remove(victim);
    }

    // An empty name removes nothing, not even the folder.
    void emptyLogoNameRemovesNothing()
    {
        QVERIFY(!makeImage(ReportDialog::logoFolder() + QStringLiteral("kept.png")).isEmpty());
        ReportDialog dialog(QString(), nullptr);
        // Joined to an empty name, the folder path would be the folder itself, so the delete has
        // to stop before that.
        dialog.deleteIcon();
        QVERIFY(QFile::exists(ReportDialog::logoFolder() + QStringLiteral("kept.png")));
        QVERIFY(ReportDialog::logoPathFor(QString()).isEmpty());
        // Only the last part of a name counts: "../a/b.png" gives "b.png" inside the folder. In
        // the same way "../victim.png" leads to "victim.png" in the folder, which does not exist
        // there, hence "None" above.
        QCOMPARE(ReportDialog::logoPathFor(QStringLiteral("../a/b.png")), ReportDialog::logoFolder() + "b.png");
    }
};

QTEST_MAIN(TestReportDialog)
#include "tst_reportdialog.moc"
