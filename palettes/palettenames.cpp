/*
 * Derives file names from palette names and finds free names by trying one candidate after another
 * against the store or the disk. Nothing is reserved, so a result is good only until the next
 * insertion or file creation.
 */
#include "palettes/palettenames.h"

#include "ui/branding.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace hmi::palettes {

namespace {

// Characters that some file systems refuse or that shells and URLs treat specially.
const QRegularExpression& paletteNamesStrippedCharacters()
{
    static const QRegularExpression expression(
        QStringLiteral("[\\s~!@#$%&*\\[\\]{}/;:<>,|?=\\\\\"`"
                       "\u00BC\u00B3\u00B2\u00A6\u00AF\u00AC\u00A4\u00A2\u00A3\u00B1\u00BD\u00BE]"));
    return expression;
}

const QRegularExpression& paletteNamesCopySuffix()
{
    // White space must precede the bracket and nothing may follow it: "Rainbow (Copy 2)" matches,
    // "Rainbow(Copy)" does not.
    static const QRegularExpression expression(QStringLiteral("\\s\\(Copy\\s*[0-9]*\\)$"));
    return expression;
}

} // namespace

QString paletteFolder()
{
    return qApp->property(hmi::ui::myFilesPathProperty).toString() + QLatin1String("/db/palettes");
}

QString paletteFileBase(const QString& name)
{
    QString base = name;
    base.remove(paletteNamesStrippedCharacters());
    // Dots are counted after the stripping, which may bring them to the front: " .map" becomes
    // ".map" and then "map".
    int dots = 0;
    while (dots < base.size() && base.at(dots) == QLatin1Char('.'))
        ++dots;
    base.remove(0, dots);
    return base.isEmpty() ? QLatin1String(fallbackPaletteFileBase) : base;
}

QString withoutCopySuffix(const QString& name)
{
    QString base = name;
    base.remove(paletteNamesCopySuffix());
    return base;
}

QString copyName(const QString& base, int n, const hmi::model::PaletteStore& store)
{
    const QString word = QCoreApplication::translate("PalettesDialogPrivate", "Copy");
    for (;; ++n) {
        // Joined, not formatted: a name may hold "%1" itself.
        const QString number = n == 1 ? QString() : QLatin1Char(' ') + QString::number(n);
        const QString name = base + QLatin1String(" (") + word + number + QLatin1Char(')');
        if (!store.contains(name))
            return name;
    }
}

QString uniquePaletteName(const QString& name, const hmi::model::PaletteStore& store)
{
    if (!store.contains(name))
        return name;
    // Counting restarts from the bare base, so a taken "Rainbow (Copy)" leads to "Rainbow (Copy
    // 2)" and not to "Rainbow (Copy) (Copy)".
    return copyName(withoutCopySuffix(name), 1, store);
}

QString freeFilePath(const QString& folder, const QString& base, const QString& ending)
{
    const QString stem = folder + QDir::separator() + base;
    QString path = stem + ending;
    // A directory of that name counts as taken too.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = stem + QString::number(n) + ending;
    return path;
}

} // namespace hmi::palettes
