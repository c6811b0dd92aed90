#include "data/firebird/FbHandle.h"

#include <gtest/gtest.h>
#include <type_traits>
#include <vector>

namespace rendo {
namespace {

// Stand for the two families of client interfaces: reference-counted ones end with release(),
// disposable ones with dispose(). Each records what was done to it.
struct Counted
{
    std::vector<const char*>* log;
    int release()
    {
        log->push_back("release");
        return 0;
    }
};

struct Disposable
{
    std::vector<const char*>* log;
    void dispose() { log->push_back("dispose"); }
};

static_assert(!std::is_copy_constructible_v<FbHandle<Counted>> && !std::is_copy_assignable_v<FbHandle<Counted>>);
static_assert(std::is_nothrow_move_constructible_v<FbHandle<Counted>> &&
              std::is_nothrow_move_assignable_v<FbHandle<Counted>> &&
              std::is_nothrow_destructible_v<FbHandle<Counted>>);

// Each interface is let go of exactly once, by whichever handle holds it last; a forgotten one
// (ended by a call that released it) not at all.
TEST(FbHandle, LetsGoOnceByTheLastOwner)
{
    std::vector<const char*> log;
    Counted first{&log};
    Counted second{&log};
    {
        FbHandle<Counted> a(&first);
        FbHandle<Counted> b(std::move(a));
        EXPECT_FALSE(a);
        EXPECT_EQ(b.get(), &first);
        FbHandle<Counted> c(&second);
        c = std::move(b); // lets go of the second
        EXPECT_EQ(log, (std::vector<const char*>{"release"}));
        FbHandle<Counted> ended(&second);
        ended.forget();
    }
    EXPECT_EQ(log, (std::vector<const char*>{"release", "release"}));

    Disposable builder{&log};
    {
        FbHandle<Disposable> held(&builder);
    }
    EXPECT_STREQ(log.back(), "dispose");
}

} // namespace
} // namespace rendo
