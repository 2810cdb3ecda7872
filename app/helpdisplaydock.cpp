#include "app/helpdisplaydock.h"

#include <QAction>
#include <QFileInfo>
#include <QIcon>
#include <QKeySequence>
#include <QTextBrowser>
#include <QUrl>

namespace hmi::app {

HelpDisplayDock::HelpDisplayDock(QWidget* parent, const QString& objectName)
    : QDockWidget(parent)
{
    setObjectName(objectName);
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(objectName + QStringLiteral("_browser"));
    setWindowTitle(tr("Help"));
    setWidget(m_browser);
    m_browser->setSearchPaths({QLatin1String(helpFolder)});
    toggleViewAction()->setIcon(QIcon(QStringLiteral(":/icons/menus/help_manual.png")));
    toggleViewAction()->setShortcut(QKeySequence::HelpContents);
}

HelpDisplayDock::~HelpDisplayDock() = default;

void HelpDisplayDock::setHtml(const QString& text)
{
    if (text.startsWith(QLatin1String("<html>"))) {
        m_browser->setHtml(text);
        return;
    }
    const QUrl page(QStringLiteral("qrc:/") + text);
    if (QFileInfo(QLatin1Char(':') + page.path()).isFile())
        m_browser->setSource(page);
    else
        // Most parameters carry a sentence of help rather than a page of their own: the
        // sentence is what the user asked for.
        m_browser->setPlainText(text);
}

} // namespace hmi::app
