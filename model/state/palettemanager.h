#pragma once
// The process's palette manager keeps the palettes of the 2D views and the two default
// palettes of the preferences in step. When the user gives one view another palette it
// offers that palette to the other views of the same kind (amplitude or depth) and as the
// kind's default; when a default changes it offers the new default to the views of that
// kind. It holds no data: everything lives in the parameter tree. GUI thread only.
//
//     PaletteManager::instance()->connectNode(view);    // a new view follows the manager
//     PaletteManager::deleteInstance();                 // at shut-down, before the tree goes

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace hmi::model {

class ViewNode;

class PaletteManager : public QObject
{
    Q_OBJECT
public:
    // Made on first use; its slots run in the GUI thread's event loop.
    static PaletteManager* instance();
    // At shut-down: the next instance() makes a new one.
    static void deleteInstance();

    // Follows the view's palette leaf while the leaf is enabled; true when a connection
    // was made (false when it already followed it, or the leaf is not enabled). Callers
    // that write palette leaves themselves disconnect the views first and connect them
    // again afterwards, so that their writes are not taken for the user's.
    bool connectNode(ViewNode* view);
    bool disconnectNode(ViewNode* view);

    // The names of the loaded palettes: the names the default palette preferences offer.
    QStringList paletteNames() const;

    // Writes the name into the palette leaf of every enabled view of that kind in every
    // open file, delivers the changes while no view is followed, then follows them again.
    void applyPaletteToViews(const QString& paletteName, int kind);
    // Asks whether to give the kind's default to its views; the chosen button's role
    // (hmi::MessageRole), or the no role when no view of that kind is open.
    int askApplyDefault(int kind);

    // The texts of the two palette kinds, translated.
    static QString kindText(int kind);

signals:
    // A followed view's palette changed by the user; the view's path and the new name.
    void signalPaletteNameChanged(const QString& viewPath, const QString& paletteName);

public slots:
    // A view's palette leaf changed (the sender).
    void slotPaletteNameChanged();
    // The amplitude, respectively depth, default palette of the preferences changed.
    void onDefaultPaletteChanged();
    void onDefaultDepthPaletteChanged();

private:
    PaletteManager();
    ~PaletteManager() override;

    enum class Reaction { ViewPalette, DefaultPalette, DefaultDepthPalette };
    struct WaitingReaction
    {
        Reaction reaction;
        QPointer<QObject> sender;
    };

    void connectPreferences();
    void disconnectPreferences();
    // Runs the reaction now, or, while a question is open, after its answer: a question's
    // own event loop delivers further changes, which must not ask inside it.
    void react(Reaction reaction, QObject* sender);
    void run(Reaction reaction, QObject* sender);
    void viewPaletteChanged(QObject* leaf);
    void defaultChanged(int kind);
    // The question of a changed view palette, with or without the views of its kind.
    int askViewQuestion(int kind, bool otherViews);

    bool m_asking = false;
    QList<WaitingReaction> m_waiting;
};

} // namespace hmi::model
