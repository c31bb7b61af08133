#pragma once
// Carrying the work on the rectified image (crop, references, measurements,
// drawing) through a re-rectification with moved corners, a known size or
// another lens correction. Every carry starts from the work as it was when
// the corner adjustment began (or when the work was last edited in between),
// so dragging a corner back and forth never lets shapes grow: the same
// corners give back exactly the same work.

#include <QCoreApplication>
#include <opencv2/core/matx.hpp>
#include <optional>
#include <string>

#include "core/geometry/work_carry.h"
#include "core/number.h"

namespace trevanox {

class Project;
class ToolHost;

class WorkCarrier {
    Q_DECLARE_TR_FUNCTIONS(WorkCarrier)

public:
    // An adjustment of the corners begins with the project as it stands.
    void begin(const Project& project);
    // Re-rectifies the photograph with the project's corners (off the GUI
    // thread) and carries the work into the new frame. On failure the corners
    // go back to `corners_before` (those of the last rectification) with a warning.
    bool rerectify(ToolHost& host, const PointList& corners_before);
    // The corners the carried work starts from, while there are any.
    const PointList* baseline_corners() const { return baseline_ ? &baseline_->corners : nullptr; }
    // The project changed under the history: nothing is carried from before.
    void forget() { baseline_.reset(); }

private:
    struct Baseline {
        PointList corners;
        cv::Matx33d transform;  // the first photograph's working pixels -> full-image pixels
        CarriedWork work;
        std::string fingerprint;  // of the work last carried into the project
    };
    std::optional<Baseline> baseline_;
};

}  // namespace trevanox
