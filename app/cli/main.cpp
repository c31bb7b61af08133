// trevanox-cli: rectify, export and inspect without the window. The
// application object is a plain one; only the PDF of "export --pdf" paints
// and gets a GUI application on the offscreen platform, so no display is
// ever needed.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "cli/cli_io.h"
#include "cli/commands.h"
#include "cli/help_text.h"
#include "language.h"

namespace {

using namespace trevanox::cli;

// Whether the command line asks for a PDF: the application must paint then.
bool wants_pdf(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], "export") != 0)
        return false;
    for (int i = 2; i < argc; ++i)
        if (std::strcmp(argv[i], "--pdf") == 0 || std::strncmp(argv[i], "--pdf=", 6) == 0 ||
            std::strcmp(argv[i], "-pdf") == 0 || std::strncmp(argv[i], "-pdf=", 5) == 0)
            return true;
    return false;
}

// Qt's own notes (a missing runtime folder, font fallbacks) are no business
// of the user of a command: only its critical messages reach standard error.
void quiet_qt_messages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        print_error(message);
}

std::unique_ptr<QCoreApplication> make_application(int& argc, char** argv, std::vector<char*>& gui_argv)
{
    if (!wants_pdf(argc, argv))
        return std::make_unique<QCoreApplication>(argc, argv);
    // The platform named on the command line wins over QT_QPA_PLATFORM.
    static char platform_option[] = "-platform";
    static char platform_name[] = "offscreen";
    gui_argv = {argv[0], platform_option, platform_name};
    static int gui_argc = 3;
    return std::make_unique<QGuiApplication>(gui_argc, gui_argv.data());
}

int run(const QStringList& arguments)
{
    if (arguments.isEmpty())
        throw UsageError(QCoreApplication::translate("Cli", "Kein Befehl angegeben: rectify, export oder info."));
    const QString command = arguments.front();
    const QStringList rest = arguments.mid(1);
    if (command == QLatin1String("--help") || command == QLatin1String("-h") || command == QLatin1String("help")) {
        print_line(help_text(rest.value(0)).trimmed());
        return EXIT_DONE;
    }
    if (command == QLatin1String("--version")) {
        print_line(version_text());
        return EXIT_DONE;
    }
    if (command == QLatin1String("rectify")) {
        const RectifyRequest request = parse_rectify(rest);
        if (request.help)
            print_line(help_text(command).trimmed());
        return request.help ? EXIT_DONE : run_rectify(request);
    }
    if (command == QLatin1String("export")) {
        const ExportRequest request = parse_export(rest);
        if (request.help)
            print_line(help_text(command).trimmed());
        return request.help ? EXIT_DONE : run_export(request);
    }
    if (command == QLatin1String("info")) {
        const InfoRequest request = parse_info(rest);
        if (request.help)
            print_line(help_text(command).trimmed());
        return request.help ? EXIT_DONE : run_info(request);
    }
    throw UsageError(QCoreApplication::translate("Cli", "Unbekannter Befehl „%1“: rectify, export oder info.").arg(command));
}

}  // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(quiet_qt_messages);
    std::vector<char*> gui_argv;
    const std::unique_ptr<QCoreApplication> app = make_application(argc, argv, gui_argv);
    QCoreApplication::setApplicationName(QStringLiteral("Trevanox"));
    QCoreApplication::setOrganizationName(QStringLiteral("Oskemar"));
    // The system's languages choose, as for the window without a remembered
    // choice: a script sees the same texts whatever was picked in the window.
    trevanox::install_translations(trevanox::language_for(QLocale::system().uiLanguages()));

    // The arguments as the system gave them: the GUI application sees only
    // its platform option.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    try {
        return run(arguments);
    } catch (const UsageError& error) {
        print_error(error_text(error) + QCoreApplication::translate("Cli", "\nHilfe: trevanox-cli --help"));
        return EXIT_USAGE;
    } catch (const InputError& error) {
        print_error(error_text(error));
        return EXIT_BAD_INPUT;
    } catch (const std::bad_alloc&) {
        print_error(QCoreApplication::translate("Cli", "Nicht genug Arbeitsspeicher."));
        return EXIT_BAD_INPUT;
    } catch (const std::exception& error) {
        print_error(error_text(error));
        return EXIT_BAD_INPUT;
    }
}
