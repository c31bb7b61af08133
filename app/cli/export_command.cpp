// trevanox-cli export: the templates of a saved project written again, as
// the window's Save writes them after opening the project, or the template
// tiled over pages as PDF, as "Vorlage drucken / als PDF" writes it.

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/cli_io.h"
#include "cli/commands.h"
#include "core/io/dxf_export.h"
#include "core/io/file_writer.h"
#include "core/io/svg_export.h"
#include "core/io/paths.h"
#include "core/project/rectify_flow.h"
#include "template_printer.h"

namespace trevanox::cli {

namespace {

Project load_project(const QString& path)
{
    Progress::instance().show(QCoreApplication::translate("Cli", "Lade Projekt %1 …").arg(QFileInfo(path).fileName()));
    LoadReport report;
    try {
        Project project = Project::load(path.toStdString(), &report);
        // Opened as in the window: the homography and the estimate that made the image.
        rebuild_loaded_homography(project);
        if (!project.has_active_image()) {
            const std::string& missing = report.rectified_missing;
            throw InputError(missing.empty()
                                 ? QCoreApplication::translate("Cli", "Das Projekt hat kein entzerrtes Bild.")
                                 : QCoreApplication::translate("Cli", "Das entzerrte Bild des Projekts fehlt am gespeicherten Ort und "
                                                  "liegt auch nicht neben der Projektdatei: %1")
                                       .arg(QString::fromStdString(missing)));
        }
        return project;
    } catch (const FormatError& error) {
        throw InputError(QCoreApplication::translate("Cli", "Projekt konnte nicht geladen werden: %1").arg(error_text(error)));
    }
}

// The files of one export, made in memory before any is written.
struct ExportFiles {
    std::vector<std::pair<std::string, std::string>> files;  // path, bytes
    QStringList report;
};

// The SVG template, the DXF drawing and the cutting template beside the
// project's image, under the names Save gives them.
void make_templates(const Project& project, const ExportRequest& request, ExportFiles& out)
{
    if (!project.is_calibrated())
        throw InputError(QCoreApplication::translate("Cli", "Für die Vorlagen braucht das Projekt ein kalibriertes, entzerrtes Bild."));
    const std::string image_path = project.rectified_image_path;
    const std::string image_name = QFileInfo(QString::fromStdString(image_path)).fileName().toStdString();
    Progress::instance().show(QCoreApplication::translate("Cli", "Erzeuge Vorlagen zu %1 …").arg(QString::fromStdString(image_name)));
    try {
        if (request.svg)
            out.files.emplace_back(absolute_path(with_extension(image_path, ".svg")),
                                   project._svg_document(nullptr, image_name));
        if (request.dxf)
            out.files.emplace_back(absolute_path(with_extension(image_path, ".dxf")),
                                   build_project_dxf(project, image_path));
        if (request.cut)
            out.files.emplace_back(absolute_path(cutting_svg_path(image_path)), cutting_svg_document(project));
    } catch (const std::exception& error) {
        throw InputError(QCoreApplication::translate("Cli", "Die Vorlagen konnten nicht erzeugt werden: %1").arg(error_text(error)));
    }
    for (const auto& file : out.files)
        out.report << QCoreApplication::translate("Cli", "Gespeichert: %1").arg(QString::fromStdString(file.first));
}

// The template tiled over pages, as "Vorlage drucken / als PDF" makes it
// with the print dialog's settings taken from the request.
void make_pdf(const Project& project, const ExportRequest& request, ExportFiles& out)
{
    QString path = request.pdf;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    if (!request.force && QFileInfo::exists(path))
        throw InputError(QCoreApplication::translate("Cli", "Die Datei gibt es schon: %1 (--force überschreibt sie).").arg(path));
    PrintOptions options;
    // Without --scale the project's, as the dialog's field takes it.
    options.model_scale = request.scale > 0 ? request.scale : std::clamp(project.model_scale, 1, 10000);
    options.layout = request.layout;
    options.with_drawing = !project.drawing.elements.empty();
    QString problem;
    const std::optional<PrintJob> job = make_print_job(project, options, &problem);
    if (!job)
        throw InputError(problem);
    const int pages = static_cast<int>(job->plan.tiles.size());
    Progress::instance().show(QCoreApplication::translate("Cli", "Erzeuge PDF: %1 Seiten …").arg(pages));
    QString error;
    const QByteArray pdf = template_pdf(project, *job, &error);
    if (!error.isEmpty())
        throw InputError(QCoreApplication::translate("Cli", "Die Vorlage konnte nicht als PDF gespeichert werden: %1").arg(error));
    out.files.emplace_back(absolute_path(path.toStdString()), pdf.toStdString());
    out.report << QCoreApplication::translate("Cli", "Vorlage als PDF gespeichert: %1 (%2 Seiten)").arg(path, QString::number(pages));
}

// Every file written in full beside its target, then all switched at once.
void write_all(const ExportFiles& out)
{
    Progress::instance().show(QCoreApplication::translate("Cli", "Speichere …"));
    std::vector<std::pair<std::string, std::string_view>> contents;
    for (const auto& [path, bytes] : out.files) {
        remove_save_leftovers(path);
        contents.emplace_back(path, bytes);
    }
    StagedFiles files;
    std::string error = files.stage_together(contents);
    if (error.empty())
        error = files.commit();
    if (!error.empty())
        throw InputError(QCoreApplication::translate("Cli", "Die Dateien konnten nicht gespeichert werden: %1")
                             .arg(QString::fromStdString(error)));
}

}  // namespace

int run_export(const ExportRequest& request)
{
    const Project project = load_project(request.project);
    ExportFiles out;
    if (request.svg || request.dxf || request.cut)
        make_templates(project, request, out);
    if (!request.pdf.isEmpty())
        make_pdf(project, request, out);
    write_all(out);
    for (const QString& line : out.report)
        print_line(line);
    return EXIT_DONE;
}

}  // namespace trevanox::cli
