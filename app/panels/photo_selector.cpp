/*
 * A row with arrow buttons, a caption and a remove button for stepping through a project's
 * photographs. It keeps only the index and count last given to set_photos. Clicks go out as
 * signals and leave both unchanged, so the owner has to answer a change with another set_photos
 * call.
 */
#include "panels/photo_selector.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "core/mosaic/mosaic_project.h"

namespace trevanox {

PhotoSelector::PhotoSelector(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    previous_ = new QToolButton(this);
    previous_->setArrowType(Qt::LeftArrow);
    previous_->setToolTip(tr("Vorheriges Foto"));
    next_ = new QToolButton(this);
    next_->setArrowType(Qt::RightArrow);
    next_->setToolTip(tr("Nächstes Foto"));
    label_ = new QLabel(this);
    remove_ = new QPushButton(tr("Foto entfernen"), this);
    remove_->setToolTip(tr("Das gezeigte Foto aus der Ebene nehmen (rückgängig machbar)"));
    layout->addWidget(previous_);
    layout->addWidget(label_);
    layout->addWidget(next_);
    layout->addStretch(1);
    layout->addWidget(remove_);
    // Indices are unsigned: without the check, stepping back from 0 would wrap to a huge index.
    connect(previous_, &QToolButton::clicked, this, [this] {
        if (shown_ > 0)
            emit photo_chosen(shown_ - 1);
    });
    connect(next_, &QToolButton::clicked, this, [this] {
        if (shown_ + 1 < count_)
            emit photo_chosen(shown_ + 1);
    });
    connect(remove_, &QPushButton::clicked, this, &PhotoSelector::remove_requested);
    // Starts as a single photograph, which disables all three buttons and hides the row.
    set_photos(0, 1);
}

void PhotoSelector::set_photos(std::size_t shown, std::size_t count)
{
    shown_ = shown;
    count_ = count;
    // Indices count from 0, the caption from 1: index 1 of 3 passes 2 and 3.
    label_->setText(QString::fromStdString(photo_selector_text(shown + 1, count)));
    previous_->setEnabled(shown > 0);
    next_->setEnabled(shown + 1 < count);
    // The first photograph defines the plane and stays.
    remove_->setEnabled(shown > 0);
    setVisible(count > 1);
}

QString PhotoSelector::text() const
{
    return label_->text();
}

}  // namespace trevanox
