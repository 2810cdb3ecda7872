#include "ui/usererrortext.h"

#include "model/document/filenode.h"
#include "param/param.h"
#include "param/paramsys.h"

#include <QRegularExpression>

namespace hmi::ui {

namespace {

// The title of node as the parameter views show it; a file by its file name, and null for
// a file not named yet, which the text around it names already.
QString userErrorTextTitle(const hmi::param::Param* node)
{
    QString title;
    if (const auto* file = dynamic_cast<const hmi::model::FileNode*>(node))
        title = file->value().fileName();
    else
        title = node->label().isEmpty() ? node->objectName() : node->label();
    return title.isEmpty() ? QString() : QLatin1Char('"') + title + QLatin1Char('"');
}

// The deepest node the names lead to from the root, below one of its sections; null when
// the names lead no further than a section.
const hmi::param::Param* userErrorTextNode(const hmi::param::Param* root, const QStringList& names)
{
    const hmi::param::Param* node = root;
    int taken = 0;
    for (const QString& name : names) {
        const hmi::param::Param* child = node->tryChild(name);
        if (!child)
            break;
        node = child;
        ++taken;
    }
    // A section alone says nothing; a folder on disk may share its name.
    return taken >= 2 ? node : nullptr;
}

} // namespace

QString userErrorText(const QString& text)
{
    // Names as the tree allows them, joined by '/'; a sentence's full stop is no name's end.
    static const QRegularExpression pathPattern(QStringLiteral("(?:/[A-Za-z_][A-Za-z0-9_.-]*)+"));
    hmi::param::ParamSysLocker locker;
    const hmi::param::Param* root = locker.root();
    if (!root)
        return text;
    QString result;
    int copied = 0;
    QRegularExpressionMatchIterator matches = pathPattern.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        QString path = match.captured();
        while (path.endsWith(QLatin1Char('.')))
            path.chop(1);
        // A path inside a longer word ("a/b") or a file name's folder is none of the tree's.
        const int start = match.capturedStart();
        if (start > 0 && !text.at(start - 1).isSpace() && !QStringLiteral("(\"'").contains(text.at(start - 1)))
            continue;
        const hmi::param::Param* node = userErrorTextNode(root, path.split(QLatin1Char('/'), Qt::SkipEmptyParts));
        if (!node)
            continue;
        result += text.midRef(copied, start - copied);
        const QString title = userErrorTextTitle(node);
        result += title;
        copied = start + path.size();
        // "path: what went wrong" without a title reads as what went wrong.
        if (title.isEmpty() && text.midRef(copied).startsWith(QLatin1String(": ")))
            copied += 2;
    }
    result += text.midRef(copied);
    return result;
}

} // namespace hmi::ui
