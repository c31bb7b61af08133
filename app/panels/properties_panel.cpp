/*
 * Builds a narrow column of read-only value rows and two export controls, and refills it from a
 * project on request. The constructor creates the widgets and forwards the controls' change
 * signals as the panel's own. update_from_project copies values one way, from project to widgets,
 * and blocks a control's signals while writing to it, so a refresh cannot come back as a user
 * edit. Rows whose value the project lacks show a dash.
 */
#include "panels/properties_panel.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "shape_text.h"
#include "ui_text.h"
#include "core/project/project.h"

namespace trevanox {

namespace {

const QString NO_VALUE = "-";

QString image_size(const cv::Mat& image)
{
    return QStringLiteral("%1 × %2 px").arg(image.cols).arg(image.rows);
}

// Adds a captioned row, showing a dash at first, and returns its value label. `parent` owns the
// label; the panel keeps the pointer only to change the text later.
QLabel* add_value_row(QFormLayout* form, const QString& caption, QWidget* parent)
{
    auto* value = new QLabel(NO_VALUE, parent);
    form->addRow(caption, value);
    return value;
}

}  // namespace

PropertiesPanel::PropertiesPanel(QWidget* parent) : QWidget(parent)
{
    setMinimumWidth(220);
    setMaximumWidth(350);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    auto* header = new QLabel(tr("<b>Eigenschaften</b>"), this);
    header->setAlignment(Qt::AlignCenter);
    layout->addWidget(header);

    auto* image_group = new QGroupBox(tr("Bild"), this);
    auto* image_form = new QFormLayout(image_group);
    // A narrow panel puts long values below their caption instead of cutting the caption.
    image_form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    _source_label = add_value_row(image_form, tr("Quelle:"), image_group);
    _rectified_label = add_value_row(image_form, tr("Entzerrt:"), image_group);
    _aspect_label = add_value_row(image_form, tr("Seitenverhältnis:"), image_group);
    layout->addWidget(image_group);

    auto* calibration_group = new QGroupBox(tr("Kalibrierung"), this);
    auto* calibration_form = new QFormLayout(calibration_group);
    calibration_form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    _ppm_label = add_value_row(calibration_form, tr("Pixel/Meter:"), calibration_group);
    _reference_label = add_value_row(calibration_form, tr("Referenz:"), calibration_group);
    _facade_label = add_value_row(calibration_form, tr("Fassade:"), calibration_group);
    layout->addWidget(calibration_group);

    auto* export_group = new QGroupBox(tr("Export"), this);
    auto* export_form = new QFormLayout(export_group);
    _dxf_check = new QCheckBox(tr("DXF-Datei erzeugen"), export_group);
    _dxf_check->setToolTip(tr("Beim Speichern zusätzlich eine DXF-Datei für CAD-Programme erzeugen"));
    connect(_dxf_check, &QCheckBox::toggled, this, &PropertiesPanel::dxf_export_changed);
    export_form->addRow(_dxf_check);
    _scale_spin = new QSpinBox(export_group);
    _scale_spin->setLocale(QLocale::c());  // plain digits whatever the user's locale
    // 0 has to stay the minimum: Qt shows the special value text in place of the number only at
    // the lowest value, so 0 reads "kein Maßstab" and 160 reads "1:160".
    _scale_spin->setRange(0, 1000);
    _scale_spin->setPrefix("1:");
    _scale_spin->setSpecialValueText(tr("kein Maßstab"));
    _scale_spin->setToolTip(tr("Verkleinerungsmaßstab für Modellbau (z.B. 160 für 1:160)"));
    // Fires while digits are being typed: entering 160 can report 1, 16 and 160 in turn.
    connect(_scale_spin, &QSpinBox::valueChanged, this, &PropertiesPanel::model_scale_changed);
    export_form->addRow(tr("Maßstab:"), _scale_spin);
    layout->addWidget(export_group);

    layout->addStretch();
}

void PropertiesPanel::update_from_project(const Project* project)
{
    // The rows keep their previous text in this case; they are not reset to dashes.
    if (!project)
        return;
    const Project& p = *project;

    _source_label->setText(p.source_image.empty() ? NO_VALUE : image_size(p.source_image));
    if (p.has_active_image())
        _rectified_label->setText(image_size(p.active_image()) + (p.is_cropped() ? tr(" (zugeschnitten)") : QString()));
    else
        _rectified_label->setText(NO_VALUE);
    // An estimate is shown only together with an active image, even when the project holds one
    // without it.
    _aspect_label->setText(p.aspect_estimate && p.has_active_image() ? aspect_panel_text(*p.aspect_estimate)
                                                                          : NO_VALUE);

    if (p.is_calibrated()) {
        // With separate scales per axis, pixels_per_meter and reference_length_m hold the
        // horizontal figures and the _v members the vertical ones.
        if (p.is_anisotropic()) {
            _ppm_label->setText(QString("H:%1 V:%2").arg(num_text(p.pixels_per_meter, 1), num_text(p.ppm_v(), 1)));
            _reference_label->setText(
                QString("H:%1 / V:%2 m").arg(num_text(p.reference_length_m, 2), num_text(p.reference_length_m_v, 2)));
        } else {
            _ppm_label->setText(num_text(p.pixels_per_meter, 1));
            _reference_label->setText(num_text(p.reference_length_m, 2) + " m");
        }
        // Can be absent even for a calibrated project, hence its own dash.
        const auto facade = p.facade_size_m();
        _facade_label->setText(facade ? QString("%1 × %2 m").arg(num_text(facade->first, 2), num_text(facade->second, 2))
                                      : NO_VALUE);
    } else {
        _ppm_label->setText(NO_VALUE);
        _reference_label->setText(NO_VALUE);
        _facade_label->setText(NO_VALUE);
    }

    // The window refreshes the panel from inside the controls' own signals,
    // while the user is still typing; writing back the unchanged value would
    // reformat the text under the user's cursor, so only a differing value is set.
    if (_dxf_check->isChecked() != p.export_dxf) {
        // setChecked emits toggled, which the constructor forwards as dxf_export_changed; the
        // blocker keeps this write silent until the block ends.
        const QSignalBlocker blocker(_dxf_check);
        _dxf_check->setChecked(p.export_dxf);
    }
    // Clamped to what the box can hold before comparing: a stored 1500 becomes 1000 and matches a
    // box already at 1000, instead of looking different on every refresh.
    const int scale = std::clamp(p.model_scale, _scale_spin->minimum(), _scale_spin->maximum());
    if (_scale_spin->value() != scale) {
        const QSignalBlocker blocker(_scale_spin);
        _scale_spin->setValue(scale);
    }
}

}  // namespace trevanox
