#pragma once
// What a tool may ask of the window: the project and its document, the two
// views, the status bar, dialogs, long work off the GUI thread, the
// rectification and the tool switch. The window implements it; tests of a
// single tool may implement it too.

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "core/geometry/rectification.h"
#include "core/lens/lens_model.h"
#include "core/mosaic/mosaic_project.h"
#include "tools/tool.h"

class QWidget;

namespace trevanox {

class DialogHost;
class Document;
class ImageViewport;
class WorkCarrier;
class Project;

class ToolHost {
public:
    virtual ~ToolHost() = default;

    virtual Project* project() const = 0;
    virtual Document& document() = 0;
    virtual DialogHost& dialogs() = 0;
    virtual QWidget* dialog_parent() = 0;
    virtual ImageViewport& viewport(View view) = 0;

    virtual void show_status(const QString& text) = 0;
    // "Entzerrt (x, y)", with metres once calibrated.
    virtual QString coordinate_status(int x, int y) const = 0;
    virtual void refresh_overlays(View view) = 0;
    virtual void refresh_drawing() = 0;
    virtual void refresh_panels() = 0;
    // Actions, panels, title and the mode indicator.
    virtual void update_ui() = 0;
    // Everything that shows the project: annotations of both views, actions, panels.
    virtual void refresh_all() = 0;
    // The active tool's input changed what the toolbar shows (the polygon's close button).
    virtual void tool_input_changed() = 0;

    // Makes `kind` the active tool; Idle gives back the pressed drawing tool,
    // or the corners on a photo that is not rectified yet.
    virtual void set_tool(ToolKind kind, const QString& message = {}) = 0;
    // Releases the pressed drawing tool, so ending an operation does not bring it back.
    virtual void release_drawing_tool() = 0;

    // Runs `work` off the GUI thread with `text` in the status bar and the busy cursor.
    virtual void run_busy(const QString& text, const std::function<void()>& work) = 0;
    template <class Work>
    std::invoke_result_t<Work&> in_background(const QString& text, Work work)
    {
        std::optional<std::invoke_result_t<Work&>> result;
        run_busy(text, [&] { result.emplace(work()); });
        return std::move(*result);
    }

    // The photograph rectified with the project's corners (with the added
    // photographs, their mosaic), off the GUI thread;
    // nothing when it fails or the canvas would not fit into memory, and then
    // `rectify_failure_text` says why instead of `usual`.
    virtual std::optional<ProjectRectification> rectify() = 0;
    virtual QString rectify_failure_text(const QString& usual) const = 0;
    // The last `rectify` found nothing because the user stopped it: the
    // status says so, and no warning follows.
    virtual bool rectify_cancelled() const { return false; }
    // The full rectified image made again from the photograph (for a project
    // stored cropped); false, with the reason shown, when it cannot be.
    virtual bool rebuild_full_rectified() = 0;
    // Re-rectifies with the project's corners and carries the work into the
    // new frame; on failure the corners go back to `corners_before` with a warning.
    virtual bool rerectify_carrying_work(const PointList& corners_before) = 0;
    virtual WorkCarrier& work_carrier() = 0;
    // Whether the loaded image was made by an estimate this program cannot
    // reproduce; asked once, when an adjustment of the corners begins.
    virtual bool take_canvas_mismatch() = 0;

    // A new scale is in force: the grid shows it and, unless it is part of a
    // larger change, the calibration is recorded.
    virtual void calibration_finished(const QString& message) = 0;
    // A lens correction in place of the one in force, carrying the work; false when refused.
    virtual bool switch_lens_correction(std::optional<LensCorrection> next) = 0;
    // After the lens correction changed: the mode that fits the project, with `message`.
    virtual void lens_correction_done(const QString& message) = 0;

    // The four clicked corners rectified the photograph.
    virtual void corners_rectified() = 0;

    // The photograph the source view shows: 0 the first, n the n-th added one.
    virtual std::size_t shown_photo() const = 0;
    virtual void show_photo(std::size_t index) = 0;
    // The active tool's own photograph (one waiting to be added) came or went.
    virtual void source_photo_changed() = 0;
    // A photograph chosen by the user and read (off the GUI thread), with its
    // lens profile where the first photograph's lens is corrected; nothing
    // when cancelled or unreadable (then the reason was shown).
    virtual std::optional<MosaicPhoto> choose_photo_to_add() = 0;
    // How mosaics are made here: the canvas limited to what memory holds.
    virtual MosaicOptions mosaic_options() const = 0;

    // The layer new elements go on (empty when none is active), or the
    // reason why none can take one.
    virtual std::string active_layer_id() const = 0;
    virtual std::optional<QString> active_layer_refusal() const = 0;
};

}  // namespace trevanox
