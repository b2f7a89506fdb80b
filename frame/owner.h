// The owner of a statement or a form copy on a return: the taxpayer or the
// spouse, with the name, identifying number and occupation the main module
// handed over. Which one a record names is each form's own choice (its code
// for the spouse, what any other code means).
#pragma once

#include <string>

#include "state/shared_state.h"

namespace qz {

enum class OwnerRole { taxpayer, spouse };

struct Owner {
  std::string name;
  std::string ssn;
  std::string occupation;
};

// The owner's texts from the shared state, as they stand there.
Owner ownerOf(const SharedState& state, OwnerRole role);

// A joint return names both in returnNames: taxpayerName differs from it.
inline bool isJointReturn(const SharedState& state) {
  return state.taxpayerName != state.returnNames;
}

}  // namespace qz
