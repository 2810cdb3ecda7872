#include "param/prefsleaves.h"

#include "base/logger.h"
#include "base/messagebox.h"
#include "param/paramsys.h"
#include "param/xmlcontext.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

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
{
    applyLanguage();
}

LanguageLeaf::~LanguageLeaf()
{
    delete m_program;
    delete m_toolkit;
}

bool LanguageLeaf::setValue(const UiLanguage& value)
{
    if (!ValueLeaf<UiLanguage>::setValue(value))
        return false;
    applyLanguage();
    return true;
}

QString LanguageLeaf::translationsDirectory()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/vorlan/translations"));
}

bool LanguageLeaf::applyLanguage()
{
    QString code;
    {
        ParamSysLocker locker(true);
        code = languageCode(int(value()));
    }
    // An index outside the table names no file at all rather than a bare prefix.
    if (code.isNull()) {
        logError(path() + QStringLiteral(": there is no language number %1").arg(int(value())));
        return false;
    }
    QCoreApplication* application = QCoreApplication::instance();
    if (application) {
        if (m_program)
            application->removeTranslator(m_program);
        if (m_toolkit)
            application->removeTranslator(m_toolkit);
    }
    // English is the language the program is written in.
    if (code == QLatin1String(languageCodes[0]))
        return true;
    if (!m_program)
        m_program = new QTranslator;
    if (!m_toolkit)
        m_toolkit = new QTranslator;
    // Only from the program's own folders: a bare name would be looked up in the
    // working directory.
    bool loaded = m_program->load(QLatin1String(programPrefix) + code, translationsDirectory())
                  || m_program->load(QLatin1String(programPrefix) + code, QStringLiteral(":/translations"));
    if (loaded)
        loaded = m_toolkit->load(QLatin1String(toolkitPrefix) + code, QLibraryInfo::location(QLibraryInfo::TranslationsPath));
    if (!loaded) {
        showMessageBox(MessageCritical,
                       QCoreApplication::translate("hmi::param::LanguageLeaf", "%1\n%2")
                           .arg(QCoreApplication::translate("hmi::param::LanguageLeaf",
                                                            "The translation for \"%1\" could not be loaded.")
                                    .arg(code),
                                QCoreApplication::translate("hmi::param::LanguageLeaf",
                                                            "The program stays in its previous language (%1).")
                                    .arg(code)));
        return false;
    }
    if (application) {
        application->installTranslator(m_program);
        application->installTranslator(m_toolkit);
    }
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
    if (readXmlVersion(element) >= 3) {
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
