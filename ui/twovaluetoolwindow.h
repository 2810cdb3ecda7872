#pragma once
// A small tool window with two integer values, each edited with a slider and a spin box
// that follow each other, and one push button. It restores its position and whether it
// was shown from the default settings store under its settings group, and reports each
// value through a signal.
//
// The spin boxes reach the window before they move their sliders, so a typed value
// beyond the sliders' range is reported first and then the bounded value that the
// slider sets back: the last value reported is always the one shown.

#include <QPoint>
#include <QString>
#include <QWidget>

#include <memory>

class Ui_TwoValueSliderForm;

namespace hmi::ui {

class TwoValueToolWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr char positionKey[] = "position";
    static constexpr char shownKey[] = "shown";

    explicit TwoValueToolWindow(const QString& settingsGroup, QWidget* parent = nullptr);
    ~TwoValueToolWindow() override;

    Ui_TwoValueSliderForm* form() const { return m_form.get(); }
    QString settingsGroup() const { return m_settingsGroup; }

signals:
    void firstValueChanged(int value);
    void secondValueChanged(int value);

public slots:
    void slotFirstValueChanged(int value);
    void slotSecondValueChanged(int value);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    QString key(const char* name) const;
    void storeSetting(const char* name, const QVariant& value) const;

    std::unique_ptr<Ui_TwoValueSliderForm> m_form;
    QString m_settingsGroup;
    bool m_restoring = false;
};

} // namespace hmi::ui
