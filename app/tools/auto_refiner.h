#pragma once
// "Automatisch verfeinern": the photograph's own straight edges correct the
// lens and sharpen the clicked rectangle. Runs off the GUI thread, applies
// the refined corners and lens as one undoable step (carrying the work on
// the rectified image), and shows the edges it used, coloured by direction,
// until the next action.

#include <QCoreApplication>
#include <QString>
#include <vector>

#include "core/geometry/auto_refine.h"
#include "tools/tool.h"

namespace trevanox {

class ToolHost;

class AutoRefiner {
    Q_DECLARE_TR_FUNCTIONS(AutoRefiner)

public:
    explicit AutoRefiner(ToolHost& host) : host_(host) {}

    // Whether the project offers what a refinement needs: a photograph and four corners.
    bool available() const;
    // Refines the project's corners; says in the status bar (or a box) what happened.
    void run();

    // The edges of the last refinement, in the source view, until `forget_edges`.
    void add_overlays(View view, ToolOverlays& out) const;
    bool shows_edges() const { return !edges_.empty(); }
    void forget_edges() { edges_.clear(); }

private:
    ToolHost& host_;
    std::vector<RefinementEdge> edges_;
};

}  // namespace trevanox
