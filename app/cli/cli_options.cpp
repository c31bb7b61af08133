/*
 * Turns the arguments of each command into a plain request, or throws UsageError at the first
 * mistake found. Each command's function registers its options, lets parse() read the arguments,
 * returns early for help, then converts the values and last checks how the options fit together.
 * The small readers for numbers, points and lengths turn text into values and name the option in
 * their messages. No file is opened; paths are only carried on.
 */
#include "cli/cli_options.h"

#include <QCoreApplication>
#include <QCommandLineParser>
#include <QRegularExpression>
#include <cmath>
#include <map>

#include "cli/cli_io.h"
#include "core/format.h"
#include "core/io/json_values.h"

namespace trevanox::cli {

namespace {

// The quotation marks are part of the translated text, so a translation can bring its own.
QString quoted(const QString& text)
{
    return QCoreApplication::translate("Cli", "„%1“").arg(text);
}

// Puts the dashes back for messages, since Qt's parser reports bare names: "o" becomes "-o", "dxf"
// becomes "--dxf".
QString dashed(const QString& name)
{
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

QCommandLineOption flag(const QString& name)
{
    return QCommandLineOption(name);
}

// The third argument, the value's name, is what makes Qt expect a value after the option. Without
// it the option would be a mere switch, as in flag().
QCommandLineOption valued(const QString& name)
{
    return QCommandLineOption(name, QString(), QStringLiteral("value"));
}

// Reads `arguments` with the command's options (and --help). Qt's parser
// says what it did not understand, in German when its translations are
// installed; an option given twice is refused here (but --add).
void parse(QCommandLineParser& parser, const QString& command, const QStringList& arguments)
{
    // With this mode "-dxf" means "--dxf"; by default Qt would read it as the three options -d, -x
    // and -f.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    // Qt skips the first entry as the program's name, so one has to stand in front. Without it the
    // first real argument would be lost.
    if (!parser.parse(QStringList{QStringLiteral("trevanox-cli ") + command} + arguments))
        throw UsageError(parser.errorText());
    // optionNames() lists an option once for each time it was given, so the count reaches 2 at the
    // second "--scale". The check is needed because value() would otherwise quietly return the
    // last one.
    std::map<QString, int> seen;
    for (const QString& name : parser.optionNames())
        if (name != QLatin1String("add") && ++seen[name] == 2)  // photographs are added one --add each
            throw UsageError(QCoreApplication::translate("Cli", "Die Option %1 ist mehrfach angegeben.").arg(dashed(name)));
}

// Reads one coordinate. Digits with an optional sign take the integer path, so "12" reaches Num as
// an integer, while "12.5" goes through parse_double and reaches it as a double. Surrounding
// blanks are dropped on both paths.
Num parse_number(const QString& option, const QString& token)
{
    const QString text = token.trimmed();
    // Builds the error without throwing it, as both paths below need it. The three texts go into
    // one arg() call, which fills them in a single pass, so a "%3" typed by the user is not
    // replaced in turn.
    const auto out_of_range = [&] {
        return UsageError(QCoreApplication::translate("Cli", "%1: %2 liegt außerhalb von ±%3.")
                              .arg(option, quoted(text), QString::number(qint64(MAX_COORDINATE))));
    };
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    if (whole.match(text).hasMatch()) {
        bool ok = false;
        const qlonglong value = text.toLongLong(&ok);
        // More digits than 64 bits can hold leave ok false. Such a token is still a number, so it
        // is reported as out of range and not as malformed.
        if (!ok || std::abs(double(value)) > MAX_COORDINATE)
            throw out_of_range();
        return Num(static_cast<std::int64_t>(value));
    }
    double value = 0.0;
    const std::string digits = (text.startsWith(QLatin1Char('+')) ? text.mid(1) : text).toStdString();
    // The finite check has to come before the range check: a NaN compares false with everything
    // and would pass the test against MAX_COORDINATE.
    if (text.isEmpty() || !parse_double(digits, value) || !std::isfinite(value))
        throw UsageError(QCoreApplication::translate("Cli", "%1: %2 ist keine Zahl.").arg(option, quoted(text)));
    if (std::abs(value) > MAX_COORDINATE)
        throw out_of_range();
    return Num(value);
}

// Empty parts are kept and counted: "1,,2" gives three parts and "1,2," gives three as well, so a
// forgotten number is not skipped over. Only the count is checked here; the content of each part
// is left to the caller.
QStringList split_values(const QString& option, const QString& text, int count, const QString& shape)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != count)
        throw UsageError(QCoreApplication::translate("Cli", "%1: %2 Zahlen erwartet (%3), %4 angegeben.")
                             .arg(option)
                             .arg(count)
                             .arg(shape)
                             .arg(parts.size()));
    return parts;
}

// Two points and the length of a reference line: "X1,Y1,X2,Y2,METER".
ReferenceLine parse_reference(const QString& option, const QString& text)
{
    const QStringList parts = split_values(option, text, 5, QStringLiteral("X1,Y1,X2,Y2,METER"));
    // The first four parts are joined again so that both points go through parse_points and follow
    // the same rules as the corners. The fifth part is a length with its own limits and must not
    // be read as a coordinate.
    const PointList points = parse_points(option, parts.mid(0, 4).join(QLatin1Char(',')), 2);
    return ReferenceLine{points[0], points[1], parse_reference_length(option, parts[4])};
}

// Width first, then height, both in metres. Each must be finite and above zero; written as !(value
// > 0.0), the test would refuse a NaN too. There is no upper limit and no limit on decimals,
// unlike for reference lengths.
std::array<double, 2> parse_known_size(const QString& text)
{
    const QString option = QStringLiteral("--known-size");
    const QStringList parts = split_values(option, text, 2, QCoreApplication::translate("Cli", "BREITE,HÖHE in Metern"));
    std::array<double, 2> size{};
    for (int i = 0; i < 2; ++i) {
        const QString part = parts[i].trimmed();
        double value = 0.0;
        if (!parse_double(part.toStdString(), value) || !std::isfinite(value) || !(value > 0.0))
            throw UsageError(QCoreApplication::translate("Cli", "%1: %2 ist keine positive Länge in Metern.").arg(option, quoted(part)));
        size[i] = value;
    }
    return size;
}

// Takes plain digits between minimum and maximum, both included. A sign or a decimal point fails
// the pattern, and a number too large for int fails in toInt; in both cases ok stays false, so one
// test covers them all. The typed text goes into the message last, so that no later arg() can
// replace a "%" sequence in it.
int parse_whole(const QString& option, const QString& text, int minimum, int maximum)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    bool ok = false;
    const int value = digits.match(text.trimmed()).hasMatch() ? text.trimmed().toInt(&ok) : 0;
    if (!ok || value < minimum || value > maximum)
        throw UsageError(QCoreApplication::translate("Cli", "%1: eine ganze Zahl von %2 bis %3 erwartet, nicht %4.")
                             .arg(option)
                             .arg(minimum)
                             .arg(maximum)
                             .arg(quoted(text)));
    return value;
}

// The overlap as the print dialog's field takes it: 0 to 50 mm, one decimal,
// with "," or ".".
double parse_overlap(const QString& text)
{
    // Allows "10", "10,", "10,5" and ",5", but not "10,55" or a lone comma.
    static const QRegularExpression shape(QStringLiteral("^[0-9]+(?:[.,][0-9]?)?$|^[.,][0-9]$"));
    QString number = text.trimmed();
    // The start value lies outside the range, so a text of the wrong shape is refused by the range
    // check below. "12,5" becomes "12.5" and gives 12.5; "50,1" has the right shape but is above
    // 50. The replacement changes only the copy, and the message quotes what was typed.
    double value = -1.0;
    if (shape.match(number).hasMatch())
        parse_double(number.replace(QLatin1Char(','), QLatin1Char('.')).toStdString(), value);
    if (!(value >= 0.0 && value <= 50.0))
        throw UsageError(QCoreApplication::translate("Cli", "--overlap: %1 ist keine Überlappung von 0 bis 50 mm mit höchstens "
                                        "einer Nachkommastelle.")
                             .arg(quoted(text)));
    return value;
}

}  // namespace

// Expects two numbers for each point: count 4 needs eight parts. The shape in the message comes
// from a table that ends at 4, hence the guard before indexing; a larger count gets an empty
// shape. The points keep the order in which they were typed.
PointList parse_points(const QString& option, const QString& text, int count)
{
    static const char* const shapes[] = {"", "X,Y", "X1,Y1,X2,Y2", "X1,Y1,X2,Y2,X3,Y3", "X1,Y1,X2,Y2,X3,Y3,X4,Y4"};
    const QStringList parts =
        split_values(option, text, 2 * count, count <= 4 ? QString::fromLatin1(shapes[count]) : QString());
    PointList points;
    for (int i = 0; i < count; ++i)
        points.push_back(Point{parse_number(option, parts[2 * i]), parse_number(option, parts[2 * i + 1])});
    return points;
}

// The pattern keeps out signs, exponents, a decimal comma and a third decimal: "2.50" passes,
// "2.505" and "2,5" do not. It does match an empty text and a lone ".", so the parse and the
// limits after it are still needed.
double parse_reference_length(const QString& option, const QString& text)
{
    static const QRegularExpression shape(QStringLiteral("^[0-9]*(?:\\.[0-9]{0,2})?$"));
    const QString number = text.trimmed();
    double value = 0.0;
    if (!shape.match(number).hasMatch() || !parse_double(number.toStdString(), value) || value < 0.01 ||
        value > 999.99)
        throw UsageError(QCoreApplication::translate("Cli", "%1: die Länge %2 muss zwischen 0.01 und 999.99 m liegen, mit höchstens "
                                        "zwei Nachkommastellen.")
                             .arg(option, quoted(number)));
    return value;
}

RectifyRequest parse_rectify(const QStringList& arguments)
{
    QCommandLineParser parser;
    for (const char* name : {"corners", "known-size", "calibrate", "calibrate-h", "calibrate-v", "scale", "add", "o"})
        parser.addOption(valued(QString::fromLatin1(name)));
    for (const char* name : {"lens-profile", "auto-refine", "dxf", "cut", "force"})
        parser.addOption(flag(QString::fromLatin1(name)));
    parse(parser, QStringLiteral("rectify"), arguments);

    RectifyRequest request;
    request.help = parser.isSet(QStringLiteral("help"));
    // Help is answered before anything is required, so "rectify --help" works without a photograph
    // or corners. Unknown and repeated options have already been refused by then.
    if (request.help)
        return request;
    request.photos = parser.positionalArguments();
    if (request.photos.isEmpty())
        throw UsageError(QCoreApplication::translate("Cli", "Kein Foto angegeben."));
    if (!parser.isSet(QStringLiteral("corners")))
        throw UsageError(QCoreApplication::translate("Cli", "--corners fehlt: die vier Ecken X1,Y1,X2,Y2,X3,Y3,X4,Y4 im Foto."));
    request.corners = parse_points(QStringLiteral("--corners"), parser.value(QStringLiteral("corners")), 4);
    if (parser.isSet(QStringLiteral("known-size")))
        request.known_size_m = parse_known_size(parser.value(QStringLiteral("known-size")));
    // Each name is paired with the address of the field it fills. The first pair spells out the
    // type that the braced ones after it take on.
    for (auto [name, target] : {std::pair{"calibrate", &request.calibrate}, {"calibrate-h", &request.calibrate_h},
                                {"calibrate-v", &request.calibrate_v}}) {
        const QString option = QString::fromLatin1(name);
        if (parser.isSet(option))
            *target = parse_reference(dashed(option), parser.value(option));
    }
    request.added = parser.values(QStringLiteral("add"));
    if (!request.added.isEmpty() && request.photos.size() > 1)
        throw UsageError(QCoreApplication::translate("Cli", "--add setzt ein Bild aus einem Foto und weiteren derselben Ebene zusammen: "
                                        "nur ein Foto vor --add."));
    for (const QString& added : request.added)
        if (added.trimmed().isEmpty())
            throw UsageError(QCoreApplication::translate("Cli", "--add: kein Foto angegeben."));
    request.lens_profile = parser.isSet(QStringLiteral("lens-profile"));
    request.auto_refine = parser.isSet(QStringLiteral("auto-refine"));
    request.dxf = parser.isSet(QStringLiteral("dxf"));
    request.cut = parser.isSet(QStringLiteral("cut"));
    request.force = parser.isSet(QStringLiteral("force"));
    request.output = parser.value(QStringLiteral("o"));
    // value() returns an empty text both when -o is absent and when it is given as "". As an empty
    // output means "beside each photo", the second case has to be caught here.
    if (parser.isSet(QStringLiteral("o")) && request.output.isEmpty())
        throw UsageError(QCoreApplication::translate("Cli", "-o: kein Ausgabepfad angegeben."));
    // The smallest accepted value is 1, so a model_scale of 0 can stand for "not given" in the
    // check further down.
    if (parser.isSet(QStringLiteral("scale")))
        request.model_scale = parse_whole(QStringLiteral("--scale"), parser.value(QStringLiteral("scale")), 1, 1000);

    if (request.calibrate && (request.calibrate_h || request.calibrate_v))
        throw UsageError(QCoreApplication::translate("Cli", "--calibrate und --calibrate-h/--calibrate-v schließen einander aus."));
    // After this check the two anisotropic references are either both set or both missing. The
    // next check and calibrated() rely on that and look at calibrate_h alone.
    if (bool(request.calibrate_h) != bool(request.calibrate_v))
        throw UsageError(QCoreApplication::translate("Cli", "--calibrate-h und --calibrate-v gehören zusammen."));
    if (request.known_size_m && (request.calibrate || request.calibrate_h))
        throw UsageError(QCoreApplication::translate("Cli", "--known-size kalibriert schon aus den Kanten des Rechtecks: es schließt "
                                        "--calibrate, --calibrate-h und --calibrate-v aus."));
    // These three need a real scale. The first one set is named, in this order: with --cut and
    // --scale but no calibration the message speaks of --cut.
    if (!request.calibrated())
        for (auto [name, set] : {std::pair{"--dxf", request.dxf}, {"--cut", request.cut},
                                 {"--scale", request.model_scale > 0}})
            if (set)
                throw UsageError(QCoreApplication::translate("Cli", "%1 braucht eine Kalibrierung (--calibrate, --calibrate-h mit "
                                                "--calibrate-v, oder --known-size).")
                                     .arg(QString::fromLatin1(name)));
    return request;
}

// Reads exactly one project and at least one kind of output. Page options not given leave
// request.layout as PrintLayout sets it up.
ExportRequest parse_export(const QStringList& arguments)
{
    QCommandLineParser parser;
    for (const char* name : {"pdf", "paper", "overlap", "scale"})
        parser.addOption(valued(QString::fromLatin1(name)));
    for (const char* name : {"svg", "dxf", "cut", "landscape", "force"})
        parser.addOption(flag(QString::fromLatin1(name)));
    parse(parser, QStringLiteral("export"), arguments);

    ExportRequest request;
    request.help = parser.isSet(QStringLiteral("help"));
    if (request.help)
        return request;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1)
        throw UsageError(QCoreApplication::translate("Cli", "Genau eine Projektdatei (PROJEKT.json) angeben."));
    request.project = positional.front();
    request.svg = parser.isSet(QStringLiteral("svg"));
    request.dxf = parser.isSet(QStringLiteral("dxf"));
    request.cut = parser.isSet(QStringLiteral("cut"));
    request.force = parser.isSet(QStringLiteral("force"));
    request.pdf = parser.value(QStringLiteral("pdf"));
    const bool pdf = parser.isSet(QStringLiteral("pdf"));
    // run_export makes a PDF only when request.pdf is not empty, so an empty path let through here
    // would drop the PDF without a word.
    if (pdf && request.pdf.isEmpty())
        throw UsageError(QCoreApplication::translate("Cli", "--pdf: kein Ausgabepfad angegeben."));
    // These options describe the PDF's pages alone. Refusing them without --pdf avoids the
    // impression that --scale changes the templates.
    if (!pdf)
        for (const char* name : {"paper", "landscape", "overlap", "scale"})
            if (parser.isSet(QString::fromLatin1(name)))
                throw UsageError(QCoreApplication::translate("Cli", "%1 gilt nur mit --pdf.").arg(dashed(QString::fromLatin1(name))));
    if (parser.isSet(QStringLiteral("paper"))) {
        // Compared in capitals and without blanks, so "a3" is accepted; the message still quotes
        // the text as typed.
        const QString paper = parser.value(QStringLiteral("paper")).trimmed().toUpper();
        if (paper != QLatin1String("A4") && paper != QLatin1String("A3"))
            throw UsageError(QCoreApplication::translate("Cli", "--paper: A4 oder A3 erwartet, nicht %1.")
                                 .arg(quoted(parser.value(QStringLiteral("paper")))));
        request.layout.paper = paper == QLatin1String("A3") ? PaperFormat::A3 : PaperFormat::A4;
    }
    if (parser.isSet(QStringLiteral("landscape")))
        request.layout.orientation = PageOrientation::Landscape;
    if (parser.isSet(QStringLiteral("overlap")))
        request.layout.overlap_mm = parse_overlap(parser.value(QStringLiteral("overlap")));
    // Left at 0 without --scale, which make_pdf reads as the project's own scale; hence the
    // minimum of 1.
    if (parser.isSet(QStringLiteral("scale")))
        request.scale = parse_whole(QStringLiteral("--scale"), parser.value(QStringLiteral("scale")), 1, 10000);
    if (!request.svg && !request.dxf && !request.cut && !pdf)
        throw UsageError(QCoreApplication::translate("Cli", "Nichts zu exportieren: --svg, --dxf, --cut oder --pdf angeben."));
    return request;
}

// Needs exactly one path. Whether it is a photograph or a project is not decided here.
InfoRequest parse_info(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.addOption(flag(QStringLiteral("json")));
    parse(parser, QStringLiteral("info"), arguments);

    InfoRequest request;
    request.help = parser.isSet(QStringLiteral("help"));
    if (request.help)
        return request;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1)
        throw UsageError(QCoreApplication::translate("Cli", "Genau ein Foto oder eine Projektdatei angeben."));
    request.path = positional.front();
    request.json = parser.isSet(QStringLiteral("json"));
    return request;
}

}  // namespace trevanox::cli
