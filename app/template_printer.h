#pragma once
// Painting the calibrated template onto printed pages at real scale: the
// rectified image (and, by choice, the traced drawing and the measurements)
// cut into the pages of a TilePlan, each page with crop marks, lines where
// the neighbouring pages start, its label, the scale and a 50 mm test bar.
// Works on any paged device: a QPdfWriter or a QPrinter.

#include <QByteArray>
#include <QString>
#include <optional>

#include "core/io/print_tiling.h"
#include "core/project/project.h"
#include "core/geometry/template_geometry.h"

class QPagedPaintDevice;

namespace trevanox {

struct PrintOptions {
    int model_scale = 0;  // 1:N of the printout; 0 is real size
    PrintLayout layout;
    bool with_drawing = true;
    bool with_measurements = false;
};

// What one printout needs, taken from the project.
struct PrintJob {
    TemplateSize size;
    TilePlan plan;
    PrintOptions options;
};

// The job for the project's active image, or absent with the reason in
// `problem` (uncalibrated, no image, too many pages …).
std::optional<PrintJob> make_print_job(const Project& project, const PrintOptions& options, QString* problem);

// Sets the page size and orientation of the plan on `device` with no margins.
void prepare_device(QPagedPaintDevice& device, const PrintJob& job);

// Paints every page of the job on a prepared device. Returns an empty text
// on success, else a German description of the failure.
QString paint_template_pages(QPagedPaintDevice& device, const Project& project, const PrintJob& job);

// The whole printout as PDF bytes (QPdfWriter); empty with `error` set on failure.
QByteArray template_pdf(const Project& project, const PrintJob& job, QString* error);

// "1:87", or "1:1" for real size.
QString scale_text(int model_scale);

}  // namespace trevanox
