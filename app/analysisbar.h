#pragma once
// A strip below a framed item that shows one numeric leaf of the model as a spin box and
// a slider, lets the user step through its range, and replays it: a timer advances it
// one step per frame at the preferred replay frame rate ("analysisReplayFrameRate"),
// wrapping from the last value to the first. The bar is one class; what it binds to is
// its binding strategy: a leaf of a cursor point (AnalysisBarCursor) or a leaf named by
// its path (AnalysisBarParam).
//
//     auto* bar = new AnalysisBarParam(QStringLiteral("files/f1/views/v3d/display/frame"),
//                                      frame, QStringLiteral("analbar_2"), true);
//
// GUI thread only; every access to the leaf or the preference holds the tree lock, and
// the leaf's changes come back queued.

#include "layout/analysisdescriptor.h"

#include <QFrame>

#include <optional>

class QDoubleSpinBox;
class QPushButton;
class QSlider;

namespace hmi::param {
class Param;
}

namespace hmi::app {

// What the widgets show of a numeric leaf: the slider's int range, step and value, the
// spin box's double ones, and whether the range has more than two values. Limits beyond
// the int range (a float maximum, an unsigned count up to 2^32 - 1) stop at its ends.
struct AnalysisRange
{
    int sliderMinimum = 0;
    int sliderMaximum = 0;
    int sliderStep = 1;
    int sliderValue = 0;
    double spinMinimum = 0.0;
    double spinMaximum = 0.0;
    double spinStep = 1.0;
    double spinValue = 0.0;
    bool visible = true;
};

// Under the tree lock. Nothing for a leaf that is no int, unsigned or double value leaf
// (unsupported is then set for a value type the bar does not show at all).
std::optional<AnalysisRange> analysisRangeOf(hmi::param::Param* leaf, bool* unsupported);
// The double truncated toward zero, then held inside the int range; 0 for no number.
int clampedToInt(double value);
// The replay timer's interval for a frame rate: 1000 / rate truncated, held within
// 1 to 60 000 ms; nothing for a rate that is not a positive number.
std::optional<int> replayInterval(double framesPerSecond);

class AnalysisBar : public QFrame
{
    Q_OBJECT
public:
    static constexpr int barHeight = 25;
    static constexpr int noTimer = -1;

    AnalysisBar(QWidget* parent, const QString& name, bool showPlayButton);
    ~AnalysisBar() override;

    // The bound value leaf, or null; the caller holds the tree lock.
    virtual hmi::param::Param* boundParam() const { return nullptr; }

    void setActive(bool active);
    bool isActive() const { return m_active; }
    void showPlayButton(bool show);
    int timerId() const { return m_timerId; }
    // The running replay's interval in ms; -1 while stopped.
    int replayIntervalMs() const { return m_timerId == noTimer ? -1 : m_interval; }
    double frameRate() const { return m_frameRate; }
    QSlider* slider() const { return m_slider; }
    QDoubleSpinBox* spinBox() const { return m_spinBox; }
    QPushButton* playButton() const { return m_playButton; }

signals:
    void signalGotFocus();
    void signalLostFocus();

public slots:
    void slotParamSysChanged();
    void slotSliderMoved();
    void slotSpinBoxChanged();
    void slotStartStopTimer();
    void slotFrameRateParamChanged();

protected:
    // The subclasses' constructors: prefix and change connection of the bound leaf, then
    // one synchronisation.
    void bindLeaf();
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // A press or a drag on the bar goes no further (the pane would start a drag).
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void readFrameRate();
    // False, logged, when the frame rate gives no interval.
    bool startTimer();
    void stopTimer();
    void writeToLeaf(double value, bool fromSlider);

    QPushButton* m_playButton = nullptr;
    double m_frameRate = 0.0;
    QDoubleSpinBox* m_spinBox = nullptr;
    QSlider* m_slider = nullptr;
    bool m_active = false;
    int m_timerId = noTimer;
    int m_interval = 0;
};

// Follows one leaf of one point of a cursor: the file, the cursor (by its layout id) and
// the point that the descriptor names, and of the point the leaf its kind selects.
class AnalysisBarCursor : public AnalysisBar
{
    Q_OBJECT
public:
    // The kind that offers replay: its bar shows the play button.
    static constexpr int replayKind = 5;

    AnalysisBarCursor(const hmi::layout::AnalysisDescriptor& descriptor, QWidget* parent, const QString& name,
                      bool showPlayButton);
    hmi::param::Param* boundParam() const override;
    const hmi::layout::AnalysisDescriptor& descriptor() const { return m_descriptor; }

private:
    hmi::layout::AnalysisDescriptor m_descriptor;
};

// Follows the value leaf at an absolute path of the tree.
class AnalysisBarParam : public AnalysisBar
{
    Q_OBJECT
public:
    AnalysisBarParam(const QString& path, QWidget* parent, const QString& name, bool showPlayButton);
    hmi::param::Param* boundParam() const override;
    const QString& path() const { return m_path; }

private:
    QString m_path;
};

} // namespace hmi::app
