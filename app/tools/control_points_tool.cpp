/*
 * Places a photograph on the rectified plane by hand, from points clicked alternately in two
 * views. Presses and undo edit pairs_, and refit() then derives fit_ afresh from the pairs that
 * have both points. confirm() computes the change from a snapshot in the background and alters the
 * project only when that succeeds. The photograph worked on is either pending_, not yet in the
 * project, or the added one that target_ counts from 1. pairs_ holds pixels of the active image,
 * so rectified points are converted on their way to and from the plane coordinates stored with a
 * photograph.
 */
#include "tools/control_points_tool.h"

#include <algorithm>

#include "core/format.h"
#include "core/mosaic/mosaic_project.h"
#include "core/project/project.h"
#include "dialog_host.h"
#include "document.h"
#include "tools/annotation_style.h"
#include "tools/tool_host.h"
#include "ui_text.h"

namespace trevanox {

namespace {

// The colour tells the state of a pair, not the view: complete pairs use PAIR_PHOTO in both views,
// and a point still without its partner uses PAIR_OPEN.
const QColor PAIR_PHOTO(255, 80, 200);
const QColor PAIR_OPEN(255, 255, 255);

Point at(int x, int y)
{
    return Point{Num(x), Num(y)};
}

}  // namespace

void ControlPointsTool::start()
{
    Project* project = host_.project();
    if (!project || !mosaic_snapshot(*project)) {
        // Without a full rectified image in memory the snapshot may fail only for that reason, so
        // it is rebuilt and the start tried again. The check for an empty image keeps this from
        // repeating once the rebuild has filled it.
        if (project && project->transform_matrix && project->rectified_full.empty() && host_.rebuild_full_rectified())
            return start();
        host_.show_status(tr("Passpunkte brauchen ein entzerrtes Foto: zuerst 4 Ecken klicken."));
        return;
    }
    // Index 0 is the first photograph, so index n belongs to added_photos[n - 1], while the texts
    // count from 1. With two added photographs, index 2 is added_photos[1] and is named as number
    // 3 of 3.
    const std::size_t shown = host_.shown_photo();
    if (shown == 0 || shown > project->added_photos.size()) {
        // On the first photograph: the pairs add a new one.
        if (auto photo = host_.choose_photo_to_add())
            begin_with(std::move(*photo));
        return;
    }
    pending_.reset();
    target_ = shown;
    // begin() empties pairs_, so the stored pairs can be loaded only after it.
    begin(QString::fromStdString(photo_selector_text(shown + 1, project->added_photos.size() + 1)));
    // The pairs it was fitted to, to correct or add to.
    const MosaicPhoto& photo = project->added_photos[shown - 1];
    const PointList plane = plane_to_active(*project, photo.plane_points);
    // Stored pairs count as having the plane point placed last, so a first undo takes that one and
    // keeps the photograph's point.
    for (std::size_t i = 0; i < photo.photo_points.size() && i < plane.size(); ++i)
        pairs_.push_back(Pair{photo.photo_points[i], plane[i], true});
    refit();
    show_fit_status();
}

void ControlPointsTool::begin_with(MosaicPhoto photo)
{
    pending_ = std::move(photo);
    target_ = 0;
    begin(tr("das neue Foto"));
}

void ControlPointsTool::begin(const QString& whose)
{
    pairs_.clear();
    fit_.reset();
    host_.set_tool(ToolKind::ControlPoints,
                   tr("PASSPUNKTE für %1: abwechselnd einen Punkt im Foto (links) und denselben Punkt im "
                                  "entzerrten Bild (rechts) klicken; ab 4 Paaren Enter zum Übernehmen, Esc bricht ab.")
                       .arg(whose));
    host_.source_photo_changed();
}

void ControlPointsTool::deactivate(LeaveReason reason)
{
    Tool::deactivate(reason);
    pairs_.clear();
    fit_.reset();
    target_ = 0;
    // pending_ is emptied before the host is told, so that pending_photo() already returns null
    // when the source view asks what to show.
    if (pending_) {
        pending_.reset();
        host_.source_photo_changed();
    }
}

void ControlPointsTool::project_changed()
{
    const Project* project = host_.project();
    // target_ is a position, not a reference, and can point past the end when the list of added
    // photographs shrinks. With target_ 2 and one photograph left, the pairs have lost their
    // photograph and go with it.
    if (target_ > 0 && (!project || target_ > project->added_photos.size())) {
        pairs_.clear();
        fit_.reset();
        target_ = 0;
    }
}

const MosaicPhoto* ControlPointsTool::target_photo() const
{
    // A pending photograph takes precedence over target_. The pointer leads into pending_ or into
    // the project's list, so it must not be kept across a change to either.
    if (pending_)
        return &*pending_;
    const Project* project = host_.project();
    if (!project || target_ == 0 || target_ > project->added_photos.size())
        return nullptr;
    return &project->added_photos[target_ - 1];
}

void ControlPointsTool::press(View view, int x, int y)
{
    const MosaicPhoto* photo = target_photo();
    if (!photo)
        return;
    // Points on the photograph are working pixels, valid from 0 to width - 1 and height - 1; a
    // click beside it is ignored and opens no pair.
    if (view == View::Source) {
        const cv::Size working = photo->working_size();
        if (x < 0 || y < 0 || x >= working.width || y >= working.height)
            return;
    } else if (!host_.project()->has_active_image()) {
        return;
    }
    // The point completes the open pair, or opens the next one.
    if (pairs_.empty() || (view == View::Source ? pairs_.back().photo : pairs_.back().plane))
        pairs_.push_back({});
    (view == View::Source ? pairs_.back().photo : pairs_.back().plane) = at(x, y);
    // Remembered for undo, which must take back the later point of a complete pair whichever view
    // was clicked first.
    pairs_.back().plane_last = view == View::Rectified;
    refit();
    show_fit_status();
    host_.refresh_overlays(View::Source);
    host_.refresh_overlays(View::Rectified);
    host_.tool_input_changed();
}

void ControlPointsTool::undo_pending_input()
{
    if (pairs_.empty())
        return;
    Pair& last = pairs_.back();
    // The point placed last: the one of an open pair, else the pair's second.
    if (last.photo && last.plane)
        (last.plane_last ? last.plane : last.photo).reset();
    else
        pairs_.pop_back();
    refit();
    host_.show_status(tr("Punkt entfernt."));
    host_.refresh_overlays(View::Source);
    host_.refresh_overlays(View::Rectified);
    host_.tool_input_changed();
}

// Returns positions in pairs_, not the pairs. Two clicks in a row in the same view leave an open
// pair behind and start another, so open pairs can lie between complete ones.
std::vector<std::size_t> ControlPointsTool::complete_pairs() const
{
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < pairs_.size(); ++i)
        if (pairs_[i].photo && pairs_[i].plane)
            out.push_back(i);
    return out;
}

void ControlPointsTool::refit()
{
    // The old fit goes first, so every early return leaves fit_ empty and confirm() cannot use a
    // fit that no longer matches the pairs.
    fit_.reset();
    const MosaicPhoto* photo = target_photo();
    const std::vector<std::size_t> complete = complete_pairs();
    // A homography has eight degrees of freedom and each pair fixes two, hence four pairs. Exactly
    // four leave nothing over, so their residuals are near zero; a fifth is the first real check.
    if (!photo || complete.size() < 4)
        return;
    PointList photo_points, active_points;
    for (std::size_t i : complete) {
        photo_points.push_back(*pairs_[i].photo);
        active_points.push_back(*pairs_[i].plane);
    }
    PairFitResult result =
        fit_point_pairs(photo_points, active_to_plane(*host_.project(), active_points), photo->working_size());
    fit_ = std::move(result.fit);
}

void ControlPointsTool::show_fit_status()
{
    const std::size_t complete = complete_pairs().size();
    if (complete < 4) {
        host_.show_status(tr("Passpunkte: %1 Paare, mindestens 4 nötig.").arg(complete));
        return;
    }
    if (!fit_) {
        host_.show_status(tr("Passpunkte: %1 Paare bestimmen keine Entzerrung – Punkte weiter "
                                         "verteilen, nicht alle auf einer Linie.")
                              .arg(complete));
        return;
    }
    host_.show_status(tr("Passpunkte: %1 Paare, Restfehler %2 px in der Ebene. Enter übernimmt.")
                          .arg(complete)
                          .arg(num_text(fit_->rms_px, 2)));
}

void ControlPointsTool::add_overlays(View view, ToolOverlays& out) const
{
    const std::vector<std::size_t> complete = complete_pairs();
    for (std::size_t i = 0; i < pairs_.size(); ++i) {
        const Pair& pair = pairs_[i];
        const std::optional<Point>& point = view == View::Source ? pair.photo : pair.plane;
        if (!point)
            continue;
        QString label = QString::number(i + 1);
        if (fit_ && view == View::Rectified) {
            // Residuals follow the order of the complete pairs, not of pairs_. If pair 1 is open
            // and pairs 2 to 5 are complete, pair 5 has i = 4 but k = 3. An open pair gets k equal
            // to the number of complete pairs and so no residual.
            const auto k = std::find(complete.begin(), complete.end(), i) - complete.begin();
            if (std::size_t(k) < fit_->residuals_px.size())
                label += tr(": %1 px").arg(num_text(fit_->residuals_px[std::size_t(k)], 1));
        }
        const bool open = !(pair.photo && pair.plane);
        out.points.push_back(OverlayPoint{point->x, point->y, open ? PAIR_OPEN : PAIR_PHOTO, label});
    }
}

void ControlPointsTool::confirm()
{
    Project* project = host_.project();
    const MosaicPhoto* target = target_photo();
    if (!project || !target)
        return;
    if (!fit_) {
        show_fit_status();
        return;
    }
    const auto snapshot = mosaic_snapshot(*project);
    if (!snapshot)
        return;
    // Work goes on in a copy, so a refusal leaves the project and the clicked pairs as they are,
    // ready for correction.
    MosaicPhoto photo = *target;
    photo.photo_points.clear();
    photo.plane_points.clear();
    PointList active;
    for (std::size_t i : complete_pairs()) {
        photo.photo_points.push_back(*pairs_[i].photo);
        active.push_back(*pairs_[i].plane);
    }
    photo.plane_points = active_to_plane(*project, active);
    const MosaicOptions options = host_.mosaic_options();
    const bool adding = pending_.has_value();
    const std::size_t index = target_;
    MosaicChangeResult result = host_.in_background(tr("Füge das Foto ein …"), [&] {
        if (adding)
            return add_photo_from_pairs(*snapshot, photo, options);
        PairFitResult fitted = fit_point_pairs(photo.photo_points, photo.plane_points, photo.working_size());
        if (!fitted.fit)
            return MosaicChangeResult{std::nullopt, fitted.refusal};
        std::vector<MosaicPhoto> photos = snapshot->photos;
        photo.homography = fitted.fit->homography;
        // The new homography rests on the clicked pairs alone, so no matches carry over from an
        // earlier placement.
        photo.matches = 0;
        photo.residual_px = fitted.fit->rms_px;
        photos[index - 1] = photo;
        return rebuild_mosaic(*snapshot, std::move(photos), options);
    });
    if (!result.change) {
        host_.dialogs().warning(host_.dialog_parent(), tr("Warnung"),
                                QString::fromStdString(result.refusal));
        return;
    }
    // The state has to be captured before the change is taken over, or the undo step would start
    // from the result.
    ProjectState before = host_.document().capture(true);
    take_mosaic_change(*project, std::move(*result.change));
    // A new photograph is the last in the list after the change, so the list's size is its number;
    // a refitted one keeps its place.
    const std::size_t number = adding ? project->added_photos.size() : index;
    const MosaicPhoto& placed = project->added_photos[number - 1];
    const QString status =
        adding ? QString::fromStdString(added_photo_status(placed, number + 1))
               : tr("Foto %1 neu eingepasst: %2 Passpunkte, Restfehler %3 px in der Ebene.")
                     .arg(number + 1)
                     .arg(placed.photo_points.size())
                     .arg(num_text(placed.residual_px, 2));
    pending_.reset();
    pairs_.clear();
    fit_.reset();
    host_.document().record_state(adding ? tr("Foto hinzufügen") : tr("Passpunkte"),
                                  std::move(before));
    host_.show_photo(number);
    host_.set_tool(ToolKind::Idle, status);
}

}  // namespace trevanox
