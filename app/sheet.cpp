#include "app/sheet.h"

#include <QFrame>
#include <QVBoxLayout>

namespace hmi::app {

Sheet::Sheet(QWidget* parent, const QString& name) : QWidget(parent)
{
    setObjectName(name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The one pane; items are placed in it by the layout tree.
    auto* pane = new QFrame(this);
    pane->setObjectName(QStringLiteral("pane"));
    pane->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(pane);
}

Sheet::~Sheet() = default;

bool Sheet::isEmpty() const
{
    return true;
}

void Sheet::clear()
{
    m_root = hmi::layout::LayoutSplitNode();
}

void Sheet::setActive(bool active)
{
    m_active = active;
    if (active)
        updateSplitActions();
}

void Sheet::updateSplitActions()
{
    // The split commands follow the current pane; a sheet of one empty pane has no
    // current pane, so they keep the state the window gave them.
}

hmi::layout::LayoutSheet Sheet::describeLayout() const
{
    hmi::layout::LayoutSheet sheet;
    sheet.root = m_root;
    sheet.items.emplace_back(m_root.id);
    return sheet;
}

void Sheet::loadSheetEntry(const hmi::layout::HLayoutDoc& doc, int index)
{
    clear();
    if (doc.windows.isEmpty() || index < 0 || index >= doc.windows.first().size())
        return;
    // Items are not placed in panes yet: the sheet keeps its one empty pane.
}

void Sheet::slotUpdateAnnotation()
{
    emit signalAnnotationListChanged(QStringList());
}

} // namespace hmi::app
