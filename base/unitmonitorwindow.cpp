/*
 * Builds the window's two rows and keeps spin box, slider and unit value in step. A user's change
 * passes from the spin box to the slider and from there to UnitMonitor, which stores it; refresh()
 * goes the other way with the widgets' signals blocked. Geometry and visibility are read from the
 * settings on construction and written back on destruction.
 */
#include "base/unitmonitorwindow.h"

#include "base/unitmonitor.h"

#include <QGridLayout>
#include <QLabel>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>

namespace hmi {

const char UnitMonitorWindow::geometryKey[] = "unitMonitor/geometry";
const char UnitMonitorWindow::visibleKey[] = "unitMonitor/visible";

namespace {

const int valueLimit = 1000000;
const int valueStep = 100;

void setUpRow(QSpinBox* spinBox, QSlider* slider)
{
    spinBox->setRange(-valueLimit, valueLimit);
    spinBox->setSingleStep(valueStep);
    spinBox->setValue(0);
    slider->setRange(-valueLimit, valueLimit);
    slider->setSingleStep(valueStep);
    // The pair does not loop, since setting a value a widget already has emits nothing: a step
    // from 0 to 100 moves the slider to 100, which sets the spin box to 100 again, and it ends
    // there.
    QObject::connect(spinBox, qOverload<int>(&QSpinBox::valueChanged), slider, &QSlider::setValue);
    QObject::connect(slider, &QSlider::valueChanged, spinBox, &QSpinBox::setValue);
}

// Reads one exposed value into its row, or disables the row; under the value mutex.
// Only the user's changes reach the unit: a value beyond the row's range is shown
// clamped but must not come back clamped.
void refreshRow(std::atomic<int>* value, QSpinBox* spinBox, QSlider* slider)
{
    spinBox->setEnabled(value != nullptr);
    slider->setEnabled(value != nullptr);
    if (value) {
        // With signals on, a value of 1500000 would move the slider to 1000000, and that would be
        // stored in the unit.
        const QSignalBlocker spinBoxQuiet(spinBox);
        const QSignalBlocker sliderQuiet(slider);
        const int current = value->load();
        spinBox->setValue(current);
        slider->setValue(current);
    }
}

} // namespace

void UnitMonitorForm::setupUi(UnitMonitorWindow* window)
{
    window->setWindowTitle(UnitMonitorWindow::tr("Unit monitor"));
    layout = new QGridLayout(window);
    labelA = new QLabel(UnitMonitorWindow::tr("Value &A:"), window);
    labelB = new QLabel(UnitMonitorWindow::tr("Value &B:"), window);
    spinBoxA = new QSpinBox(window);
    sliderA = new QSlider(Qt::Horizontal, window);
    spinBoxB = new QSpinBox(window);
    sliderB = new QSlider(Qt::Horizontal, window);
    note = new QLabel(UnitMonitorWindow::tr("Changes reach the unit that was started last."), window);

    layout->addWidget(labelA, 0, 0);
    layout->addWidget(spinBoxA, 0, 1);
    layout->addWidget(sliderA, 0, 2);
    layout->addWidget(labelB, 1, 0);
    layout->addWidget(spinBoxB, 1, 1);
    layout->addWidget(sliderB, 1, 2);
    layout->addWidget(note, 2, 0, 1, 3);
    labelA->setBuddy(spinBoxA);
    labelB->setBuddy(spinBoxB);

    setUpRow(spinBoxA, sliderA);
    setUpRow(spinBoxB, sliderB);
    // Only the sliders are connected to the window: a spin box's change arrives through its slider
    // and is stored once.
    QObject::connect(sliderA, &QSlider::valueChanged, window, &UnitMonitorWindow::setValueA);
    QObject::connect(sliderB, &QSlider::valueChanged, window, &UnitMonitorWindow::setValueB);
}

UnitMonitorWindow::UnitMonitorWindow(QWidget* parent)
    : QWidget(parent)
    , m_form(std::make_unique<UnitMonitorForm>())
{
    m_form->setupUi(this);
    // Changing the flags hides a window, so this must come before the show() below.
    setWindowFlags(windowFlags() | Qt::Tool);
    QSettings settings;
    restoreGeometry(settings.value(QLatin1String(geometryKey)).toByteArray());
    if (settings.value(QLatin1String(visibleKey)).toBool())
        show();
    refresh();
}

UnitMonitorWindow::~UnitMonitorWindow()
{
    // Runs before the QWidget destructor hides the window: one deleted while open is saved as
    // visible and shows itself when next created.
    QSettings settings;
    settings.setValue(QLatin1String(geometryKey), saveGeometry());
    settings.setValue(QLatin1String(visibleKey), isVisible());
}

void UnitMonitorWindow::refresh()
{
    // Held over both rows, so that no pointer is withdrawn between its fetch and the load.
    std::lock_guard<std::recursive_mutex> lock(UnitMonitor::valueMutex());
    refreshRow(UnitMonitor::valueAPointer(), m_form->spinBoxA, m_form->sliderA);
    refreshRow(UnitMonitor::valueBPointer(), m_form->spinBoxB, m_form->sliderB);
}

void UnitMonitorWindow::setValueA(int value)
{
    UnitMonitor::setValueA(value);
}

void UnitMonitorWindow::setValueB(int value)
{
    UnitMonitor::setValueB(value);
}

} // namespace hmi
