#include "app/startup.h"

#include "app/layoutitemtypes.h"
#include "app/mainwindowcontainer.h"
#include "app/mainwindowhost.h"
#include "app/singleinstance.h"
#include "app/vorlanmainwindow.h"
#include "base/baselibrary.h"
#include "base/filestore.h"
#include "base/logger.h"
#include "base/messagebox.h"
#include "base/palettetheme.h"
#include "layout/layoutregistry.h"
#include "model/document/filessection.h"
#include "model/document/modeltypes.h"
#include "model/document/rootsection.h"
#include "model/palettes/palettestore.h"
#include "model/state/displaypreferences.h"
#include "model/state/palettemanager.h"
#include "model/state/statemodeltypes.h"
#include "param/paramsys.h"
#include "param/prefssection.h"
#include "param/startup.h"
#include "ui/branding.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFontDatabase>
#include <QIcon>
#include <QResource>
#include <QSharedPointer>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QSurfaceFormat>
#include <QThread>

#include <QVTKOpenGLNativeWidget.h>

#include <csignal>
#include <cstdio>
#include <memory>

#include <sys/socket.h>
#include <unistd.h>

namespace hmi::app {

namespace {

constexpr char startupHelpFile[] = "/help.rcc";
constexpr char startupThreadName[] = "Main";
constexpr char startupFontFolder[] = ":/fonts/";
constexpr char startupPaletteFolder[] = "/db/palettes/";
// Which interaction setting is the program's choice: the drag distance.
constexpr int startupDragDistance = 10;

volatile sig_atomic_t startupSignalWriteEnd = -1;

void logStep(const char* text)
{
    logPrintfInfo("thread:\"%s\" - %s", currentThreadName(), text);
}

void startupSignalHandler(int)
{
    if (startupSignalWriteEnd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(startupSignalWriteEnd, &byte, 1);
    }
}

// A terminate or interrupt signal ends the program through the windows' container, without
// questions (no one may be there to answer them, and the signal would have ended the
// process anyway), but each window closes its file and the shut-down runs in its order.
class StartupTerminationWatch
{
public:
    StartupTerminationWatch()
    {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_ends) != 0) {
            m_ends[0] = m_ends[1] = -1;
            return;
        }
        m_notifier = std::make_unique<QSocketNotifier>(m_ends[1], QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] {
            char byte = 0;
            [[maybe_unused]] const ssize_t read = ::read(m_ends[1], &byte, 1);
            VorlanMainWindowContainer::instance()->endWithoutQuestions();
        });
        startupSignalWriteEnd = m_ends[0];
        struct sigaction action = {};
        action.sa_handler = &startupSignalHandler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, &m_previousTerminate);
        sigaction(SIGINT, &action, &m_previousInterrupt);
    }

    ~StartupTerminationWatch()
    {
        if (m_ends[0] < 0)
            return;
        sigaction(SIGTERM, &m_previousTerminate, nullptr);
        sigaction(SIGINT, &m_previousInterrupt, nullptr);
        startupSignalWriteEnd = -1;
        m_notifier.reset();
        ::close(m_ends[0]);
        ::close(m_ends[1]);
    }

    StartupTerminationWatch(const StartupTerminationWatch&) = delete;
    StartupTerminationWatch& operator=(const StartupTerminationWatch&) = delete;

private:
    int m_ends[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
    struct sigaction m_previousTerminate = {};
    struct sigaction m_previousInterrupt = {};
};

} // namespace

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/') +
           ui::myFilesFolderName();
}

void registerApplicationFonts()
{
    QDirIterator fonts(QLatin1String(startupFontFolder), {QStringLiteral("*.ttf")}, QDir::Files);
    while (fonts.hasNext())
        QFontDatabase::addApplicationFont(fonts.next());
}

QStringList absoluteArguments(const QStringList& arguments, const QString& startDirectory)
{
    const QDir start(startDirectory);
    QStringList absolute;
    absolute.reserve(arguments.size());
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (i == 0 || argument.isEmpty() || argument == QLatin1String(forceOption))
            absolute << argument;
        else
            absolute << QDir::cleanPath(start.absoluteFilePath(argument));
    }
    return absolute;
}

bool loadViewAppearance(const QString& path)
{
    try {
        hmi::model::DisplayPreferences::instance().loadDisplayPreferences(path);
        return true;
    } catch (const Exception& e) {
        showMessageBox(MessageCritical, QStringLiteral("Error loading view apperance file. : %1").arg(e.message()),
                       QString());
        return false;
    }
}

void loadPalettes(const QString& userFolder)
{
    // The built-in palettes first: a user's file of the same name does not replace one.
    model::loadPaletteDirectory(QStringLiteral(":/palettes"), true);
    model::loadPaletteDirectory(userFolder, false);
}

void registerProgramTypes()
{
    model::registerStateModelTypes();
    model::registerModelTypes();
    layout::LayoutItemRegistry::create();
    layout::LayoutFrameRegistry::create();
    registerLayoutItemTypes();
}

void releaseProgramTypes()
{
    layout::LayoutFrameRegistry::destroy();
    layout::LayoutItemRegistry::destroy();
}

bool registerHelpResources(const QString& programDirectory)
{
    return !programDirectory.isEmpty() &&
           QResource::registerResource(programDirectory + QLatin1String(startupHelpFile));
}

void prepareProgram()
{
    QThread::currentThread()->setObjectName(QLatin1String(startupThreadName));
    // What the libraries look up by name or type, before the first node exists.
    param::registerParamCore();
    model::installFilesSection();
    model::installRootSection();

    // The 3D views render through VTK's OpenGL widget, whose context must be the one VTK
    // asks for; the format is only taken from the default before the application exists.
    QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat());
}

ProgramLife::ProgramLife(const QStringList& commandLine)
    : m_singleInstance(std::make_unique<SingleInstance>(ui::applicationId()))
{
    // The marker-file preference asks its questions through the window's input dialog.
    model::setMarkerTextAsker(&VorlanMainWindow::askMarkerText);
    // Taken before anything may change the working directory.
    m_arguments = absoluteArguments(commandLine, QDir::currentPath());

    QCoreApplication::setOrganizationName(ui::organisationName());
    QCoreApplication::setOrganizationDomain(ui::organisationDomain());
    ui::installBrandingSearchPaths();
    QCoreApplication::setApplicationName(ui::applicationName());

    QIcon icon;
    for (const QString& file : ui::applicationIconFiles())
        icon.addFile(file, QSize(), QIcon::Normal, QIcon::Off);
    QApplication::setWindowIcon(icon);

    QCoreApplication::setApplicationVersion(QLatin1String(programVersion));

    if (!registerHelpResources(QCoreApplication::applicationDirPath()))
        showMessageBox(MessageCritical, QStringLiteral("Could not find help.rcc in application directory."), QString());

    // On a first start the folder does not exist yet and the working directory stays.
    const QString filesFolder = documentsFolder();
    QDir::setCurrent(filesFolder);
    qApp->setProperty(ui::myFilesPathProperty, filesFolder);

    if (m_arguments.contains(QLatin1String(forceOption))) {
        m_arguments.removeAll(QLatin1String(forceOption));
    } else if (m_singleInstance->isRunning()) {
        std::fputs(handOverNotice, stdout);
        std::fflush(stdout);
        m_singleInstance->sendMessage(m_arguments.value(1), SingleInstance::handOverTimeoutMs);
        m_handedOver = true;
        return;
    }

    initLogLevel();
    logStep("\n\n\nSTARTING INIT...");
    buildPalettes();
    loadPalettes(filesFolder + QLatin1String(startupPaletteFolder));
    registerApplicationFonts();
    const QString paletteFolder = filesFolder + QLatin1String(startupPaletteFolder);
    if (!QDir().mkpath(paletteFolder))
        showMessageBox(MessageCritical,
                       QStringLiteral("Error while creating palette directory:\n") +
                           QStringLiteral("Could not create directory %1.").arg(paletteFolder),
                       QStringLiteral("Error"));
    QCoreApplication::setAttribute(Qt::AA_DontShowIconsInMenus, false);

    logStep("KDL INIT...");
    kdlInit();
    logStep("STEP 2 ParamSys init");
    param::initParamSys();
    registerProgramTypes();
    QApplication::setStartDragDistance(startupDragDistance);

    logStep("Vorlanex: Loading preferences ...");
    const QSharedPointer<FileStore> preferencesStore(new FileStore);
    {
        param::ParamSysLocker locker;
        if (auto* preferences = dynamic_cast<param::PrefsSectionBase*>(locker.root()->child(QStringLiteral("prefs"))))
            preferences->loadPreferences(preferencesStore);
    }
    loadViewAppearance(QLatin1String(hmi::model::viewAppearanceResource));

    VorlanMainWindowContainer* container = VorlanMainWindowContainer::instance();
    setMainWindowHost(container);
    QObject::connect(m_singleInstance.get(), &SingleInstance::messageReceived, container,
                     &VorlanMainWindowContainer::deliverMessage);
}

ProgramLife::~ProgramLife()
{
    if (m_handedOver)
        return;
    // The windows closed last were deleted as the event loop ended.
    setMainWindowHost(nullptr);
    // Its tree model reads the parameter tree, which goes below.
    deleteDiagnosticWindow();

    logStep("DeInit() paramsys");
    model::PaletteManager::deleteInstance();
    model::closeAllFiles();
    kdlDeinit();
    param::deinitParamSys();
    releaseProgramTypes();
    logStep("Finished.");
    closeLog();
}

int runVorlan(int argc, char** argv)
{
    prepareProgram();
    QApplication application(argc, argv);
    const ProgramLife program(QCoreApplication::arguments());
    if (program.handedOver())
        return 0;
    const QStringList& arguments = program.arguments();
    int exitCode = 0;
    {
        // Before the first window: it may ask a question while it opens its file, and a
        // signal then must still end the program in order.
        const StartupTerminationWatch watch;
        VorlanMainWindowContainer::instance()->createMainWindow(arguments.size() > 1 ? arguments.at(1) : QString());
        logStep("STARTING EXEC...");
        exitCode = QApplication::exec();
    }
    return exitCode;
}

} // namespace hmi::app
