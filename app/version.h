#pragma once

namespace trevanox {

inline constexpr const char* APP_VERSION = "1.1";

}  // namespace trevanox
