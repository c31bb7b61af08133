#include "dialogs/print_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "dialogs/length_field.h"
#include "ui_text.h"

namespace trevanox {

PageOverview::PageOverview(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(240, 180);
}

void PageOverview::set_plan(std::optional<PrintJob> job)
{
    _job = std::move(job);
    update();
}

void PageOverview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (!_job)
        return;
    const TilePlan& plan = _job->plan;
    // Everything the pages cover, fitted into the widget with a small border.
    double extent_w = _job->size.width_mm, extent_h = _job->size.height_mm;
    for (const PageTile& t : plan.tiles) {
        extent_w = std::max(extent_w, t.area.x + plan.content.width);
        extent_h = std::max(extent_h, t.area.y + plan.content.height);
    }
    const double k = std::min((width() - 12) / extent_w, (height() - 12) / extent_h);
    const QPointF origin((width() - extent_w * k) / 2, (height() - extent_h * k) / 2);
    const auto to_widget = [&](double x, double y, double w, double h) {
        return QRectF(origin.x() + x * k, origin.y() + y * k, w * k, h * k);
    };
    painter.fillRect(to_widget(0, 0, _job->size.width_mm, _job->size.height_mm), QColor(200, 215, 235));
    painter.setPen(QPen(QColor(200, 0, 0), 1.5));
    painter.drawRect(to_widget(0, 0, _job->size.width_mm, _job->size.height_mm));
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    for (const PageTile& t : plan.tiles) {
        const QRectF page = to_widget(t.area.x, t.area.y, t.area.width, t.area.height);
        painter.setPen(QPen(QColor(40, 40, 40), 1, Qt::DashLine));
        painter.drawRect(page);
        painter.setPen(QColor(20, 20, 20));
        painter.drawText(page, Qt::AlignCenter, QString::fromStdString(t.label));
    }
}

PrintDialog::PrintDialog(const PrintOptions& initial, JobFunction make_job, QWidget* parent)
    : QDialog(parent), _make_job(std::move(make_job))
{
    setWindowTitle(QStringLiteral("Vorlage drucken / als PDF"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    auto* settings = new QGroupBox(QStringLiteral("Seiten"), this);
    auto* form = new QFormLayout(settings);
    _scale = new QSpinBox(settings);
    _scale->setLocale(QLocale::c());
    _scale->setRange(1, 10000);
    _scale->setPrefix(QStringLiteral("1:"));
    _scale->setValue(initial.model_scale > 0 ? initial.model_scale : 1);
    form->addRow(QStringLiteral("Maßstab:"), _scale);
    _paper = new QComboBox(settings);
    _paper->addItem(QStringLiteral("A4 (210 × 297 mm)"));
    _paper->addItem(QStringLiteral("A3 (297 × 420 mm)"));
    _paper->setCurrentIndex(initial.layout.paper == PaperFormat::A3 ? 1 : 0);
    form->addRow(QStringLiteral("Papier:"), _paper);
    _orientation = new QComboBox(settings);
    _orientation->addItem(QStringLiteral("Hochformat"));
    _orientation->addItem(QStringLiteral("Querformat"));
    _orientation->setCurrentIndex(initial.layout.orientation == PageOrientation::Landscape ? 1 : 0);
    form->addRow(QStringLiteral("Ausrichtung:"), _orientation);
    _overlap = new LengthField(1, 0.0, 50.0, QStringLiteral(" mm"), settings);
    _overlap->setValue(initial.layout.overlap_mm);
    form->addRow(QStringLiteral("Überlappung:"), _overlap);
    _drawing = new QCheckBox(QStringLiteral("Zeichnung mitdrucken"), settings);
    _drawing->setChecked(initial.with_drawing);
    form->addRow(_drawing);
    _measurements = new QCheckBox(QStringLiteral("Messungen mitdrucken"), settings);
    _measurements->setChecked(initial.with_measurements);
    form->addRow(_measurements);
    layout->addWidget(settings);

    auto* overview_group = new QGroupBox(QStringLiteral("Seitenübersicht"), this);
    auto* overview_layout = new QVBoxLayout(overview_group);
    _overview = new PageOverview(overview_group);
    _summary = new QLabel(overview_group);
    _summary->setWordWrap(true);
    overview_layout->addWidget(_overview, 1);
    overview_layout->addWidget(_summary);
    layout->addWidget(overview_group, 1);

    auto* buttons = new QDialogButtonBox(this);
    _pdf_button = buttons->addButton(QStringLiteral("Als PDF speichern…"), QDialogButtonBox::AcceptRole);
    _print_button = buttons->addButton(QStringLiteral("Drucken…"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(_pdf_button, &QPushButton::clicked, this, [this] { _finish(Target::Pdf); });
    connect(_print_button, &QPushButton::clicked, this, [this] { _finish(Target::Printer); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    const auto changed = [this] { _update_plan(); };
    connect(_scale, &QSpinBox::valueChanged, this, changed);
    connect(_overlap, &QDoubleSpinBox::valueChanged, this, changed);
    connect(_paper, &QComboBox::currentIndexChanged, this, changed);
    connect(_orientation, &QComboBox::currentIndexChanged, this, changed);
    connect(_drawing, &QCheckBox::toggled, this, changed);
    connect(_measurements, &QCheckBox::toggled, this, changed);
    _update_plan();
}

PrintOptions PrintDialog::options() const
{
    PrintOptions o;
    o.model_scale = _scale->value();
    o.layout.paper = _paper->currentIndex() == 1 ? PaperFormat::A3 : PaperFormat::A4;
    o.layout.orientation = _orientation->currentIndex() == 1 ? PageOrientation::Landscape : PageOrientation::Portrait;
    o.layout.overlap_mm = _overlap->value();
    o.with_drawing = _drawing->isChecked();
    o.with_measurements = _measurements->isChecked();
    return o;
}

void PrintDialog::_update_plan()
{
    QString problem;
    std::optional<PrintJob> job = _make_job ? _make_job(options(), &problem) : std::nullopt;
    if (job) {
        const TilePlan& plan = job->plan;
        _summary->setText(QStringLiteral("%1 Seite(n): %2 Zeile(n) × %3 Spalte(n). Vorlage %4 × %5 mm bei %6.")
                              .arg(plan.tiles.size())
                              .arg(plan.rows)
                              .arg(plan.columns)
                              .arg(num_text(job->size.width_mm, 1), num_text(job->size.height_mm, 1),
                                   scale_text(job->options.model_scale)));
    } else {
        _summary->setText(problem);
    }
    _pdf_button->setEnabled(job.has_value());
    _print_button->setEnabled(job.has_value());
    _overview->set_plan(std::move(job));
}

void PrintDialog::_finish(Target target)
{
    if (!job())
        return;
    _target = target;
    accept();
}

}  // namespace trevanox

#include "moc_print_dialog.cpp"
