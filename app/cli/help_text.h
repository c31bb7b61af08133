#pragma once
// The texts of --help and --version.

#include <QString>

namespace trevanox::cli {

// The overview of all commands; with a command's name, that command's help.
QString help_text(const QString& command = {});
QString version_text();

}  // namespace trevanox::cli
