// The about dialog (logo fitted into its box, name, version and notice from the
// branding) and the defect-zone properties form.

#include "app/annotationpropertydialog.h"
#include "app/vlaboutdialog.h"
#include "ui/branding.h"
#include "ui_annotationpropertydialog.h"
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
        QCoreApplication::setApplicationName(hmi::ui::applicationName());
        QCoreApplication::setApplicationVersion(QStringLiteral("3.19.4"));
        hmi::ui::installBrandingSearchPaths();
    }

    void logoFitsItsBox_data()
    {
        QTest::addColumn<QSize>("logo");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("tall") << QSize(100, 300) << QSize(67, 200);
        QTest::newRow("small") << QSize(150, 150) << QSize(150, 150);
        QTest::newRow("wide") << QSize(400, 100) << QSize(200, 50);
        QTest::newRow("exact") << QSize(200, 200) << QSize(200, 200);
        QTest::newRow("one pixel too high") << QSize(200, 201) << QSize(199, 200);
    }
    void logoFitsItsBox()
    {
        QFETCH(QSize, logo);
        QFETCH(QSize, shown);
        QPixmap pixmap(logo);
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
        QCOMPARE(dialog.form()->vendorLogo->size(), QSize(200, 200));
        // The vendor logo is 240 x 100.
        QCOMPARE(dialog.form()->vendorLogo->pixmap(Qt::ReturnByValue).size(), QSize(200, 83));
        QVERIFY(dialog.form()->copyrightNotice->toPlainText().contains(QStringLiteral("Corvane")));
        dialog.show();
        dialog.form()->buttonBox->button(QDialogButtonBox::Close)->click();
        QVERIFY(!dialog.isVisible());
    }

    void defectZoneForm()
    {
        AnnotationPropertyDialog dialog(nullptr);
        Ui_AnnotationPropertyDialog* form = dialog.form();
        QCOMPARE(dialog.objectName(), QStringLiteral("AnnotationPropertyDialog"));
        QCOMPARE(dialog.size(), QSize(432, 386));
        QCOMPARE(form->amplDetectionMode->count(), 2);
        QCOMPARE(form->amplDetectionMode->itemText(0), QStringLiteral("dB"));
        QCOMPARE(form->amplDetectionMode->itemText(1), QStringLiteral("%FSH"));
        QCOMPARE(form->bondingView->title(), QStringLiteral("Bonding"));
        QCOMPARE(form->amplRangeView->title(), QStringLiteral("Amplitude defect zone"));
        QCOMPARE(form->thicknessRangeView->title(), QStringLiteral("Thickness defect zone"));
        QCOMPARE(form->label->text(), QStringLiteral("Amplitude detection mode"));
        // The groups' editors come later: the layouts they go into are empty.
        QCOMPARE(form->verticalLayout->count(), 0);
        QCOMPARE(form->amplRangeLayout->count(), 0);
        QCOMPARE(form->gridLayout_2->count(), 0);
    }
};

QTEST_MAIN(TestAboutDialog)
#include "tst_aboutdialog.moc"
