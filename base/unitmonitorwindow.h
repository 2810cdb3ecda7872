#pragma once
// The unit monitor's tool window: a spin box and a slider for each of the two
// header values of the unit started last, disabled while that unit does not expose
// the value. It remembers its geometry and visibility in the settings. For code
// that links QtWidgets; units talk to UnitMonitor (unitmonitor.h) instead.

#include <QWidget>

#include <memory>

class QGridLayout;
class QLabel;
class QSlider;
class QSpinBox;

namespace hmi {

struct UnitMonitorForm;

class UnitMonitorWindow : public QWidget
{
    Q_OBJECT
public:
    static const char geometryKey[];
    static const char visibleKey[];

    explicit UnitMonitorWindow(QWidget* parent = nullptr);
    ~UnitMonitorWindow() override;

    const UnitMonitorForm& form() const { return *m_form; }

public slots:
    void refresh();
    void setValueA(int value);
    void setValueB(int value);

private:
    std::unique_ptr<UnitMonitorForm> m_form;
};

// The widgets of the window, in the order they are built.
struct UnitMonitorForm
{
    QGridLayout* layout = nullptr;
    QLabel* labelA = nullptr;
    QLabel* labelB = nullptr;
    QSpinBox* spinBoxA = nullptr;
    QSlider* sliderA = nullptr;
    QSpinBox* spinBoxB = nullptr;
    QSlider* sliderB = nullptr;
    QLabel* note = nullptr;

    void setupUi(UnitMonitorWindow* window);
};

} // namespace hmi
