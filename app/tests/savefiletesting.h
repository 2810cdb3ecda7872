#pragma once
// What the save and close tests share: a window showing a data, configuration or new
// file, the save question answered by the test, and look-ups of what a window shows.

#include "windowtesting.h"

#include "app/maintabwidget.h"

#include <QAction>
#include <QDir>
#include <QFile>

namespace savefiletest {

using namespace windowtest;
using namespace hmi::app;

// The path of the file a window shows; empty when it shows none.
inline QString shownPath(VorlanMainWindow* window)
{
    ParamSysLocker locker;
    if (!window || window->currentFileId().isEmpty())
        return QString();
    return dynamic_cast<FileNode*>(FilesSection::instance()->child(window->currentFileId()))->value().absoluteFilePath();
}

inline FileNode* shownFile(VorlanMainWindow* window)
{
    ParamSysLocker locker;
    return dynamic_cast<FileNode*>(FilesSection::instance()->child(window->currentFileId()));
}

inline QStringList recentFiles()
{
    hmi::ui::VlSettings settings;
    return settings.value(QStringLiteral("recentFileList")).toStringList();
}

class SaveFileFixture : public WindowFixture
{
    Q_OBJECT
protected:
    // What the save question was asked with, and what it answers.
    QList<hmi::ui::FileQuestion> m_asked;
    QString m_reply;

    void answerSaveQuestions()
    {
        hmi::ui::setFileDialogProvider([this](const hmi::ui::FileQuestion& question) {
            m_asked << question;
            return m_reply;
        });
    }

    // A window showing a file of that kind: "data", "config" or "new" (a configuration
    // that was never saved, as File > New makes it).
    VorlanMainWindow* windowWith(const QString& kind)
    {
        const QString path = kind == QLatin1String("data") ? writeData(QStringLiteral("a.vldata"))
                                                           : writeConfig(QStringLiteral("a.vlcfg"));
        VorlanMainWindow* window = newWindow(path);
        if (kind == QLatin1String("new")) {
            ParamSysLocker locker(false);
            FileNode* file = shownFile(window);
            file->setValue(QFileInfo());
            file->modifiedLeaf()->setValue(true);
            QFile::remove(path);
        }
        return window;
    }

protected slots:
    void init()
    {
        WindowFixture::init();
        m_asked.clear();
        m_reply.clear();
        answerSaveQuestions();
    }
};

} // namespace savefiletest
