/*
 * Default tool behaviour: starting asks the host to make the tool active, Escape asks it for Idle,
 * and pending clicks are dropped on leaving or taken back one at a time. Views and status texts
 * are reached through the host. The marker helper only appends to the caller's overlay lists.
 */
#include "tools/tool.h"

#include "core/project/project.h"
#include "tools/annotation_style.h"
#include "tools/tool_host.h"

namespace trevanox {

void annotation::add_corner_markers(const PointList& corners, std::vector<OverlayPoint>& points,
                                    std::vector<OverlayLine>& lines)
{
    // Colours repeat after four corners, so a fifth takes the first colour again but gets no
    // label.
    for (std::size_t i = 0; i < corners.size(); ++i)
        points.push_back(OverlayPoint{corners[i].x, corners[i].y, CORNER_COLORS[i % 4],
                                      i < 4 ? corner_label(i) : QString()});
    const QColor green(0, 255, 0);
    // Comparing i + 1 keeps an empty list from wrapping around, as the unsigned size() - 1 would.
    for (std::size_t i = 0; i + 1 < corners.size(); ++i)
        lines.push_back(OverlayLine{corners[i].x, corners[i].y, corners[i + 1].x, corners[i + 1].y, green, 2, {}});
    // Three corners stay an open chain of two lines; exactly four get this closing edge as well.
    if (corners.size() == 4)
        lines.push_back(OverlayLine{corners[3].x, corners[3].y, corners[0].x, corners[0].y, green, 2, {}});
}

void Tool::start()
{
    host_.set_tool(kind());
}

void Tool::deactivate(LeaveReason)
{
    points_.clear();
}

void Tool::press(View view, int, int)
{
    const Project* project = host_.project();
    if (view == View::Source && project && project->corners.size() == 4 && project->has_active_image())
        host_.show_status(tr("Die Ecken sind gesetzt. Verschieben: [E] Ecken anpassen. "
                                         "Neu wählen: Komplett-Reset (Ctrl+R), dann 4 Referenzpunkte klicken."));
}

void Tool::move(View view, int x, int y)
{
    if (view == View::Rectified)
        host_.show_status(host_.coordinate_status(x, y));
}

void Tool::escape()
{
    host_.set_tool(ToolKind::Idle, tr("Abgebrochen."));
}

void Tool::undo_pending_input()
{
    if (points_.empty())
        return;
    points_.pop_back();
    // Only one view is redrawn; a tool that works in both gets the source view.
    host_.refresh_overlays(views().source ? View::Source : View::Rectified);
    host_.show_status(tr("Punkt entfernt."));
    host_.tool_input_changed();
}

QString IdleTool::label() const
{
    return QStringLiteral("–");
}

}  // namespace trevanox
