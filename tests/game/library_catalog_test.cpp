// The catalog of script libraries against what the program registers: every library a script can
// call has a name, and every name stands for a library that is there.
#include "script/library_catalog.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "app/register_engine.h"
#include "script/ifunc.h"

namespace {

TEST(LibraryCatalog, NamesExactlyTheRegisteredLibraries) {
  // As the program's start registers them.
  RegisterEngine();
  std::set<int32_t> named;
  for (const CatalogLibrary& library : CatalogLibraries()) named.insert(ToInt(library.id));
  for (int32_t id = -1; id <= 200; ++id) {
    EXPECT_EQ(static_cast<bool>(FindLibrary(id)), named.count(id) == 1) << "library " << id;
  }
}

TEST(LibraryCatalog, EachNameAndEachFunctionIsGivenOnce) {
  std::set<int32_t> libraries;
  std::set<std::string> names;
  for (const CatalogLibrary& library : CatalogLibraries()) {
    EXPECT_TRUE(libraries.insert(ToInt(library.id)).second) << library.name;
    EXPECT_TRUE(names.insert(std::string("LIB_") + library.name).second) << library.name;
  }
  std::set<std::tuple<int32_t, int32_t, int32_t>> functions;
  for (const CatalogFunction& function : CatalogFunctions()) {
    EXPECT_EQ(libraries.count(ToInt(function.library)), 1u) << function.name;
    EXPECT_TRUE(functions.insert({ToInt(function.library), function.number, function.sub}).second) << function.name;
    EXPECT_TRUE(names.insert(function.name).second) << function.name;
  }
  for (auto table : {CatalogSystemValues(), CatalogScriptValues()}) {
    for (const CatalogConstant& constant : table) EXPECT_TRUE(names.insert(constant.name).second) << constant.name;
  }
}

}  // namespace
