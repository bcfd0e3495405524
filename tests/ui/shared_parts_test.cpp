// Parts several screens share: built by the first holder, freed by the last; a failed build
// leaves nothing held and the next holder tries again.
#include "ui/shared_parts.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "widget_fixture.h"

namespace {

// A part's life: how often it was built and freed, and whether it is there.
struct CountedParts {
  int builds = 0;
  int frees = 0;
  bool built = false;
  void Free() {
    ++frees;
    built = false;
  }
};

enum class Outcome { kBuilt, kFails, kThrows };

// A build that makes the part and then succeeds, fails or throws.
auto Build(Outcome outcome) {
  return [outcome](CountedParts& parts) {
    ++parts.builds;
    parts.built = true;
    if (outcome == Outcome::kThrows) throw std::runtime_error("no memory");
    return outcome == Outcome::kBuilt;
  };
}

using SharedPartsTest = WidgetTest;

TEST_F(SharedPartsTest, BuiltOnceSharedAndFreedByTheLastHolder) {
  SharedParts<CountedParts> shared;
  PartsHold<CountedParts> first(shared);
  PartsHold<CountedParts> second(shared);
  ASSERT_TRUE(first.Take(Build(Outcome::kBuilt)));
  EXPECT_TRUE(first.Take(Build(Outcome::kFails))) << "a holder asking again holds already";
  EXPECT_TRUE(second.Take(Build(Outcome::kFails))) << "the parts are there: nothing is built";
  EXPECT_EQ(shared.Get().builds, 1);
  EXPECT_EQ(shared.CountHolders(), 2u);
  EXPECT_EQ(&first.Get(), &second.Get());

  first.Release(*screen_);
  first.Release(*screen_);  // a holder lets go once
  EXPECT_EQ(shared.CountHolders(), 1u);
  EXPECT_TRUE(shared.Get().built);
  second.Release(*screen_);
  EXPECT_EQ(shared.CountHolders(), 0u);
  EXPECT_EQ(shared.Get().frees, 1);
  EXPECT_FALSE(shared.Get().built);

  // Taken again after all let go: built afresh.
  ASSERT_TRUE(first.Take(Build(Outcome::kBuilt)));
  EXPECT_EQ(shared.Get().builds, 2);
  {
    // A holder that goes while holding counts off; the last one going frees.
    PartsHold<CountedParts> third(shared);
    ASSERT_TRUE(third.Take(Build(Outcome::kBuilt)));
    first.Release(*screen_);
  }
  EXPECT_EQ(shared.CountHolders(), 0u);
  EXPECT_EQ(shared.Get().frees, 2);
}

TEST_F(SharedPartsTest, AFailedBuildLeavesNothingHeldAndTheNextTriesAgain) {
  for (Outcome failure : {Outcome::kFails, Outcome::kThrows}) {
    SharedParts<CountedParts> shared;
    PartsHold<CountedParts> first(shared);
    if (failure == Outcome::kFails) {
      EXPECT_FALSE(first.Take(Build(failure)));
    } else {
      EXPECT_THROW(first.Take(Build(failure)), std::runtime_error);
    }
    EXPECT_FALSE(first.IsHeld());
    EXPECT_EQ(shared.CountHolders(), 0u);
    EXPECT_FALSE(shared.Get().built) << "what the build made is freed";

    PartsHold<CountedParts> second(shared);
    EXPECT_TRUE(second.Take(Build(Outcome::kBuilt)));
    EXPECT_EQ(shared.Get().builds, 2) << "the next holder builds again";
    EXPECT_EQ(shared.CountHolders(), 1u);
    first.Release(*screen_);  // never held: nothing to let go
    EXPECT_EQ(shared.CountHolders(), 1u);
  }
}

}  // namespace
