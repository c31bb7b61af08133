#pragma once
// The three commands of trevanox-cli. Each returns the exit status; a
// UsageError or InputError it throws ends the program with 2 or 1.

#include "cli/cli_options.h"

namespace trevanox::cli {

// Rectifies each photograph with the same corners and writes the file set
// that the window's Save writes for the same clicks.
int run_rectify(const RectifyRequest& request);

// Writes the templates of a saved project again, or its tiled PDF. The PDF
// needs a QGuiApplication.
int run_export(const ExportRequest& request);

// Tells what the program sees in a photograph or a project.
int run_info(const InfoRequest& request);

}  // namespace trevanox::cli
