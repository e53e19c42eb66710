/*
 * Describes the tool windows of the main window's menu as a list of ToolWindow rows, each with a
 * title, an entry name and a create function. No window is built here in advance: it comes into
 * being when its row's create runs with a Context that carries what it needs, such as the clock
 * and the lender. Services handed in are kept inside the create functions, so a row can make its
 * window again after a close has deleted it. aboutServices stands apart and gathers the paths
 * handed to the about window.
 */
#include "app/ToolWindows.h"

#include "app/AppInfo.h"
#include "batch/UnitRecordStore.h"
#include "chamber/window/ChamberWindow.h"
#include "record/PollCsv.h"
#include "trafficlog/TrafficLog.h"
#include "trend/window/TrendWindow.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QSettings>

namespace {

// A window that belongs to the main window: it closes with it and is made anew after its own close.
template <typename W> QWidget* ownedByMainWindow(W* window)
{
    // Qt deletes the window on its close, so a pointer kept to it has to be a guarded one, as the
    // QPointer in ToolMenu's Tool is.
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

ToolWindow trendTool()
{
    ToolWindow row;
    row.title = QT_TRANSLATE_NOOP("frmMain", "趋势与记录");
    row.entryName = QStringLiteral("actionTrend");
    row.place = ToolWindow::Place::BesideRequests;
    row.create = [](const ToolWindow::Context& c) -> QWidget* {
        // The file pickers are written before the window that is to be their dialogs' parent
        // exists, so both share this holder, which is filled after construction. It holds a
        // QPointer: it owns nothing and reads as null once the window is gone.
        auto window = std::make_shared<QPointer<QWidget>>();
        TrendWindow::Services services;
        services.settings = c.settings;
        services.pickRecordFile = [window](const QString& suggested) {
            return QFileDialog::getSaveFileName(*window, QCoreApplication::translate("frmMain", "记录文件"),
                                                suggested, QStringLiteral("CSV (*.csv)"), nullptr,
                                                QFileDialog::DontConfirmOverwrite);
        };
        services.pickImageFile = [window](const QString& suggested) {
            return QFileDialog::getSaveFileName(*window, QCoreApplication::translate("frmMain", "导出图像"),
                                                suggested, QStringLiteral("PNG (*.png)"));
        };
        *window = new TrendWindow(c.clock, *c.lender, services);
        return *window;
    };
    return row;
}

ToolWindow chamberTool()
{
    ToolWindow row;
    row.title = QT_TRANSLATE_NOOP("frmMain", "多模块测试");
    row.entryName = QStringLiteral("actionChamber");
    row.place = ToolWindow::Place::BesideRequests;
    row.create = [](const ToolWindow::Context& c) -> QWidget* {
        return new ChamberWindow(c.clock, *c.lender);
    };
    return row;
}

// Without an openUrl the certificate opens with the desktop's viewer.
ToolWindow calibrationTool(CalibrationWindow::Services services)
{
    if (!services.openUrl)
        services.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    ToolWindow row;
    row.title = QT_TRANSLATE_NOOP("frmMain", "传感器校准");
    row.entryName = QStringLiteral("actionCalibration");
    row.create = [services](const ToolWindow::Context& c) -> QWidget* {
        return ownedByMainWindow(new CalibrationWindow(c.clock, *c.lender, services, c.owner));
    };
    return row;
}

// It borrows the port for the one question of a module's ID.
ToolWindow historyTool(HistoryWindow::Services services)
{
    ToolWindow row;
    row.title = QT_TRANSLATE_NOOP("frmMain", "模块档案");
    row.entryName = QStringLiteral("actionHistory");
    row.create = [services](const ToolWindow::Context& c) -> QWidget* {
        return ownedByMainWindow(new HistoryWindow(c.clock, *c.lender, services, c.owner));
    };
    return row;
}

ToolWindow batchTool(BatchWindow::Services services)
{
    ToolWindow row;
    row.title = QT_TRANSLATE_NOOP("frmMain", "批量配置");
    row.entryName = QStringLiteral("actionBatch");
    row.create = [services](const ToolWindow::Context& c) -> QWidget* {
        return new BatchWindow(c.clock, *c.lender, services);
    };
    return row;
}

ToolWindow aboutTool(AboutDialog::Services services)
{
    ToolWindow row;
    row.title = QT_TRANSLATE_NOOP("frmMain", "关于");
    row.entryName = QStringLiteral("actionAbout");
    row.place = ToolWindow::Place::AtEndApart;
    // create ignores its Context, so this entry works without a lender.
    row.borrowsLine = false;
    row.role = QAction::AboutRole;
    row.create = [services](const ToolWindow::Context&) -> QWidget* { return new AboutDialog(services); };
    return row;
}

} // namespace

// Within one place the entries follow the order of these push_back calls. The services are taken
// by value and each set is moved into its row, so a caller's own copy stays untouched.
std::vector<ToolWindow> toolWindows(ToolServices services)
{
    std::vector<ToolWindow> tools;
    tools.push_back(trendTool());
    tools.push_back(chamberTool());
    tools.push_back(calibrationTool(std::move(services.calibration)));
    tools.push_back(historyTool(std::move(services.history)));
    tools.push_back(batchTool(std::move(services.batch)));
    tools.push_back(aboutTool(std::move(services.about)));
    return tools;
}

AboutDialog::Services aboutServices(const QSettings& settings)
{
    // The settings and database paths name files, so their folder has to be cut out:
    // "/home/u/tool.ini" gives "/home/u". The record and log paths are folders already and stand
    // for both.
    const auto folderOf = [](const QString& file) { return QFileInfo(file).absolutePath(); };
    AboutDialog::Services about;
    about.title = [] { return AppInfo::appTitle(); };
    about.folders = {
        {AboutDialog::Place::Settings, settings.fileName(), folderOf(settings.fileName())},
        {AboutDialog::Place::Records, PollCsv::defaultFolder(), PollCsv::defaultFolder()},
        {AboutDialog::Place::Logs, TrafficLog::defaultFolder(), TrafficLog::defaultFolder()},
        {AboutDialog::Place::Databases, UnitRecordStore::defaultPath(),
         folderOf(UnitRecordStore::defaultPath())},
    };
    about.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return about;
}
