/*
 * Keeps the legend's rows in two parallel lists, source texts and text labels, where one index
 * stands for one grid row. Adding a row appends to both, clearing empties both, and retranslation
 * walks them together. Icon labels are in neither list and are reached only as child widgets.
 */
#include "view3d/legend.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>

namespace hmi::view3d {

namespace {
constexpr char translationContext[] = "hmi::view3d::View3DLegend";
// Dark text for a light background, light text for a dark one.
constexpr char lightBackgroundStyle[] = "QLabel { color: black; background: transparent; }";
constexpr char darkBackgroundStyle[] = "QLabel { color: white; background: transparent; }";

QString translated(const QString& source)
{
    return QCoreApplication::translate(translationContext, source.toUtf8().constData());
}
} // namespace

View3DLegend::View3DLegend(QWidget* parent)
    : QWidget(parent)
    , m_grid(new QGridLayout)
{
    setLayout(m_grid);
    QPalette transparentPalette = palette();
    transparentPalette.setBrush(QPalette::All, QPalette::Window, QBrush(Qt::transparent));
    setPalette(transparentPalette);
    m_grid->setSpacing(1);
    m_grid->setContentsMargins(2, 2, 2, 2);
}

View3DLegend::~View3DLegend() = default;

void View3DLegend::addEntry(const QString& text, const QString& iconName)
{
    m_sourceTexts.append(text);
    const QPixmap icon(QLatin1String(iconPrefix) + iconName + QLatin1String(iconSuffix));
    auto* iconLabel = new QLabel;
    iconLabel->setPixmap(icon);
    auto* textLabel = new QLabel(translated(text));
    m_textLabels.append(textLabel);
    // The text is already appended, so the first entry gets row 0 and the third row 2.
    const int row = m_sourceTexts.size() - 1;
    m_grid->addWidget(iconLabel, row, 0);
    m_grid->addWidget(textLabel, row, 1);
}

void View3DLegend::clearEntries()
{
    // The search returns a separate list, so deleting the children, icon labels included, does not
    // disturb the loop.
    const QList<QWidget*> labels = findChildren<QWidget*>();
    for (QWidget* label : labels)
        delete label;
    m_textLabels.clear();
    m_sourceTexts.clear();
}

void View3DLegend::retranslate()
{
    for (int i = 0; i < m_sourceTexts.size(); ++i)
        m_textLabels[i]->setText(translated(m_sourceTexts[i]));
}

// Styles only the rows present now; one added later stays unstyled until the next call.
void View3DLegend::applyStyle(bool alternate)
{
    for (QLabel* label : qAsConst(m_textLabels))
        label->setStyleSheet(QLatin1String(alternate ? lightBackgroundStyle : darkBackgroundStyle));
}

} // namespace hmi::view3d
