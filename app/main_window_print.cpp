// Printing the template tiled at real scale, to a PDF file or a printer.

#include <QApplication>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>

#include "core/io/file_writer.h"
#include "core/io/paths.h"
#include "dialogs/print_dialog.h"
#include "main_window.h"
#include "template_printer.h"

namespace trevanox {

namespace {

// The PDF's suggested name: beside the output image, "{stem}_vorlage.pdf".
QString suggested_pdf_path(const std::optional<QString>& output_path)
{
    // Without an output image there is no folder or name to follow, so a bare file name is
    // offered. Otherwise the extension is dropped first: plan.png leads to plan_vorlage.pdf.
    if (!output_path || output_path->isEmpty())
        return QStringLiteral("vorlage.pdf");
    return QString::fromStdString(with_extension(output_path->toStdString(), "")) + QStringLiteral("_vorlage.pdf");
}

}  // namespace

void MainWindow::_print_template()
{
    // Real scale needs the pixels per metre, so an image without a calibration cannot be printed.
    if (!project || !project->has_active_image() || !project->is_calibrated())
        return;
    PrintOptions initial;
    initial.model_scale = project->model_scale;
    initial.with_drawing = !project->drawing.elements.empty();
    // The dialog's callback reads the project through this reference, so the project must not be
    // replaced while the dialog is open.
    const Project& current = *project;
    PrintDialog dialog(initial,
                       [&current](const PrintOptions& options, QString* problem) {
                           return make_print_job(current, options, problem);
                       },
                       this);
    // An accepted dialog that holds no job is treated like a cancelled one.
    if (dialogs_->exec_dialog(dialog) != QDialog::Accepted || !dialog.job())
        return;
    const PrintJob job = *dialog.job();
    // One tile is one page; the status messages of both branches quote this number.
    const int pages = static_cast<int>(job.plan.tiles.size());

    if (dialog.target() == PrintDialog::Target::Pdf) {
        QString path = dialogs_->save_file_name(this, tr("Vorlage als PDF speichern"),
                                                suggested_pdf_path(output_path),
                                                tr("PDF-Dateien (*.pdf);;Alle Dateien (*)"));
        if (path.isEmpty())
            return;
        // Only a name without any suffix gets one: "plan" becomes "plan.pdf", while "plan.PDF"
        // stays as typed.
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".pdf");
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QString error;
        const QByteArray pdf = template_pdf(*project, job, &error);
        // The file is written only if rendering reported no error. Both steps report through the
        // same text, where empty means success, so one check below covers them.
        if (error.isEmpty())
            error = QString::fromStdString(
                write_file_safely(path.toStdString(), std::string_view(pdf.constData(), pdf.size())));
        // The normal cursor is back before a message box can open.
        QApplication::restoreOverrideCursor();
        if (!error.isEmpty()) {
            dialogs_->critical(this, tr("Fehler"),
                               tr("Die Vorlage konnte nicht als PDF gespeichert werden:\n%1").arg(error));
            return;
        }
        _show_status(tr("Vorlage als PDF gespeichert: %1 (%2 Seiten)").arg(path, QString::number(pages)));
        return;
    }

    QPrinter printer(QPrinter::HighResolution);
    // Coordinates then start at the paper's edge instead of at the printable area.
    printer.setFullPage(true);
    printer.setDocName(tr("Trevanox-Vorlage"));
    // Set up once before the dialog as well, so that it opens with the job's settings.
    prepare_device(printer, job);
    QPrintDialog print_dialog(&printer, this);
    if (dialogs_->exec_dialog(print_dialog) != QDialog::Accepted)
        return;
    // The print dialog may have changed the paper: the plan is for the chosen one.
    prepare_device(printer, job);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString error = paint_template_pages(printer, *project, job);
    QApplication::restoreOverrideCursor();
    if (!error.isEmpty()) {
        dialogs_->critical(this, tr("Fehler"),
                           tr("Die Vorlage konnte nicht gedruckt werden:\n%1").arg(error));
        return;
    }
    _show_status(tr("Vorlage gedruckt: %1 Seiten").arg(pages));
}

}  // namespace trevanox
