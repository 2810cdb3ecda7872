/*
 * Draws the strip above an item and turns what the user does on it into two signals, one for
 * maximise or restore and one for close. It changes no frame itself: the outcome comes back
 * through setMaximized, setActive and enableCloseButton. The active flag is the only state kept
 * beside the widgets, and paintEvent reads it to choose the gradient's end colour.
 */
#include "app/layoutframemenubar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace hmi::app {

namespace {

constexpr char undockImage[] = ":/images/undock.bmp";
constexpr char maximizeIcon[] = ":/icons/windows/maximizeItem.png";
constexpr char unmaximizeIcon[] = ":/icons/windows/unmaximizeItem.png";
constexpr char closeIcon[] = ":/icons/windows/closeItem.png";
constexpr int buttonSize = 18;

QPushButton* titleButton(QWidget* parent, const char* icon)
{
    auto* button = new QPushButton(QIcon(QLatin1String(icon)), QString(), parent);
    button->setFlat(true);
    button->setFocusPolicy(Qt::ClickFocus);
    button->setFixedSize(buttonSize, buttonSize);
    return button;
}

} // namespace

LayoutFrameMenuBar::LayoutFrameMenuBar(QWidget* parent, const QString& objectName)
    : QWidget(parent)
{
    setObjectName(objectName);
    setFixedHeight(barHeight);
    setFocusPolicy(Qt::ClickFocus);
    setPalette(QApplication::palette());
    auto* layout = new QHBoxLayout;
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* undock = new QLabel(this);
    undock->setPixmap(QPixmap(QLatin1String(undockImage)));
    layout->addWidget(undock, 0, Qt::AlignLeft);
    m_titleLabel = new QLabel(this);
    layout->addWidget(m_titleLabel, 0, Qt::AlignLeft);
    m_titleLabel->setVisible(true);
    m_titleLabel->setFocusPolicy(Qt::ClickFocus);
    // A click on the title text gives the focus to the bar, as a click on its empty part does.
    m_titleLabel->setFocusProxy(this);
    layout->addStretch(0);
    m_maximizeButton = titleButton(this, maximizeIcon);
    layout->addWidget(m_maximizeButton, 0, Qt::AlignRight);
    m_closeButton = titleButton(this, closeIcon);
    layout->addWidget(m_closeButton, 0, Qt::AlignRight);
    connect(m_closeButton, &QPushButton::clicked, this, &LayoutFrameMenuBar::closeButtonPressed);
    connect(m_maximizeButton, &QPushButton::clicked, this, &LayoutFrameMenuBar::minMaxButtonPressed);
    setLayout(layout);
    setAcceptDrops(false);
}

void LayoutFrameMenuBar::setTitle(const QString& title)
{
    m_titleLabel->setText(title);
}

QString LayoutFrameMenuBar::title() const
{
    return m_titleLabel ? m_titleLabel->text() : QString();
}

void LayoutFrameMenuBar::setMaximizeButtonVisible(bool visible)
{
    m_maximizeButton->setVisible(visible);
}

void LayoutFrameMenuBar::setActive(bool active)
{
    m_active = active;
    update();
}

void LayoutFrameMenuBar::enableCloseButton()
{
    m_closeButton->setEnabled(true);
}

void LayoutFrameMenuBar::setMaximized(bool maximized)
{
    // The icon shows what the next click will do, not the present state.
    m_maximizeButton->setIcon(QIcon(QLatin1String(maximized ? unmaximizeIcon : maximizeIcon)));
}

void LayoutFrameMenuBar::minMaxButtonPressed()
{
    setFocus(Qt::OtherFocusReason);
    emit signalMinMaxEvent();
}

void LayoutFrameMenuBar::closeButtonPressed()
{
    // Disabled before the signal goes out, since a directly connected receiver runs inside the
    // emit.
    m_closeButton->setEnabled(false);
    emit signalCloseEvent(false);
}

void LayoutFrameMenuBar::mouseDoubleClickEvent(QMouseEvent* /*event*/)
{
    emit signalMinMaxEvent();
}

void LayoutFrameMenuBar::paintEvent(QPaintEvent* /*event*/)
{
    // Runs from the bottom left to the top right, so in a bar 200 wide and 18 high from (0, 18) to
    // (200, 0). The title at the left lies on the window colour, and the active colour shows
    // towards the buttons.
    QLinearGradient gradient(0, height(), width(), 0);
    gradient.setColorAt(0, QApplication::palette().color(QPalette::Window));
    gradient.setColorAt(1, m_active ? Qt::blue : Qt::gray);
    QPainter painter(this);
    painter.setBrush(gradient);
    // The outline adds a pixel to the right and below: 199 by 17 fills a bar of 200 by 18 exactly.
    painter.drawRect(0, 0, width() - 1, height() - 1);
}

} // namespace hmi::app
