#pragma once
// The program's entry and its small start-up routines. runVorlan() brings the program up
// in its fixed order, hands the command line to a running instance instead when there is
// one, runs the event loop and takes everything down again; main() only calls it.

#include <QString>
#include <QStringList>

#include <memory>

namespace hmi::app {

class SingleInstance;

// The program: start-up, event loop, shut-down. Answers the exit code: the event loop's,
// or 0 when the start was handed over to a running instance.
int runVorlan(int argc, char** argv);

// runVorlan's steps, for a run that brings its own event loop (a whole-program test):
//
//     prepareProgram();                       // before the QApplication
//     QApplication application(argc, argv);
//     ProgramLife program(arguments);         // start-up up to the first window
//     ... windows of VorlanMainWindowContainer::instance(), an event loop ...
//     // ~ProgramLife: the shut-down, in its order
void prepareProgram();

// Start-up from the application object to the main-window container, in the program's
// order, and the shut-down when it goes. commandLine is the program's path and its
// arguments; a start without "--force" while another copy runs hands arguments().value(1)
// over and does nothing else.
class ProgramLife
{
public:
    explicit ProgramLife(const QStringList& commandLine);
    ~ProgramLife();
    ProgramLife(const ProgramLife&) = delete;
    ProgramLife& operator=(const ProgramLife&) = delete;

    bool handedOver() const { return m_handedOver; }
    // The command line made absolute, "--force" taken out.
    const QStringList& arguments() const { return m_arguments; }

private:
    std::unique_ptr<SingleInstance> m_singleInstance;
    QStringList m_arguments;
    bool m_handedOver = false;
};

// The user's files folder: the Documents folder followed by "My Vorlan Files". Nothing is
// checked or created here.
QString documentsFolder();

// Adds every "*.ttf" file of ":/fonts/" (no subfolders) to the application's fonts.
void registerApplicationFonts();

// The command line with every argument after the program's path made absolute against
// startDirectory, so that a later change of the working directory, or a hand-over to a
// process in another folder, still names the same files. "--force" and empty arguments
// stay as they are.
QStringList absoluteArguments(const QStringList& arguments, const QString& startDirectory);

// Fills the views' display preferences from the INI file at path. A file that cannot be
// read is told in a queued critical box with its reason; the record keeps what it holds
// and start-up goes on. Answers whether the file was read.
bool loadViewAppearance(const QString& path);

// Loads the built-in palettes (":/palettes"), then the user's from userFolder; a file
// that cannot be read is logged and skipped.
void loadPalettes(const QString& userFolder);

// What the program makes by name once the parameter system runs: the model's node classes,
// the view list's element classes, and the layout item and frame registries with every
// item and frame kind. releaseProgramTypes drops the registries again, after the tree.
void registerProgramTypes();
void releaseProgramTypes();

// Registers "help.rcc" from programDirectory, the program's own folder, never from the
// working directory. Answers whether it was registered.
bool registerHelpResources(const QString& programDirectory);

// The program's version, as files it writes record it.
inline constexpr char programVersion[] = "3.19.4";
// The option that starts a further instance while one runs.
inline constexpr char forceOption[] = "--force";
// Printed by a start that hands its file over to the running instance.
inline constexpr char handOverNotice[] = "Another instance of Vorlan is running.\nActivating existing Vorlan window.\n";

} // namespace hmi::app
