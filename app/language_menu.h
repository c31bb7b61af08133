#pragma once
// Hilfe → "Sprache / Language": the system's language, "Deutsch" or
// "English", remembered in the window's settings and applied at the next start.

class QMenu;

namespace trevanox {

class MainWindow;

// Adds the submenu to `help_menu`; a choice is stored and a box (in both
// languages, through the window's dialog seam) says it applies at the next start.
QMenu* add_language_menu(QMenu* help_menu, MainWindow& window);

}  // namespace trevanox
