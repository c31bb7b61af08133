// Start-up: application object, splash, main window, command-line path.

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QIcon>
#include <QSettings>
#include <QSplashScreen>
#include <memory>

#include "language.h"
#include "main_window.h"
#include "startup.h"
#include "version.h"

#ifdef Q_OS_MACOS
#include <objc/message.h>
#include <objc/runtime.h>

// Sets the application name shown in the macOS menu bar: the main bundle's
// info dictionary gets the name under "CFBundleName".
static void _set_macos_app_name(const char* name)
{
    using MsgSend = id (*)(id, SEL);
    using MsgSendStr = id (*)(id, SEL, const char*);
    using MsgSendObjKey = void (*)(id, SEL, id, id);
    const auto send = reinterpret_cast<MsgSend>(objc_msgSend);
    const auto send_str = reinterpret_cast<MsgSendStr>(objc_msgSend);
    const auto send_obj_key = reinterpret_cast<MsgSendObjKey>(objc_msgSend);

    id bundle = send(reinterpret_cast<id>(objc_getClass("NSBundle")), sel_registerName("mainBundle"));
    if (!bundle)
        return;
    id info = send(bundle, sel_registerName("infoDictionary"));
    if (!info)
        return;
    id ns_string = reinterpret_cast<id>(objc_getClass("NSString"));
    id key = send_str(ns_string, sel_registerName("stringWithUTF8String:"), "CFBundleName");
    id value = send_str(ns_string, sel_registerName("stringWithUTF8String:"), name);
    send_obj_key(info, sel_registerName("setObject:forKey:"), value, key);
}
#endif

int main(int argc, char** argv)
{
#ifdef Q_OS_MACOS
    _set_macos_app_name("Trevanox");
#endif
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trevanox"));
    QApplication::setOrganizationName(QStringLiteral("Oskemar"));

    // German unless the choice remembered in the window's settings or the
    // system's languages say otherwise.
    trevanox::install_translations(
        trevanox::startup_language(QSettings(QStringLiteral("Velmuntor"), QStringLiteral("Trevanox"))));

    std::unique_ptr<QSplashScreen> splash;
    const QString icon_path = trevanox::resolve_path({QStringLiteral("icons"), QStringLiteral("icon.png")});
    if (QFileInfo::exists(icon_path)) {
        const QPixmap icon(icon_path);
        QApplication::setWindowIcon(QIcon(icon_path));
        splash = std::make_unique<QSplashScreen>(
            trevanox::build_splash_pixmap(icon, QString::fromLatin1(trevanox::APP_VERSION)));
        splash->show();
        QApplication::processEvents();
    }
    QElapsedTimer clock;
    clock.start();

    trevanox::MainWindow window;
    window.setAcceptDrops(true);
    window.show();

    // The named file opens while the splash shows; a window closed already
    // (during the splash, or from a box shown while opening the file) would
    // leave the event loop waiting for a close that cannot come.
    if (!trevanox::run_start(window, splash.get(), clock, 3000,
                             trevanox::command_line_path(QApplication::arguments())))
        return 0;
    return QApplication::exec();
}
