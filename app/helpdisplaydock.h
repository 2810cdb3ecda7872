#pragma once
// The "Help" dock: shows a help page of the compiled-in help resources by name, a ready
// HTML text (one that starts with "<html>"), or any other text as it stands.

#include <QDockWidget>

class QTextBrowser;

namespace hmi::app {

class HelpDisplayDock : public QDockWidget
{
    Q_OBJECT
public:
    // Where the help resources keep their pages; pages are always addressed as "qrc:/name".
    static constexpr char helpFolder[] = ":/help";

    HelpDisplayDock(QWidget* parent, const QString& objectName);
    ~HelpDisplayDock() override;

    QTextBrowser* browser() const { return m_browser; }

public slots:
    void setHtml(const QString& text);

private:
    QTextBrowser* m_browser = nullptr;
};

} // namespace hmi::app
