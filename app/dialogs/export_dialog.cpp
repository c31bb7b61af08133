/*
 * Collects the settings for saving in a modal form: the output path, the model scale and two
 * optional formats. The widgets themselves hold these values; the getters read them directly, so
 * entries() reflects the form's state at the moment of the call, also after the dialog has closed.
 * Nothing is written to disk here. The path check, missing_folder, is independent of the form and
 * only reports which folder would have to be made.
 */
#include "dialogs/export_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace trevanox {

ExportDialog::ExportDialog(const QString& output_path, int model_scale, bool export_dxf, QWidget* parent)
    : QDialog(parent)
    , _browse_function([](QWidget* owner, const QString& caption, const QString& dir, const QString& filter) {
        // The picker used until set_browse_function replaces it; _browse reaches the file dialog
        // only through this function.
        return QFileDialog::getSaveFileName(owner, caption, dir, filter);
    })
{
    setWindowTitle(tr("Speichern"));
    setModal(true);
    setMinimumWidth(450);

    auto* layout = new QVBoxLayout(this);

    auto* file_group = new QGroupBox(tr("Ausgabedatei"), this);
    auto* file_row = new QHBoxLayout(file_group);
    _path = new QLineEdit(output_path, file_group);
    _browse_button = new QPushButton(QStringLiteral("..."), file_group);
    _browse_button->setFixedWidth(40);
    file_row->addWidget(_path);
    file_row->addWidget(_browse_button);
    layout->addWidget(file_group);

    auto* scale_group = new QGroupBox(tr("Modellmaßstab (optional)"), this);
    auto* scale_form = new QFormLayout(scale_group);
    _scale = new QSpinBox(scale_group);
    // Keeps the digits shown and accepted independent of the user's regional settings.
    _scale->setLocale(QLocale::c());
    _scale->setRange(0, 1000);
    _scale->setPrefix(QStringLiteral("1:"));
    // Qt shows this text instead of prefix and number at the range's minimum. So 0 reads as no
    // scale, while 50 reads as "1:50"; raising the minimum would tie the text to another value.
    _scale->setSpecialValueText(tr("kein Maßstab"));
    _scale->setValue(model_scale);  // clamped into 0..1000 by the field
    scale_form->addRow(tr("Maßstab:"), _scale);
    layout->addWidget(scale_group);

    auto* formats_group = new QGroupBox(tr("Zusätzliche Exportformate"), this);
    auto* formats_layout = new QVBoxLayout(formats_group);
    _dxf = new QCheckBox(tr("DXF-Datei erzeugen (für CAD-Programme)"), formats_group);
    _dxf->setChecked(export_dxf);
    formats_layout->addWidget(_dxf);
    _drawing_svg = new QCheckBox(tr("Schneidevorlage erzeugen (SVG nur mit Zeichnung, für Lasercutter)"),
                                 formats_group);
    formats_layout->addWidget(_drawing_svg);
    layout->addWidget(formats_group);

    auto* info = new QLabel(tr("<small>Es werden gespeichert: PNG (Bild), JSON (Projekt), "
                                           "SVG (Vorlage wenn kalibriert), optional DXF und "
                                           "Schneidevorlage</small>"),
                            this);
    info->setTextFormat(Qt::RichText);
    layout->addWidget(info);

    _buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    // Accepting closes the dialog without looking at the path, so entries() can carry an empty
    // one.
    connect(_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(_buttons);

    connect(_browse_button, &QPushButton::clicked, this, &ExportDialog::_browse);
    // Enter saves; "..." answers to a click or Space.
    _browse_button->setAutoDefault(false);
    _buttons->button(QDialogButtonBox::Save)->setDefault(true);
}

ExportDialog::ExportDialog(const ExportEntries& entries, QWidget* parent)
    : ExportDialog(entries.output_path, entries.model_scale, entries.export_dxf, parent)
{
    // The delegated constructor has finished by now, so the checkbox exists; that constructor
    // takes no value for it and leaves it unchecked.
    set_export_drawing_svg(entries.export_drawing_svg);
}

// Returns the folder that must be created before path can be written, or an empty text when there
// is none to create or it cannot be made. If only /a exists, "/a/b/c/x.png" climbs from /a/b/c
// over /a/b to /a and yields "/a/b/c". If /a/b is a file, the climb stops there and the result is
// empty.
QString ExportDialog::missing_folder(const QString& path)
{
    const QFileInfo file(path);
    // A path ending in a slash has no file name and is treated like an empty one.
    if (path.isEmpty() || file.fileName().isEmpty())
        return {};
    const QString folder = QDir::cleanPath(file.absolutePath());
    // Also true when a file bears the folder's name, so an empty result does not prove that the
    // folder is usable.
    if (QFileInfo(folder).exists())
        return {};
    // Climb to the nearest part of the path that exists: only a folder there
    // lets the missing ones be made below it.
    QString existing = folder;
    while (!QFileInfo(existing).exists()) {
        const QString parent = QFileInfo(existing).absolutePath();
        // A root is its own parent; without this check, a drive that does not exist would keep the
        // loop running forever.
        if (parent == existing)
            return {};
        existing = parent;
    }
    return QFileInfo(existing).isDir() ? folder : QString();
}

ExportEntries ExportDialog::entries() const
{
    // Given by position: the two neighbouring bools could be swapped without a compiler error.
    return {output_path(), model_scale(), export_dxf(), export_drawing_svg()};
}

void ExportDialog::set_browse_function(BrowseFunction browse)
{
    _browse_function = std::move(browse);
}

void ExportDialog::_browse()
{
    // An empty function may have been set; the button then does nothing.
    if (!_browse_function)
        return;
    // The current text serves as the starting point, so the picker can open at the folder and file
    // name already entered.
    const QString chosen = _browse_function(this, tr("Speichern unter"), _path->text(),
                                            tr("PNG Dateien (*.png);;Alle Dateien (*)"));
    // An empty answer means cancelled and keeps the path entered before.
    if (!chosen.isEmpty())
        _path->setText(chosen);
}

QString ExportDialog::output_path() const
{
    return _path->text();
}

int ExportDialog::model_scale() const
{
    // 0 means no scale; otherwise this is the N of 1:N, at most 1000 even if the constructor was
    // given more.
    return _scale->value();
}

bool ExportDialog::export_dxf() const
{
    return _dxf->isChecked();
}

bool ExportDialog::export_drawing_svg() const
{
    return _drawing_svg->isChecked();
}

void ExportDialog::set_export_drawing_svg(bool on)
{
    _drawing_svg->setChecked(on);
}

}  // namespace trevanox

// The meta-object code lives with the class, so linking this widget needs nothing else of the library.
#include "moc_export_dialog.cpp"
