#pragma once
// "Vorlage drucken / als PDF": scale, paper, orientation, overlap and what
// to print beside the image, with an overview of the pages the template is
// split into. Each orientation names the sheets it needs, and until the
// user picks one the dialog takes the one with fewer. Answers which target
// the user chose: a PDF file or a printer.

#include <QDialog>
#include <functional>
#include <optional>

#include "core/io/print_tiling.h"
#include "dialogs/page_overview.h"
#include "template_printer.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace trevanox {

class PrintDialog : public QDialog {
    Q_OBJECT
public:
    enum class Target { Pdf, Printer };

    // `make_job` turns the chosen options into a job, or absent with the reason.
    using JobFunction = std::function<std::optional<PrintJob>(const PrintOptions&, QString* problem)>;

    PrintDialog(const PrintOptions& initial, JobFunction make_job, QWidget* parent = nullptr);

    PrintOptions options() const;
    Target target() const { return _target; }
    // The job for the current options (absent when they cannot be printed).
    const std::optional<PrintJob>& job() const { return _overview->job(); }

    QSpinBox* scale_field() const { return _scale; }
    QComboBox* paper_box() const { return _paper; }
    QComboBox* orientation_box() const { return _orientation; }
    QDoubleSpinBox* overlap_field() const { return _overlap; }
    QCheckBox* drawing_box() const { return _drawing; }
    QCheckBox* measurements_box() const { return _measurements; }
    QLabel* summary_label() const { return _summary; }
    PageOverview* overview() const { return _overview; }
    QPushButton* pdf_button() const { return _pdf_button; }
    QPushButton* print_button() const { return _print_button; }

private:
    void _update_plan();
    // The job for the current options in the given orientation.
    std::optional<PrintJob> _job_in(PageOrientation orientation, QString* problem) const;
    void _finish(Target target);

    JobFunction _make_job;
    QSpinBox* _scale = nullptr;
    QComboBox* _paper = nullptr;
    QComboBox* _orientation = nullptr;
    QDoubleSpinBox* _overlap = nullptr;
    QCheckBox* _drawing = nullptr;
    QCheckBox* _measurements = nullptr;
    QLabel* _summary = nullptr;
    PageOverview* _overview = nullptr;
    QPushButton* _pdf_button = nullptr;
    QPushButton* _print_button = nullptr;
    Target _target = Target::Pdf;
    bool _orientation_chosen = false;  // the user set it: no more proposals
    bool _proposing = false;           // the dialog itself is setting it
};

}  // namespace trevanox
