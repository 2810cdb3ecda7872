#include "param/prefsleaves.h"

#include "base/logger.h"
#include "base/messagebox.h"
#include "param/paramsys.h"
#include "param/xmlcontext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>
#include <utility>

namespace hmi::param {

namespace {
const char* const languageCodes[12] = {"en", "fr", "de", "es", "it", "pt_BR", "ru", "zh_CN", "ja", "ko", "pl", "cs"};
const char programPrefix[] = "vorlan_";
const char toolkitPrefix[] = "qtbase_";
} // namespace

QString languageCode(int index)
{
    if (uint(index) >= std::size(languageCodes))
        return QString();
    return QString::fromLatin1(languageCodes[index]);
}

LanguageLeaf::LanguageLeaf(Param* parent, const QString& name, UiLanguage initial)
    : ValueLeaf<UiLanguage>(parent, name, initial)
    , m_applied(QLatin1String(languageCodes[0])) // the language the program is written in
{
    applyLanguage();
    m_committed = m_applied;
}

LanguageLeaf::~LanguageLeaf()
{
    // A translator leaves the application as it is deleted.
    delete m_program;
    delete m_toolkit;
}

void LanguageLeaf::commit()
{
    ValueLeaf<UiLanguage>::commit();
    if (languageCode(int(value())) != m_applied)
        applyLanguage();
    m_committed = m_applied;
}

void LanguageLeaf::revert()
{
    ValueLeaf<UiLanguage>::revert();
    if (m_applied != m_committed)
        loadLanguage(m_committed);
}

QString LanguageLeaf::appliedLanguage() const
{
    ParamSysLocker locker(true);
    return m_applied;
}

QString LanguageLeaf::translationsDirectory()
{
    // Before the application object exists Qt knows no program folder (and an empty one
    // would name the working directory); the process's own link does.
    const QString programFolder = QCoreApplication::instance()
                                      ? QCoreApplication::applicationDirPath()
                                      : QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
    if (programFolder.isEmpty() || QDir::isRelativePath(programFolder))
        return QString();
    return QDir::cleanPath(programFolder + QStringLiteral("/../share/vorlan/translations"));
}

namespace {
// Only from the given folders: a bare name would be looked up in the working directory.
bool loadFromFolders(QTranslator& translator, const QString& name, const QStringList& folders)
{
    for (const QString& folder : folders) {
        if (!folder.isEmpty() && translator.load(name, folder))
            return true;
    }
    return false;
}
} // namespace

bool LanguageLeaf::applyLanguage()
{
    ParamSysLocker locker(true);
    const QString code = languageCode(int(value()));
    // An index outside the table names no file at all rather than a bare prefix.
    if (code.isNull()) {
        logError(path() + QStringLiteral(": there is no language number %1").arg(int(value())));
        return false;
    }
    return loadLanguage(code);
}

bool LanguageLeaf::loadLanguage(const QString& code)
{
    // Held throughout: the translators are swapped by whichever thread commits.
    ParamSysLocker locker(true);
    std::unique_ptr<QTranslator> program;
    std::unique_ptr<QTranslator> toolkit;
    // English is the language the program is written in: it needs no translators.
    if (code != QLatin1String(languageCodes[0])) {
        program = std::make_unique<QTranslator>();
        toolkit = std::make_unique<QTranslator>();
        const QStringList ownFolders = {translationsDirectory(), QStringLiteral(":/translations")};
        // The program may carry the toolkit's translation itself; Qt's folder comes last.
        const bool loaded =
            loadFromFolders(*program, QLatin1String(programPrefix) + code, ownFolders)
            && loadFromFolders(*toolkit, QLatin1String(toolkitPrefix) + code,
                               ownFolders + QStringList{QLibraryInfo::location(QLibraryInfo::TranslationsPath)});
        if (!loaded) {
            showMessageBox(MessageCritical,
                           QCoreApplication::translate("hmi::param::LanguageLeaf", "%1\n%2")
                               .arg(QCoreApplication::translate("hmi::param::LanguageLeaf",
                                                                "The translation for \"%1\" could not be loaded.")
                                        .arg(code),
                                    QCoreApplication::translate("hmi::param::LanguageLeaf",
                                                                "The program stays in its previous language (%1).")
                                        .arg(m_applied)));
            return false;
        }
    }
    // Deleting the old translators takes them out of the application.
    delete std::exchange(m_program, program.release());
    delete std::exchange(m_toolkit, toolkit.release());
    QCoreApplication* application = QCoreApplication::instance();
    if (application && m_program) {
        application->installTranslator(m_program);
        application->installTranslator(m_toolkit);
    }
    m_applied = code;
    return true;
}

QColor BackgroundModeLeaf::background() const
{
    switch (int(value())) {
    case 0: return QColor::fromRgba(0xffffffff);
    case 1: return QColor::fromRgba(0xff000000);
    default: return QColor::fromRgba(0);
    }
}

QColor BackgroundModeLeaf::foreground() const
{
    switch (int(value())) {
    case 0: return QColor::fromRgba(0xff000000);
    case 1: return QColor::fromRgba(0xffffffff);
    default: return QColor::fromRgba(0);
    }
}

void BackgroundModeLeaf::toggle()
{
    setValue(BackgroundMode(int(value()) == 0 ? 1 : 0));
}

double UnitFactorLeaf::unitFactor() const
{
    switch (int(value())) {
    case 1: return 10.0;
    case 2: return 25.4;
    default: return 1.0;
    }
}

DependentChoiceLeaf::DependentChoiceLeaf(Param* parent, const QString& name, ValueLeaf<PrefsChoiceEnum>* choice)
    : ValueLeaf<PrefsDependentEnum>(parent, name, PrefsDependentEnum(1))
    , m_choice(choice)
{
    ParamSysLocker locker;
    addDependency(choice);
}

void DependentChoiceLeaf::dependencyChanged(Param* source)
{
    if (source == m_choice && int(value()) == 0 && int(m_choice->value()) != 0)
        setValue(PrefsDependentEnum(1));
    ValueLeaf<PrefsDependentEnum>::dependencyChanged(source);
}

bool DependentChoiceLeaf::isInEffect() const
{
    return int(value()) != 0 || int(m_choice->value()) == 0;
}

const char* const MigratedChoiceLeaf::olderTexts[2] = {"off", "on"};

void MigratedChoiceLeaf::fromXml(const QDomElement& element)
{
    // Unsigned, as every version reader compares: a negative version is no older form.
    if (uint(readXmlVersion(element)) >= 3u) {
        ValueLeaf<PrefsMigratedEnum>::fromXml(element);
        return;
    }
    QDomElement migrated = element.cloneNode(true).toElement();
    const QString stored = migrated.attribute(QLatin1String(xml::valueAttribute));
    for (int i = 0; i < 2; ++i)
        if (stored == QLatin1String(olderTexts[i]))
            migrated.setAttribute(QLatin1String(xml::valueAttribute), enumToString(PrefsMigratedEnum(i)));
    setXmlVersionAttribute(migrated, 3);
    ValueLeaf<PrefsMigratedEnum>::fromXml(migrated);
}

} // namespace hmi::param
