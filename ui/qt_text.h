#pragma once

// Text between the program's UTF-8 strings and Qt's.

#include <QString>
#include <string_view>

namespace ui {

// `utf8` as a QString.
inline QString Q(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace ui
