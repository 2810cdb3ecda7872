// The about dialog: the logo fitted into its box, the name, version and notice from the
// branding.

#include "app/vlaboutdialog.h"
#include "ui/branding.h"
#include "ui_vlaboutdialog.h"

#include <QApplication>
#include <QPushButton>
#include <QtTest>

using namespace hmi::app;

class TestAboutDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Set before a dialog is built; dialogShowsTheBranding() expects this same version number
        // in the label's text.
        QCoreApplication::setApplicationName(hmi::ui::applicationName());
        QCoreApplication::setApplicationVersion(QStringLiteral("3.19.4"));
        hmi::ui::installBrandingSearchPaths();
    }

    void logoFitsItsBox_data()
    {
        QTest::addColumn<QSize>("logo");
        QTest::addColumn<QSize>("shown");
        // The longer side decides: 300 shrinks to 200, a factor of 2/3, so the width of 100
        // becomes 66.7, rounded to 67.
        QTest::newRow("tall") << QSize(100, 300) << QSize(67, 200);
        // A logo smaller than the box keeps its size; it is not enlarged.
        QTest::newRow("small") << QSize(150, 150) << QSize(150, 150);
        QTest::newRow("wide") << QSize(400, 100) << QSize(200, 50);
        QTest::newRow("exact") << QSize(200, 200) << QSize(200, 200);
        // One pixel over already scales both sides: 200 * 200 / 201 is 199.004, so the width drops
        // to 199.
        QTest::newRow("one pixel too high") << QSize(200, 201) << QSize(199, 200);
    }
    void logoFitsItsBox()
    {
        QFETCH(QSize, logo);
        QFETCH(QSize, shown);
        QPixmap pixmap(logo);
        // A new pixmap's content is undefined until filled; the colour is arbitrary, as only the
        // size is compared.
        pixmap.fill(Qt::darkCyan);
        QCOMPARE(VlAboutDialog::fittedLogo(pixmap, QSize(200, 200)).size(), shown);
    }

    void dialogShowsTheBranding()
    {
        VlAboutDialog dialog(nullptr);
        QCOMPARE(dialog.objectName(), QStringLiteral("VlAboutDialog"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("About"));
        QCOMPARE(dialog.form()->labelAppName->text(), QStringLiteral("Vorlan Standard"));
        QCOMPARE(dialog.form()->labelVersion->text(), QStringLiteral("Version 3.19.4"));
        // The label keeps the full box although the picture in it is lower: 100 * 200 / 240 gives
        // 83.
        QCOMPARE(dialog.form()->vendorLogo->size(), QSize(200, 200));
        // The vendor logo is 240 x 100.
        QCOMPARE(dialog.form()->vendorLogo->pixmap(Qt::ReturnByValue).size(), QSize(200, 83));
        QVERIFY(dialog.form()->copyrightNotice->toPlainText().contains(QStringLiteral("Corvane")));
        // Without this the last check would hold trivially, a dialog never shown being invisible
        // anyway.
        dialog.show();
        dialog.form()->buttonBox->button(QDialogButtonBox::Close)->click();
        QVERIFY(!dialog.isVisible());
    }
};

QTEST_MAIN(TestAboutDialog)
#include "tst_aboutdialog.moc"
