/*
 * Collects the settings for printing the template on several sheets and shows at once what they
 * lead to. Each change of a setting calls _update_plan, which asks _make_job for a job in both
 * orientations, may switch the orientation box to the one with fewer sheets, and then fills the
 * summary, the buttons and the overview from the current job. The PDF and print buttons end in
 * _finish, which records the target and accepts the dialog.
 */
#include "dialogs/print_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "dialogs/length_field.h"
#include "ui_text.h"

namespace trevanox {

PrintDialog::PrintDialog(const PrintOptions& initial, JobFunction make_job, QWidget* parent)
    : QDialog(parent), _make_job(std::move(make_job))
{
    setWindowTitle(tr("Vorlage drucken / als PDF"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    auto* settings = new QGroupBox(tr("Seiten"), this);
    auto* form = new QFormLayout(settings);
    _scale = new QSpinBox(settings);
    _scale->setLocale(QLocale::c());
    _scale->setRange(1, 10000);
    _scale->setPrefix(QStringLiteral("1:"));
    _scale->setValue(initial.model_scale > 0 ? initial.model_scale : 1);
    form->addRow(tr("Maßstab:"), _scale);
    _paper = new QComboBox(settings);
    // The order of the items matters: options() reads index 1 as A3 and anything else as A4.
    _paper->addItem(tr("A4 (210 × 297 mm)"));
    _paper->addItem(tr("A3 (297 × 420 mm)"));
    _paper->setCurrentIndex(initial.layout.paper == PaperFormat::A3 ? 1 : 0);
    form->addRow(tr("Papier:"), _paper);
    _orientation = new QComboBox(settings);
    // Index 0 must stay portrait and 1 landscape, since options() and the arrays in _update_plan
    // rely on it.
    _orientation->addItem(tr("Hochformat"));
    _orientation->addItem(tr("Querformat"));
    _orientation->setCurrentIndex(initial.layout.orientation == PageOrientation::Landscape ? 1 : 0);
    form->addRow(tr("Ausrichtung:"), _orientation);
    _overlap = new LengthField(1, 0.0, 50.0, QStringLiteral(" mm"), settings);
    _overlap->setValue(initial.layout.overlap_mm);
    form->addRow(tr("Überlappung:"), _overlap);
    _drawing = new QCheckBox(tr("Zeichnung mitdrucken"), settings);
    _drawing->setChecked(initial.with_drawing);
    form->addRow(_drawing);
    _measurements = new QCheckBox(tr("Messungen mitdrucken"), settings);
    _measurements->setChecked(initial.with_measurements);
    form->addRow(_measurements);
    layout->addWidget(settings);

    auto* overview_group = new QGroupBox(tr("Seitenübersicht"), this);
    auto* overview_layout = new QVBoxLayout(overview_group);
    // Many sheets make the overview larger than the dialog rather than
    // their labels too small to read: it scrolls then.
    auto* overview_scroll = new QScrollArea(overview_group);
    overview_scroll->setWidgetResizable(true);
    overview_scroll->setFrameShape(QFrame::NoFrame);
    overview_scroll->setMinimumSize(PageOverview::SMALLEST);
    _overview = new PageOverview(overview_scroll);
    overview_scroll->setWidget(_overview);
    _summary = new QLabel(overview_group);
    _summary->setWordWrap(true);
    // A wrapped label gets no more height than its unwrapped text needs when
    // the dialog is sized: the lines of the summary are kept free beforehand.
    _summary->setMinimumHeight(3 * _summary->fontMetrics().lineSpacing() + 2);
    overview_layout->addWidget(overview_scroll, 1);
    overview_layout->addWidget(_summary);
    layout->addWidget(overview_group, 1);

    auto* buttons = new QDialogButtonBox(this);
    _pdf_button = buttons->addButton(tr("Als PDF speichern…"), QDialogButtonBox::AcceptRole);
    _print_button = buttons->addButton(tr("Drucken…"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    // Both buttons carry AcceptRole and would raise the same accepted signal, so each one's own
    // clicked signal tells the targets apart.
    connect(_pdf_button, &QPushButton::clicked, this, [this] { _finish(Target::Pdf); });
    connect(_print_button, &QPushButton::clicked, this, [this] { _finish(Target::Printer); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Connected after the initial values are set, so filling the fields starts no planning and the
    // initial orientation does not count as the user's choice.
    const auto changed = [this] { _update_plan(); };
    connect(_scale, &QSpinBox::valueChanged, this, changed);
    connect(_overlap, &QDoubleSpinBox::valueChanged, this, changed);
    connect(_paper, &QComboBox::currentIndexChanged, this, changed);
    connect(_orientation, &QComboBox::currentIndexChanged, this, [this] {
        if (!_proposing)
            _orientation_chosen = true;
        _update_plan();
    });
    connect(_drawing, &QCheckBox::toggled, this, changed);
    connect(_measurements, &QCheckBox::toggled, this, changed);
    _update_plan();

    // Opened, the dialog shows the whole overview where the screen has room for it.
    adjustSize();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // This is the overview at its minimum plus room for scroll bars, less what the scroll area
    // already asks for. A minimum of 600 × 500, bars of 16 px and a hint of 300 × 260 leave 316 ×
    // 256 missing.
    const QSize missing = (_overview->minimumSize() + QSize(bar, bar) - overview_scroll->sizeHint()).expandedTo({0, 0});
    if (missing.width() > 0 || missing.height() > 0) {
        const QSize room = screen()->availableGeometry().size() * 0.9;
        // Growth stops at nine tenths of the available screen area, yet the dialog gets no smaller
        // than adjustSize made it: 400 × 700 with 316 × 256 missing and room for 1229 × 691
        // becomes 716 × 700.
        resize((size() + missing).boundedTo(room).expandedTo(size()));
    }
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

std::optional<PrintJob> PrintDialog::_job_in(PageOrientation orientation, QString* problem) const
{
    PrintOptions o = options();
    o.layout.orientation = orientation;
    // Without a job function the problem text stays empty, so the summary is blank and both
    // buttons are off.
    return _make_job ? _make_job(o, problem) : std::nullopt;
}

namespace {

QString sheets_text(std::size_t sheets)
{
    return sheets == 1 ? PrintDialog::tr("1 Seite") : PrintDialog::tr("%1 Seiten").arg(sheets);
}

}  // namespace

void PrintDialog::_update_plan()
{
    static const PageOrientation orientations[] = {PageOrientation::Portrait, PageOrientation::Landscape};
    const QString names[] = {tr("Hochformat"), tr("Querformat")};
    std::optional<PrintJob> jobs[2];
    QString problems[2];
    std::size_t counts[2] = {};
    for (int i = 0; i < 2; ++i) {
        // Both orientations are planned in each run, so _make_job is called twice per change, or
        // four times when the orientation is switched below. A failed plan counts as 0 sheets, and
        // its list entry shows the bare name.
        jobs[i] = _job_in(orientations[i], &problems[i]);
        counts[i] = jobs[i] ? jobs[i]->plan.tiles.size() : 0;
        _orientation->setItemText(i, jobs[i] ? QStringLiteral("%1 (%2)").arg(names[i], sheets_text(counts[i]))
                                             : names[i]);
    }

    // Until the user picks an orientation, the one with fewer sheets is taken.
    const int current = _orientation->currentIndex() == 1 ? 1 : 0;
    const int other = 1 - current;
    // Portrait with 6 sheets gives way to landscape with 4, and a tie keeps the current one. A
    // current orientation without a job also gives way, whatever the other's count.
    if (!_orientation_chosen && jobs[other] && (!jobs[current] || counts[other] < counts[current])) {
        // The index handler runs inside setCurrentIndex, and this flag keeps it from taking the
        // switch for the user's choice. The nested call fills the summary, buttons and overview,
        // so this one just returns. It cannot switch back, as the other orientation then has more
        // sheets or no job.
        _proposing = true;
        _orientation->setCurrentIndex(other);  // comes back here with the new orientation
        _proposing = false;
        return;
    }

    std::optional<PrintJob> job = std::move(jobs[current]);
    if (job) {
        const TilePlan& plan = job->plan;
        QString text = tr("%1 Seite(n): %2 Zeile(n) × %3 Spalte(n). Vorlage %4 × %5 mm bei %6.")
                           .arg(plan.tiles.size())
                           .arg(plan.rows)
                           .arg(plan.columns)
                           .arg(num_text(job->size.width_mm, 1), num_text(job->size.height_mm, 1),
                                scale_text(job->options.model_scale));
        if (jobs[other]) {
            text += tr("\nHochformat ergibt %1, Querformat %2.")
                        .arg(sheets_text(counts[0]), sheets_text(counts[1]));
            // Reached with fewer sheets on the other side only after the user has picked an
            // orientation; otherwise the switch above has returned. A chosen 6 against 4 reports a
            // saving of 2.
            if (counts[other] < counts[current])
                text += tr(" %1 spart %2.").arg(names[other], sheets_text(counts[current] - counts[other]));
        }
        _summary->setText(text);
    } else {
        _summary->setText(problems[current]);
    }
    _pdf_button->setEnabled(job.has_value());
    _print_button->setEnabled(job.has_value());
    _overview->set_plan(std::move(job));
}

void PrintDialog::_finish(Target target)
{
    if (!job())
        return;
    // Set before accept(), whose signals may already lead to code that reads the target.
    _target = target;
    accept();
}

}  // namespace trevanox

#include "moc_print_dialog.cpp"
