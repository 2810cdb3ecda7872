/*
 * Keeps a tool window's position and visibility in the default settings store and passes its two
 * values on as signals. The constructor sets up the form, restores the position and then shows the
 * window if it was left open. From then on show, close and move events write the state back under
 * the window's settings group.
 */
#include "ui/twovaluetoolwindow.h"

#include "ui_twovaluesliderform.h"

#include <QCloseEvent>
#include <QSettings>

namespace hmi::ui {

TwoValueToolWindow::TwoValueToolWindow(const QString& settingsGroup, QWidget* parent)
    : QWidget(parent)
    , m_form(std::make_unique<Ui_TwoValueSliderForm>())
    , m_settingsGroup(settingsGroup)
{
    m_form->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Tool);
    m_restoring = true;
    const QSettings settings;
    const QVariant position = settings.value(key(positionKey));
    if (position.isValid())
        move(position.toPoint());
    const bool shown = settings.value(key(shownKey), false).toBool();
    m_restoring = false;
    if (shown)
        show();
}

// Defined here because destroying m_form needs the complete form type, which the header only
// declares.
TwoValueToolWindow::~TwoValueToolWindow() = default;

void TwoValueToolWindow::slotFirstValueChanged(int value)
{
    emit firstValueChanged(value);
}

void TwoValueToolWindow::slotSecondValueChanged(int value)
{
    emit secondValueChanged(value);
}

QString TwoValueToolWindow::key(const char* name) const
{
    // For example, group "restored" and name "shown" give "restored/shown".
    return m_settingsGroup + QLatin1Char('/') + QLatin1String(name);
}

void TwoValueToolWindow::storeSetting(const char* name, const QVariant& value) const
{
    QSettings settings;
    settings.setValue(key(name), value);
}

void TwoValueToolWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    storeSetting(shownKey, true);
}

void TwoValueToolWindow::closeEvent(QCloseEvent* event)
{
    // Only the user's close forgets the window; a hide at shut-down keeps it for the next start.
    storeSetting(shownKey, false);
    QWidget::closeEvent(event);
}

void TwoValueToolWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (!m_restoring)
        storeSetting(positionKey, pos());
}

} // namespace hmi::ui
