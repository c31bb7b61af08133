#pragma once
// Start-up helpers: where the program's files live, the splash picture, the
// command-line rule and the start itself (splash, recovery, the named file).

#include <QElapsedTimer>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>

class QSplashScreen;
class QWidget;

namespace trevanox {

// The folder that holds the program's files (icons/ and resources/): an
// installed program's share/trevanox, found relative to the executable, or
// else the executable's own folder, as in the build folder.
QString installation_dir();
// The same for an executable in `executable_dir`.
QString data_dir_for(const QString& executable_dir);
// Joins path parts to the installation folder, e.g. resolve_path({"icons", "icon.png"}).
QString resolve_path(const QStringList& parts);

// Geometry of the splash picture for an icon of the given size: 16-pixel
// margins, the icon centred at the top, a 60-pixel text band below it.
struct SplashLayout {
    QSize picture;
    QPoint icon_pos;
    QRect text_rect;
};
SplashLayout splash_layout(QSize icon_size);

// The splash picture: icon on "#2b2b2b" with "Trevanox v{version}" and
// "Wird geladen..." in white below it.
QPixmap build_splash_pixmap(const QPixmap& icon, const QString& version);

// The path to open from the command line: of the arguments after the program
// name, the first that does not begin with "-"; absent when there is none.
std::optional<QString> command_line_path(const QStringList& arguments);

// Keeps the splash up until `minimum_ms` have passed on `clock`, handling the
// events meanwhile in steps of 50 ms. Returns false as soon as `window` has
// been closed (Ctrl+Q during the splash): the program must then end rather
// than enter the event loop with no window left to close.
bool hold_splash(const QElapsedTimer& clock, qint64 minimum_ms, const QWidget& window);

class MainWindow;

// The start once the window is shown. The file named on the command line
// opens while the splash shows (its decoding runs off the GUI thread), so
// it is there when the splash goes; the splash still goes when `splash_ms`
// have passed on `clock`, also while a large file is still decoding. Work
// left by a crashed program is offered first: with a recovery copy waiting,
// the file opens only after the question (and not at all when the work is
// restored). `splash` may be null. Returns whether the window is still open
// (it may have been closed during the splash or from a box).
bool run_start(MainWindow& window, QSplashScreen* splash, const QElapsedTimer& clock, qint64 splash_ms,
               const std::optional<QString>& path);

// The message for a command-line path that arrived with replacement
// characters (a name that is not UTF-8 cannot be opened); absent otherwise.
std::optional<QString> undecodable_path_message(const QString& path);

}  // namespace trevanox
