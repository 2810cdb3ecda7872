// The two-value tool window: sliders and spin boxes follow each other, the window hears
// every value once and the last value it hears is the one shown; position and
// visibility come back from the settings.

#include "uitestsupport.h"

#include "ui/twovaluetoolwindow.h"
#include "ui_twovaluesliderform.h"

#include <QApplication>
#include <QSignalSpy>

using namespace hmi::ui;

class TestTwoValueToolWindow : public QObject
{
    Q_OBJECT
    std::unique_ptr<uitest::SettingsSandbox> m_sandbox;

private slots:
    // Must come before the first window, whose constructor already reads the default settings
    // store. Being a member, the sandbox lasts for all test functions.
    void initTestCase() { m_sandbox = std::make_unique<uitest::SettingsSandbox>(); }

    void formFollowsTheTable()
    {
        // The tests share one store, so each test function uses a settings group of its own and
        // finds no position or visibility left by another.
        TwoValueToolWindow window(QStringLiteral("formTable"));
        Ui_TwoValueSliderForm* form = window.form();
        QVERIFY(window.windowFlags() & Qt::Tool);
        QCOMPARE(window.size(), QSize(757, 159));
        for (QSlider* slider : {form->firstSlider, form->secondSlider}) {
            QCOMPARE(slider->minimum(), -1000000);
            QCOMPARE(slider->maximum(), 1000000);
            QCOMPARE(slider->singleStep(), 100);
            QCOMPARE(slider->pageStep(), 1000);
            QCOMPARE(slider->orientation(), Qt::Horizontal);
        }
        for (QSpinBox* box : {form->firstSpinBox, form->secondSpinBox}) {
            // The boxes accept almost ten times the sliders' range; the rows named "beyond" below
            // depend on this gap.
            QCOMPARE(box->minimum(), -9999999);
            QCOMPARE(box->maximum(), 9999999);
            QCOMPARE(box->singleStep(), 100);
            QVERIFY(box->suffix().size() <= 3);
        }
        QCOMPARE(form->firstLabel->buddy(), form->firstSlider);
        QCOMPARE(form->secondLabel->buddy(), form->secondSlider);
    }

    void valuesReachTheWindow_data()
    {
        // typed goes into the slider or the box, heard lists the signal's arguments in order, and
        // shown is what both widgets hold at the end.
        QTest::addColumn<bool>("second");
        QTest::addColumn<bool>("throughSlider");
        QTest::addColumn<int>("typed");
        QTest::addColumn<QList<int>>("heard");
        QTest::addColumn<int>("shown");
        QTest::newRow("first slider") << false << true << 2500 << QList<int>{2500} << 2500;
        QTest::newRow("second slider") << true << true << -700 << QList<int>{-700} << -700;
        QTest::newRow("first box in range") << false << false << 900000 << QList<int>{900000} << 900000;
        // The box takes 5000000 and reports it, the slider stops at its maximum 1000000 and sets
        // the box back, and that second change is reported too.
        QTest::newRow("first box beyond") << false << false << 5000000 << QList<int>{5000000, 1000000} << 1000000;
        QTest::newRow("second box beyond") << true << false << -5000000 << QList<int>{-5000000, -1000000}
                                           << -1000000;
    }
    void valuesReachTheWindow()
    {
        QFETCH(bool, second);
        QFETCH(bool, throughSlider);
        QFETCH(int, typed);
        QFETCH(QList<int>, heard);
        QFETCH(int, shown);
        TwoValueToolWindow window(QStringLiteral("values"));
        Ui_TwoValueSliderForm* form = window.form();
        // The spies are attached after construction, so signals sent while the form was set up do
        // not count.
        QSignalSpy firstSpy(&window, &TwoValueToolWindow::firstValueChanged);
        QSignalSpy secondSpy(&window, &TwoValueToolWindow::secondValueChanged);
        QSlider* slider = second ? form->secondSlider : form->firstSlider;
        QSpinBox* box = second ? form->secondSpinBox : form->firstSpinBox;
        if (throughSlider)
            slider->setValue(typed);
        else
            box->setValue(typed);
        QSignalSpy& spy = second ? secondSpy : firstSpy;
        QList<int> values;
        for (const QList<QVariant>& call : qAsConst(spy))
            values << call.at(0).toInt();
        QCOMPARE(values, heard);
        // The two values are independent: editing one must not make the other report anything.
        QCOMPARE((second ? firstSpy : secondSpy).count(), 0);
        QCOMPARE(box->value(), shown);
        QCOMPARE(slider->value(), shown);
    }

    void positionAndVisibilityAreRestored()
    {
        {
            // The keys are written out instead of built from the window's constants, so a change
            // of the stored key format fails here. The block ends the QSettings object before the
            // window reads the store.
            QSettings settings;
            settings.setValue(QStringLiteral("restored/position"), QPoint(40, 60));
            settings.setValue(QStringLiteral("restored/shown"), true);
        }
        TwoValueToolWindow restored(QStringLiteral("restored"));
        // Nothing calls show(): the constructor does so itself because the stored flag is true.
        QVERIFY(restored.isVisible());
        QCOMPARE(restored.pos(), QPoint(40, 60));
        restored.close();
        // close() delivers the close event directly, so the flag can be read back without an event
        // pass.
        QVERIFY(!QSettings().value(QStringLiteral("restored/shown")).toBool());

        // Nothing is stored under this group, so the flag falls back to false and the window stays
        // hidden.
        TwoValueToolWindow hidden(QStringLiteral("neverShown"));
        QVERIFY(!hidden.isVisible());
    }
};

QTEST_MAIN(TestTwoValueToolWindow)
#include "tst_twovaluetoolwindow.moc"
