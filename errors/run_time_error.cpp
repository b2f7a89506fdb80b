/*
 * Keeps the current line label in one variable that LineLabel objects set and restore, and stamps
 * it on each error constructed.
 */
#include "errors/run_time_error.h"

namespace qz {
namespace {
int currentLabel = 0;
}

RunTimeError::RunTimeError(int number, const std::string& detail)
    : std::runtime_error(detail.empty() ? "error " + std::to_string(number) : detail),
      number_(number),
      lineLabel_(currentLabel) {}

LineLabel::LineLabel(int label) : previous_(currentLabel) { currentLabel = label; }
LineLabel::~LineLabel() { currentLabel = previous_; }

}  // namespace qz
