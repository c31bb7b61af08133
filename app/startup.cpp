#include "startup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSplashScreen>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "core/project/recovery.h"
#include "main_window.h"

namespace trevanox {

#ifndef TREVANOX_DATA_FROM_BIN
#define TREVANOX_DATA_FROM_BIN "../share/trevanox"
#endif

QString data_dir_for(const QString& executable_dir)
{
    const QString installed = QDir::cleanPath(QDir(executable_dir).filePath(QStringLiteral(TREVANOX_DATA_FROM_BIN)));
    if (QFileInfo(installed).isDir())
        return installed;
    return executable_dir;
}

QString installation_dir()
{
    return data_dir_for(QCoreApplication::applicationDirPath());
}

QString resolve_path(const QStringList& parts)
{
    QString path = installation_dir();
    for (const QString& part : parts)
        path = QDir(path).filePath(part);
    return path;
}

SplashLayout splash_layout(QSize icon_size)
{
    constexpr int margin = 16;
    constexpr int text_height = 60;
    const int w = icon_size.width() + 2 * margin;
    // The text band ends at the picture's lower edge: H + 92 in all.
    const int h = margin + icon_size.height() + margin + text_height;
    SplashLayout layout;
    layout.picture = QSize(w, h);
    layout.icon_pos = QPoint((w - icon_size.width()) / 2, margin);
    layout.text_rect = QRect(0, icon_size.height() + 2 * margin, w, text_height);
    return layout;
}

QPixmap build_splash_pixmap(const QPixmap& icon, const QString& version)
{
    const SplashLayout layout = splash_layout(icon.size());
    QPixmap picture(layout.picture);
    picture.fill(QColor("#2b2b2b"));
    QPainter painter(&picture);
    painter.drawPixmap(layout.icon_pos, icon);
    painter.setPen(QColor("white"));
    QFont font = QApplication::font();
    font.setPointSize(14);
    painter.setFont(font);
    painter.drawText(layout.text_rect, Qt::AlignHCenter | Qt::AlignTop,
                     QCoreApplication::translate("Startup", "Trevanox v%1\nWird geladen...").arg(version));
    painter.end();
    return picture;
}

std::optional<QString> command_line_path(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (!arguments[i].startsWith('-'))
            return arguments[i];
    return std::nullopt;
}

bool hold_splash(const QElapsedTimer& clock, qint64 minimum_ms, const QWidget& window)
{
    while (clock.elapsed() < minimum_ms) {
        QApplication::processEvents();
        if (!window.isVisible())
            return false;
        QThread::msleep(50);
    }
    return window.isVisible();
}

bool run_start(MainWindow& window, QSplashScreen* splash, const QElapsedTimer& clock, qint64 splash_ms,
               const std::optional<QString>& path)
{
    // The splash goes at its time even while the file is still being read:
    // the window then shows the busy bar of the loading.
    QTimer splash_end;
    if (splash) {
        splash_end.setSingleShot(true);
        splash_end.setTimerType(Qt::PreciseTimer);  // a coarse timer may end it up to 5 % early
        QObject::connect(&splash_end, &QTimer::timeout, splash, [splash, &window] { splash->finish(&window); });
        splash_end.start(static_cast<int>(std::max<qint64>(0, splash_ms - clock.elapsed())));
    }
    const bool recovery_waiting = !find_abandoned_recoveries(window.recovery_root).empty();
    const bool open_now = path && !recovery_waiting && QFileInfo::exists(*path);
    if (open_now)
        window.load_file(*path);
    if (splash) {
        if (!hold_splash(clock, splash_ms, window))
            return false;  // the window was closed during the splash
        splash->finish(&window);
    }

    // Restored work comes first: opening a file would replace it unasked.
    if (window.offer_recovery())
        return window.isVisible();
    if (path && !open_now) {
        if (QFileInfo::exists(*path))
            window.load_file(*path);
        else if (const auto message = undecodable_path_message(*path))
            window.dialogs().critical(&window, QCoreApplication::translate("Startup", "Fehler"), *message);
    }
    return window.isVisible();
}

std::optional<QString> undecodable_path_message(const QString& path)
{
    // A name in another encoding arrives with replacement characters and can
    // never be found under the decoded name.
    if (!path.contains(QChar::ReplacementCharacter))
        return std::nullopt;
    return QCoreApplication::translate("Startup", "Der Dateiname ist kein gültiger UTF-8-Text, die Datei kann nicht geöffnet werden:\n%1")
        .arg(path);
}

}  // namespace trevanox
