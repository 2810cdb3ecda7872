#pragma once
// The process's palette manager: it follows the palette name of every view it is
// given and tells of each change, so that the view's colours can follow. Views are
// attached when they are built and whenever their scale chooses a palette itself.
//
//     PaletteManager::instance()->connectNode(view);
//     connect(PaletteManager::instance(), &PaletteManager::signalPaletteNameChanged, ...);

#include <QObject>
#include <QString>
#include <QStringList>

namespace hmi::model {

class ViewNode;

class PaletteManager : public QObject
{
    Q_OBJECT
public:
    // Made on first use, in the thread that first asks; its slot runs there.
    static PaletteManager* instance();
    // At shut-down: the next instance() makes a new one.
    static void deleteInstance();

    // Follows the view's palette name while its flag is set; true when a connection was
    // made (false when it already followed it).
    bool connectNode(ViewNode* view);
    void disconnectNode(ViewNode* view);

    // The names of the loaded palettes, in the manager's order: the names the default
    // palette preferences offer.
    QStringList paletteNames() const;

signals:
    // A followed view's palette name changed; the view's path and the new name.
    void signalPaletteNameChanged(const QString& viewPath, const QString& paletteName);

public slots:
    void slotPaletteNameChanged();

private:
    PaletteManager() = default;
};

} // namespace hmi::model
