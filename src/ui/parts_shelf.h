// The parts screens share (a frame, a bar, a font), one set of each kind for every screen that
// reaches the same shelf through its context. The program keeps one shelf; a test may give its
// screens one of their own.
#pragma once
#include <map>
#include <memory>
#include <typeindex>

#include "ui/shared_parts.h"

class PartsShelf {
 public:
  // The set of the kind, made empty on first use.
  template <class Parts>
  SharedParts<Parts>& Of() {
    std::shared_ptr<void>& slot = sets_[std::type_index(typeid(Parts))];
    if (!slot) slot = std::make_shared<SharedParts<Parts>>();
    return *static_cast<SharedParts<Parts>*>(slot.get());
  }

 private:
  std::map<std::type_index, std::shared_ptr<void>> sets_;
};

// The program's shelf, which contexts start with.
PartsShelf& ProgramPartsShelf();
