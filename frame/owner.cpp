/*
 * Copies one person's three texts from the shared state; any role but spouse yields the
 * taxpayer's.
 */
#include "frame/owner.h"

namespace qz {

Owner ownerOf(const SharedState& state, OwnerRole role) {
  if (role == OwnerRole::spouse) return {state.spouseName, state.spouseSsn, state.spouseOccupation};
  return {state.taxpayerName, state.taxpayerSsn, state.taxpayerOccupation};
}

}  // namespace qz
