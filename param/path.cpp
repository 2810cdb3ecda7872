/*
 * Turns slash-separated paths into nodes, and two nodes into a relative path. A lookup from the
 * root splits the path and hands the parts down the tree: each node takes the first part off one
 * shared list and passes the rest to the child it picks. Relative paths come from comparing the
 * text of two full paths. The validity checks accept plain names only, so lookup parts that begin
 * with @, ~ or # fail them.
 */
#include "param/param.h"
#include "param/paramsys.h"

#include <QRegExp>
#include <QRegularExpression>

namespace hmi::param {

Param* Param::resolvePath(QStringList& parts) const
{
    Param* self = const_cast<Param*>(this);
    if (parts.isEmpty())
        return self;
    const QString part = parts.takeFirst();
    if (part == QLatin1String(currentNodeMarker))
        return self;
    if (part.isEmpty())
        return nullptr;

    switch (part.at(0).unicode()) {
    case '@':
        for (Param* c : children())
            if (c->objectName().endsWith(QLatin1String(holderSuffix), Qt::CaseSensitive))
                return c->resolvePath(parts);
        // Without such a child the part is already used up, and the search goes on from this node.
        return resolvePath(parts);
    case '~': {
        // The match is unanchored and the first child in order wins: "~ab" also picks a child
        // named "cab".
        const QRegExp expression(part.mid(1), Qt::CaseSensitive);
        for (Param* c : children())
            if (expression.indexIn(c->objectName()) >= 0)
                return c->resolvePath(parts);
        return nullptr;
    }
    case '#': {
        bool ok = false;
        const int index = part.midRef(1).toInt(&ok);
        if (!ok || index < 0 || index >= childCount())
            return nullptr;
        return children().at(index)->resolvePath(parts);
    }
    default:
        if (Param* found = tryChild(part))
            return found->resolvePath(parts);
        return nullptr;
    }
}

Param* findParamByPath(const QString& path)
{
    ParamSysLocker locker;
    Param* root = locker.root();
    if (!root)
        return nullptr;
    QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return root->resolvePath(parts);
}

QString relativePathTo(const Param* target, const Param* base)
{
    ParamSysLocker locker;
    const QString targetPath = target->path();
    const QStringList t = targetPath.split(QLatin1Char('/'));
    const QStringList b = base->path().split(QLatin1Char('/'));
    int common = 0;
    while (common < t.size() && common < b.size() && t.at(common) == b.at(common))
        ++common;
    // Levels to climb from base to the shared prefix: from a/b/c to a/d one part is shared, so up
    // is 2 and "d" follows.
    const int up = b.size() - common;
    if (up > 4)
        return targetPath;
    return QString::fromLatin1(upOneLevel).repeated(up) + t.mid(common).join(QLatin1Char('/'));
}

bool isValidName(const QString& name)
{
    // QRegularExpression matches from several threads at once; QRegExp does not.
    static const QRegularExpression pattern(QStringLiteral("\\A[A-Za-z_][A-Za-z0-9_.-]*\\z"));
    return pattern.match(name).hasMatch();
}

bool isValidPath(const QString& path)
{
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (!isValidName(part))
            return false;
    return true;
}

} // namespace hmi::param
