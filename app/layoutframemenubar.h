#pragma once
// The title bar of a frame in a sheet: an undock mark, the title, a maximise/restore
// button and a close button, on a gradient that turns blue while the frame is the
// active one. A click on close disables the button until the frame enables it again, so
// that a second click cannot close twice.

#include <QWidget>

class QLabel;
class QPushButton;

namespace hmi::app {

class LayoutFrameMenuBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int barHeight = 18;

    LayoutFrameMenuBar(QWidget* parent, const QString& objectName);

    void setTitle(const QString& title);
    QString title() const;
    void setMaximizeButtonVisible(bool visible);
    void setActive(bool active);
    bool isActive() const { return m_active; }
    void enableCloseButton();
    QPushButton* maximizeButton() const { return m_maximizeButton; }
    QPushButton* closeButton() const { return m_closeButton; }

signals:
    void signalMinMaxEvent();
    void signalCloseEvent(bool force);

public slots:
    void setMaximized(bool maximized);
    void minMaxButtonPressed();
    void closeButtonPressed();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_titleLabel = nullptr;
    QPushButton* m_maximizeButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    bool m_active = false;
};

} // namespace hmi::app
