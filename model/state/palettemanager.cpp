/*
 * Reacts to changed palette leaves, of views or of the default preferences, by asking the user and
 * then writing the chosen name into further leaves. Slots pass through react(), which holds
 * reactions back while a question is open, and run(), which stops exceptions. The tree is read and
 * written under its lock, which is released before each question, so values are read again after
 * the answer. Leaves are disconnected before the manager writes them and connected again after the
 * notifications are delivered; otherwise its own writes would come back as user changes.
 */
#include "model/state/palettemanager.h"

#include "base/exception.h"
#include "base/logger.h"
#include "base/messagechoice.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/fileworkernode.h"
#include "model/document/rootsection.h"
#include "model/state/viewnode.h"
#include "param/leaf.h"
#include "param/paramsys.h"

#include <QCoreApplication>

#include <mutex>

namespace hmi::model {

using hmi::param::Param;
using hmi::param::ParamSys;
using hmi::param::ParamSysLocker;

namespace {

// Guards the instance pointer only; the manager's own fields have no lock and rely on the GUI
// thread.
std::mutex paletteManagerMutex;
PaletteManager* paletteManagerInstance = nullptr;

// Has to equal the context given in the QT_TRANSLATE_NOOP marks, or the lookup finds no
// translation and returns the source text.
constexpr char paletteManagerContext[] = "hmi::model::PaletteManager";
// The preference of each palette kind's default, by its stored name.
constexpr const char* paletteManagerDefaultNames[2] = {"defaultPalette", "defaultDepthPalette"};
// Only marked for translation here; kindText() translates on each call, so the language in use at
// that moment counts.
constexpr const char* paletteManagerKindTexts[2] = {QT_TRANSLATE_NOOP("hmi::model::PaletteManager", "Amplitude"),
                                                    QT_TRANSLATE_NOOP("hmi::model::PaletteManager", "Depth")};

QString paletteManagerText(const char* text)
{
    return QCoreApplication::translate(paletteManagerContext, text);
}

// Kind 0 is the amplitude kind; every other kind is the depth kind.
int paletteManagerKindIndex(int kind)
{
    return kind == 0 ? 0 : 1;
}

// The 2D views of an open file: the children of its view list whose type code is 1.
// Caller holds the tree lock.
QList<ViewNode*> paletteManagerViewsOf(Param* fileNode)
{
    QList<ViewNode*> views;
    // The cast passes null through, so a node with no file above it gives an empty list.
    auto* file = qobject_cast<FileNode*>(fileNode);
    FileWorkerNode* worker = file ? file->worker() : nullptr;
    if (!worker || !worker->itemsC)
        return views;
    for (Param* child : worker->itemsC->children()) {
        auto* item = dynamic_cast<ViewItemNode*>(child);
        if (item && item->nodeKind() == 1)
            views << static_cast<ViewNode*>(item);
    }
    return views;
}

// Takes no lock itself: the caller holds the tree lock for as long as it uses the returned
// pointers.
QList<ViewNode*> paletteManagerViewsOfAllFiles()
{
    QList<ViewNode*> views;
    if (FilesSection* files = FilesSection::instance()) {
        for (Param* file : files->children())
            views << paletteManagerViewsOf(file);
    }
    return views;
}

// Climbs from the node itself towards the root and returns the first file met, or null when there
// is none.
FileNode* paletteManagerFileOf(Param* node)
{
    for (Param* parent = node; parent; parent = parent->parentParam()) {
        if (auto* file = qobject_cast<FileNode*>(parent))
            return file;
    }
    return nullptr;
}

// A view whose palette leaf has its flag off is neither followed, nor counted as a view to ask
// about, nor written.
bool paletteManagerTakesPart(const ViewNode* view)
{
    return view->settings.paletteName.flag();
}

int paletteManagerKindOf(const ViewNode* view)
{
    return view->settings.scaleMode.value();
}

// Null without preferences, without a child of that name, or when the child is no leaf; callers
// test for it and hold the tree lock.
hmi::param::Leaf* paletteManagerDefaultLeaf(int kind)
{
    RootSection* prefs = rootSectionNode();
    if (!prefs)
        return nullptr;
    return dynamic_cast<hmi::param::Leaf*>(
        prefs->childNamed(QLatin1String(paletteManagerDefaultNames[paletteManagerKindIndex(kind)])));
}

// A missing preference gives an empty string, so a view's named palette then counts as different
// from the default.
QString paletteManagerDefaultName(int kind)
{
    hmi::param::Leaf* leaf = paletteManagerDefaultLeaf(kind);
    return leaf ? leaf->toVariant().toString() : QString();
}

} // namespace

PaletteManager* PaletteManager::instance()
{
    std::lock_guard<std::mutex> lock(paletteManagerMutex);
    if (!paletteManagerInstance)
        paletteManagerInstance = new PaletteManager;
    return paletteManagerInstance;
}

void PaletteManager::deleteInstance()
{
    std::lock_guard<std::mutex> lock(paletteManagerMutex);
    delete paletteManagerInstance;
    paletteManagerInstance = nullptr;
}

PaletteManager::PaletteManager()
{
    connectPreferences();
}

PaletteManager::~PaletteManager() = default;

QString PaletteManager::kindText(int kind)
{
    return paletteManagerText(paletteManagerKindTexts[paletteManagerKindIndex(kind)]);
}

// A default leaf that does not exist yet is skipped, so a manager made before the preferences does
// not follow them until this runs again.
void PaletteManager::connectPreferences()
{
    ParamSysLocker locker;
    if (hmi::param::Leaf* leaf = paletteManagerDefaultLeaf(0))
        leaf->connectChanged(this, SLOT(onDefaultPaletteChanged()));
    if (hmi::param::Leaf* leaf = paletteManagerDefaultLeaf(1))
        leaf->connectChanged(this, SLOT(onDefaultDepthPaletteChanged()));
}

void PaletteManager::disconnectPreferences()
{
    ParamSysLocker locker;
    if (hmi::param::Leaf* leaf = paletteManagerDefaultLeaf(0))
        disconnect(leaf, SIGNAL(signalChanged()), this, SLOT(onDefaultPaletteChanged()));
    if (hmi::param::Leaf* leaf = paletteManagerDefaultLeaf(1))
        disconnect(leaf, SIGNAL(signalChanged()), this, SLOT(onDefaultDepthPaletteChanged()));
}

bool PaletteManager::connectNode(ViewNode* view)
{
    ParamSysLocker locker;
    if (!view || !paletteManagerTakesPart(view))
        return false;
    return view->settings.paletteName.connectChanged(this, SLOT(slotPaletteNameChanged()));
}

bool PaletteManager::disconnectNode(ViewNode* view)
{
    if (!view)
        return false;
    // The null signal drops whichever of the leaf's signals lead to this slot. A view that was not
    // followed just gives false, so callers need not check first.
    return disconnect(&view->settings.paletteName, nullptr, this, SLOT(slotPaletteNameChanged()));
}

QStringList PaletteManager::paletteNames() const
{
    // The qualified name reaches the free function; unqualified, the call would find this method
    // and recurse without end.
    return hmi::model::paletteNames();
}

void PaletteManager::applyPaletteToViews(const QString& paletteName, int kind)
{
    ParamSysLocker locker;
    const QList<ViewNode*> views = paletteManagerViewsOfAllFiles();
    // Views of every kind are disconnected here, though only those of the given kind are written;
    // the last loop connects the enabled ones again.
    for (ViewNode* view : views) {
        disconnectNode(view);
        if (paletteManagerKindOf(view) == kind && paletteManagerTakesPart(view)) {
            // The views' palettes are theirs to show: the manager writes them as the view
            // code does, past the view items' protection.
            ViewItemWriteLock writing(view);
            view->settings.paletteName.setFromVariant(paletteName);
        }
    }
    // Delivery has to come before the views are connected again, or each written leaf would reach
    // slotPaletteNameChanged() and raise a new question.
    ParamSys::deliverNotifications();
    for (ViewNode* view : views)
        connectNode(view);
}

// Both "Apply and make default" and "Make default" return MessageApplyRole, so the caller treats
// them alike. The preselected button is Yes when there are other views, and No when only the
// default is at stake.
int PaletteManager::askViewQuestion(int kind, bool otherViews)
{
    const QString title = paletteManagerText(QT_TRANSLATE_NOOP("hmi::model::PaletteManager", "Palettes"));
    QList<MessageChoice> choices;
    int defaultIndex = 0;
    if (otherViews) {
        choices = {{paletteManagerText(QT_TRANSLATE_NOOP("hmi::model::PaletteManager", "Yes")), MessageYesRole},
                   {paletteManagerText(QT_TRANSLATE_NOOP("hmi::model::PaletteManager", "Apply and make default")),
                    MessageApplyRole},
                   {paletteManagerText(QT_TRANSLATE_NOOP("hmi::model::PaletteManager", "No")), MessageNoRole}};
        defaultIndex = 0;
    } else {
        choices = {{paletteManagerText(QT_TRANSLATE_NOOP("hmi::model::PaletteManager", "Make default")),
                    MessageApplyRole},
                   {paletteManagerText(QT_TRANSLATE_NOOP("hmi::model::PaletteManager", "No")), MessageNoRole}};
        defaultIndex = 1;
    }
    const QString text =
        otherViews ? paletteManagerText(QT_TRANSLATE_NOOP("hmi::model::PaletteManager",
                                                          "Apply this palette to all %1 views?"))
                   : paletteManagerText(QT_TRANSLATE_NOOP("hmi::model::PaletteManager",
                                                          "Make this palette the default for %1 views?"));
    // Marks the question as open so that react() queues what its event loop delivers. For kind 0
    // the text with other views reads "Apply this palette to all Amplitude views?".
    m_asking = true;
    const int role = askQuestionChoice(text.arg(kindText(kind)), title, choices, defaultIndex);
    m_asking = false;
    return role;
}

int PaletteManager::askApplyDefault(int kind)
{
    bool found = false;
    {
        // The lock covers the search only; it is released before the question, which may stay open
        // for long.
        ParamSysLocker locker;
        for (ViewNode* view : paletteManagerViewsOfAllFiles())
            found = found || (paletteManagerKindOf(view) == kind && paletteManagerTakesPart(view));
    }
    if (!found)
        return MessageNoRole;
    const QString title = paletteManagerText(QT_TRANSLATE_NOOP("hmi::model::PaletteManager", "Palettes"));
    const QString text =
        paletteManagerText(QT_TRANSLATE_NOOP("hmi::model::PaletteManager", "Apply this palette to all %1 views?"))
            .arg(kindText(kind));
    m_asking = true;
    const int role = askQuestionChoice(
        text, title,
        {{paletteManagerText(QT_TRANSLATE_NOOP("hmi::model::PaletteManager", "Yes")), MessageYesRole},
         {paletteManagerText(QT_TRANSLATE_NOOP("hmi::model::PaletteManager", "No")), MessageNoRole}},
        0);
    m_asking = false;
    return role;
}

void PaletteManager::slotPaletteNameChanged()
{
    // sender() is valid only while the slot runs, so it is taken here and handed on.
    react(Reaction::ViewPalette, sender());
}

void PaletteManager::onDefaultPaletteChanged()
{
    react(Reaction::DefaultPalette, sender());
}

void PaletteManager::onDefaultDepthPaletteChanged()
{
    react(Reaction::DefaultDepthPalette, sender());
}

void PaletteManager::react(Reaction reaction, QObject* sender)
{
    if (m_asking) {
        m_waiting.append({reaction, sender});
        return;
    }
    run(reaction, sender);
    // Works off the queue in order of arrival. Two changes during one question give two entries,
    // each run after the answer; a sender deleted meanwhile arrives as null, and run() then skips
    // a view's reaction.
    while (!m_waiting.isEmpty() && !m_asking) {
        const WaitingReaction next = m_waiting.takeFirst();
        run(next.reaction, next.sender.data());
    }
}

void PaletteManager::run(Reaction reaction, QObject* sender)
{
    // Slots run from the event loop: nothing may leave them as an exception.
    try {
        switch (reaction) {
        case Reaction::ViewPalette:
            if (sender)
                viewPaletteChanged(sender);
            break;
        case Reaction::DefaultPalette:
            defaultChanged(0);
            break;
        case Reaction::DefaultDepthPalette:
            defaultChanged(1);
            break;
        }
    } catch (const hmi::Exception& e) {
        // An exception out of the question skips the line that clears the flag; left set, it would
        // make react() queue every later change without running it.
        m_asking = false;
        hmi::logError(paletteManagerText(QT_TRANSLATE_NOOP("hmi::model::PaletteManager",
                                                           "Keeping the palettes of the views in step failed: %1"))
                          .arg(e.message()));
    }
}

// Collects what the question needs under the lock, asks without it, then looks the leaf up again
// before writing.
void PaletteManager::viewPaletteChanged(QObject* sender)
{
    auto* leaf = qobject_cast<Param*>(sender);
    if (!leaf)
        return;
    int kind = 0;
    bool found = false;
    bool differs = false;
    QString viewPath;
    QString name;
    QPointer<Param> guard(leaf);
    {
        ParamSysLocker locker;
        // The palette leaf sits in the view's settings, so the view is two levels up.
        Param* settings = leaf->parentParam();
        auto* view = dynamic_cast<ViewNode*>(settings ? settings->parentParam() : nullptr);
        if (!view)
            throw hmi::Exception(paletteManagerText(QT_TRANSLATE_NOOP("hmi::model::PaletteManager",
                                                                      "The palette %1 belongs to no view."))
                                     .arg(leaf->path()),
                                 ValueError);
        kind = paletteManagerKindOf(view);
        viewPath = view->path();
        for (ViewNode* other : paletteManagerViewsOf(paletteManagerFileOf(view))) {
            if (other != view && paletteManagerKindOf(other) == kind && paletteManagerTakesPart(other)) {
                found = true;
                break;
            }
        }
        name = view->settings.paletteName.toVariant().toString();
        differs = name != paletteManagerDefaultName(kind);
    }
    // Sent once the lock above is released, and also when no question follows.
    emit signalPaletteNameChanged(viewPath, name);
    // With no other view to offer the palette to and the default already equal to it, there is
    // nothing to ask.
    if (!differs && !found)
        return;
    const int role = askViewQuestion(kind, found);
    if (role != MessageYesRole && role != MessageApplyRole)
        return;
    {
        ParamSysLocker locker;
        auto* text = dynamic_cast<hmi::param::Leaf*>(guard.data());
        if (!text)
            return; // its view was closed while the question was open
        // The palette may have changed again while the question was open; the name read now is the
        // one applied.
        name = text->toVariant().toString();
        applyPaletteToViews(name, kind);
    }
    if (role == MessageApplyRole) {
        // Writing the default while it is followed would call the manager's own slot and ask about
        // the palette just applied, so the preferences are connected again only after delivery.
        disconnectPreferences();
        {
            ParamSysLocker locker;
            if (hmi::param::Leaf* preference = paletteManagerDefaultLeaf(kind))
                preference->setFromVariant(name);
            ParamSys::deliverNotifications();
        }
        connectPreferences();
    }
}

void PaletteManager::defaultChanged(int kind)
{
    if (askApplyDefault(kind) != MessageYesRole)
        return;
    // The default is read after the answer, so a change made during the question is already
    // included; that change's own queued reaction still asks afterwards. applyPaletteToViews()
    // takes the lock again inside this one.
    ParamSysLocker locker;
    applyPaletteToViews(paletteManagerDefaultName(kind), kind);
}

} // namespace hmi::model
