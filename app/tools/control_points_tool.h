#pragma once
// "Passpunkte": pairs of matching points, one on a photograph of the plane
// (source view) and its partner on the rectified image, in either order.
// From four pairs on, the homography of their least-squares fit is shown
// with each pair's residual; Return adds the photograph with it, or gives an
// added photograph its new homography. Used when matching features found
// nothing, or when the user wants the control.

#include <QCoreApplication>
#include <optional>
#include <vector>

#include "core/mosaic/mosaic_photo.h"
#include "core/mosaic/registration.h"
#include "tools/tool.h"

namespace trevanox {

class ControlPointsTool : public Tool {
    Q_DECLARE_TR_FUNCTIONS(ControlPointsTool)

public:
    using Tool::Tool;
    ToolKind kind() const override { return ToolKind::ControlPoints; }
    QString label() const override { return tr("Passpunkte"); }
    ToolViews views() const override { return {.source = true, .rectified = true}; }

    // On the added photograph the source view shows; on photo 1 a new
    // photograph is chosen first.
    void start() override;
    void deactivate(LeaveReason reason) override;
    void press(View view, int x, int y) override;
    void confirm() override;
    bool has_pending_input() const override { return !pairs_.empty(); }
    void undo_pending_input() override;
    void add_overlays(View view, ToolOverlays& out) const override;
    void project_changed() override;

    // Begins with a photograph that is not part of the project yet.
    void begin_with(MosaicPhoto photo);
    // The photograph waiting to be added, shown in the source view meanwhile.
    const MosaicPhoto* pending_photo() const { return pending_ ? &*pending_ : nullptr; }
    // The fit of the complete pairs, from four on.
    const std::optional<PairFit>& fit() const { return fit_; }

private:
    struct Pair {
        std::optional<Point> photo;  // working pixels of the photograph
        std::optional<Point> plane;  // active-image pixels of the rectified view
        bool plane_last = false;     // which of the two was placed last
    };
    void begin(const QString& whose);
    void refit();
    void show_fit_status();
    std::vector<std::size_t> complete_pairs() const;
    const MosaicPhoto* target_photo() const;

    std::vector<Pair> pairs_;
    std::optional<MosaicPhoto> pending_;
    std::size_t target_ = 0;  // without a pending photograph: the added photograph (1: the first added)
    std::optional<PairFit> fit_;
};

}  // namespace trevanox
