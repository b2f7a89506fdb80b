// Who a module program is: the name it is started by and what it prints.
// Each module declares its identity once, in the FormInfo of its folder's
// form_info.h; its program and the registry of modules both read that one
// declaration.
#pragma once

#include <string_view>

namespace qz {

struct ModuleIdentity {
  std::string_view name;   // the program's name, "QZP2210"; static storage
  std::string_view title;  // one line for --help and the lists of programs:
                           // "Form 2210, underpayment of estimated tax"
};

}  // namespace qz
