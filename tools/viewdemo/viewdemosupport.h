#pragma once
// What vorlan-viewdemo and the views benchmark share: the model brought up as the program
// brings it up (parameter system, model types, built-in palettes, the views' appearance),
// a recording opened as the program's window opens one, and a view made, configured,
// hosted, sized and started as the view factory does it.

#include "views2d/viewbase.h"
#include "views2d/viewkinds.h"
#include "views2d/viewwidget.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/config/scanlistnode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/modeltypes.h"
#include "model/document/rootsection.h"
#include "model/palettes/palettestore.h"
#include "model/state/displaypreferences.h"
#include "model/state/statemodeltypes.h"
#include "model/state/viewnode.h"
#include "model/state/viewrange.h"
#include "param/paramsys.h"
#include "param/startup.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <exception>
#include <memory>

namespace viewdemo {

inline void tell(const QString& text)
{
    std::fprintf(stderr, "vorlan-viewdemo: %s\n", qPrintable(text));
}

// Before the application object: what the libraries look up by name.
inline void registerModelSections()
{
    hmi::param::registerParamCore();
    hmi::model::installFilesSection();
    hmi::model::installRootSection();
}

// After it: the tree, the model's types, the palettes and the views' appearance.
inline void startModel()
{
    hmi::setLogLevel(hmi::LogWarning);
    hmi::param::initParamSys();
    hmi::model::registerStateModelTypes();
    hmi::model::registerModelTypes();
    hmi::model::loadPaletteDirectory(QStringLiteral(":/palettes"), true);
    try {
        hmi::model::DisplayPreferences::instance().loadDisplayPreferences(
            QLatin1String(hmi::model::viewAppearanceResource));
    } catch (const std::exception& e) {
        tell(QStringLiteral("the view appearance was not read: %1").arg(QString::fromLocal8Bit(e.what())));
    }
}

inline void stopModel()
{
    hmi::model::closeAllFiles();
    hmi::param::deinitParamSys();
}

// Opens the file as the program's window does: a node of the files section loads it, the
// tree commits the load, and a data file whose configuration passes its checks is marked
// checked (validation mode 1). Answers the file, or null after telling why.
inline hmi::model::FileNode* openRecording(const QString& path)
{
    using hmi::model::FileNode;
    using hmi::param::ParamSysLocker;
    QString fileId;
    {
        ParamSysLocker locker(false);
        try {
            auto* file = dynamic_cast<FileNode*>(hmi::model::FilesSection::instance()->appendElement(QString()));
            if (!file)
                throw hmi::Exception(QStringLiteral("the files section made no file node"), 1);
            file->load(path, false);
            fileId = file->objectName();
        } catch (const std::exception& e) {
            hmi::param::ParamSys::discardPending();
            tell(QStringLiteral("cannot open %1: %2").arg(path, QString::fromLocal8Bit(e.what())));
            return nullptr;
        }
    }
    ParamSysLocker locker(false);
    auto* file = dynamic_cast<FileNode*>(hmi::model::FilesSection::instance()->tryChild(fileId));
    if (!file) {
        tell(QStringLiteral("%1 was not opened: the tree refused the load").arg(path));
        return nullptr;
    }
    hmi::model::ConfigNode* config = file->config();
    if (config->hasData()->value()) {
        QString reason;
        if (config->checkConfiguration(reason) != 0)
            config->validationMode()->setValue(hmi::param::ConfigStateEnum(1));
        else
            tell(QStringLiteral("the configuration of %1 fails its checks (%2); the views may stay empty")
                     .arg(path, reason));
    }
    return file;
}

inline QString firstScanId(hmi::model::FileNode* file)
{
    hmi::param::ParamSysLocker locker;
    const auto scans = file->config()->scans()->children();
    return scans.isEmpty() ? QString() : scans.first()->objectName();
}

// The pane of one view: its title above the view widget, whose layout item it is.
class ViewPane : public QWidget, public hmi::views2d::ViewHostItem
{
public:
    ViewPane(int slot, const QString& title)
        : m_slot(slot)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(2, 2, 2, 2);
        column->addWidget(new QLabel(title, this));
        widget = new hmi::views2d::ViewWidget(this);
        widget->setMinimumSize(160, 120);
        column->addWidget(widget, 1);
    }
    int viewSlot() const override { return m_slot; }

    hmi::views2d::ViewWidget* widget = nullptr;

private:
    int m_slot;
};

// A view of the code made, configured, hosted in the pane's widget, sized to it and
// started as the view factory does it; an empty cursor id makes the view its own cursor,
// which the next views are given to follow. Null after telling why for a code without a
// class or a view that could not be made.
inline std::unique_ptr<hmi::views2d::ViewBase> startView(int code, hmi::model::FileNode* file, const QString& scanId,
                                                         const QString& cursorId, ViewPane* pane)
{
    std::unique_ptr<hmi::views2d::ViewBase> view;
    try {
        view.reset(hmi::views2d::createView(code, file->objectName(), scanId, cursorId));
    } catch (const std::exception& e) {
        tell(QStringLiteral("no view of type %1: %2").arg(code).arg(QString::fromLocal8Bit(e.what())));
        return nullptr;
    }
    if (!view) {
        tell(QStringLiteral("no view class is built for type %1; it is left out").arg(code));
        return nullptr;
    }
    view->setInitialising(true);
    view->registerDependencies();
    view->applyConfiguration();
    // A fresh view node's palette window is the smallest one, which shows one colour; a
    // sheet's layout gives its views their windows: here the whole amplitude range.
    {
        hmi::param::ParamSysLocker locker;
        if (hmi::model::ViewNode* node = view->viewNode()) {
            hmi::model::ViewItemWriteLock write(node);
            node->settings.rangeHigh.setValue(hmi::model::viewrange::rangeEndHighest);
            node->settings.rangeLow.setValue(hmi::model::viewrange::rangeEndLowest);
        }
    }
    view->readPaletteSettings();
    view->setInitialising(false);
    pane->widget->setView(view.get());
    view->setHost(pane->widget);
    view->resize(pane->widget->width(), pane->widget->height(), pane->widget);
    view->resumeRenderPlan();
    view->start();
    return view;
}

// Shuts the view down and takes it from its widget before it goes.
inline void stopView(std::unique_ptr<hmi::views2d::ViewBase>& view, ViewPane* pane)
{
    if (!view)
        return;
    view->shutdown();
    pane->widget->setView(nullptr);
    view.reset();
}

} // namespace viewdemo
